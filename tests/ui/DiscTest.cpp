// The disc description in panel 1, what the disc family sets, and the tray watch.
#include "support/MainWindowFixture.h"

#include "drive/OSInfo.h"
#include "platform/MessagePump.h"
#include "ui/charts/ChartLook.h"
#include "ui/tools/TDiscInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <qcustomplot.h>

namespace velkor::test {
namespace {

class DiscTest : public MainWindowTest {};

// Item texts in list order, so a whole speed list can be compared at once.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

// Each case builds a new machine with one drive and a window on it, so nothing carries over
// between disc families. The DVD speed list is shorter than the CD list. The transfer-rate chart's
// horizontal range is 100 for a CD, 200 for a single-layer DVD and 400 for a double-layer one.
// Only the double-layer disc enables the layer seek button.
TEST_F(DiscTest, TheDiscFamilySetsCountersTitlesSpeedsAndTheTransferRateChart) {
    const QStringList cdSpeeds = {"Max", "1x", "2x", "4x", "8x", "10x", "12x", "16x", "24x", "32x", "40x", "48x"};
    const QStringList dvdSpeeds = {"Max", "1x", "2x", "4x", "6x", "8x", "12x", "16x"};
    struct Case {
        const char* Drive;
        const char* Disc;
        const char* Panel1Start;
        bool Dvd;
        double Bottom;
        bool LayerSeek;
    };
    const Case cases[] = {
        {"cdrw", "none", "(0) No disc", false, 100, false},
        {"cdrw", "cd-rom", "(2) Pressed disc [Unknown Manufacturer]", false, 100, false},
        {"dvdwriter", "dvd-r", "(17) MCC 03RG20", true, 200, false},
        {"dvdwriter", "dvd+r-dl", "(21) MKM001 [", true, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Disc);
        SimMachine machine;
        machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile(c.Drive), *DiscProfile(c.Disc));
        auto w = std::make_unique<ui::TfrmMain>();
        // A title the user set is replaced by the family's at every refresh.
        ui::SetChartTitleText(w->chBLER1, QStringLiteral("mine"));
        w->RefreshDiscInfo();
        EXPECT_TRUE(w->SbarPanel1->text().startsWith(QLatin1String(c.Panel1Start))) << w->SbarPanel1->text().toStdString();
        EXPECT_EQ(w->lblStatusC10->text(), c.Dvd ? "PI" : "C1");
        EXPECT_EQ(w->lblStatusC20->text(), c.Dvd ? "PIF" : "C2");
        EXPECT_EQ(ui::ChartTitleText(w->chBLER1), c.Dvd ? "PI\n" : "C1\n");
        EXPECT_EQ(ui::ChartTitleText(w->chBLER2), c.Dvd ? "PIF\n" : "C2\n");
        EXPECT_EQ(ui::ChartTitleText(w->chATIP1), c.Dvd ? "ADER %\n" : "ATER %\n");
        EXPECT_EQ(ui::ChartTitleText(w->chATIP2), c.Dvd ? "Cont. ADER\n" : "Cont. ATER\n");
        EXPECT_EQ(ui::ChartTitleText(w->chPERF), c.Dvd ? "DVD Transfer Rate\n" : "CD Transfer Rate\n");
        EXPECT_EQ(Items(w->cboSpeed0), c.Dvd ? dvdSpeeds : cdSpeeds);
        EXPECT_EQ(Items(w->cboSpeed1), c.Dvd ? dvdSpeeds : cdSpeeds);
        EXPECT_EQ(w->chPERF->xAxis->range().upper, c.Bottom);
        EXPECT_EQ(w->chPERF->yAxis->range().upper, c.Dvd ? 18 : 60);
        EXPECT_EQ(w->chPERF->yAxis2->range().upper, c.Dvd ? 18 : 60);
        EXPECT_EQ(w->cmdLTLSeek->isEnabled(), c.LayerSeek);
        EXPECT_TRUE(w->DiscInfoLoaded);
    }
}

// The language file path is stored before the window is built, so the window reads it at startup.
// The counter labels must still follow the DVD in the drive.
TEST_F(DiscTest, AChosenLanguageFileKeepsTheCounterNamesOfTheDiscShown) {
    OSInfo::WriteStr("Velkor", "LanguageFile", "/somewhere/English.ini");
    AddDrive("dvdwriter", "dvd-r");
    ui::TfrmMain& w = MakeWindow();
    EXPECT_EQ(w.lblStatusC10->text(), QStringLiteral("PI"));
    EXPECT_EQ(w.lblStatusC20->text(), QStringLiteral("PIF"));
}

TEST_F(DiscTest, ARecordableCdShowsItsAtipTimesAndMaker) {
    AddDrive("cdrw", "cdr-blank");
    ui::TfrmMain& w = MakeWindow();
    // Lead-in start and last possible lead-out as mmssff numbers, then the maker of the lead-in.
    const QString text = w.SbarPanel1->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("(")));
    EXPECT_TRUE(text.contains(QStringLiteral(") 972401:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" [Taiyo Yuden"))) << text.toStdString();
}

// Each control character of the ID becomes one space. The CR and LF give two spaces after MCC and
// the tab gives one before the final 0. The loop then checks that no character below 0x20 is left
// anywhere on the line.
TEST_F(DiscTest, ControlCharactersOfAMediaIdStayOffTheLine) {
    DiscModel disc = *DiscProfile("dvd-r");
    disc.MinusManufacturerId = "MCC\r\n03RG\t0";
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), disc);
    ++drives_;
    ui::TfrmMain& w = MakeWindow();
    const QString text = w.SbarPanel1->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("(17) MCC  03RG 0"))) << text.toStdString();
    for (const QChar c : text) EXPECT_GE(c.unicode(), 0x20) << text.toStdString();
}

// Bytes 0x80-0x9F read as Windows-1252, in the main window as in the disc information window;
// the five the code page leaves unassigned are blanks, as control characters are.
TEST_F(DiscTest, AMediaIdReadsTheSameInTheMainWindowAndTheDiscInformation) {
    DiscModel disc = *DiscProfile("dvd-r");
    // The literal is split in two because a hex escape takes every following hex digit, so \x81AB
    // would be read as a single escape.
    disc.MinusManufacturerId = "\x80\x92\x9D\x81" "AB\x8A\x9F";
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), disc);
    ++drives_;
    ui::TfrmMain& w = MakeWindow();
    // A disc information window with no parent is pointed at the main window's device. The query
    // fills its grid, and the value column of the Media ID row must open panel 1 after the disc
    // code.
    ui::TDiscInfo info(nullptr);
    info.SetDevice(w.Device.get());
    info.cmdQueryClick();
    QString row;
    // item() returns null for a cell that has no item, so it is checked before the name column is
    // read.
    for (int r = 0; r < info.Grid()->rowCount(); ++r)
        if (info.Grid()->item(r, 0) && info.Grid()->item(r, 0)->text() == QStringLiteral("Media ID"))
            row = info.Grid()->item(r, 1)->text();
    const QString expected = QString::fromUtf8("\u20AC\u2019  AB\u0160\u0178");
    EXPECT_TRUE(row.startsWith(expected)) << row.toStdString();
    EXPECT_TRUE(w.SbarPanel1->text().startsWith(QStringLiteral("(17) ") + row)) << w.SbarPanel1->text().toStdString();
}

// The stored value is an index into the speed list of the disc shown. 12 lies past the eight DVD
// entries; 11 is the last of the twelve CD entries, 48x. Any index outside the list, -1 included,
// falls back to entry 0, Max.
TEST_F(DiscTest, RememberedSpeedsOutsideTheListSelectTheMaximum) {
    struct Case {
        const char* Disc;
        int Stored;
        QString Shown;
    };
    for (const Case& c : {Case{"dvd-r", 12, "Max"}, Case{"cd-rom", 11, "48x"}, Case{"cd-rom", -1, "Max"},
                          Case{"dvd-r", 2, "2x"}}) {
        SCOPED_TRACE(c.Stored);
        // Each case gets a new settings store and a new machine, so one case's stored speeds
        // cannot reach the next.
        ScopedRegistry registry;
        SimMachine machine;
        machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), *DiscProfile(c.Disc));
        for (const char* name : {"BLER_SPEED_CD", "BLER_SPEED_DVD", "ATIP_SPEED_CD", "ATIP_SPEED_DVD"})
            OSInfo::WriteInt("Velkor", name, c.Stored);
        auto w = std::make_unique<ui::TfrmMain>();
        EXPECT_EQ(w->cboSpeed0->currentText(), c.Shown);
        EXPECT_EQ(w->cboSpeed1->currentText(), c.Shown);
    }
}

// The status texts as each pump sees them.
ui::TfrmMain* g_window = nullptr;
QStringList g_panel0;
// Records panel 0's text each time the pump runs, skipping a text equal to the last one recorded,
// so the list holds each change of status in order.
void RecordPanel0() {
    if (g_window && (g_panel0.isEmpty() || g_panel0.back() != g_window->SbarPanel0->text()))
        g_panel0 << g_window->SbarPanel0->text();
}

// While the tray is open, every tick clears the disc line and DiscInfoLoaded and keeps the timer
// running. Once a disc is in, one tick describes it a single time, passing from the detection
// status to Ready, and switches the speed lists to the CD family without creating the settings
// file. Later ticks on the same disc send only one command.
TEST_F(DiscTest, TheTrayWatchClearsOnOpenAndDescribesOnceAfterClosing) {
    auto drive = AddDrive("dvdwriter", "dvd-r");
    ui::TfrmMain& w = MakeWindow();
    ASSERT_EQ(w.cboSpeed0->count(), 8);
    ASSERT_FALSE(std::filesystem::exists(registry_.File()));
    g_window = &w;
    // The previous hook is kept so it can be put back at the end.
    const MessagePumpHook previous = InstallMessagePump(RecordPanel0);

    drive->LoadDisc(*DiscProfile("open"));
    for (int tick = 0; tick < 2; ++tick) {
        w.tmrCheckDiscTimer();
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Tray ejected."));
        EXPECT_EQ(w.SbarPanel1->text(), QString());
        EXPECT_FALSE(w.DiscInfoLoaded);
        EXPECT_TRUE(w.tmrCheckDisc->isActive());
    }

    drive->LoadDisc(*DiscProfile("cd-rom"));
    // Cleared after the open-tray ticks, so only the statuses of the describing tick are compared.
    g_panel0.clear();
    w.tmrCheckDiscTimer();
    EXPECT_EQ(g_panel0, QStringList({"Detecting disc type ...", "Ready"}));
    EXPECT_EQ(w.SbarPanel1->text(), QStringLiteral("(2) Pressed disc [Unknown Manufacturer]"));
    // The new family's lists, filled without writing a setting.
    EXPECT_EQ(w.cboSpeed0->count(), 12);
    EXPECT_FALSE(std::filesystem::exists(registry_.File()));

    // A known disc that stays in: the tick only asks for the tray.
    drive->ClearLog();
    w.tmrCheckDiscTimer();
    EXPECT_EQ(drive->Log().size(), 1u);
    EXPECT_EQ(drive->Log().at(0).Cdb[0], 0x4A) << "GET EVENT STATUS NOTIFICATION";

    InstallMessagePump(previous);
    g_window = nullptr;
}

// A DVD writer holding a CD: each pick is written under the CD key only and copied into the
// window's CD speed field. activated is emitted by hand because setCurrentIndex alone does not
// emit it.
TEST_F(DiscTest, ThePickedSpeedIsWrittenForTheFamilyShown) {
    AddDrive("dvdwriter", "cd-rom");
    ui::TfrmMain& w = MakeWindow();
    w.cboSpeed0->setCurrentIndex(3);
    emit w.cboSpeed0->activated(3);
    w.cboSpeed1->setCurrentIndex(5);
    emit w.cboSpeed1->activated(5);
    // Starts at a value neither pick uses, so a successful read that left it unchanged would show.
    int value = -7;
    EXPECT_TRUE(OSInfo::QueryInt("Velkor", "BLER_SPEED_CD", &value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(OSInfo::QueryInt("Velkor", "ATIP_SPEED_CD", &value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(OSInfo::QueryInt("Velkor", "BLER_SPEED_DVD", &value));
    EXPECT_FALSE(OSInfo::QueryInt("Velkor", "ATIP_SPEED_DVD", &value));
    EXPECT_EQ(w.BlerSpeedCD, 3);
    EXPECT_EQ(w.AtipSpeedCD, 5);
}

}  // namespace
}  // namespace velkor::test
