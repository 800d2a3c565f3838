/*
 * Looks up a user's account with every group the user is in, reads the calling thread's
 * supplementary groups, and checks a user's runtime folder. Each call asks the system afresh and
 * keeps no state.
 */
#include "platform/Accounts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velkor {

std::optional<Account> LookUpAccount(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r answers ERANGE when the entry does not fit, so the buffer doubles (16 KiB, 32 KiB
    // and on), and retries stop once it has reached 1 MiB.
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found) return std::nullopt;
    Account account{found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : "",
                    {found->pw_uid, found->pw_gid, {}}};
    std::vector<gid_t>& groups = account.Ids.Groups;
    // The first call asks for the count only.
    int count = 0;
    if (!account.Name.empty()) ::getgrouplist(account.Name.c_str(), account.Ids.Gid, nullptr, &count);
    groups.resize(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0 && ::getgrouplist(account.Name.c_str(), account.Ids.Gid, groups.data(), &count) >= 0) {
        groups.resize(static_cast<size_t>(count));
        return account;
    }
    // An account without a name, or whose group list could not be read, still has its primary
    // group as its one group.
    groups = {account.Ids.Gid};
    return account;
}

std::vector<gid_t> SupplementaryGroups() {
    for (;;) {
        const int count = ::getgroups(0, nullptr);
        if (count <= 0) return {};
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int got = ::getgroups(count, groups.data());
        if (got >= 0) {
            groups.resize(static_cast<size_t>(got));
            return groups;
        }
        if (errno != EINVAL) return {};  // EINVAL: the groups changed meanwhile
    }
}

std::string RuntimeFolderOf(uid_t uid) {
    const std::string folder = "/run/user/" + std::to_string(uid);
    struct stat st {};
    // lstat refuses a link at the name rather than following it, and any group or other permission
    // bit refuses the folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

}  // namespace velkor
