// The program's own start (StartProgram) with one scripted step in place of the main window, for
// the tests of privileged runs:
//   velkor_entry_probe HOME dialog             opens the save dialog in the working folder and
//                                              cancels it
//   velkor_entry_probe HOME open OPENER FILE   hands FILE to the desktop, which a privileged run
//                                              opens with OPENER; prints what became of it
// HOME stands for the home folder of root's user entry, so that what a root run writes into its
// own home goes to the test's folder.
#include "platform/PrivilegedRun.h"
#include "ui/ProgramEntry.h"
#include "ui/common/QtDesktop.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <string>

namespace ui = velkor::ui;

namespace {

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

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) return 64;
    const std::string home = argv[1];
    const std::string step = argv[2];
    const velkor::AccountLookup accounts = [home](uid_t uid) {
        std::optional<velkor::Account> account = velkor::LookUpAccount(uid);
        if (account && uid == 0) account->Home = home;
        return account;
    };
    return ui::StartProgram(
        [&](QApplication&) {
            if (step == "dialog") return CancelTheSaveDialog();
            if (step == "open" && argc == 5) return Open(argv[3], QString::fromLocal8Bit(argv[4]));
            return 64;
        },
        accounts);
}
