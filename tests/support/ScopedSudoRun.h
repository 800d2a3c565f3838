// A run after sudo for the tests, in this process: a scratch user is the desktop user of the run
// (as SUDO_UID makes one) for as long as the object lives, and the folders the cases need lie in
// /tmp, on a way that user may walk whoever owns the build folder. Root only.
#pragma once

#include "platform/PrivilegedRun.h"
#include "support/ScratchUsers.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velkor::test {

class ScopedSudoRun {
public:
    // For user, whose group is the same number.
    explicit ScopedSudoRun(uid_t user) : user_(user), sudo_(DesktopUser{{user, user, {user}}, {}}) {}

    // A new folder of owner (and the group of the same number) with mode.
    std::filesystem::path NewFolder(uid_t owner, mode_t mode) {
        const std::filesystem::path folder = shared_.Path() / std::to_string(made_++);
        PlantFolder(folder, owner, owner, mode);
        return folder;
    }

    // Where a case saves or reads: Folder as root sees it, and Way, the path the run is given.
    struct Place {
        std::filesystem::path Folder, Way;
    };
    // A new folder of owner with mode, given by its own path; or, behindProcess, a folder anyone
    // may write inside a new folder only owner may enter (mode unused), given by the working
    // folder of a process of owner waiting in it until the scope ends (/proc/<pid>/cwd), a way
    // that the user of the run alone may not follow (checked).
    Place NewPlace(uid_t owner, mode_t mode, bool behindProcess = false) {
        if (!behindProcess) {
            const std::filesystem::path folder = NewFolder(owner, mode);
            return {folder, folder};
        }
        const std::filesystem::path open = NewFolder(owner, 0700) / "open";
        PlantFolder(open, owner, owner, 0777);
        processes_.push_back(std::make_unique<WaitingProcess>(open, owner));
        const std::filesystem::path way = processes_.back()->WorkingFolder();
        if (!RefusedToAlone(user_, way)) ADD_FAILURE() << "user " << user_ << " alone may follow " << way;
        return {open, way};
    }

private:
    uid_t user_;
    ScratchFolder shared_;
    ScopedDesktopUserOfThisRun sudo_;
    int made_ = 0;
    std::vector<std::unique_ptr<WaitingProcess>> processes_;  // killed before their folders go
};

}  // namespace velkor::test
