/*
 * Prepares a privileged run before anything reads the environment: SecurePrivilegedRun records who
 * launched the process, replaces the environment with the filtered set from PrivilegedEnvironment,
 * then points XAUTHORITY and AT_SPI_BUS_ADDRESS at what that user may reach. The launcher is kept
 * in one function-local slot, ThisRunsUser, which DesktopUserOfThisRun and CallerFileIdentity read
 * and ScopedDesktopUserOfThisRun swaps. OpenCallersFile then opens files under that user's
 * identity through ScopedFsIdentity.
 */
#include "platform/PrivilegedRun.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/AccessibilityBus.h"
#include "platform/DisplayAuthority.h"
#include "platform/FsIdentity.h"

extern char** environ;

namespace velkor {

namespace {

// rfind starting at position 0 can only match at the very start, so this is a prefix test:
// "LC_ALL" starts with "LC_", "XLC_" does not.
bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A platform's options and the other platforms (vnc, eglfs...) can serve the window to others or
// read devices and files; only the desktop's own platforms, and the one of the tests, are taken.
bool IsKeptPlatform(const std::string& value) { return value == "xcb" || value == "wayland" || value == "offscreen"; }

// Only the names tested here survive; every other variable, whatever its value, is dropped.
bool KeptInPrivilegedRun(const std::string& name, const std::string& value) {
    // A locale or a Wayland display with a "/" names a file or a socket anywhere; a bare name is
    // looked for in the system's locales or in the run's own runtime folder.
    if (name == "LANG" || Starts(name, "LC_") || name == "WAYLAND_DISPLAY") return value.find('/') == std::string::npos;
    if (name == "QT_QPA_PLATFORM") return IsKeptPlatform(value);
    return name == "DISPLAY" || name == "XAUTHORITY" || name == "VELKOR_SIMULATE" || name == "VELKOR_REGISTRY";
}

// The old values are erased first, so a caller's HOME, USER or LOGNAME never survives; HOME is set
// only when it is absolute, and USER and LOGNAME only for a non-empty name.
void SetIdentity(Environment& env, const std::optional<Account>& account) {
    for (const char* name : {"HOME", "USER", "LOGNAME"}) env.erase(name);
    if (!account) return;
    if (Starts(account->Home, "/")) env["HOME"] = account->Home;
    if (!account->Name.empty()) env["USER"] = env["LOGNAME"] = account->Name;
}

// A user id as sudo writes it: decimal digits only.
std::optional<uint64_t> ParseId(const Environment& env, const char* name) {
    const auto it = env.find(name);
    // Ten digits at most keep the sum within uint64_t: the largest, 9999999999, is far below its
    // limit, and the check below then refuses 4294967295 and above.
    if (it == env.end() || it->second.empty() || it->second.size() > 10) return std::nullopt;
    uint64_t id = 0;
    for (const char c : it->second) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<uint64_t>(c - '0');
    }
    if (id >= std::numeric_limits<uint32_t>::max()) return std::nullopt;  // (uid_t)-1 means "none"
    return id;
}

// One slot for the whole process, filled by SecurePrivilegedRun and swapped by
// ScopedDesktopUserOfThisRun; it holds nothing until one of them sets it.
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
        // An entry without "=" or starting with "=" is skipped, and emplace keeps the first of two
        // entries with the same name.
        if (equals != std::string::npos && equals > 0) env.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return env;
}

// AT_SECURE is non-zero when the kernel ran the program with gained rights, such as setuid or file
// capabilities.
bool IsPrivilegedRun() { return ::geteuid() == 0 || ::getauxval(AT_SECURE) != 0; }

Environment PrivilegedEnvironment(const Environment& env, const std::optional<Account>& account,
                                  const std::string& runtimeFolder) {
    Environment kept;
    for (const auto& [name, value] : env)
        if (KeptInPrivilegedRun(name, value)) kept.emplace(name, value);
    SetIdentity(kept, account);
    if (!runtimeFolder.empty()) kept["XDG_RUNTIME_DIR"] = runtimeFolder;
    // Set after the filter, so these values replace whatever the caller passed.
    kept["PATH"] = kSystemPath;
    kept["DBUS_SESSION_BUS_ADDRESS"] = kNoBus;
    kept["AT_SPI_BUS_ADDRESS"] = kNoBus;
    return kept;
}

std::string DroppedNotice(const Environment& start, const Environment& kept) {
    std::string notice;
    // A name counts as dropped only when the start had it and the kept set lacks it.
    const auto dropped = [&](const char* name) { return start.count(name) && !kept.count(name); };
    if (dropped("QT_QPA_PLATFORM"))
        notice += "velkor: QT_QPA_PLATFORM is not used: a privileged run takes only \"xcb\", \"wayland\" or "
                  "\"offscreen\", without options\n";
    if (dropped("WAYLAND_DISPLAY"))
        notice += "velkor: WAYLAND_DISPLAY is not used: a privileged run takes only a display's bare name, "
                  "without a \"/\"\n";
    return notice;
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
        // Under root both SUDO_UID and SUDO_GID must parse, and a SUDO_UID of 0 gives no desktop
        // user.
        if (!uid || !gid || *uid == 0) return std::nullopt;
        ids.Uid = static_cast<uid_t>(*uid);
        ids.Gid = static_cast<gid_t>(*gid);
        const std::optional<Account> account = accounts(ids.Uid);
        ids.Groups = account && !account->Ids.Groups.empty() ? account->Ids.Groups : std::vector<gid_t>{ids.Gid};
    }
    // The launcher starts from the whole environment the process was given, not the filtered one;
    // only its identity variables are replaced.
    Environment launcher = env;
    SetIdentity(launcher, accounts(ids.Uid));
    for (const auto& [name, value] : launcher) user.Environment.push_back(name + "=" + value);
    return user;
}

void SecurePrivilegedRun(const AccountLookup& accounts) {
    if (!IsPrivilegedRun()) return;
    const Environment start = CurrentEnvironment();
    // Taken before clearenv, because DesktopUserOf needs the starting SUDO_UID and SUDO_GID.
    ThisRunsUser() = DesktopUserOf({::getuid(), ::getgid(), SupplementaryGroups()}, start, accounts);
    const uid_t self = ::geteuid();
    const Environment kept = PrivilegedEnvironment(start, accounts(self), RuntimeFolderOf(self));
    std::fputs(DroppedNotice(start, kept).c_str(), stderr);
    ::clearenv();
    // The third argument 1 overwrites, although clearenv has just emptied the environment.
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    // Only now: the private temporary folder that takes the cookie's copy is made where the
    // environment just set says, not where the caller's said.
    if (!ThisRunsUser()) return;
    const Credentials& user = ThisRunsUser()->Ids;
    const auto named = start.find("XAUTHORITY");
    const std::optional<Account> account = accounts(user.Uid);
    const std::string authority = CopyDisplayAuthority(user, named != start.end() ? named->second : std::string(),
                                                       account ? account->Home : std::string());
    ::setenv("XAUTHORITY", authority.c_str(), 1);
    const auto display = kept.find("DISPLAY");
    const std::string bus = AccessibilityBusFor(user, display != kept.end() ? display->second : std::string());
    ::setenv("AT_SPI_BUS_ADDRESS", bus.c_str(), 1);
}

const std::optional<DesktopUser>& DesktopUserOfThisRun() { return ThisRunsUser(); }

std::optional<Credentials> CallerFileIdentity() {
    const std::optional<DesktopUser>& user = ThisRunsUser();
    // Without file-system privilege the run already accesses files as its user, so no identity is
    // given.
    if (!user || !HasFileSystemPrivilege()) return std::nullopt;
    return user->Ids;
}

UniqueFd OpenCallersFile(const std::filesystem::path& file) {
    UniqueFd opened;
    {
        const ScopedFsIdentity as(CallerFileIdentity());
        // The open runs only while the caller's identity is held; O_NONBLOCK keeps a pipe or
        // device from blocking the open.
        if (as.Taken()) opened = UniqueFd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }
    struct stat st {};
    // The type check runs after the scope has ended; anything not opened, or not a regular file,
    // gives an empty UniqueFd.
    if (!opened.ok() || ::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return opened;
}

ScopedDesktopUserOfThisRun::ScopedDesktopUserOfThisRun(std::optional<DesktopUser> user)
    : previous_(std::exchange(ThisRunsUser(), std::move(user))) {}

ScopedDesktopUserOfThisRun::~ScopedDesktopUserOfThisRun() { ThisRunsUser() = std::move(previous_); }

}  // namespace velkor
