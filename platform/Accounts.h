// Users as the kernel and the user database know them: the ids a process reaches files with, a
// user's entry in the database, and the groups the calling thread holds. Both the write identity
// (platform/FsIdentity.h) and a privileged run's desktop launches (platform/PrivilegedRun.h) take
// their users from here.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Who a process or a thread is when it reaches files.
struct Credentials {
    uid_t Uid = 0;
    gid_t Gid = 0;              // the primary group
    std::vector<gid_t> Groups;  // the supplementary groups, as setgroups takes them

    bool operator==(const Credentials&) const = default;
};

// An entry of the user database.
struct Account {
    std::string Name;
    std::string Home;
    Credentials Ids;  // its Groups: every group the user is in, the primary one included
};

using AccountLookup = std::function<std::optional<Account>(uid_t)>;

// The system's user database; nothing for a user it does not know. Safe on any thread.
std::optional<Account> LookUpAccount(uid_t uid);

// The calling thread's supplementary groups.
std::vector<gid_t> SupplementaryGroups();

// /run/user/<uid> when it is a real folder of that user that no one else may enter; else empty.
std::string RuntimeFolderOf(uid_t uid);

}  // namespace velkor
