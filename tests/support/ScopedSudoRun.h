// A run after sudo for the tests, in this process: a scratch user is the desktop user of the run
// (as SUDO_UID makes one) for as long as the object lives, and the folders the cases need lie in
// /tmp, on a way that user may walk whoever owns the build folder. Root only.
#pragma once

#include "platform/PrivilegedRun.h"
#include "support/ScratchUsers.h"

#include <filesystem>
#include <string>

namespace velkor::test {

class ScopedSudoRun {
public:
    // For user, whose group is the same number.
    explicit ScopedSudoRun(uid_t user) : sudo_(DesktopUser{{user, user, {user}}, {}}) {}

    // A new folder of owner (and the group of the same number) with mode.
    std::filesystem::path NewFolder(uid_t owner, mode_t mode) {
        const std::filesystem::path folder = shared_.Path() / std::to_string(made_++);
        PlantFolder(folder, owner, owner, mode);
        return folder;
    }

private:
    ScratchFolder shared_;
    ScopedDesktopUserOfThisRun sudo_;
    int made_ = 0;
};

}  // namespace velkor::test
