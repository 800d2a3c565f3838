// The menu and toolbar handlers that open the tool windows and the about window, and what the
// main window reads again after the setup window.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "drive/OSInfo.h"
#include "ui/TSplash.h"
#include "ui/tools/TBitSetting.h"
#include "ui/tools/TChkUpdate.h"
#include "ui/tools/TRPC.h"
#include "ui/tools/TDiscInfo.h"
#include "ui/tools/TDiscLib.h"
#include "ui/tools/TDriveInfo.h"
#include "ui/tools/TThanks.h"
#include "ui/tools/TVLSetup.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>

namespace velkor::ui {

void TfrmMain::ConnectToolHandlers() {
    const auto onTrigger = [this](QAction* item, void (TfrmMain::*handler)()) {
        OnAction(item, &QAction::triggered, [this, handler] { (this->*handler)(); });
    };
    onTrigger(cmdBitSetting, &TfrmMain::cmdBitSettingClick);
    onTrigger(cmdRPC, &TfrmMain::cmdRPCClick);
    onTrigger(cmdDiscInfo, &TfrmMain::cmdDiscInfoClick);
    onTrigger(cmdDriveInfo, &TfrmMain::cmdDriveInfoClick);
    onTrigger(cmdDiscLib, &TfrmMain::cmdDiscLibClick);
    onTrigger(cmdAbout, &TfrmMain::cmdAboutClick);
    onTrigger(cmdThanks, &TfrmMain::cmdThanksClick);
    OnAction(cmdSetup, &QToolButton::clicked, [this] { cmdSetupClick(); });
    OnAction(cmdChkUpdate, &QToolButton::clicked, [this] { cmdChkUpdateClick(); });
}

void TfrmMain::ShowToolWindow(QDialog& window, const std::function<void()>& start) {
    // The timer's tray checks would reach the drive between the window's own commands.
    const bool watching = tmrCheckDisc->isActive();
    tmrCheckDisc->stop();
    if (start) start();
    window.exec();
    if (watching) {
        // The disc may have been changed, or written, meanwhile.
        DiscInfoLoaded = false;
        tmrCheckDiscTimer();
    }
}

void TfrmMain::cmdRPCClick() {
    if (DriveInUse()) return;
    TRPC window(this);
    window.SetDevice(Device.get());
    ShowToolWindow(window);
}

void TfrmMain::cmdBitSettingClick() {
    if (DriveInUse()) return;
    TBitSetting window(this);
    window.SetDevice(Device.get());
    ShowToolWindow(window);
}

void TfrmMain::cmdDiscInfoClick() {
    if (DriveInUse()) return;
    TDiscInfo window(this);
    window.SetDevice(Device.get());
    ShowToolWindow(window, [&window] { window.cmdQueryClick(); });
}

void TfrmMain::cmdDriveInfoClick() {
    if (DriveInUse()) return;
    TDriveInfo window(this);
    window.SetDevice(Device.get());
    ShowToolWindow(window, [&window] { window.Timer1->start(); });  // its tick runs the query
}

void TfrmMain::cmdDiscLibClick() {
    if (DriveInUse()) return;
    TDiscLib window(this);
    window.SetDevice(Device.get());
    ShowToolWindow(window);
}

void TfrmMain::cmdThanksClick() {
    TThanks window(this);
    ShowToolWindow(window);
}

void TfrmMain::cmdSetupClick() {
    if (DriveInUse()) return;
    {
        TVLSetup window(this);
        window.SetDevice(Device.get());
        ShowToolWindow(window);
    }
    // What the setup window may have changed: the language applies at once, an empty setting
    // keeps the current one; the summary switch is used by the next test.
    ApplyChosenLanguage();
    ShowSummaryRpt = OSInfo::ReadInt("Velkor", "ShowSummaryReport", 1) != 0;
}

void TfrmMain::cmdChkUpdateClick() {
    TChkUpdate window(this);
    bool quit = false;
    connect(&window, &TChkUpdate::QuitRequested, this, [&quit] { quit = true; });
    ShowToolWindow(window);
    // The setup went to the desktop: the program ends so that it can be installed.
    if (quit) QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMain::cmdAboutClick() {
    // One splash serves the start and every about: a new one per click would stay alive until
    // the program ends.
    auto* splash = dynamic_cast<TSplash*>(Splash);
    if (!splash) {
        splash = new TSplash(this);
        Splash = splash;
    }
    // The start-up showing may still be on screen with its timer running: that timer would close
    // the about window under the user's eyes, and a window already shown would not become modal.
    splash->Timer1->stop();
    splash->hide();
    splash->exec();
}

}  // namespace velkor::ui
