// The start road from the constructor to the first idle state, the no-drive exit, showing the
// window, and its end.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "drive/AccessDenied.h"
#include "lang/LanguageSetting.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "platform/MessagePump.h"
#include "ui/TSplash.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace velkor::ui {

void TfrmMain::StartUp() {
    ConnectDriveHandlers();
    ConnectSettingHandlers();
    ConnectDiscHandlers();
    ConnectRangeHandlers();
    ConnectToolHandlers();

    hide();
    Initializing = true;
    auto* splash = new TSplash(this);
    Splash = splash;
    splash->show();
    ProcessMessages();

    setWindowTitle(QStringLiteral("Velkor v") + QString::fromStdString(OSInfo::GetFileVersion()));

    // One retry with SPTI when the first drive object (ASPI where usable) finds nothing.
    bool useSpti = OSInfo::ReadInt("Velkor", "SPTI", 0) != 0;
    bool accessDenied = false;
    for (;;) {
        Device = MakeDevice(useSpti ? 2 : 1, accessDenied);
        if (!Device || Device->GetDriveCount() > 0) break;
        if (!Device->OsInfo.IsNT() || useSpti) break;
        Device.reset();
        useSpti = true;
    }
    if (!Device || Device->GetDriveCount() == 0) {
        NoDriveExit(accessDenied);
        return;
    }
    drivesFound_ = true;
    FillDriveList();

    BlerErrorValue = 0;
    AtipErrorValue = 0;
    *SampleCount = 0;
    PerfKind = 0;
    LastTestPage = test_page::None;
    DiscInfoLoaded = false;

    cboDrives->setCurrentIndex(0);
    cboDrivesChange();
    pgSetting->setTabVisible(3, false);
    pgInfo->setTabVisible(3, false);
    pgFun->setTabVisible(3, false);
    LayoutPanels();
    LoadSettings();
    EnableUI();
    UpdateDriverMenu();
    tmrCheckDisc->start();
    SettingHeight = 305;
    InfoHeight = 200;
    InfoTop = 310;
    Initializing = false;
}

QString TfrmMain::NoDriveText(bool accessDenied) {
    QString text = Msg(0) + QStringLiteral("\n\n") + Msg(1) + QStringLiteral("\n");
    // On Linux the usual cause is the device nodes (missing, or not the user's), not the cables.
    text += QStringLiteral("\n") + QString::fromStdString(NoDriveNodesText()) + QStringLiteral("\n");
    if (accessDenied) text += QString::fromStdString(DiscoveryDeniedText()) + QStringLiteral("\n");
    return text;
}

void TfrmMain::NoDriveExit(bool accessDenied) {
    ShowError(NoDriveText(accessDenied));
    delete Splash;
    Splash = nullptr;
    // The program ends once the constructor returns; nothing is loaded, nothing will be saved.
    terminating_ = true;
}

void TfrmMain::FormCreate() {
    if (auto* splash = dynamic_cast<TSplash*>(Splash)) splash->Timer1->start();
    ApplyChosenLanguage();
    // After the no-drive box the window is never shown: the program ends.
    if (!terminating_) show();
}

void TfrmMain::ApplyChosenLanguage() {
    ApplyLanguageSetting({smlFrm, smlMsg});
    // The file leaves the speed lists alone; their first item is the message table's, as are the
    // texts of the headers a test set.
    for (QComboBox* speeds : {cboSpeed0, cboSpeed1})
        if (speeds->count() > 0) speeds->setItemText(0, Msg(9));
    for (auto shown = messageLabels_.cbegin(); shown != messageLabels_.cend(); ++shown)
        shown.key()->setText(Msg(shown.value()));
}

void TfrmMain::ShowMessage(QLabel* label, int n) {
    label->setText(Msg(n));
    messageLabels_.insert(label, n);
}

void TfrmMain::FormDestroy() {
    tmrCheckDisc->stop();
    // Each step on its own: a failure in one must not keep the settings from being saved.
    const auto guarded = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    guarded([this] { Device.reset(); });
    guarded([this] { FreeBlerList(); });
    guarded([this] { FreeDvdLists(); });
    guarded([this] { FreeAtipList(); });
    if (drivesFound_) guarded([this] { SaveSettings(); });
}

}  // namespace velkor::ui
