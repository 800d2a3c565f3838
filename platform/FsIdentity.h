// Who a file write runs as. A privileged process (root, or one whose capabilities override file
// permissions) that writes into a place another user controls must not act there on its own
// authority: a link or a folder that user planted would otherwise steer the write anywhere on the
// machine. Such a write runs, on its own thread, as the owner of that place and without any
// capability, so the kernel refuses whatever that user could not do themselves, and what the
// write makes is theirs.
#pragma once

#include <sys/stat.h>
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

// Others than a folder's owner (its group, or everyone) may make, remove and rename its entries.
bool OthersMayWrite(const struct stat& folder);
// Only the owner of an entry (or of the folder) may remove or rename it, whoever may write the folder.
bool IsSticky(const struct stat& folder);

// Who may write a path, and as whom.
struct PathWriter {
    std::optional<Credentials> As;  // the user the write runs as; nothing: the process as it is
    std::string Refused;            // why no write may run there, naming the place; empty when one may
};

// Who a write to path runs as. Every owner of a component of path, and of every link's target on
// the way, can change what path reaches. Each component is read with lstat (a link included), a
// link is followed to where it leads (its components count as well), ".." climbs from where the
// walk stands, and the walk ends at the first component that does not exist yet. For a privileged
// process:
// - refused: a folder on the way that others (its group or everyone) may write and that is not
//   sticky, whoever owns it; a folder that does not exist yet, to be made in a folder others may
//   write (anyone could make it first; a missing file name is not refused: the writers replace
//   it whole and never write through what stands there); components that belong to two or more
//   users other than root;
// - that user, when the components that are not root's all belong to one: their primary group and
//   groups come from the user database, and a user it does not know gets the group of their last
//   component and no other;
// - the process as it is when every component is root's.
// A process that is not privileged always writes as itself, and the kernel judges it.
PathWriter WriterFor(const std::filesystem::path& path);
// The same for a write done for caller: as caller wherever path leads (the kernel judges it as
// theirs), and WriterFor(path) for none.
PathWriter WriterFor(const std::filesystem::path& path, const std::optional<Credentials>& caller);

// Runs the calling thread's file access as identity until the scope ends, then restores what the
// thread had, on every way out. Only this thread changes: the file-system user and group, the
// groups and the effective capabilities are per thread in the kernel (the C library's wrappers of
// setgroups and setuid would change every thread of the process, so raw system calls are used).
// Inside the scope the thread has no capability in effect, whoever the identity is for, so the
// kernel judges each access as a process of that user's own: a capability left in effect lets a
// thread past more than file permissions (with CAP_SYS_PTRACE it follows another process's
// /proc/<pid>/cwd and /proc/<pid>/root, past folders above them the user may not enter). The
// permitted set stays, for the restore. Threads started inside the scope take the same
// credentials, and keep them. The kernel judges access() (and Qt's QFileInfo::exists, which asks
// it) by the real user, root with every capability, whatever the scope: ask stat or open instead.
// Nothing changes for no identity.
class ScopedFsIdentity {
public:
    explicit ScopedFsIdentity(const std::optional<Credentials>& identity);
    // As writer.As; a refused writer takes nothing and is not Taken().
    explicit ScopedFsIdentity(const PathWriter& writer);
    ~ScopedFsIdentity();
    ScopedFsIdentity(const ScopedFsIdentity&) = delete;
    ScopedFsIdentity& operator=(const ScopedFsIdentity&) = delete;

    // False when the write was refused or the identity could not be taken: nothing may be
    // written then.
    bool Taken() const { return failure_.empty(); }
    // Why not, naming the place or the user.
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
