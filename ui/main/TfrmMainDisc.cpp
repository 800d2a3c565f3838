// Keeping the window matched to the disc: what depends on the disc family, the disc's
// one-line description, and the timer that watches the tray.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "ui/charts/ChartLook.h"
#include "ui/common/DriveText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <qcustomplot.h>

namespace velkor::ui {
namespace {

constexpr std::uint32_t kPressedLeadIn = 2575755;  // the ATIP address bytes all FFh

// Fills a speed list with the family's items and selects the remembered one; an index that is
// not an item of the list (also a negative one) selects item 0, the maximum speed.
void FillSpeeds(QComboBox* list, const QString& maximum, bool dvd, int remembered) {
    static const char* const cd[] = {"1x", "2x", "4x", "8x", "10x", "12x", "16x", "24x", "32x", "40x", "48x"};
    static const char* const dvdSpeeds[] = {"1x", "2x", "4x", "6x", "8x", "12x", "16x"};
    list->clear();
    list->addItem(maximum);
    if (dvd) {
        for (const char* s : dvdSpeeds) list->addItem(QString::fromLatin1(s));
    } else {
        for (const char* s : cd) list->addItem(QString::fromLatin1(s));
    }
    list->setCurrentIndex(remembered >= 0 && remembered < list->count() ? remembered : 0);
}

// The transfer-rate chart gets a title element like the bar charts have.
void EnsureTitle(QCustomPlot* chart) {
    if (ChartTitle(chart)) return;
    chart->plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(chart, QString(), QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    title->setTextColor(QColor(0, 0, 128));
    chart->plotLayout()->addElement(0, 0, title);
}

}  // namespace

void TfrmMain::ConnectDiscHandlers() {
    connect(tmrCheckDisc, &QTimer::timeout, this, [this] { tmrCheckDiscTimer(); });
    EnsureTitle(chPERF);
}

void TfrmMain::RefreshDiscInfo() {
    DriveOperation operation(*this);
    SetDiscStatus(QString());
    if (!Device) {
        DiscInfoLoaded = true;
        return;
    }
    const int code = Device->GetDiscType();
    const bool dvd = disc_type::IsDvd(code);

    discIsDvd_ = dvd;
    ShowCounterNames();
    SetChartTitleText(chBLER1, dvd ? QStringLiteral("PI") : QStringLiteral("C1"));
    SetChartTitleText(chBLER2, dvd ? QStringLiteral("PIF") : QStringLiteral("C2"));
    SetChartTitleText(chATIP1, dvd ? QStringLiteral("ADER %") : QStringLiteral("ATER %"));
    SetChartTitleText(chATIP2, dvd ? QStringLiteral("Cont. ADER") : QStringLiteral("Cont. ATER"));

    FillSpeeds(cboSpeed0, Msg(9), dvd, dvd ? BlerSpeedDVD : BlerSpeedCD);
    FillSpeeds(cboSpeed1, Msg(9), dvd, dvd ? AtipSpeedDVD : AtipSpeedCD);

    QString description;
    auto maker = [&] { return QStringLiteral(" [") + DriveText(Device->GetManufacturer(static_cast<std::uint8_t>(code))) + QLatin1Char(']'); };
    if (code == disc_type::NoMedium) {
        description = Msg(11);
    } else if (code == disc_type::Unknown) {
        description = Msg(10);
    } else if (!dvd) {
        if (Device->GetATIPTime(1) == kPressedLeadIn) {
            description = Msg(12) + maker();
        } else {
            const std::uint32_t leadOut = Device->GetATIPTime(0);
            const std::uint32_t leadIn = Device->GetATIPTime(1);
            description = QString::number(leadIn) + QLatin1Char(':') + QString::number(leadOut) + maker();
        }
    } else {
        // DVD+ discs: manufacturer and media type ids, trimmed; others the 12-character id.
        description = DriveText(Device->GetMediaIDText(static_cast<std::uint8_t>(code))) + maker();
    }

    SetChartTitleText(chPERF, dvd ? Msg(8) : Msg(13));
    if (!dvd) {
        rateScale_ = {100, 60};
        cmdLTLSeek->setEnabled(false);
    } else {
        const int layers = Device->GetLayerCount();
        rateScale_ = {layers >= 2 ? 400.0 : 200.0, 18};
        cmdLTLSeek->setEnabled(layers >= 2);
    }
    FitRateAxes();
    chPERF->replot();

    SetDiscStatus(QLatin1Char('(') + QString::number(code) + QStringLiteral(") ") + description);
    DiscInfoLoaded = true;
}

void TfrmMain::ShowCounterNames() {
    lblStatusC10->setText(discIsDvd_ ? QStringLiteral("PI") : QStringLiteral("C1"));
    lblStatusC20->setText(discIsDvd_ ? QStringLiteral("PIF") : QStringLiteral("C2"));
}

void TfrmMain::tmrCheckDiscTimer() {
    // A drive operation is running (its status texts pump messages): the next tick looks.
    if (DriveBusy() || !Device) return;
    DriveOperation operation(*this);
    tmrCheckDisc->stop();
    if (Device->IsTrayOpen()) {
        DiscInfoLoaded = false;
        SetStatus(Msg(22));
        SetDiscStatus(QString());
    } else if (!DiscInfoLoaded) {
        SetStatus(Msg(23) + QStringLiteral(" ..."));
        RefreshDiscInfo();
        SetStatus(Msg(24));
    }
    // A test that started meanwhile keeps the timer off until it ends.
    if (cmdStartTest->isEnabled()) tmrCheckDisc->start();
}

}  // namespace velkor::ui
