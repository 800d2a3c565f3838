#include "ui/ProgramEntry.h"

#include "platform/MessageBox.h"
#include "sim/SimEnvironment.h"
#include "ui/AccessibilityBridge.h"
#include "ui/main/TfrmMain.h"
#include "ui/common/Desktop.h"
#include "ui/common/QtMessagePump.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

namespace velkor::ui {
namespace {

constexpr int kSimulationError = 2;
constexpr int kUnexpectedError = 1;

void ShowPlainBox(const MessageBoxRequest& request) {
    BoxRequest box;
    box.Text = QString::fromStdString(request.Text);
    box.Caption = QString::fromStdString(request.Caption);
    box.Icon = request.Icon == MessageBoxIcon::Error     ? BoxIcon::Error
               : request.Icon == MessageBoxIcon::Warning ? BoxIcon::Warning
                                                         : BoxIcon::Information;
    CurrentDesktop().ShowBox(nullptr, box);
}

void Complain(const QString& text) {
    std::fprintf(stderr, "velkor: %s\n", text.toLocal8Bit().constData());
    // A platform without a screen (offscreen, minimal) could show the box to no one, and the
    // program would wait for it for ever.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        ShowError(nullptr, text, QStringLiteral("Velkor"));
}

}  // namespace

int StartProgram(const std::function<int(QApplication&)>& body, const AccountLookup& accounts) {
    SecurePrivilegedRun(accounts);
    char name[] = "velkor";
    char* argv[] = {name, nullptr};
    int argc = 1;
    QApplication app(argc, argv);
    JoinFoundAccessibilityBus();
    return body(app);
}

int RunProgram(QApplication& app) {
    InstallQtMessagePump();
    InstallMessageBoxHandler(ShowPlainBox);

    // Simulated drives replace the machine's; a value that cannot be used never falls back
    // to the real drives.
    const SimulationSetup simulation = InstallSimulationFromEnvironment();
    if (!simulation.Error.empty()) {
        Complain(QString::fromStdString(simulation.Error));
        return kSimulationError;
    }
    try {
        TfrmMain frmMain;
        if (frmMain.Terminating()) return 0;
        return app.exec();
    } catch (const std::exception& error) {
        Complain(QString::fromLocal8Bit(error.what()));
        return kUnexpectedError;
    }
}

}  // namespace velkor::ui
