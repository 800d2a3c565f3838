// Who a file write runs as. A privileged process (root, or one whose capabilities override file
// permissions) that writes into a place another user controls must not act there on its own
// authority: a link or a folder that user planted would otherwise steer the write anywhere on the
// machine. Such a write runs, on its own thread, as the owner of that place, so the kernel refuses
// whatever that user could not do themselves, and what the write makes is theirs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accounts.h"

namespace velkor {

// Whether this process's file access overrides permissions: its effective user is root, or it has
// CAP_CHOWN, CAP_DAC_OVERRIDE or CAP_FOWNER in effect.
bool HasFileSystemPrivilege();

// The calling thread's file-system user.
uid_t CurrentFsUid();

// The identity a write to path runs as: the owner of the last existing component of path that is
// not root's, every component read with lstat (a link included) and a link followed to where it
// leads, whose components count as well. The user's primary group and groups come from the user
// database; a user it does not know gets the group of that component and no other. Nothing when
// the process is not privileged or every component is root's: the write then runs as the process.
std::optional<Credentials> WriterFor(const std::filesystem::path& path);

// Runs the calling thread's file access as identity until the scope ends, then restores what the
// thread had, on every way out. Only this thread changes: the file-system user and group, the
// groups and the effective capabilities are per thread in the kernel (the C library's wrappers of
// setgroups and setuid would change every thread of the process, so raw system calls are used).
// The capabilities that override file permissions are off inside the scope. Nothing changes for
// no identity.
class ScopedFsIdentity {
public:
    explicit ScopedFsIdentity(const std::optional<Credentials>& identity);
    ~ScopedFsIdentity();
    ScopedFsIdentity(const ScopedFsIdentity&) = delete;
    ScopedFsIdentity& operator=(const ScopedFsIdentity&) = delete;

    // False when the identity could not be taken: nothing may be written then.
    bool Taken() const { return failure_.empty(); }
    // Why not, naming the user.
    const std::string& Failure() const { return failure_; }

private:
    void Restore();

    bool changed_ = false;
    uid_t savedUid_ = 0;
    gid_t savedGid_ = 0;
    std::vector<gid_t> savedGroups_;
    struct Capabilities {
        uint32_t Effective[2], Permitted[2], Inheritable[2];
    } savedCaps_{};
    std::string failure_;
};

}  // namespace velkor
