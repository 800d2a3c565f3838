// The program's own start (StartProgram) with one scripted step in place of the main window, for
// the tests of privileged runs:
//   velkor_entry_probe HOME [--user UID:GID:HOME] STEP...
//   ... dialog             opens the save dialog in the working folder and cancels it
//   ... open OPENER FILE   hands FILE to the desktop, which a privileged run opens with OPENER;
//                          prints what became of it
//   ... settings           reads the value "Probe" of the settings and then sets it to 7; prints
//                          "read N" (or "unread" or "absent") and "saved" or "refused"
//   ... window             shows a window, prints "shown" once the message loop runs and ends
//                          when its input ends
// HOME stands for the home folder of root's user entry, so that what a root run writes into its
// own home goes to the test's folder; --user gives a user the user database does not know an
// entry of the test's.
#include "platform/PrivilegedRun.h"
#include "platform/SettingsStore.h"
#include "ui/ProgramEntry.h"
#include "ui/common/QtDesktop.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace ui = velkor::ui;

namespace {

constexpr char kKey[] = "SOFTWARE\\Velkor";

int CancelTheSaveDialog() {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    poll.start(20);
    ui::FileDialogRequest request;
    request.Caption = QStringLiteral("Save");
    request.Folder = QDir::currentPath();
    request.FileName = QStringLiteral("result.png");
    request.Filters = {QStringLiteral("Portable Network Graphics (*.png)")};
    const ui::FileDialogResult result = ui::QtDesktop().SaveFile(nullptr, request);
    return result.Path.isEmpty() ? 0 : 1;
}

int Open(const std::string& opener, const QString& file) {
    ui::QtDesktop desktop(opener);
    const ui::OpenResult result = desktop.OpenUrl(QUrl::fromLocalFile(file));
    std::printf("%s\n", result == ui::OpenResult::Opened   ? "opened"
                        : result == ui::OpenResult::Failed ? "failed"
                                                           : "withheld");
    return 0;
}

int ReadAndSetTheSettings() {
    const auto data = velkor::SettingsStore::ForCurrentUser().Load();
    const velkor::SettingsValue* value = data ? data->Find(kKey, "Probe") : nullptr;
    if (!data) std::printf("unread\n");
    else if (!value || value->Data.empty()) std::printf("absent\n");
    else std::printf("read %d\n", value->Data[0]);
    const bool saved = velkor::SettingsStore::ForCurrentUser().SetValue(
        kKey, {"Probe", velkor::SettingsType::Dword, {7, 0, 0, 0}});
    std::printf("%s\n", saved ? "saved" : "refused");
    return 0;
}

int ShowAWindow(QApplication& app) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velkor probe"));
    window.show();
    // Once the message loop runs: what the platform queued at its start (a server's listening)
    // has been done by then.
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}

// "UID:GID:HOME"
std::optional<std::pair<uid_t, velkor::Account>> ParseUser(const std::string& text) {
    std::istringstream in(text);
    std::string uid, gid, home;
    if (!std::getline(in, uid, ':') || !std::getline(in, gid, ':') || !std::getline(in, home)) return std::nullopt;
    const auto user = static_cast<uid_t>(std::stoul(uid));
    const auto group = static_cast<gid_t>(std::stoul(gid));
    return std::pair{user, velkor::Account{"velkor-scratch", home, {user, group, {group}}}};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) return 64;
    const std::string home = argv[1];
    int next = 2;
    std::optional<std::pair<uid_t, velkor::Account>> user;
    if (std::string(argv[next]) == "--user" && argc > next + 2) {
        user = ParseUser(argv[next + 1]);
        if (!user) return 64;
        next += 2;
    }
    const std::string step = argv[next];
    const int rest = argc - next - 1;
    const velkor::AccountLookup accounts = [home, user](uid_t uid) {
        if (user && uid == user->first) return std::optional<velkor::Account>(user->second);
        std::optional<velkor::Account> account = velkor::LookUpAccount(uid);
        if (account && uid == 0) account->Home = home;
        return account;
    };
    return ui::StartProgram(
        [&](QApplication& app) {
            if (step == "dialog") return CancelTheSaveDialog();
            if (step == "open" && rest == 2) return Open(argv[next + 1], QString::fromLocal8Bit(argv[next + 2]));
            if (step == "settings") return ReadAndSetTheSettings();
            if (step == "window") return ShowAWindow(app);
            return 64;
        },
        accounts);
}
