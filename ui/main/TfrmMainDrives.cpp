// The drive list, picking a drive, and the driver menu that replaces the drive object.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "drive/AccessDenied.h"
#include "ui/common/DriveText.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QTimer>

#include <cstring>

namespace velkor::ui {
namespace {

// "%2d-%d-%d-%d %s%24s %4s": the SCSI address, the device name ("sr0", none for a drive found
// through ASPI), vendor and product right-aligned in 24, the revision right-aligned in 4.
QString DriveLine(const DriveEntry& entry) {
    const char* root = entry.RootPath;
    const char* slash = std::strrchr(root, '/');
    const QString name = QString::fromUtf8(slash ? slash + 1 : root).left(16);
    return QString::asprintf("%2d-%d-%d-%d ", entry.HostAdapter, entry.PathId, entry.Target, entry.Lun) + name +
           FieldText(entry.VendorProduct).left(31).rightJustified(24) + QLatin1Char(' ') +
           FieldText(entry.Revision).left(4).rightJustified(4);
}

}  // namespace

std::unique_ptr<AtapiDevice> TfrmMain::MakeDevice(int mode, bool& accessDenied) {
    std::unique_ptr<AtapiDevice> device;
    try {
        device = std::make_unique<AtapiDevice>(mode == 2 ? InterfaceMode::PassThrough : InterfaceMode::AspiWhenAvailable);
    } catch (...) {
        return nullptr;
    }
    if (IsAccessDeniedError(device->LastError)) accessDenied = true;
    // Failures are results and no command log is kept.
    device->ThrowOnError = 0;
    device->SpareFlag = 0;
    device->SaveThrowFlag = 0;
    device->LogEnabled = 0;
    return device;
}

void TfrmMain::FillDriveList() {
    cboDrives->clear();
    for (int i = 0; i < Device->GetDriveCount(); ++i) {
        if (const DriveEntry* entry = Device->GetDrive(i)) cboDrives->addItem(DriveLine(*entry));
    }
}

void TfrmMain::ConnectDriveHandlers() {
    // A refused pick waits for the user to make it again.
    const auto putBack = [this] { cboDrives->setCurrentIndex(pickedDrive_); };
    OnAction(
        cboDrives, &QComboBox::activated,
        [this, putBack] {
            // The drive is in the middle of a command sequence.
            if (DriveBusy()) return putBack();
            cboDrivesChange();
        },
        putBack);
    // A click toggles a checkable item by itself: the ticks always follow the drive object.
    const auto tick = [this] { TickDriverMenu(); };
    OnAction(
        optSPTIDriver, &QAction::triggered,
        [this] {
            optSPTIDriverClick();
            TickDriverMenu();
        },
        tick);
    OnAction(
        optASPIDriver, &QAction::triggered,
        [this] {
            optASPIDriverClick();
            TickDriverMenu();
        },
        tick);
}

void TfrmMain::cboDrivesChange() {
    DriveOperation operation(*this);
    pickedDrive_ = cboDrives->currentIndex();
    try {
        if (Device) Device->SelectDrive(static_cast<int16_t>(pickedDrive_));
        RefreshDiscInfo();
    } catch (...) {
        // A pick never shows an error: the description shows what the drive answered.
    }
}

void TfrmMain::UpdateDriverMenu() {
    if (!Device) return;
    SetDriverStatus(Device->UseAspi ? QStringLiteral("Driver : ASPI") : QStringLiteral("Driver : SPTI"));
    if (!Device->OsInfo.IsNT()) {
        optSPTIDriver->setEnabled(false);
        optASPIDriver->setEnabled(true);
    } else if (!Device->AspiAvailable) {
        optSPTIDriver->setEnabled(true);
        optASPIDriver->setEnabled(false);
    }
    TickDriverMenu();
}

void TfrmMain::TickDriverMenu() {
    if (!Device) return;
    optASPIDriver->setChecked(Device->UseAspi != 0);
    optSPTIDriver->setChecked(Device->UseAspi == 0);
}

void TfrmMain::optSPTIDriverClick() {
    if (Device && Device->OsInfo.IsNT()) SwitchDriver(2);
}

void TfrmMain::optASPIDriverClick() {
    if (Device && Device->AspiAvailable) SwitchDriver(1);
}

void TfrmMain::SwitchDriver(int mode) {
    if (!Device) return;
    if (mode == 1 && (Device->UseAspi || !Device->AspiAvailable)) return;
    if (mode == 2 && !Device->UseAspi) return;
    if (DriveBusy()) return;
    DriveOperation operation(*this);
    // No tick may reach the drive objects while one replaces the other.
    const bool timerWasOn = tmrCheckDisc->isActive();
    tmrCheckDisc->stop();
    SetStatus(Msg(2));

    // The new object is made while the old one stays: when the new one finds nothing, the
    // window keeps a working drive object that matches its list, menu and status.
    bool accessDenied = false;
    std::unique_ptr<AtapiDevice> fresh = MakeDevice(mode, accessDenied);
    if (fresh && fresh->GetDriveCount() > 0) {
        Device = std::move(fresh);
        FillDriveList();
        cboDrives->setCurrentIndex(0);
        cboDrivesChange();
        UpdateDriverMenu();
        SetStatus(Msg(3));
    } else {
        fresh.reset();
        ShowError(NoDriveText(accessDenied));
    }
    if (timerWasOn) tmrCheckDisc->start();
}

}  // namespace velkor::ui
