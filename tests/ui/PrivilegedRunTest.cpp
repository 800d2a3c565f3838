// Runs started as root or with a file capability take nothing from the user's environment that
// could run code or steer a write, and open documents only as the user who started them. These
// start real processes: the program, and the program's own start with a scripted step
// (tests/ui/entry).
#include "support/MainWindowFixture.h"
#include "support/QtWait.h"
#include "support/ScopedRegistry.h"
#include "support/ScratchUsers.h"

#include "platform/SettingsData.h"
#include "platform/UniqueFd.h"
#include "platform/UserLaunch.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace velkor::test {
namespace {

namespace fs = std::filesystem;

// A user id with no entry in the user database, reached by a child that drops to it.
constexpr uid_t kUser = 4231;
constexpr gid_t kUserGroup = 4232;

// The environment of a run by sudo for the scratch user, and of one by no sudo (a null value
// removes the variable).
const std::map<QString, QString> kSudo = {{QStringLiteral("SUDO_UID"), QString::number(kUser)},
                                          {QStringLiteral("SUDO_GID"), QString::number(kUserGroup)}};
const std::map<QString, QString> kNotSudo = {{QStringLiteral("SUDO_UID"), QString()},
                                             {QStringLiteral("SUDO_GID"), QString()}};

// env with the variables of more set over it.
std::map<QString, QString> With(std::map<QString, QString> env, const std::map<QString, QString>& more) {
    for (const auto& [name, value] : more) env[name] = value;
    return env;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under folder: its kind and, for a file, its bytes; for a link, where it leads.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) entries[name] = "link:" + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) entries[name] = "file:" + ReadFile(entry.path());
        else entries[name] = "folder";
    }
    return entries;
}

// An entry of an X authority file for display number (any host): the cookie a client offers
// that display.
std::string AuthorityEntry(const std::string& number, const std::string& cookie) {
    const auto counted = [](const std::string& bytes) {
        return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xff)} + bytes;
    };
    return std::string("\xff\xff", 2) + counted("") + counted(number) + counted("MIT-MAGIC-COOKIE-1") + counted(cookie);
}

// A server the test starts ends with the test process, also one killed at a time-out.
void EndWithTheTest() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }

// Ends a server the test started, letting it remove its sockets.
void Stop(QProcess& server) {
    server.terminate();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished();
    }
}

// An X server of the test's own on a free display (Xvfb), that takes only the clients with a
// cookie of authority when one is given, else every local client.
class TestDisplay {
public:
    explicit TestDisplay(const fs::path& authority = {}) {
        const std::string xvfb = SystemProgram("Xvfb");
        if (xvfb.empty()) {
            skip_ = "Xvfb (package xvfb) is not installed";
            return;
        }
        QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")};
        if (!authority.empty()) args << QStringLiteral("-auth") << QString::fromStdString(authority.string());
        server_.setChildProcessModifier(EndWithTheTest);
        server_.start(QString::fromStdString(xvfb), args);
        // It writes the display's number once it takes clients.
        QByteArray out;
        while (!out.contains('\n') && server_.waitForReadyRead(30000)) out += server_.readAllStandardOutput();
        number_ = out.trimmed().toStdString();
        if (number_.empty()) skip_ = "Xvfb did not start: " + server_.readAllStandardError().toStdString();
    }
    ~TestDisplay() { Stop(server_); }
    const std::string& Skip() const { return skip_; }
    const std::string& Number() const { return number_; }
    QString Name() const { return QString::fromStdString(":" + number_); }

private:
    QProcess server_;
    std::string number_;
    std::string skip_;
};

// A display that only listens: the X socket of a free display number (the abstract one, which
// the display library tries first). It reads what the first client sends: the connection
// request, with the cookie the client offers.
class ListeningDisplay {
public:
    ListeningDisplay() {
        for (int number = 600; number < 700 && number_.empty(); ++number) {
            UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) == 0 && ::listen(fd.get(), 4) == 0) {
                listener_ = std::move(fd);
                number_ = std::to_string(number);
            }
        }
    }
    const std::string& Number() const { return number_; }
    QString Name() const { return QString::fromStdString(":" + number_); }

    // What the first client sent until it waited for an answer; empty when none came.
    std::string FirstRequest() {
        pollfd waiting{listener_.get(), POLLIN, 0};
        if (::poll(&waiting, 1, 30000) != 1) return {};
        const UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        std::string got;
        pollfd reading{client.get(), POLLIN, 0};
        char buffer[512];
        while (::poll(&reading, 1, got.empty() ? 30000 : 1000) == 1) {
            const ssize_t n = ::read(client.get(), buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

private:
    UniqueFd listener_;
    std::string number_;
};

// A private accessibility bus as at-spi's launcher starts one: dbus-daemon with at-spi's own
// configuration, run as the user, listening at socket, and the registry that lists the programs
// on it. The test reaches it as root, whom that configuration admits.
class TestAccessibilityBus {
public:
    TestAccessibilityBus(const fs::path& socket, uid_t uid, gid_t gid) : name_(QString::fromStdString(socket.string())) {
        const char* config = "/usr/share/defaults/at-spi2/accessibility.conf";
        const char* registry = "/usr/libexec/at-spi2-registryd";
        const std::string daemon = SystemProgram("dbus-daemon");
        if (daemon.empty() || !fs::exists(config) || !fs::exists(registry)) {
            skip_ = "dbus-daemon and at-spi2-core (packages dbus-daemon, at-spi2-core) are not installed";
            return;
        }
        const QString address = QStringLiteral("unix:path=") + name_;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QString::fromLatin1(kSystemPath));
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/"));
        for (QProcess* process : {&daemon_, &registry_}) {
            process->setProcessEnvironment(environment);
            process->setChildProcessModifier([uid, gid] {
                const gid_t groups[] = {gid};
                if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
                EndWithTheTest();  // after the change of user, which clears it
            });
        }
        daemon_.start(QString::fromStdString(daemon), {QStringLiteral("--config-file=") + QString::fromLatin1(config),
                                                       QStringLiteral("--address=") + address,
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QByteArray out;
        while (!out.contains('\n') && daemon_.waitForReadyRead(30000)) out += daemon_.readAllStandardOutput();
        if (!out.contains('\n')) {
            skip_ = "the accessibility bus did not start: " + daemon_.readAllStandardError().toStdString();
            return;
        }
        environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), address);
        registry_.setProcessEnvironment(environment);
        registry_.start(QString::fromLatin1(registry), {});
        bus_ = QDBusConnection::connectToBus(address, name_);
        if (!WaitUntil([&] { return bus_.interface()->isServiceRegistered(kRegistry).value(); }))
            skip_ = "the accessibility registry did not start: " + registry_.readAllStandardError().toStdString();
    }
    ~TestAccessibilityBus() {
        QDBusConnection::disconnectFromBus(name_);
        Stop(registry_);
        Stop(daemon_);
    }
    const std::string& Skip() const { return skip_; }

    // The registry lists a program of process pid, as a screen reader finds it.
    bool Lists(qint64 pid) {
        const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(
            kRegistry, QStringLiteral("/org/a11y/atspi/accessible/root"), QStringLiteral("org.a11y.atspi.Accessible"),
            QStringLiteral("GetChildren")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        const QDBusArgument children = reply.arguments().at(0).value<QDBusArgument>();
        QStringList connections;
        children.beginArray();
        while (!children.atEnd()) {
            QString connection;
            QDBusObjectPath path;
            children.beginStructure();
            children >> connection >> path;
            children.endStructure();
            connections << connection;
        }
        children.endArray();
        return std::any_of(connections.begin(), connections.end(),
                           [&](const QString& connection) { return PidOf(connection) == pid; });
    }

    // Process pid is connected to the bus at all.
    bool HasConnectionOf(qint64 pid) {
        const QStringList names = bus_.interface()->registeredServiceNames().value();
        return std::any_of(names.begin(), names.end(), [&](const QString& name) { return PidOf(name) == pid; });
    }

private:
    static inline const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");

    qint64 PidOf(const QString& connection) { return bus_.interface()->servicePid(connection).value(); }

    QString name_;
    QProcess daemon_, registry_;
    QDBusConnection bus_{QString()};
    std::string skip_;
};

// /run/user/<uid> made for a test and removed after it; a folder already there is a session's of
// that user, not the test's to change, unless a test killed before it could remove it left it.
class TestRuntimeFolder {
public:
    TestRuntimeFolder(uid_t uid, gid_t gid) : path_("/run/user/" + std::to_string(uid)) {
        std::error_code ignored;
        if (fs::exists(path_ / kMark)) fs::remove_all(path_, ignored);
        if (fs::exists(path_)) {
            skip_ = path_.string() + " is there already";
            return;
        }
        madeParent_ = !fs::exists(path_.parent_path());
        fs::create_directories(path_ / "at-spi");
        std::ofstream(path_ / kMark).close();
        made_ = true;
        for (const fs::path& folder : {path_, path_ / "at-spi"})
            if (::chown(folder.c_str(), uid, gid) != 0 || ::chmod(folder.c_str(), 0700) != 0)
                skip_ = "cannot give " + folder.string() + " to the user";
    }
    ~TestRuntimeFolder() {
        std::error_code ignored;
        if (made_) fs::remove_all(madeParent_ ? path_.parent_path() : path_, ignored);
    }
    const fs::path& Path() const { return path_; }
    const std::string& Skip() const { return skip_; }

private:
    static constexpr const char* kMark = ".made-by-a-velkor-test";

    fs::path path_;
    bool made_ = false, madeParent_ = false;
    std::string skip_;
};

struct Finished {
    int Exit = -1;
    QByteArray Out, Err;
};

class PrivilegedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        if (::geteuid() != 0)
            GTEST_SKIP() << "a privileged run is root's or a capability program's: only root can start both, "
                            "and become a scratch user";
        // In /tmp, whose path the scratch user may walk whatever the build folder's owner.
        ASSERT_FALSE(shared_.Path().empty());
        ASSERT_EQ(::chmod(shared_.Path().c_str(), 0755), 0);
    }

    static std::string Built(const char* name) {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name)).toStdString();
    }

    // A folder of the shared one that belongs to the scratch user.
    fs::path UsersFolder(const char* name) {
        const fs::path folder = shared_.Path() / name;
        fs::create_directories(folder);
        EXPECT_EQ(::chown(folder.c_str(), user_.Uid, user_.Gid), 0);
        return folder;
    }

    // A copy of a program of the build in the shared folder, given CAP_SYS_RAWIO when asked for;
    // empty, with the reason in skip_, when the machine cannot run it with the capability.
    std::string Copy(const std::string& program, const char* name, bool capability) {
        const fs::path copy = shared_.Path() / name;
        fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms(0755));
        if (!capability) return copy.string();
        struct statvfs mount {};
        if (::statvfs(copy.c_str(), &mount) == 0 && (mount.f_flag & ST_NOSUID)) {
            skip_ = "/tmp is mounted nosuid: the kernel ignores file capabilities there";
            return {};
        }
        const std::string setcap = SystemProgram("setcap");
        if (setcap.empty()) {
            skip_ = "setcap (package libcap2-bin) is not installed";
            return {};
        }
        QProcess grant;
        grant.start(QString::fromStdString(setcap), {QStringLiteral("cap_sys_rawio+ep"), QString::fromStdString(copy)});
        if (!grant.waitForFinished(30000) || grant.exitCode() != 0) {
            skip_ = "setcap could not give a file a capability here: " + grant.readAllStandardError().toStdString();
            return {};
        }
        return copy.string();
    }

    // Readies process to run program with args and the test's environment changed by env (a null
    // value removes the variable), as root or as the scratch user, in folder (the shared one when
    // empty).
    void Prepare(QProcess& process, const std::string& program, const QStringList& args,
                 const std::map<QString, QString>& env, bool asUser, const fs::path& folder = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The leak check stops the process's threads through ptrace, which a capability program
        // refuses; these runs are not about leaks.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        if (asUser) {
            environment.insert(QStringLiteral("HOME"), QString::fromStdString(UsersFolder("home").string()));
            const fs::path runtime = UsersFolder("runtime");
            ::chmod(runtime.c_str(), 0700);
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
            environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        }
        for (const auto& [name, value] : env) {
            if (value.isNull()) environment.remove(name);
            else environment.insert(name, value);
        }
        process.setProgram(QString::fromStdString(program));
        process.setArguments(args);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString((folder.empty() ? shared_.Path() : folder).string()));
        if (asUser)
            process.setChildProcessModifier([user = user_] {
                const gid_t groups[] = {user.Gid};
                if (::setgroups(1, groups) != 0 || ::setgid(user.Gid) != 0 || ::setuid(user.Uid) != 0) ::_exit(126);
            });
    }

    // Runs program as Prepare readies it, to its end.
    Finished Run(const std::string& program, const QStringList& args, const std::map<QString, QString>& env,
                 bool asUser, const fs::path& folder = {}) {
        QProcess process;
        Prepare(process, program, args, env, asUser, folder);
        process.start();
        return Finish(process);
    }

    static Finished Finish(QProcess& process) {
        Finished done;
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << process.program().toStdString() << " did not end";
        }
        done.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        done.Out = process.readAllStandardOutput();
        done.Err = process.readAllStandardError();
        return done;
    }

    // Starts the probe's window step as Prepare readies it; true once the window is shown.
    // StopWindow ends it.
    bool StartWindow(QProcess& process, const std::string& program, const QStringList& args,
                     const std::map<QString, QString>& env, bool asUser) {
        Prepare(process, program, args + QStringList{QStringLiteral("window")}, env, asUser);
        process.start();
        QByteArray out;
        while (!out.contains("shown\n") && process.waitForReadyRead(30000)) out += process.readAllStandardOutput();
        return out.contains("shown\n");
    }

    static Finished StopWindow(QProcess& process) {
        process.closeWriteChannel();
        return Finish(process);
    }

    void TearDown() override {
        // A capability run of the scratch user has no runtime folder of its own: Qt makes one in
        // /tmp under the user's name, which a user the database does not know lacks.
        struct stat st {};
        if (::lstat("/tmp/runtime-", &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == kUser)
            fs::remove_all("/tmp/runtime-");
    }

    struct User {
        uid_t Uid;
        gid_t Gid;
    };
    // Who a run as the user runs as.
    User user_{kUser, kUserGroup};
    TempFolder shared_{"/tmp"};
    std::string skip_;
};

// A style plugin named through the environment, as the user could name their own: that user's
// own run may load it; a root run and the capability program the user starts never do.
TEST_F(PrivilegedRunTest, AStylePluginTheEnvironmentNamesIsLoadedOnlyByAnUnprivilegedRun) {
    const fs::path plugins = shared_.Path() / "plugins";
    fs::create_directories(plugins / "styles");
    fs::copy_file(fs::path(Built("")) / ".." / "test-plugins" / "styles" / "libvelkor_test_style.so",
                  plugins / "styles" / "libvelkor_test_style.so");
    const std::string plain = Copy(Built("velkor"), "velkor", false);
    const std::string capable = Copy(Built("velkor"), "velkor-rawio", true);
    if (capable.empty()) GTEST_SKIP() << skip_;
    struct Case {
        const char* name;
        std::string program;
        bool asUser;
        bool loads;
    } cases[] = {
        {"a root run", plain, false, false},
        {"the capability program started by the user", capable, true, false},
        {"the user's own run", plain, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unusable drive list ends the program right after the application object is made,
        // which is when Qt creates the style it is told to.
        const Finished run = Run(c.program, {},
                                 {{QStringLiteral("QT_PLUGIN_PATH"), QString::fromStdString(plugins.string())},
                                  {QStringLiteral("QT_STYLE_OVERRIDE"), QStringLiteral("velkortest")},
                                  {QStringLiteral("VELKOR_SIMULATE"), QStringLiteral("floppy")}},
                                 c.asUser);
        EXPECT_EQ(run.Exit, 2) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("unknown drive \"floppy\"")) << run.Err.toStdString();
        EXPECT_EQ(run.Err.contains("velkor test style created"), c.loads) << run.Err.toStdString();
    }
}

// sudo -E keeps the user's HOME: Qt's own file (the file dialog's state) must not go there, through
// a link the user put in its place or otherwise. It goes to root's own home, also from a dialog
// that ran as the desktop user.
TEST_F(PrivilegedRunTest, ARootRunWithHomeInAUsersFolderLeavesNothingThere) {
    const fs::path home = UsersFolder("home");
    const fs::path rootOnly = shared_.Path() / "root-only";
    fs::create_directories(rootOnly);
    std::ofstream(rootOnly / "secret", std::ios::binary) << "root's own";
    ::chmod((rootOnly / "secret").c_str(), 0600);
    fs::create_directories(home / ".config");
    fs::create_symlink(rootOnly / "secret", home / ".config" / "QtProject.conf");
    const auto before = Snapshot(home);
    const struct {
        const char* name;
        std::map<QString, QString> env;
    } cases[] = {{"root's own run", kNotSudo}, {"sudo", kSudo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder rootHome("/tmp");
        const Finished run =
            Run(Built("velkor_entry_probe"), {QString::fromStdString(rootHome.Path().string()), QStringLiteral("dialog")},
                With(c.env, {{QStringLiteral("HOME"), QString::fromStdString(home.string())},
                             {QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / ".config").string())},
                             {QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((home / ".cache").string())}}),
                false, home);
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_EQ(Snapshot(home), before);
        EXPECT_EQ(ReadFile(rootOnly / "secret"), "root's own");
        // The dialog did keep its state: in root's home.
        EXPECT_TRUE(fs::is_regular_file(rootHome.Path() / ".config" / "QtProject.conf")) << run.Err.toStdString();
    }
}

// Who opens a document for a privileged run: a stand-in opener writes down who it runs as.
TEST_F(PrivilegedRunTest, DocumentsAreOpenedOnlyAsTheUserWhoStartedTheRun) {
    const fs::path records = UsersFolder("records");
    const fs::path record = records / "opened";
    const fs::path opener = shared_.Path() / "opener";
    std::ofstream(opener) << "#!/bin/sh\n{ id -u; id -g; id -G; grep CapEff /proc/self/status; printf '%s\\n' \"$1\"; } > "
                          << record.string() << "\n";
    fs::permissions(opener, fs::perms(0755));
    const fs::path readable = shared_.Path() / "Result.txt";
    std::ofstream(readable) << "report";
    fs::permissions(readable, fs::perms(0644));
    const fs::path unreadable = shared_.Path() / "private" / "Result.txt";  // as in root's own folder
    fs::create_directories(unreadable.parent_path());
    fs::permissions(unreadable.parent_path(), fs::perms(0700));
    std::ofstream(unreadable) << "report";
    const std::string probe = Built("velkor_entry_probe");
    const std::string capable = Copy(probe, "probe-rawio", true);
    if (capable.empty()) GTEST_SKIP() << skip_;

    const std::string user = std::to_string(kUser), group = std::to_string(kUserGroup);
    struct Case {
        const char* name;
        std::string program;
        bool asUser;
        std::map<QString, QString> env;
        fs::path file;
        const char* result;
        std::string opened;  // what the opener wrote down; empty when it must not run
    } cases[] = {
        {"sudo", probe, false, kSudo, readable, "opened",
         user + "\n" + group + "\n" + group + "\nCapEff:\t0000000000000000\n" + readable.string() + "\n"},
        {"sudo, a file the user may not read", probe, false, kSudo, unreadable, "withheld", ""},
        {"root's own run", probe, false, kNotSudo, readable, "withheld", ""},
        {"the capability program started by the user", capable, true, kNotSudo, readable, "opened",
         user + "\n" + group + "\n" + group + "\nCapEff:\t0000000000000000\n" + readable.string() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(record);
        TempFolder rootHome("/tmp");
        const Finished run = Run(c.program,
                                 {QString::fromStdString(rootHome.Path().string()), QStringLiteral("open"),
                                  QString::fromStdString(opener.string()), QString::fromStdString(c.file.string())},
                                 c.env, c.asUser);
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out.trimmed().toStdString(), c.result) << run.Err.toStdString();
        if (c.opened.empty()) {
            EXPECT_FALSE(fs::exists(record));
            continue;
        }
        // The opener runs on its own; its record is complete once it ends with the file.
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(record).find(c.file.string()) != std::string::npos; }));
        EXPECT_EQ(ReadFile(record), c.opened);
    }
}

// VELKOR_REGISTRY is the caller's to name: a run for a desktop user reads and writes that file as
// that user, so a folder only root may enter stays as it was. Root's own run is root's to steer.
TEST_F(PrivilegedRunTest, ASettingsFileTheCallerNamesIsReadAndWrittenAsTheDesktopUser) {
    SettingsData stored;
    stored.Set("SOFTWARE\\Velkor", {"Probe", SettingsType::Dword, {3, 0, 0, 0}});
    struct Case {
        const char* name;
        std::map<QString, QString> env;
        bool usersFolder;  // else a folder only root may enter
        bool withFile;     // a settings file is there, holding Probe = 3
        const char* out;
    } cases[] = {
        {"sudo, a root folder", kSudo, false, false, "unread\nrefused\n"},
        {"sudo, a root file", kSudo, false, true, "unread\nrefused\n"},
        {"sudo, the user's own folder", kSudo, true, false, "absent\nsaved\n"},
        {"root's own run, a root file", kNotSudo, false, true, "read 3\nsaved\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "settings-" + std::to_string(n++);
        fs::path folder = shared_.Path() / name;
        if (c.usersFolder) {
            folder = UsersFolder(name.c_str());
        } else {
            PlantFolder(folder, 0, 0, 0700);
        }
        if (c.withFile) PlantFile(folder / "registry", stored.Serialise(), 0, 0, 0600);
        const auto before = Snapshot(folder);
        TempFolder rootHome("/tmp");
        const Finished run = Run(Built("velkor_entry_probe"), {QString::fromStdString(rootHome.Path().string()),
                                                               QStringLiteral("settings")},
                                 With(c.env, {{QStringLiteral("VELKOR_REGISTRY"),
                                               QString::fromStdString((folder / "registry").string())}}),
                                 false);
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out.toStdString(), c.out) << run.Err.toStdString();
        if (std::string(c.out).find("refused") != std::string::npos) {
            EXPECT_EQ(Snapshot(folder), before);
        }
        struct stat st {};
        if (c.usersFolder) {
            ASSERT_EQ(::stat((folder / "registry").c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kUser);
        }
    }
}

// The authority file is the caller's to name: a run for a desktop user reads it as that user, so
// a cookie only root may read never reaches the display the caller names, which here only
// listens. Root's own run uses the file it is given.
TEST_F(PrivilegedRunTest, ACookieOnlyRootMayReadIsNeverSentToTheDisplay) {
    ListeningDisplay display;
    ASSERT_FALSE(display.Number().empty());
    const std::string cookie = "root-only-cookie";
    const fs::path rootOnly = shared_.Path() / "root-only";
    PlantFolder(rootOnly, 0, 0, 0700);
    PlantFile(rootOnly / "Xauthority", AuthorityEntry(display.Number(), cookie), 0, 0, 0600);
    const struct {
        const char* name;
        std::map<QString, QString> env;
        bool sent;
    } cases[] = {
        {"sudo", kSudo, false},
        {"root's own run", kNotSudo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder rootHome("/tmp");
        QProcess process;
        Prepare(process, Built("velkor_entry_probe"),
                {QString::fromStdString(rootHome.Path().string()), QStringLiteral("window")},
                With(c.env, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                             {QStringLiteral("DISPLAY"), display.Name()},
                             {QStringLiteral("XAUTHORITY"), QString::fromStdString((rootOnly / "Xauthority").string())}}),
                false);
        process.start();
        const std::string request = display.FirstRequest();
        // No display answers: the program gives up.
        Finish(process);
        ASSERT_FALSE(request.empty()) << "the program did not connect to the display";
        EXPECT_EQ(request.find(cookie) != std::string::npos, c.sent);
    }
}

// sudo -E keeps XAUTHORITY unset when the user's cookie is in their ~/.Xauthority, and HOME is
// root's in the run: the cookie is taken from the home of the user's account entry (never the
// HOME the caller passed) or from the file the user names, and the window opens on a display
// that requires it.
TEST_F(PrivilegedRunTest, TheWindowOpensWithTheDesktopUsersCookie) {
    const std::string cookie = "the-users-cookie";
    const fs::path serverAuthority = shared_.Path() / "server-authority";
    PlantFile(serverAuthority, AuthorityEntry("", cookie), 0, 0, 0600);
    TestDisplay display(serverAuthority);
    if (!display.Skip().empty()) GTEST_SKIP() << display.Skip();
    const fs::path home = UsersFolder("users-home");
    PlantFile(home / ".Xauthority", AuthorityEntry(display.Number(), cookie), kUser, kUserGroup, 0600);
    const fs::path named = UsersFolder("elsewhere") / "cookies";
    PlantFile(named, AuthorityEntry(display.Number(), cookie), kUser, kUserGroup, 0600);
    const QString user = QString::fromStdString(std::to_string(kUser) + ":" + std::to_string(kUserGroup) + ":" + home.string());
    const struct {
        const char* name;
        QString xauthority;  // null: not set
    } cases[] = {
        {"the user's ~/.Xauthority", QString()},
        {"the file the user names", QString::fromStdString(named.string())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder rootHome("/tmp");
        QProcess process;
        const bool shown =
            StartWindow(process, Built("velkor_entry_probe"),
                        {QString::fromStdString(rootHome.Path().string()), QStringLiteral("--user"), user},
                        With(kSudo, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                     {QStringLiteral("DISPLAY"), display.Name()},
                                     {QStringLiteral("XAUTHORITY"), c.xauthority},
                                     {QStringLiteral("HOME"), QString::fromStdString(rootHome.Path().string())}}),
                        false);
        const Finished run = StopWindow(process);
        EXPECT_TRUE(shown) << run.Err.toStdString();
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    }
}

// The vnc platform serves the window to whoever connects, without a password. A privileged run
// takes a platform by its bare name only: it says that it dropped this one and opens its window
// on the display, with no socket of its own. So for a Wayland display that names a socket by path.
TEST_F(PrivilegedRunTest, APlatformWithOptionsOpensNoSocket) {
    TestDisplay display;
    if (!display.Skip().empty()) GTEST_SKIP() << display.Skip();
    // A port that was free a moment ago.
    UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    probe.Close();
    const auto listening = [&] {
        const UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return ::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };

    TempFolder rootHome("/tmp");
    QProcess process;
    const bool shown = StartWindow(
        process, Built("velkor_entry_probe"), {QString::fromStdString(rootHome.Path().string())},
        With(kNotSudo, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:port=%1").arg(ntohs(address.sin_port))},
                        {QStringLiteral("DISPLAY"), display.Name()},
                        {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("/tmp/wayland-0")}}),
        false);
    const bool opened = listening();
    const Finished run = StopWindow(process);
    EXPECT_TRUE(shown) << run.Err.toStdString();
    EXPECT_FALSE(opened);
    EXPECT_EQ(run.Err.count("velkor: QT_QPA_PLATFORM is not used"), 1) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count("velkor: WAYLAND_DISPLAY is not used"), 1) << run.Err.toStdString();
}

// A screen reader finds a privileged run on the accessibility bus of the user who started it, as
// it finds that user's own programs: the bus at-spi's launcher made in the user's runtime folder.
// A link the user puts there in its place leads the run to no bus, root's own included.
TEST_F(PrivilegedRunTest, APrivilegedRunIsListedOnTheDesktopUsersAccessibilityBus) {
    // The bus refuses to start for a user the user database does not know: this test's desktop
    // user is nobody, whom every Debian system has.
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "the user database has no user nobody";
    user_ = {nobody->pw_uid, nobody->pw_gid};
    const TestRuntimeFolder runtime(user_.Uid, user_.Gid);
    if (!runtime.Skip().empty()) GTEST_SKIP() << runtime.Skip();
    TestDisplay display;
    if (!display.Skip().empty()) GTEST_SKIP() << display.Skip();
    const fs::path socket = runtime.Path() / "at-spi" / ("bus_" + display.Number());
    TestAccessibilityBus usersBus(socket, user_.Uid, user_.Gid);
    if (!usersBus.Skip().empty()) GTEST_SKIP() << usersBus.Skip();
    const fs::path rootOnly = shared_.Path() / "root-only";
    PlantFolder(rootOnly, 0, 0, 0700);
    TestAccessibilityBus rootsBus(rootOnly / "bus", 0, 0);
    if (!rootsBus.Skip().empty()) GTEST_SKIP() << rootsBus.Skip();
    const std::string probe = Built("velkor_entry_probe");
    const std::string capable = Copy(probe, "probe-rawio", true);
    if (capable.empty()) GTEST_SKIP() << skip_;

    const std::map<QString, QString> sudo = {{QStringLiteral("SUDO_UID"), QString::number(user_.Uid)},
                                             {QStringLiteral("SUDO_GID"), QString::number(user_.Gid)}};
    const struct {
        const char* name;
        std::string program;
        bool asUser;
        std::map<QString, QString> env;
        bool linked;  // the user's socket is a link to root's bus
    } cases[] = {
        {"sudo", probe, false, sudo, false},
        {"the capability program started by the user", capable, true, kNotSudo, false},
        {"sudo, the user's socket a link to root's bus", probe, false, sudo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path moved = socket.string() + ".moved";
        if (c.linked) {
            fs::rename(socket, moved);
            fs::create_symlink(rootOnly / "bus", socket);
        }
        TempFolder rootHome("/tmp");
        QProcess process;
        const bool shown = StartWindow(process, c.program, {QString::fromStdString(rootHome.Path().string())},
                                       With(c.env, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                                    {QStringLiteral("DISPLAY"), display.Name()}}),
                                       c.asUser);
        const qint64 pid = process.processId();
        if (c.linked) {
            EXPECT_FALSE(usersBus.HasConnectionOf(pid));
            EXPECT_FALSE(rootsBus.HasConnectionOf(pid));
        } else {
            EXPECT_TRUE(WaitUntil([&] { return usersBus.Lists(pid); }));
        }
        const Finished run = StopWindow(process);
        EXPECT_TRUE(shown) << run.Err.toStdString();
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        if (c.linked) {
            fs::remove(socket);
            fs::rename(moved, socket);
        }
    }
}

}  // namespace
}  // namespace velkor::test
