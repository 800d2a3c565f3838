#include "platform/FsIdentity.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>

namespace velkor {

namespace {

bool GetCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool InEffect(const __user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], int capability) {
    return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

bool NoneInEffect(const __user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    return std::all_of(std::begin(data), std::end(data), [](const auto& set) { return set.effective == 0; });
}

// setfsuid and setfsgid answer the value in force; an invalid one (-1) changes nothing.
gid_t CurrentFsGid() { return static_cast<gid_t>(::syscall(SYS_setfsgid, static_cast<gid_t>(-1))); }

bool SetGroups(const std::vector<gid_t>& groups) {
    return ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

bool SetFsUid(uid_t uid) {
    ::syscall(SYS_setfsuid, uid);
    return CurrentFsUid() == uid;
}

bool SetFsGid(gid_t gid) {
    ::syscall(SYS_setfsgid, gid);
    return CurrentFsGid() == gid;
}

Credentials IdentityOf(const struct stat& owner) {
    if (const std::optional<Account> account = LookUpAccount(owner.st_uid)) return account->Ids;
    return {owner.st_uid, owner.st_gid, {owner.st_gid}};
}

}  // namespace

bool OthersMayWrite(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool IsSticky(const struct stat& folder) { return (folder.st_mode & S_ISVTX) != 0; }

bool HasFileSystemPrivilege() {
    if (::geteuid() == 0) return true;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!GetCapabilities(data)) return false;
    return InEffect(data, CAP_CHOWN) || InEffect(data, CAP_DAC_OVERRIDE) || InEffect(data, CAP_FOWNER);
}

uid_t CurrentFsUid() { return static_cast<uid_t>(::syscall(SYS_setfsuid, static_cast<uid_t>(-1))); }

PathWriter WriterFor(const std::filesystem::path& path) {
    if (!HasFileSystemPrivilege() || path.empty()) return {};
    std::map<uid_t, std::filesystem::path> owners;  // each user's first component on the way
    std::optional<struct stat> last;                 // the last component that is not root's
    std::string refused;
    // Notes a component; false when the write is refused there.
    const auto note = [&](const std::filesystem::path& where, const struct stat& st) {
        if (S_ISDIR(st.st_mode) && OthersMayWrite(st) && !IsSticky(st)) {
            refused = "others may write " + where.string() + ", which is not sticky";
            return false;
        }
        if (st.st_uid != 0) {
            owners.emplace(st.st_uid, where);
            last = st;
        }
        return true;
    };
    // Resolved by hand, one component at a time, so that every link and every folder it passes
    // through is seen as it stands.
    std::deque<std::filesystem::path> pending;
    for (const auto& part : std::filesystem::absolute(path).relative_path()) pending.push_back(part);
    std::filesystem::path current = "/";
    struct stat here {};  // current's
    if (::lstat("/", &here) != 0 || !note("/", here)) return {std::nullopt, refused};
    int links = 0;
    while (!pending.empty()) {
        const std::filesystem::path part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current.parent_path();
            if (::lstat(current.c_str(), &here) != 0) break;
            continue;
        }
        const std::filesystem::path next = current / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            // The rest does not exist yet. A folder that the write would have to make there could be
            // made first by whoever may write the folder, and the write would then go on inside
            // theirs. The file's own name is no such danger: it is replaced, never written through
            // (a link put there is followed only when it is root's or the writer's own).
            const bool folderToMake = std::any_of(pending.begin(), pending.end(),
                                                  [](const auto& rest) { return !rest.empty() && rest != "."; });
            if (errno == ENOENT && folderToMake && S_ISDIR(here.st_mode) && OthersMayWrite(here))
                return {std::nullopt, "anyone may make " + next.string() + " first: others may write " +
                                          current.string()};
            break;
        }
        if (!note(next, st)) return {std::nullopt, refused};
        if (!S_ISLNK(st.st_mode)) {
            current = next;
            here = st;
            continue;
        }
        if (++links > 40) break;  // as far as the kernel would follow
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(next, ec);
        if (ec) break;
        if (target.is_absolute()) {
            current = "/";
            if (::lstat("/", &here) != 0 || !note("/", here)) return {std::nullopt, refused};
        }
        const std::filesystem::path relative = target.relative_path();
        pending.insert(pending.begin(), relative.begin(), relative.end());
    }
    if (owners.size() > 1) {
        std::string who;
        for (auto it = owners.begin(); it != owners.end(); ++it) {
            if (it != owners.begin()) who += std::next(it) == owners.end() ? " and " : ", ";
            who += "user " + std::to_string(it->first) + " (" + it->second.string() + ")";
        }
        return {std::nullopt, who + " own parts of the way to the file: each could send the write elsewhere"};
    }
    if (!last) return {};
    return {IdentityOf(*last), {}};
}

PathWriter WriterFor(const std::filesystem::path& path, const std::optional<Credentials>& caller) {
    return caller ? PathWriter{caller, {}} : WriterFor(path);
}

ScopedFsIdentity::ScopedFsIdentity(const std::optional<Credentials>& identity) {
    if (!identity) return;
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    if (!GetCapabilities(caps)) {
        failure_ = std::string("cannot read this process's capabilities: ") + std::strerror(errno);
        return;
    }
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
        savedCaps_.Effective[i] = caps[i].effective, savedCaps_.Permitted[i] = caps[i].permitted,
        savedCaps_.Inheritable[i] = caps[i].inheritable;
    savedUid_ = CurrentFsUid();
    savedGid_ = CurrentFsGid();
    savedGroups_ = SupplementaryGroups();
    changed_ = true;

    bool taken = true;
    // Our own files keep our own groups; only another user's identity is taken whole.
    if (identity->Uid != savedUid_)
        taken = SetGroups(identity->Groups) && SetFsGid(identity->Gid) && SetFsUid(identity->Uid);
    // Every capability goes, not only those of file permissions: CAP_SYS_PTRACE, say, would let
    // the thread follow another process's /proc/<pid>/cwd past folders the user may not enter.
    // The permitted set stays, for Restore.
    if (taken) {
        for (auto& set : caps) set.effective = 0;
        taken = SetCapabilities(caps) && GetCapabilities(caps) && NoneInEffect(caps);
    }
    if (!taken) {
        failure_ = "cannot write as user " + std::to_string(identity->Uid) + ", who owns the place written to: " +
                   std::strerror(errno ? errno : EPERM);
        Restore();
    }
}

ScopedFsIdentity::ScopedFsIdentity(const PathWriter& writer)
    : ScopedFsIdentity(writer.Refused.empty() ? writer.As : std::nullopt) {
    if (!writer.Refused.empty()) failure_ = writer.Refused;
}

ScopedFsIdentity::~ScopedFsIdentity() { Restore(); }

void ScopedFsIdentity::Restore() {
    if (!changed_) return;
    changed_ = false;
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
        caps[i].effective = savedCaps_.Effective[i], caps[i].permitted = savedCaps_.Permitted[i],
        caps[i].inheritable = savedCaps_.Inheritable[i];
    // The capabilities first: setgroups needs CAP_SETGID in effect. Back to root as the
    // file-system user, the kernel raises the file capabilities of the permitted set, so the
    // saved set is put once more at the end.
    SetCapabilities(caps);
    SetFsUid(savedUid_);
    SetFsGid(savedGid_);
    SetGroups(savedGroups_);
    SetCapabilities(caps);
}

}  // namespace velkor
