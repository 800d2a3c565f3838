#include "platform/PrivilegedRun.h"

#include "support/ScopedSudoRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velkor {
namespace {

Account Root() { return {"root", "/root", {0, 0, {0}}}; }

// A user's environment as `sudo -E` passes it: whatever could name code to load or a file to
// write is gone, the display, the language and the program's own variables stay, and root's own
// home and search path are set.
TEST(PrivilegedRun, KeepsOnlyTheDisplayTheLanguageThePlatformAndItsOwnVariables) {
    const Environment user = {
        {"DISPLAY", ":0"},
        {"XAUTHORITY", "/home/u/.Xauthority"},
        {"WAYLAND_DISPLAY", "wayland-0"},
        {"LANG", "de_DE.UTF-8"},
        {"LC_TIME", "en_GB.UTF-8"},
        {"LC_ALL", "/home/u/locale"},  // a locale file of the user's
        {"LC_MESSAGES", "../../home/u/locale"},
        {"QT_QPA_PLATFORM", "xcb"},
        {"VELKOR_SIMULATE", "cdrw:cdr"},
        {"VELKOR_REGISTRY", "/home/u/registry"},
        {"VELKOR_SIMULATE_", "cdrom"},  // names the program does not read
        {"VELKOR_", "x"},
        {"VELKOR_SHOT_DIR", "/home/u/shots"},
        {"HOME", "/home/u"},
        {"USER", "u"},
        {"LOGNAME", "u"},
        {"PATH", "/home/u/bin:/usr/bin"},
        {"TMPDIR", "/home/u/tmp"},
        {"XDG_CONFIG_HOME", "/home/u/.config"},
        {"XDG_DATA_DIRS", "/home/u/share"},
        {"XDG_RUNTIME_DIR", "/run/user/1000"},
        {"QT_PLUGIN_PATH", "/home/u/plugins"},
        {"QT_STYLE_OVERRIDE", "mine"},
        {"QT_QPA_PLATFORMTHEME", "gtk3"},
        {"QT_QPA_PLATFORM_PLUGIN_PATH", "/home/u/platforms"},
        {"QT_IM_MODULE", "mine"},
        {"QT_LOGGING_CONF", "/home/u/log.ini"},
        {"GTK_MODULES", "mine"},
        {"LD_PRELOAD", "/home/u/mine.so"},
        {"FONTCONFIG_FILE", "/home/u/fonts.conf"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"},
        {"AT_SPI_BUS_ADDRESS", "unix:path=/run/user/1000/at-spi/bus_0"},
    };
    const Environment expected = {
        {"DISPLAY", ":0"},
        {"XAUTHORITY", "/home/u/.Xauthority"},
        {"WAYLAND_DISPLAY", "wayland-0"},
        {"LANG", "de_DE.UTF-8"},
        {"LC_TIME", "en_GB.UTF-8"},
        {"QT_QPA_PLATFORM", "xcb"},
        {"VELKOR_SIMULATE", "cdrw:cdr"},
        {"VELKOR_REGISTRY", "/home/u/registry"},
        {"HOME", "/root"},
        {"USER", "root"},
        {"LOGNAME", "root"},
        {"PATH", kSystemPath},
        {"XDG_RUNTIME_DIR", "/run/user/0"},
        // No bus where the caller could name one: without an address the D-Bus library would
        // start one as the display says ("autolaunch:").
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null"},
        {"AT_SPI_BUS_ADDRESS", "unix:path=/dev/null"},
    };
    EXPECT_EQ(PrivilegedEnvironment(user, Root(), "/run/user/0"), expected);

    // An effective user without an entry (a capability run of a user the database does not
    // know) gets no home at all rather than the one the environment named; no runtime folder
    // means none.
    const Environment bare = PrivilegedEnvironment(user, std::nullopt, "");
    for (const char* name : {"HOME", "USER", "LOGNAME", "XDG_RUNTIME_DIR"}) EXPECT_EQ(bare.count(name), 0u) << name;
    EXPECT_EQ(bare.at("PATH"), kSystemPath);
    EXPECT_EQ(bare.at("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/dev/null");
}

// The platform is taken by its bare name, and only a desktop's own or the tests': an option or
// another platform could serve the window to others (vnc) or read devices (eglfs, linuxfb). The
// Wayland display too is taken by its bare name only, a socket in the run's own runtime folder: a
// "/" would name a socket anywhere. What is dropped is told on standard error.
TEST(PrivilegedRun, KeepsThePlatformOnlyByABareDesktopName) {
    const struct {
        const char* name;
        const char* value;
        bool kept;
    } cases[] = {
        {"QT_QPA_PLATFORM", "xcb", true},
        {"QT_QPA_PLATFORM", "wayland", true},
        {"QT_QPA_PLATFORM", "offscreen", true},
        {"QT_QPA_PLATFORM", "vnc:port=5900", false},
        {"QT_QPA_PLATFORM", "vnc", false},
        {"QT_QPA_PLATFORM", "xcb:nograb", false},
        {"QT_QPA_PLATFORM", "offscreen:fontengine=freetype", false},
        {"QT_QPA_PLATFORM", "wayland;xcb", false},
        {"QT_QPA_PLATFORM", "linuxfb", false},
        {"QT_QPA_PLATFORM", "eglfs", false},
        {"QT_QPA_PLATFORM", "XCB", false},
        {"QT_QPA_PLATFORM", " xcb", false},
        {"QT_QPA_PLATFORM", "", false},
        {"WAYLAND_DISPLAY", "wayland-1", true},
        {"WAYLAND_DISPLAY", "/home/u/wayland-0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const Environment start{{c.name, c.value}};
        const Environment kept = PrivilegedEnvironment(start, Root(), "");
        EXPECT_EQ(kept.count(c.name), c.kept ? 1u : 0u);
        const std::string notice = DroppedNotice(start, kept);
        if (c.kept) {
            EXPECT_EQ(notice, "");
        } else {
            EXPECT_EQ(notice.rfind(std::string("velkor: ") + c.name + " is not used: ", 0), 0u) << notice;
            EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
        }
    }
}

// Who a privileged run's desktop launches run as, by how the run was started.
TEST(PrivilegedRun, DesktopLaunchesRunAsTheUserWhoStartedIt) {
    const AccountLookup accounts = [](uid_t uid) -> std::optional<Account> {
        if (uid == 1000) return Account{"u", "/home/u", {1000, 1000, {1000, 24, 27}}};
        if (uid == 0) return Root();
        return std::nullopt;
    };
    struct Case {
        const char* name;
        Credentials start;
        Environment env;
        std::optional<Credentials> expected;  // whom the launches run as
        const char* home;                       // HOME of the launcher; null for none
    };
    const Environment sudo = {{"SUDO_UID", "1000"}, {"SUDO_GID", "1000"}, {"HOME", "/root"}, {"DISPLAY", ":0"}};
    const Case cases[] = {
        {"sudo", {0, 0, {0}}, sudo, Credentials{1000, 1000, {1000, 24, 27}}, "/home/u"},
        {"sudo for a user the database does not know", {0, 0, {0}},
         {{"SUDO_UID", "4231"}, {"SUDO_GID", "4232"}, {"HOME", "/root"}}, Credentials{4231, 4232, {4232}}, nullptr},
        {"a capability run", {1000, 1000, {1000, 24}}, {{"HOME", "/home/u"}, {"SUDO_UID", "0"}},
         Credentials{1000, 1000, {1000, 24}}, "/home/u"},
        {"root's own run", {0, 0, {0}}, {{"HOME", "/root"}}, std::nullopt, nullptr},
        {"sudo by root", {0, 0, {0}}, {{"SUDO_UID", "0"}, {"SUDO_GID", "0"}}, std::nullopt, nullptr},
        {"no group", {0, 0, {0}}, {{"SUDO_UID", "1000"}}, std::nullopt, nullptr},
        {"not a number", {0, 0, {0}}, {{"SUDO_UID", "1000x"}, {"SUDO_GID", "1000"}}, std::nullopt, nullptr},
        {"a sign", {0, 0, {0}}, {{"SUDO_UID", "-1"}, {"SUDO_GID", "1000"}}, std::nullopt, nullptr},
        {"empty", {0, 0, {0}}, {{"SUDO_UID", ""}, {"SUDO_GID", "1000"}}, std::nullopt, nullptr},
        {"the id that means none", {0, 0, {0}}, {{"SUDO_UID", "4294967295"}, {"SUDO_GID", "1000"}}, std::nullopt,
         nullptr},
        {"too long", {0, 0, {0}}, {{"SUDO_UID", "000000000001000"}, {"SUDO_GID", "1000"}}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DesktopUser> user = DesktopUserOf(c.start, c.env, accounts);
        ASSERT_EQ(user.has_value(), c.expected.has_value());
        if (!user) continue;
        EXPECT_EQ(user->Ids.Uid, c.expected->Uid);
        EXPECT_EQ(user->Ids.Gid, c.expected->Gid);
        EXPECT_EQ(user->Ids.Groups, c.expected->Groups);
        // The environment the run started with, but the identity of the user it launches for.
        const auto& env = user->Environment;
        const auto has = [&](const std::string& entry) { return std::find(env.begin(), env.end(), entry) != env.end(); };
        EXPECT_FALSE(has("HOME=/root"));
        if (c.home) {
            EXPECT_TRUE(has(std::string("HOME=") + c.home));
        }
        if (c.env.count("DISPLAY")) {
            EXPECT_TRUE(has("DISPLAY=:0"));
        }
        EXPECT_EQ(has("USER=u"), c.home != nullptr);
    }
}

// A file the caller picks for the run to read (the scan-done sound, say) is opened with their
// rights alone: nothing only root or another user may read, nothing the user may reach only
// through another process's working folder (the user alone is refused there), and nothing that is
// not a regular file (a pipe would block the opening, a device answer anything). The thread is
// itself again afterwards.
TEST(PrivilegedRun, ACallersFileIsOpenedWithTheCallersRightsAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to a scratch user and to act as them";
    constexpr uid_t kA = 4282, kB = 4283;
    const struct {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        bool behindProcess;  // reached through the working folder of the folder owner's process
        uid_t fileOwner;
        bool pipe;
        bool opened;
    } cases[] = {
        {"a folder only root may enter", 0, 0700, false, 0, false, false},
        {"a file only root may read", 0, 0755, false, 0, false, false},
        {"behind a root process's working folder", 0, 0, true, 0, false, false},
        {"behind a process's working folder in another user's private folder", kB, 0, true, kB, false, false},
        {"a pipe of the user's", kA, 0755, false, kA, true, false},
        {"the user's own file", kA, 0755, false, kA, false, true},
    };
    test::ScopedSudoRun sudo(kA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [folder, way] = sudo.NewPlace(c.folderOwner, c.folderMode, c.behindProcess);
        const std::filesystem::path file = folder / "done.wav";
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        } else {
            test::PlantFile(file, "RIFF", c.fileOwner, c.fileOwner, c.behindProcess ? 0644 : 0600);
        }
        const std::string before = test::CredentialsOfThisThread();
        const UniqueFd opened = OpenCallersFile(way / "done.wav");
        EXPECT_EQ(test::CredentialsOfThisThread(), before);
        EXPECT_EQ(opened.ok(), c.opened);
        struct stat held {}, named {};
        if (opened.ok()) {
            ASSERT_EQ(::fstat(opened.get(), &held), 0);
            ASSERT_EQ(::stat(file.c_str(), &named), 0);
            EXPECT_EQ(held.st_ino, named.st_ino);
        }
    }
}

}  // namespace
}  // namespace velkor
