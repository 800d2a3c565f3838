// Status bar panels, message boxes, the tray's progress texts, the scan-done sound and exit.
#include "ui/main/TfrmMain.h"

#include "platform/MessagePump.h"
#include "ui/main/PageControl.h"
#include "ui/common/Desktop.h"
#include "ui/common/ElidedLabel.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace velkor::ui {
namespace {

// The tip of the tray icon holds at most 63 characters.
constexpr int kTrayTipLength = 63;

}  // namespace

void TfrmMain::SetStatus(const QString& text) {
    SbarPanel0->setText(text);
    ProcessMessages();
}

void TfrmMain::ClearStatus() {
    SbarPanel0->setText(QString());
    ProcessMessages();
}

void TfrmMain::ShowReportNote(const QString& text, qsizetype head) {
    const bool shown = !text.isEmpty();
    SbarReport->SetWholeText(text, head);
    SbarReport->setVisible(shown);
    // While the note shows, the panels take the width their texts need, and the note's head is
    // never cut (its least width) while the rest of it takes any room beyond: panel 0 keeps the
    // closing text whole as far as the window leaves room (FitProgressPanel), and where the window
    // is narrow the disc's and the driver's panels give way first, down to nothing, so that the
    // user reads both the outcome and what became of the report.
    const auto fit = [](QLabel* panel, int least) {
        panel->setMinimumWidth(least);
        // A label keeps the size it last asked for (its least width included) until its text
        // changes: the text is set afresh so that the layout sees the new width.
        const QString status = panel->text();
        panel->clear();
        panel->setText(status);
    };
    fit(SbarPanel0, shown ? 0 : kProgressPanelWidth);
    fit(SbarPanel1, shown ? 1 : kDiscPanelWidth);
    fit(SbarPanel2, shown ? 1 : kDriverPanelWidth);
    FitProgressPanel();
}

void TfrmMain::FitProgressPanel() {
    // A closing text wider than the window leaves beside the note's head is cut, not the head:
    // the layout would otherwise push the note out of a narrow window. The bar's margins,
    // spacing and size grip take the rest.
    constexpr int kBarOverhead = 48;
    const int room = SbarReport->isVisibleTo(this)
                         ? width() - SbarReport->minimumSizeHint().width() - kBarOverhead
                         : kProgressPanelMaxWidth;
    SbarPanel0->setMaximumWidth(std::clamp(room, 1, kProgressPanelMaxWidth));
}

void TfrmMain::SetDiscStatus(const QString& text) {
    SbarPanel1->setText(text);
    ProcessMessages();
}

void TfrmMain::SetDriverStatus(const QString& text) {
    SbarPanel2->setText(text);
    ProcessMessages();
}

void TfrmMain::ShowError(const QString& text) { ui::ShowError(this, text); }

void TfrmMain::ShowWarning(const QString& text) { ui::ShowWarning(this, text); }

void TfrmMain::SeSkinForm1MinToTray() { tmrUpdateTray->start(); }

void TfrmMain::SeSkinForm1Resize() { tmrUpdateTray->stop(); }

void TfrmMain::tmrUpdateTrayTimer() {
    if (cmdStartTest->isEnabled()) return;  // no test running
    QString title;
    switch (pgFun->currentIndex()) {
    case test_page::Bler: title = QStringLiteral("Velkor2 - Scanning BLER (") + lblProgress0->text() + QStringLiteral(" %)"); break;
    case test_page::Atip: title = QStringLiteral("Velkor2 - Scanning ATIP/ADIP (") + lblProgress1->text() + QStringLiteral(" %)"); break;
    case test_page::Performance: title = QStringLiteral("Velkor2 - Testing Performance (") + lblProgress2->text() + QStringLiteral(" %)"); break;
    default: break;
    }
    if (!title.isEmpty()) AppTitle = title;
    if (TrayIcon) TrayIcon->setToolTip(AppTitle.left(kTrayTipLength));
}

void TfrmMain::PlaySoundFile(const QString& fileName) { CurrentDesktop().PlaySound(fileName); }

void TfrmMain::chkRTChart0Click() {
    if (chkRTChart0->isChecked() && !Initializing) ShowWarning(Msg(40) + QStringLiteral(" \n\n") + Msg(41));
}

void TfrmMain::cmdExitClick() { close(); }

void TfrmMain::changeEvent(QEvent* event) {
    Form::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized() && TrayIcon) {
        // Minimised: the window goes to the tray, which shows the running test's progress.
        SeSkinForm1MinToTray();
        TrayIcon->setToolTip(AppTitle.left(kTrayTipLength));
        TrayIcon->show();
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) hide();
        });
    } else if (!isMinimized()) {
        SeSkinForm1Resize();
        if (TrayIcon) TrayIcon->hide();
    }
}

}  // namespace velkor::ui
