// A privileged run: one started as root (sudo), or one the kernel gave more rights than its user
// has (file capabilities, setuid). Such a run takes nothing from the environment that could name
// code for it to load or a place for it to write, and hands documents and addresses to the desktop
// only as the user who started it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accounts.h"
#include "platform/UniqueFd.h"

namespace velkor {

// The search path of a privileged run, and of the programs it starts.
inline constexpr char kSystemPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

using Environment = std::map<std::string, std::string>;

// The process's environment now.
Environment CurrentEnvironment();

// The effective user is root, or the kernel started the program for secure execution
// (AT_SECURE: it gained capabilities or another user's rights through its file).
bool IsPrivilegedRun();

// What a privileged run keeps of env: the display (DISPLAY, XAUTHORITY, and WAYLAND_DISPLAY as a
// bare name: one with a "/" would name a socket anywhere and is dropped), the language (LANG,
// LC_*; a value with a "/" would name a locale file and is dropped), the Qt platform
// (QT_QPA_PLATFORM) when it is a bare "xcb", "wayland" or "offscreen", and the program's
// own variables VELKOR_SIMULATE and VELKOR_REGISTRY, by their exact names. HOME, USER and
// LOGNAME come from account, the effective user's entry (none without one), so Qt's own files and
// the XDG folders, which default to HOME, are that user's; XDG_RUNTIME_DIR is runtimeFolder when
// not empty; PATH is kSystemPath. No bus is looked for where the caller could name one: the session
// bus (DBUS_SESSION_BUS_ADDRESS) and the accessibility bus (AT_SPI_BUS_ADDRESS) are addresses that
// reach nothing (kNoBus,
// platform/AccessibilityBus.h).
Environment PrivilegedEnvironment(const Environment& env, const std::optional<Account>& account,
                                  const std::string& runtimeFolder);

// The lines a privileged run tells on standard error for each variable a user sets to choose the
// window's place that start held and kept lacks (QT_QPA_PLATFORM, WAYLAND_DISPLAY), one a line;
// empty when it dropped neither.
std::string DroppedNotice(const Environment& start, const Environment& kept);

// Who a privileged run's desktop launches run as, and with what environment.
struct DesktopUser {
    Credentials Ids;
    std::vector<std::string> Environment;  // "NAME=value"
};

// The user a privileged run's desktop launches run as, from what the kernel gave the process at
// its start (start: the real user and group, and the supplementary groups):
// - a real user other than root (a capability or setuid run): that user, with the groups the
//   process came with;
// - root started by sudo for another user: SUDO_UID and SUDO_GID, with that user's groups from
//   the user database (the primary group alone for a user it does not know);
// - otherwise nothing: no launch may run.
// The launcher gets the environment the process started with (the user's own, or what sudo
// passed), with HOME, USER and LOGNAME those of that user (left out for a user without an entry).
std::optional<DesktopUser> DesktopUserOf(const Credentials& start, const Environment& env,
                                         const AccountLookup& accounts);

// Runs first in the program, before anything reads the environment (the application object above
// all). In a privileged run it keeps the desktop user of the start for DesktopUserOfThisRun and
// replaces the environment by PrivilegedEnvironment of the effective user, telling on standard
// error (DroppedNotice) when it drops QT_QPA_PLATFORM or WAYLAND_DISPLAY; otherwise it does
// nothing. A run with a desktop user then takes that user's display cookie
// (platform/DisplayAuthority.h) and accessibility bus (platform/AccessibilityBus.h), each only as
// far as that user may reach them; root's own run keeps XAUTHORITY as it was. accounts is the
// user database; only tests give another.
void SecurePrivilegedRun(const AccountLookup& accounts = LookUpAccount);

// The desktop user that SecurePrivilegedRun found; nothing when it found none or did not run.
const std::optional<DesktopUser>& DesktopUserOfThisRun();

// Who the file actions this run does for its caller run as: what it saves, the report, the files
// the caller picks for it to read, and what its file dialogs list and change. The desktop user of
// a run whose file access overrides permissions (after sudo); ScopedFsIdentity then runs each
// with that user's ids and groups and no capability in effect, so that the kernel judges it as
// that user's own and the run reaches no file the user could not. Nothing otherwise (root's own
// run, whose writes follow WriterFor, and a capability run, whose file access already is its
// user's).
std::optional<Credentials> CallerFileIdentity();

// Opens a file the caller picked for this run to read, for reading, with the caller's rights
// (CallerFileIdentity) and without waiting on a pipe or a device; not ok when it cannot be opened
// so or is no regular file.
UniqueFd OpenCallersFile(const std::filesystem::path& file);

// Tests give this run a desktop user (or none) for as long as the object lives.
class ScopedDesktopUserOfThisRun {
public:
    explicit ScopedDesktopUserOfThisRun(std::optional<DesktopUser> user);
    ~ScopedDesktopUserOfThisRun();
    ScopedDesktopUserOfThisRun(const ScopedDesktopUserOfThisRun&) = delete;
    ScopedDesktopUserOfThisRun& operator=(const ScopedDesktopUserOfThisRun&) = delete;

private:
    std::optional<DesktopUser> previous_;
};

}  // namespace velkor
