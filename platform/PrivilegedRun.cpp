#include "platform/PrivilegedRun.h"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>

extern char** environ;

namespace velkor {

namespace {

bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool KeptInPrivilegedRun(const std::string& name, const std::string& value) {
    if (name == "LANG" || Starts(name, "LC_")) return value.find('/') == std::string::npos;
    return name == "DISPLAY" || name == "XAUTHORITY" || name == "WAYLAND_DISPLAY" ||
           name == "QT_QPA_PLATFORM" || Starts(name, "VELKOR_");
}

void SetIdentity(Environment& env, const std::optional<Account>& account) {
    for (const char* name : {"HOME", "USER", "LOGNAME"}) env.erase(name);
    if (!account) return;
    if (Starts(account->Home, "/")) env["HOME"] = account->Home;
    if (!account->Name.empty()) env["USER"] = env["LOGNAME"] = account->Name;
}

// A user id as sudo writes it: decimal digits only.
std::optional<uint64_t> ParseId(const Environment& env, const char* name) {
    const auto it = env.find(name);
    if (it == env.end() || it->second.empty() || it->second.size() > 10) return std::nullopt;
    uint64_t id = 0;
    for (const char c : it->second) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<uint64_t>(c - '0');
    }
    if (id >= std::numeric_limits<uint32_t>::max()) return std::nullopt;  // (uid_t)-1 means "none"
    return id;
}

std::optional<DesktopUser>& ThisRunsUser() {
    static std::optional<DesktopUser> user;
    return user;
}

}  // namespace

Environment CurrentEnvironment() {
    Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos && equals > 0) env.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return env;
}

bool IsPrivilegedRun() { return ::geteuid() == 0 || ::getauxval(AT_SECURE) != 0; }

Environment PrivilegedEnvironment(const Environment& env, const std::optional<Account>& account,
                                  const std::string& runtimeFolder) {
    Environment kept;
    for (const auto& [name, value] : env)
        if (KeptInPrivilegedRun(name, value)) kept.emplace(name, value);
    SetIdentity(kept, account);
    if (!runtimeFolder.empty()) kept["XDG_RUNTIME_DIR"] = runtimeFolder;
    kept["PATH"] = kSystemPath;
    return kept;
}

std::string RuntimeFolderOf(uid_t uid) {
    const std::string folder = "/run/user/" + std::to_string(uid);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

std::optional<DesktopUser> DesktopUserOf(const Credentials& start, const Environment& env,
                                         const AccountLookup& accounts) {
    DesktopUser user;
    Credentials& ids = user.Ids;
    if (start.Uid != 0) {
        ids = start;
    } else {
        const auto uid = ParseId(env, "SUDO_UID");
        const auto gid = ParseId(env, "SUDO_GID");
        if (!uid || !gid || *uid == 0) return std::nullopt;
        ids.Uid = static_cast<uid_t>(*uid);
        ids.Gid = static_cast<gid_t>(*gid);
        const std::optional<Account> account = accounts(ids.Uid);
        ids.Groups = account && !account->Ids.Groups.empty() ? account->Ids.Groups : std::vector<gid_t>{ids.Gid};
    }
    Environment launcher = env;
    SetIdentity(launcher, accounts(ids.Uid));
    for (const auto& [name, value] : launcher) user.Environment.push_back(name + "=" + value);
    return user;
}

void SecurePrivilegedRun(const AccountLookup& accounts) {
    if (!IsPrivilegedRun()) return;
    const Environment start = CurrentEnvironment();
    ThisRunsUser() = DesktopUserOf({::getuid(), ::getgid(), SupplementaryGroups()}, start, accounts);
    const uid_t self = ::geteuid();
    const Environment kept = PrivilegedEnvironment(start, accounts(self), RuntimeFolderOf(self));
    ::clearenv();
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
}

const std::optional<DesktopUser>& DesktopUserOfThisRun() { return ThisRunsUser(); }

}  // namespace velkor
