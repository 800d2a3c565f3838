// The window's settings: read once at start, written together at the end, the speed choices at once.
#include "ui/main/TfrmMain.h"

#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"
#include "ui/common/IntegerText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <qcustomplot.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velkor::ui {
namespace {

constexpr char kApp[] = "Velkor";

int ReadInt(const char* name, int def) { return OSInfo::ReadInt(kApp, name, def); }
bool ReadBool(const char* name, bool def) { return ReadInt(name, def ? 1 : 0) != 0; }
void WriteInt(const char* name, int value) { OSInfo::WriteInt(kApp, name, value); }
void WriteBool(const char* name, bool value) { WriteInt(name, value ? 1 : 0); }

// A stored number taken as unsigned 32 bits.
std::uint32_t ReadUnsigned(const char* name, int def) { return static_cast<std::uint32_t>(ReadInt(name, def)); }

// The left axis' maximum cut toward zero, kept in 32 bits as an unsigned number so that a
// maximum read as 4294967295 is written back as it was.
int MaximumToStore(QCustomPlot* chart) {
    const double upper = std::trunc(chart->yAxis->range().upper);
    if (!(upper > 0)) return 0;
    if (!(upper < 4294967295.0)) return -1;
    return static_cast<int>(static_cast<std::uint32_t>(upper));
}

// A settings text into a number box; a text that is no number leaves the box as it is.
void SetSpinText(QSpinBox* box, const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok) box->setValue(value);
}

// The CD speed list has 12 lines, the DVD list 8.
bool IsCdSpeedList(const QComboBox* list) { return list->count() > 8; }

// The picked item of a speed list, stored and kept for the family the list shows.
void KeepSpeed(const QComboBox* list, const char* cdName, int& cd, const char* dvdName, int& dvd) {
    const int item = list->currentIndex();
    const bool cdList = IsCdSpeedList(list);
    WriteInt(cdList ? cdName : dvdName, item);
    (cdList ? cd : dvd) = item;
}

// Shows the item kept for the family the list shows again.
void ShowKeptSpeed(QComboBox* list, int cd, int dvd) { list->setCurrentIndex(IsCdSpeedList(list) ? cd : dvd); }

// The settings of the four charts chBLER1, chBLER2, chATIP1, chATIP2, in that order.
struct ChartNames {
    const char* Log;
    const char* Mark;
    const char* YAuto;
    const char* YMax;
};
constexpr ChartNames kChartNames[4] = {
    {"BLER1_LOGARITHMIC", "BLER1_MARK", "BLER1_YAUTO", "BLER1_YMAX"},
    {"BLER2_LOGARITHMIC", "BLER2_MARK", "BLER2_YAUTO", "BLER2_YMAX"},
    {"ATIP1_LOGARITHMIC", "ATIP1_MARK", "ATIP1_YAUTO", "ATIP1_YMAX"},
    {"ATIP2_LOGARITHMIC", "ATIP2_MARK", "ATIP2_YAUTO", "ATIP2_YMAX"},
};

}  // namespace

// One chart with its series and the menu items that show its settings.
struct TfrmMain::ChartSetting {
    QCustomPlot* Chart;
    ChartSeries* Series;
    QAction* Log;
    QAction* Marks;
    QAction* AutoY;
    QAction* YMax;  // the "Set Y axis maximum" item
};

std::array<TfrmMain::ChartSetting, 4> TfrmMain::ChartSettings() {
    return {{
        {chBLER1, BLERSeries1, cmdLogC10, cmdShowMarksC10, cmdAutoYC10, cmdSetYMaxC10},
        {chBLER2, BLERSeries2, cmdLogC20, cmdShowMarksC20, cmdAutoYC20, cmdSetYMaxC20},
        {chATIP1, ATIPSeries1, cmdLogC11, cmdShowMarksC11, cmdAutoYC11, cmdSetYMaxC11},
        {chATIP2, ATIPSeries2, cmdLogC21, cmdShowMarksC21, cmdAutoYC21, cmdSetYMaxC21},
    }};
}

void TfrmMain::ConnectSettingHandlers() {
    // On activated only: refilling a list from code never writes a setting.
    // A refused pick: the list shows the kept speed again.
    OnAction(cboSpeed0, &QComboBox::activated, [this] { cboSpeed0Change(); },
             [this] { ShowKeptSpeed(cboSpeed0, BlerSpeedCD, BlerSpeedDVD); });
    OnAction(cboSpeed1, &QComboBox::activated, [this] { cboSpeed1Change(); },
             [this] { ShowKeptSpeed(cboSpeed1, AtipSpeedCD, AtipSpeedDVD); });
}

void TfrmMain::LoadSettings() {
    const std::uint32_t lastDrive = ReadUnsigned("LAST_DRIVE", 0);
    if (lastDrive < static_cast<std::uint32_t>(cboDrives->count())) cboDrives->setCurrentIndex(static_cast<int>(lastDrive));
    BlerSpeedCD = ReadInt("BLER_SPEED_CD", 0);
    BlerSpeedDVD = ReadInt("BLER_SPEED_DVD", 0);
    AtipSpeedCD = ReadInt("ATIP_SPEED_CD", 0);
    AtipSpeedDVD = ReadInt("ATIP_SPEED_DVD", 0);
    cboDrivesChange();

    BlerErrorValue = ReadInt("BLER_ERROR_VALUE", 1);
    BlerErrorColor = ReadUnsigned("BLER_ERROR_COLOR", 0x8000);
    Bler1Color = ReadUnsigned("BLER1_COLOR", 0xFF0000);
    Bler2Color = ReadUnsigned("BLER2_COLOR", 255);
    AtipErrorValue = ReadInt("ATIP_ERROR_VALUE", 1);
    AtipErrorColor = ReadUnsigned("ATIP_ERROR_COLOR", 0x8000);
    Atip1Color = ReadUnsigned("ATIP1_COLOR", 0xFF0000);
    Atip2Color = ReadUnsigned("ATIP2_COLOR", 255);
    BLERSeries1->SetColor(Bler1Color);
    BLERSeries2->SetColor(Bler2Color);
    ATIPSeries1->SetColor(Atip1Color);
    ATIPSeries2->SetColor(Atip2Color);

    const ChartNames* names = kChartNames;
    const std::array<ChartSetting, 4> charts = ChartSettings();
    for (int c = 0; c < 4; ++c) {
        SetChartLogarithmic(charts[c].Chart, ReadBool(names[c].Log, false));
        charts[c].Log->setChecked(ChartLogarithmic(charts[c].Chart));
    }
    for (int c = 0; c < 4; ++c) {
        charts[c].Series->SetMarksVisible(ReadBool(names[c].Mark, false));
        charts[c].Marks->setChecked(charts[c].Series->MarksVisible());
    }
    for (int c = 0; c < 4; ++c) {
        charts[c].AutoY->setChecked(ReadBool(names[c].YAuto, true));
        charts[c].YMax->setEnabled(!charts[c].AutoY->isChecked());
    }
    for (int c = 0; c < 4; ++c) {
        if (charts[c].AutoY->isChecked()) continue;
        // Taken as unsigned: 0xFFFFFFFF is a maximum of 4294967295, not -1.
        SetValueMaximum(charts[c].Chart, static_cast<double>(ReadUnsigned(names[c].YMax, 300)));
        charts[c].Chart->replot();
    }

    SetSpinText(txtPISum0, QString::fromStdString(OSInfo::ReadStr(kApp, "PI_SUM", "8")));
    SetSpinText(txtPOSum0, QString::fromStdString(OSInfo::ReadStr(kApp, "PO_SUM", "1")));

    chkRmvSP0->setChecked(ReadBool("BLER_REMOVE_SINGULAR", true));
    chkRTChart1->setChecked(ReadBool("ATIP_REALTIME", false));
    chkWrite1->setChecked(ReadBool("ATIP_WRITE", true));
    chkWrite2->setChecked(ReadBool("PERF_WRITE", false));
    chkTestWrite->setChecked(ReadBool("PERF_TESTWRITE", true));
    ShowSummaryRpt = ReadBool("ShowSummaryReport", true);
}

void TfrmMain::SaveSettings() {
    // One replacement of the settings file for all of them, not one (with its flushes) each.
    const SettingsBatch oneWrite = OSInfo::GatherWrites();
    WriteInt("LAST_DRIVE", cboDrives->currentIndex());
    WriteBool("SPTI", !optASPIDriver->isChecked());
    WriteInt("BLER_ERROR_VALUE", BlerErrorValue);
    WriteInt("BLER_ERROR_COLOR", static_cast<int>(BlerErrorColor));
    WriteInt("BLER1_COLOR", static_cast<int>(Bler1Color));
    WriteInt("BLER2_COLOR", static_cast<int>(Bler2Color));
    WriteInt("ATIP_ERROR_VALUE", AtipErrorValue);
    WriteInt("ATIP_ERROR_COLOR", static_cast<int>(AtipErrorColor));
    WriteInt("ATIP1_COLOR", static_cast<int>(Atip1Color));
    WriteInt("ATIP2_COLOR", static_cast<int>(Atip2Color));
    const std::array<ChartSetting, 4> charts = ChartSettings();
    for (int c = 0; c < 4; ++c) WriteBool(kChartNames[c].Log, ChartLogarithmic(charts[c].Chart));
    for (int c = 0; c < 4; ++c) WriteBool(kChartNames[c].Mark, charts[c].Series->MarksVisible());
    for (int c = 0; c < 4; ++c) WriteBool(kChartNames[c].YAuto, charts[c].AutoY->isChecked());
    for (int c = 0; c < 4; ++c) WriteInt(kChartNames[c].YMax, MaximumToStore(charts[c].Chart));
    // A text no key could have typed is not saved: the stored one stays.
    for (const auto& [name, sum] : {std::pair{"PI_SUM", txtPISum0}, std::pair{"PO_SUM", txtPOSum0}})
        if (HoldsTypableText(*sum)) OSInfo::WriteStr(kApp, name, sum->text().toStdString());
    WriteBool("ATIP_REALTIME", chkRTChart1->isChecked());
    WriteBool("BLER_REMOVE_SINGULAR", chkRmvSP0->isChecked());
    WriteBool("ATIP_WRITE", chkWrite1->isChecked());
    WriteBool("PERF_WRITE", chkWrite2->isChecked());
    WriteBool("PERF_TESTWRITE", chkTestWrite->isChecked());
}

void TfrmMain::cboSpeed0Change() { KeepSpeed(cboSpeed0, "BLER_SPEED_CD", BlerSpeedCD, "BLER_SPEED_DVD", BlerSpeedDVD); }

void TfrmMain::cboSpeed1Change() { KeepSpeed(cboSpeed1, "ATIP_SPEED_CD", AtipSpeedCD, "ATIP_SPEED_DVD", AtipSpeedDVD); }

}  // namespace velkor::ui
