#include "support/MainWindowFixture.h"
#include "support/HookedDesktop.h"
#include "support/QtPrinters.h"
#include "support/QtWait.h"

#include "drive/AccessDenied.h"
#include "drive/OSInfo.h"
#include "drive/OpCodes.h"
#include "engines/PerfParam.h"
#include "lang/ProgramFolder.h"
#include "sim/SimDrive.h"
#include "support/PressedDisc.h"
#include "support/RefusedFolders.h"
#include "support/TextWithoutKeys.h"
#include "ui/common/ElidedLabel.h"
#include "ui/charts/ChartSeries.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <qcustomplot.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <ostream>
#include <string>

namespace velkor::test {
namespace {

// Commands that change what a disc holds.
constexpr uint8_t kWrite10 = 0x2A;
constexpr uint8_t kFormatUnit = 0x04;
constexpr uint8_t kCloseTrack = 0x5B;
constexpr uint8_t kModeSelect10 = 0x55;

class TestControlTest : public MainWindowTest {
public:
    // prepare, when given, changes the drive (its disc, its speeds) before the window sees it.
    ui::TfrmMain& Window(const char* drive, const char* disc, const std::function<void(SimDrive&)>& prepare = nullptr) {
        drive_ = AddDrive(drive, disc);
        if (prepare) prepare(*drive_);
        ui::TfrmMain& w = MakeWindow();
        UseNewestDrive();
        w.ReportFolder = folder_.path();
        w.chkWrite1->setChecked(false);  // on by default: the reading scan unless a test asks
        return w;
    }

    // The range edits of a page in LBA mode.
    void SetRange(int page, const QString& start, const QString& end) {
        ui::TfrmMain& w = *window_;
        (page == 0 ? w.optLBAMode0 : w.optLBAMode1)->setChecked(true);
        (page == 0 ? w.txtLBAS0 : w.txtLBAS1)->setText(start);
        (page == 0 ? w.txtLBAE0 : w.txtLBAE1)->setText(end);
    }

    int Writes() const {
        int n = 0;
        for (uint8_t op : {kWrite10, kFormatUnit, kCloseTrack, kModeSelect10}) n += drive_->CountOf(op);
        return n;
    }

    QByteArray Report() const {
        QFile f(folder_.filePath(QStringLiteral("Result.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Stop pressed while the worker is held in that command of the test's drive.
    void StopInside(SimMatch match, int at, const std::function<void()>& start) {
        MainWindowTest::StopInside(*drive_, match, at, start);
    }

    static std::vector<QString> Texts(const std::vector<QLabel*>& labels) {
        std::vector<QString> texts;
        for (const QLabel* l : labels) texts.push_back(l->text());
        return texts;
    }

    std::shared_ptr<SimDrive> drive_;
    QTemporaryDir folder_;
};

TEST_F(TestControlTest, RefusedStartsLeaveTheWindowIdleWithoutAWorker) {
    struct Case {
        const char* name;
        int page;
        std::function<void(TestControlTest&, ui::TfrmMain&)> setup;
    };
    const Case cases[] = {
        {"BLER range 0 - 0", 0, [](TestControlTest& t, ui::TfrmMain&) { t.SetRange(0, "0", "0"); }},
        {"BLER range backwards", 0, [](TestControlTest& t, ui::TfrmMain&) { t.SetRange(0, "100", "10"); }},
        {"PI sum 0", 0,
         [](TestControlTest& t, ui::TfrmMain& w) {
             t.SetRange(0, "0", "1000");
             w.txtPISum0->setValue(0);
         }},
        {"PI sum 65536, whose low 16 bits are 0", 0,
         [](TestControlTest& t, ui::TfrmMain& w) {
             t.SetRange(0, "0", "1000");
             w.txtPISum0->setValue(65536);
         }},
        {"PIF sum 0", 0,
         [](TestControlTest& t, ui::TfrmMain& w) {
             t.SetRange(0, "0", "1000");
             w.txtPOSum0->setValue(0);
         }},
        {"ATER range 5 - 5", 1, [](TestControlTest& t, ui::TfrmMain&) { t.SetRange(1, "5", "5"); }},
        {"Performance end below 32", 2, [](TestControlTest& t, ui::TfrmMain&) { t.SetRange(0, "0", "1F"); }},
        {"Performance end 32 leaves no range", 2, [](TestControlTest& t, ui::TfrmMain&) { t.SetRange(0, "0", "20"); }},
    };
    ui::TfrmMain& w = Window("dvdwriter", "dvd+r");
    w.BlerCDList = std::make_unique<BlerSampleList>(BlerSampleList{{0, 1, 1}});
    w.AtipList = std::make_unique<AtipSampleList>(AtipSampleList{{0, 1, 1, 75}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.pgFun->setCurrentIndex(c.page);
        c.setup(*this, w);
        w.PerfKind = ptRandSeek;
        w.LastTestPage = 127;
        drive_->ClearLog();
        w.cmdStartTestClick();
        EXPECT_TRUE(Idle());
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Test range error !"));
        EXPECT_EQ(w.PerfKind, ptStartTest);
        EXPECT_EQ(w.LastTestPage, 127);
        Settle(20);
        EXPECT_EQ(Writes(), 0);
        // The last scans' lists stay (ARefusedStartAfterAScanLeavesItsResultAsItWas).
        ASSERT_TRUE(w.BlerCDList && w.AtipList);
        EXPECT_EQ(w.BlerCDList->size(), 1u);
        EXPECT_EQ(w.AtipList->size(), 1u);
        w.txtPISum0->setValue(8);
        w.txtPOSum0->setValue(8);
    }
    // A range edit emptied by the user: the conversion error, no status, the window idle.
    w.pgFun->setCurrentIndex(1);
    SetRange(1, "0", "1000");
    w.optLBAMode1->setChecked(false);
    w.optMSFMode1->setChecked(false);
    w.optAutoDetect1->setChecked(false);
    w.txtLBAE1->setText(QString());
    desktop_.Boxes.clear();
    w.cmdStartTestClick();
    EXPECT_TRUE(Idle());
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_EQ(desktop_.Boxes[0].Request.Text, QStringLiteral("'' is not a valid integer value"));

    // While another drive operation runs (a disc refresh, the report's queries) a start does not
    // interleave its commands with it.
    SetRange(1, "0", "1000");
    drive_->ClearLog();
    {
        ui::TfrmMain::DriveOperation busy(w);
        w.cmdStartTestClick();
    }
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(drive_->Log().empty());
}

// A text no key could have typed into a box a test reads (set over the accessibility bus, say) is
// refused as a typed text that is no number is: the conversion error, no test, the window idle.
// Without the check some of them were read past: a digit of another script or more digits than
// the box takes as an LBA, a sum or an MSF field by the number it held before.
TEST_F(TestControlTest, ATextNoKeyCouldTypeStartsNoTest) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd+r");
    struct Case {
        const char* name;
        int page;
        QWidget* box;
        QString text;
        QRadioButton* mode;  // the range mode of the page
    };
    const Case cases[] = {
        {"BLER start LBA, a line break", 0, w.txtLBAS0, QStringLiteral("0\nINJECTED=1"), w.optAutoDetect0},
        {"BLER start LBA, an Arabic-Indic three", 0, w.txtLBAS0, QString(QChar(0x0663)), w.optAutoDetect0},
        {"BLER PI sum", 0, w.txtPISum0, QStringLiteral("8\nINJECTED=1\necho injected\n"), w.optAutoDetect0},
        {"BLER PIF sum", 0, w.txtPOSum0, QStringLiteral("1\r2"), w.optAutoDetect0},
        {"BLER start minute", 0, w.txtMS0, QStringLiteral("0\n1"), w.optMSFMode0},
        {"ATER start LBA, ten digits", 1, w.txtLBAS1, QStringLiteral("0000000003"), w.optAutoDetect1},
        {"ATER end second", 1, w.txtSE1, QStringLiteral("10\r\nX=1"), w.optMSFMode1},
        {"Performance start LBA", 2, w.txtLBAS0, QString(QChar(0x0663)), w.optAutoDetect0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRange(0, "0", "1000");
        SetRange(1, "0", "1000");
        w.txtMS0->setValue(0), w.txtSE1->setValue(10);
        w.txtPISum0->setValue(8);
        w.txtPOSum0->setValue(1);
        c.mode->setChecked(true);
        w.pgFun->setCurrentIndex(c.page);
        SetWithoutKeys(c.box, c.text, TextRoute::SetTextContents);
        ASSERT_EQ(EditOf(c.box)->text(), c.text);
        w.LastTestPage = 127;
        desktop_.Boxes.clear();
        w.cmdStartTestClick();
        EXPECT_TRUE(Idle());
        EXPECT_EQ(w.LastTestPage, 127);
        EXPECT_EQ(desktop_.BoxTexts(),
                  std::vector<QString>{QStringLiteral("'%1' is not a valid integer value").arg(ShownText(c.box))});
        ASSERT_TRUE(WaitIdle());  // a test the check let through ends before the next case
    }
}

// The summary report's lines carry what the boxes show, as far as a key could have typed it: a
// line break set there another way adds no line to "Result.txt".
TEST_F(TestControlTest, TheReportLeavesOutATextNoKeyCouldType) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd+r");
    SetRange(0, "0", "1000");
    w.WriteSummaryReport(0);
    const QByteArray typed = Report();
    ASSERT_TRUE(typed.contains("0 - ")) << typed.constData();
    SetWithoutKeys(w.txtLBAS0, QStringLiteral("0\nINJECTED=1\necho injected\n"), TextRoute::SetTextContents);
    SetWithoutKeys(w.txtPISum0, QStringLiteral("8\r\nX=1"), TextRoute::SetTextContents);
    w.WriteSummaryReport(0);
    const QByteArray set = Report();
    EXPECT_EQ(set.count('\n'), typed.count('\n')) << set.constData();
    EXPECT_EQ(set.count('\r'), typed.count('\r')) << set.constData();
    EXPECT_FALSE(set.contains("INJECTED")) << set.constData();
    EXPECT_FALSE(set.contains("X=1")) << set.constData();
}

// What a finished scan leaves for the user: its lists, labels and series, and what Save writes.
struct ScanResult {
    std::vector<QString> Texts;
    std::vector<int64_t> Figures;
    QByteArray Saved;

    bool operator==(const ScanResult&) const = default;
};

void PrintTo(const ScanResult& r, std::ostream* out) {
    for (const QString& t : r.Texts) *out << '"' << t.toStdString() << "\" ";
    for (int64_t f : r.Figures) *out << f << ' ';
    *out << r.Saved.left(200).constData() << " (" << r.Saved.size() << " bytes)";
}

TEST_F(TestControlTest, ARefusedStartAfterAScanLeavesItsResultAsItWas) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd+rw");
    int saves = 0;
    // The result of the last test, saved as values (the PI and PIF lists go to two files).
    const auto result = [&] {
        ScanResult r;
        for (QLabel* l : {w.lblCurC10, w.lblTotC10, w.lblAvgC10, w.lblTotC20, w.lblStatusC10, w.lblCurPos0, w.lblCurMax0,
                          w.lblCurC11, w.lblTotC11, w.lblTotC21, w.lblStatusC11, w.lblCurPos1, w.lblCurMax1})
            r.Texts.push_back(l->text());
        r.Figures = {w.SameSums, w.BlerPrm.IsDVD, w.SampleCount->load(), w.LastTestPage, w.BLERSeries1->Count(),
                     w.BLERSeries2->Count(), w.ATIPSeries1->Count(), w.ATIPSeries2->Count()};
        const QString name = QStringLiteral("save%1.csv").arg(++saves);
        desktop_.FileAnswers.push_back({folder_.filePath(name), 3});
        w.cmdSaveClick();
        for (const char* prefix : {"", "PI_", "PO_"}) {
            QFile f(folder_.filePath(QString::fromLatin1(prefix) + name));
            r.Saved += QByteArray(prefix) + ":" + (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("none")) + ";";
        }
        return r;
    };
    struct Refusal {
        const char* name;
        int page;
        std::function<void()> mistype;
    };
    const Refusal refusals[] = {
        {"a range typed backwards", 0, [&] { SetRange(0, "4000", "0"); }},
        {"equal sums, but the range backwards", 0,
         [&] {
             SetRange(0, "4000", "0");
             w.txtPOSum0->setValue(8);
         }},
        {"a PIF sum of 0", 0, [&] { w.txtPOSum0->setValue(0); }},
        {"an emptied end", 0, [&] { w.txtLBAE0->setText(QString()); }},
        {"an ATER/ADER range typed backwards", 1, [&] { SetRange(1, "4000", "0"); }},
        {"a write scan the user declines", 1,
         [&] {
             w.chkWrite1->setChecked(true);
             desktop_.BoxAnswers = {ui::BoxResult::No};
         }},
    };
    for (const int page : {0, 1}) {
        w.pgFun->setCurrentIndex(page);
        SetRange(page, "0", "4000");
        w.txtPISum0->setValue(8);
        w.txtPOSum0->setValue(1);
        w.cmdStartTestClick();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
        const ScanResult scanned = result();
        ASSERT_NE(scanned.Saved.indexOf("\r\n"), -1) << scanned.Saved.constData();
        for (const Refusal& r : refusals) {
            if (r.page != page) continue;
            SCOPED_TRACE(r.name);
            SetRange(page, "0", "4000");
            w.txtPISum0->setValue(8);
            w.txtPOSum0->setValue(1);
            r.mistype();
            w.cmdStartTestClick();
            EXPECT_TRUE(Idle());
            w.chkWrite1->setChecked(false);
            EXPECT_EQ(result(), scanned);
        }
    }
}

TEST_F(TestControlTest, AWriteScanAsksFirstAndNoSendsNothingThatWrites) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd+rw");
    w.pgFun->setCurrentIndex(1);
    SetRange(1, "0", "2000");
    w.chkWrite1->setChecked(true);
    drive_->ClearLog();

    desktop_.BoxAnswers = {ui::BoxResult::No};
    w.cmdStartTestClick();
    EXPECT_TRUE(Idle());
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    const ui::BoxRequest& ask = desktop_.Boxes[0].Request;
    EXPECT_EQ(ask.Buttons, ui::BoxButtons::YesNo);
    EXPECT_EQ(ask.Default, ui::BoxResult::No);
    EXPECT_TRUE(ask.Text.contains(w.cboDrives->currentText().trimmed())) << ask.Text.toStdString();
    EXPECT_TRUE(ask.Text.contains(QStringLiteral("DVD+RW"))) << ask.Text.toStdString();
    EXPECT_TRUE(ask.Text.contains(QStringLiteral("erased and overwritten"))) << ask.Text.toStdString();
    Settle(50);
    EXPECT_EQ(Writes(), 0);
    EXPECT_FALSE(w.AtipPrm.WriteConfirmed);

    desktop_.BoxAnswers = {ui::BoxResult::Yes};
    w.cmdStartTestClick();
    EXPECT_TRUE(w.AtipPrm.WriteConfirmed);
    ASSERT_TRUE(WaitIdle());
    EXPECT_GT(drive_->CountOf(kWrite10), 0);
    EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
}

TEST_F(TestControlTest, PerformanceWriteAsksUnlessTheDriveOnlySimulatesOnAWriteOnceDisc) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd-r-blank");
    w.pgFun->setCurrentIndex(2);
    SetRange(1, "0", "1000");
    w.chkTestWrite->setChecked(false);
    desktop_.BoxAnswers = {ui::BoxResult::No};
    w.cmdTxRateClick();
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(w.chkWrite2->isChecked());  // a blank disc is written
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.contains(QStringLiteral("cannot be removed")));
    EXPECT_EQ(Writes(), 0);

    // The seek tests only read: no question.
    desktop_.Boxes.clear();
    w.chkTestWrite->setChecked(true);
    w.cmdTxRateClick();
    EXPECT_TRUE(desktop_.Boxes.empty());
    EXPECT_TRUE(w.PerfPrm.WriteConfirmed);
    ASSERT_TRUE(WaitIdle());
}

// The question says what the test does to the disc in the drive: a write-once disc keeps what is
// written for good, a CD-RW is written from its next writable address and keeps what it holds, a
// rewritable DVD loses what it holds. A disc that cannot take the write (pressed, or a write-once
// disc or a CD-RW the drive gives no next writable address: closed, full, or its last track
// damaged; nothing blanks a CD-RW) is refused before any question, also when the drive would only
// simulate the write; a write-once disc open for another session is still asked about. Each case
// has a machine of its own: the window lists no more than 16 drives.
struct WriteQuestionCase {
    const char* name;
    const char* drive;
    const char* disc;
    int page;          // 1: the ADIP/ATIP write scan, 2: the write-rate test
    bool simulate;     // the write-rate test's test write
    const char* asks;  // the question's last sentence about the disc; none: refused unasked
};

std::ostream& operator<<(std::ostream& out, const WriteQuestionCase& c) { return out << c.name; }

// A case's name as a test name.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name;
    for (const char* p = param.param.name; *p; ++p) {
        if (*p == '+') name += "plus";  // a DVD+R is no DVD-R
        else name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

class TheWriteQuestion : public TestControlTest, public ::testing::WithParamInterface<WriteQuestionCase> {};

TEST_P(TheWriteQuestion, FitsTheDiscAndAnUnwritableDiscIsRefusedUnasked) {
    const WriteQuestionCase& c = GetParam();
    ui::TfrmMain& w = Window(c.drive, c.disc);
    w.pgFun->setCurrentIndex(c.page);
    SetRange(0, "0", "2000");
    SetRange(1, "0", "2000");
    w.chkWrite1->setChecked(true);
    w.chkWrite2->setChecked(true);
    w.chkTestWrite->setChecked(c.simulate);
    desktop_.BoxAnswers = {ui::BoxResult::No};
    drive_->ClearLog();
    w.SetStatus(QString());
    if (c.page == 1) w.cmdStartTestClick();
    else w.cmdTxRateClick();
    EXPECT_TRUE(Idle());
    Settle(50);
    EXPECT_EQ(Writes(), 0);
    if (c.asks) {
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        const QString& ask = desktop_.Boxes[0].Request.Text;
        EXPECT_TRUE(ask.contains(QLatin1String(c.asks))) << ask.toStdString();
    } else {
        EXPECT_TRUE(desktop_.Boxes.empty()) << desktop_.Boxes[0].Request.Text.toStdString();
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("The disc in the drive cannot be written."));
    }
}

constexpr const char* kOnce = "cannot be removed";
constexpr const char* kErased = "erased and overwritten";
constexpr const char* kAppended = "written from its next writable address; nothing on it is erased";

INSTANTIATE_TEST_SUITE_P(
    Discs, TheWriteQuestion,
    ::testing::Values(
        WriteQuestionCase{"a DVD+R open for more, write scan", "dvdwriter", "dvd+r", 1, false, kOnce},
        WriteQuestionCase{"a blank DVD+R DL, write scan", "dvdwriter", "dvd+r-dl", 1, false, kOnce},
        WriteQuestionCase{"a DVD+R open for more, write rate", "dvdwriter", "dvd+r", 2, false, kOnce},
        WriteQuestionCase{"a CD-R open for more, write scan", "cdrw", "cdr-multisession", 1, false, kOnce},
        WriteQuestionCase{"a blank CD-RW, write scan", "cdrw", "cdrw-blank", 1, false, kAppended},
        WriteQuestionCase{"a blank high-speed CD-RW, write rate", "cdrw", "cdrw-hs", 2, false, kAppended},
        WriteQuestionCase{"a closed DVD-RW, write rate", "dvdwriter", "dvd-rw-closed", 2, false, kErased},
        WriteQuestionCase{"a DVD+RW, write scan", "dvdwriter", "dvd+rw", 1, false, kErased},
        WriteQuestionCase{"a CD-ROM, write scan", "cdrw", "cd-rom", 1, false, nullptr},
        WriteQuestionCase{"a CD-ROM, write rate", "cdrw", "cd-rom", 2, false, nullptr},
        WriteQuestionCase{"a DVD-ROM, write scan", "dvdwriter", "dvd-rom", 1, false, nullptr},
        WriteQuestionCase{"a DVD-ROM, write rate", "dvdwriter", "dvd-rom", 2, false, nullptr},
        WriteQuestionCase{"a closed CD-R, write scan", "cdrw", "cdr", 1, false, nullptr},
        WriteQuestionCase{"a closed CD-R, write rate", "cdrw", "cdr", 2, false, nullptr},
        WriteQuestionCase{"a closed CD-R, simulated write rate", "cdrw", "cdr", 2, true, nullptr},
        WriteQuestionCase{"a closed DVD+R, write scan", "dvdwriter", "dvd+r-closed", 1, false, nullptr},
        WriteQuestionCase{"a full DVD+R DL, write rate", "dvdwriter", "dvd+r-dl-full", 2, false, nullptr},
        WriteQuestionCase{"a closed DVD-R, write scan", "dvdwriter", "dvd-r", 1, false, nullptr},
        WriteQuestionCase{"a closed DVD-R, simulated write rate", "dvdwriter", "dvd-r", 2, true, nullptr},
        WriteQuestionCase{"a closed CD-RW, write scan", "cdrw", "cdrw", 1, false, nullptr},
        WriteQuestionCase{"a closed CD-RW, write rate", "cdrw", "cdrw", 2, false, nullptr},
        // Open, but the drive gives no next writable address (NWA_V clear).
        WriteQuestionCase{"a CD-R full but not closed, write scan", "cdrw", "cdr-full-open", 1, false, nullptr},
        WriteQuestionCase{"a CD-R full but not closed, simulated write rate", "cdrw", "cdr-full-open", 2, true,
                          nullptr},
        WriteQuestionCase{"a DVD+R with a damaged track, write scan", "dvdwriter", "dvd+r-damaged", 1, false, nullptr},
        WriteQuestionCase{"a DVD+R with a damaged track, write rate", "dvdwriter", "dvd+r-damaged", 2, false,
                          nullptr}),
    CaseName<WriteQuestionCase>);

// The parameter record and the question before writing share one disc-type query (each one
// waits for readiness and probes the disc's structure).
TEST_F(TestControlTest, AStartAsksTheDiscTypeOnce) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd-r-blank");
    SetRange(1, "0", "1000");
    w.chkWrite1->setChecked(true);
    w.chkTestWrite->setChecked(false);
    const std::pair<int, std::function<void()>> starts[] = {
        {1, [&] { w.cmdStartTestClick(); }},  // the write scan
        {2, [&] { w.cmdTxRateClick(); }},
    };
    for (const auto& [page, start] : starts) {
        SCOPED_TRACE(page);
        w.pgFun->setCurrentIndex(page);
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {ui::BoxResult::No};
        drive_->ClearLog();
        start();
        EXPECT_TRUE(Idle());
        EXPECT_EQ(desktop_.Boxes.size(), 1u);
        EXPECT_EQ(drive_->CountOf(opcode::ReadDVDStructure), 1);
    }
}

// The question can stay open while the user changes the disc. After Yes the test writes the disc
// in the drive then, from that disc's own next writable address, read once the test runs; a disc
// of another kind than the question named (or none) starts nothing.
struct AnsweredWriteCase {
    const char* name;
    const char* drive;
    const char* asked;  // the disc in the drive when the question comes
    const char* put;    // the disc put in while it is open; none: the same disc stays
    int page;           // 1: the ADIP/ATIP write scan, 2: the write-rate test
    bool starts;        // the test runs; else nothing starts and the status says why
};

std::ostream& operator<<(std::ostream& out, const AnsweredWriteCase& c) { return out << c.name; }

class AnsweredWrite : public TestControlTest, public ::testing::WithParamInterface<AnsweredWriteCase> {};

// A disc profile whose open track is cut to a few points' room, so the write-rate test writes it
// to its end.
DiscModel WithLittleRoom(const char* profile) {
    DiscModel d = *DiscProfile(profile);
    if (d.Tracks.empty() || !d.Tracks.back().NwaValid) return d;
    TrackModel& open = d.Tracks.back();
    open.Size = open.FreeBlocks = d.IsDvd() ? 27000 : 10000;
    d.Capacity = open.Start + open.Size;
    return d;
}

TEST_P(AnsweredWrite, WritesTheDiscInTheDriveAtItsOwnAddress) {
    const AnsweredWriteCase& c = GetParam();
    ui::TfrmMain& w = Window(c.drive, c.asked, [&](SimDrive& d) { d.LoadDisc(WithLittleRoom(c.asked)); });
    const DiscModel written = WithLittleRoom(c.put ? c.put : c.asked);
    w.pgFun->setCurrentIndex(c.page);
    SetRange(0, "0", "2000");
    SetRange(1, "0", "2000");
    w.chkWrite1->setChecked(true);
    w.chkWrite2->setChecked(true);
    w.chkTestWrite->setChecked(false);
    w.SetStatus(QString());
    drive_->ClearLog();
    HookedDesktop hooked(desktop_);
    ui::ScopedDesktop scope(hooked);
    hooked.OnBox = [&](const ui::BoxRequest&) {
        if (c.put) drive_->LoadDisc(written);
    };
    desktop_.BoxAnswers = {ui::BoxResult::Yes};
    if (c.page == 1) w.cmdStartTestClick();
    else w.cmdTxRateClick();
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    ASSERT_TRUE(WaitIdle());
    if (!c.starts) {
        EXPECT_EQ(Writes(), 0);
        EXPECT_EQ(w.SbarPanel0->text(), w.Msg(56));
        return;
    }
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done.")) << w.LastResult.Cause;
    const std::vector<SimCommand> log = drive_->Log();
    const auto write = std::find_if(log.begin(), log.end(), [](const SimCommand& s) { return s.Cdb[0] == kWrite10; });
    ASSERT_NE(write, log.end());
    const uint32_t lba = uint32_t(write->Cdb[2]) << 24 | write->Cdb[3] << 16 | write->Cdb[4] << 8 | write->Cdb[5];
    EXPECT_EQ(lba, written.Tracks.back().NextWritable);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, AnsweredWrite,
    ::testing::Values(
        AnsweredWriteCase{"DVD+R with data for a blank one, write scan", "dvdwriter", "dvd+r", "dvd+r-blank", 1, true},
        AnsweredWriteCase{"DVD+R with data for a blank one, write rate", "dvdwriter", "dvd+r", "dvd+r-blank", 2, true},
        AnsweredWriteCase{"blank DVD+R for one with data, write scan", "dvdwriter", "dvd+r-blank", "dvd+r", 1, true},
        AnsweredWriteCase{"blank DVD+R for one with data, write rate", "dvdwriter", "dvd+r-blank", "dvd+r", 2, true},
        // Another dye (ATIP sub-type) is still a CD-R.
        AnsweredWriteCase{"CD-R with a session for a blank one, write scan", "cdrw", "cdr-ritek", "cdr-blank", 1, true},
        AnsweredWriteCase{"CD-R with a session for a blank one, write rate", "cdrw", "cdr-ritek", "cdr-blank", 2, true},
        AnsweredWriteCase{"blank CD-R for one with a session, write scan", "cdrw", "cdr-blank", "cdr-ritek", 1, true},
        AnsweredWriteCase{"blank CD-R for one with a session, write rate", "cdrw", "cdr-blank", "cdr-ritek", 2, true},
        AnsweredWriteCase{"a blank CD-RW, write scan", "cdrw", "cdrw-blank", nullptr, 1, true},
        AnsweredWriteCase{"a blank CD-RW, write rate", "cdrw", "cdrw-blank", nullptr, 2, true},
        AnsweredWriteCase{"a DVD+RW for a blank DVD+R, write scan", "dvdwriter", "dvd+r-blank", "dvd+rw", 1, false},
        AnsweredWriteCase{"a blank CD-RW for a blank CD-R, write rate", "cdrw", "cdr-blank", "cdrw-blank", 2, false},
        AnsweredWriteCase{"a blank DVD+R DL for a blank DVD+R, write rate", "dvdwriter", "dvd+r-blank", "dvd+r-dl", 2,
                          false},
        AnsweredWriteCase{"the tray opened, write scan", "dvdwriter", "dvd+r", "open", 1, false},
        AnsweredWriteCase{"the disc taken out, write rate", "cdrw", "cdr-ritek", "none", 2, false}),
    CaseName<AnsweredWriteCase>);

TEST_F(TestControlTest, StopEndsTheRunningScanAndTheReportAndSoundFollow) {
    ui::TfrmMain& w = Window("cdrw", "cdr");
    OSInfo::WriteStr("Velkor", "ScanDone_SoundFile", "/usr/share/sounds/done.wav");
    w.ShowSummaryRpt = true;
    w.pgFun->setCurrentIndex(1);
    SetRange(1, "0", "40000");
    w.cmdStartTestClick();
    ASSERT_TRUE(w.AtipThd) << w.SbarPanel0->text().toStdString() << " boxes " << desktop_.Boxes.size();
    EXPECT_TRUE(w.cmdStopTest->isEnabled());
    EXPECT_FALSE(w.pgFun->isEnabled());
    EXPECT_FALSE(w.tmrCheckDisc->isActive());
    EXPECT_EQ(w.lblCurMax1->text(), QStringLiteral("Cur."));
    EXPECT_EQ(w.lblStatusC11->text(), QStringLiteral("ATER"));
    w.cmdStopTestClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Cancelled);
    EXPECT_EQ(w.lblCurMax1->text(), QStringLiteral("Max."));
    EXPECT_EQ(w.LastTestPage, 1);
    EXPECT_TRUE(w.tmrCheckDisc->isActive());
    EXPECT_EQ(desktop_.Sounds, std::vector<QString>{QStringLiteral("/usr/share/sounds/done.wav")});
    const QByteArray report = Report();
    EXPECT_TRUE(report.startsWith("Date                     : ")) << report.constData();
    EXPECT_TRUE(report.contains("\r\nATER Max                 : ")) << report.constData();
    ASSERT_EQ(desktop_.OpenedUrls.size(), 1u);
    EXPECT_EQ(desktop_.OpenedUrls[0].toLocalFile(), folder_.filePath(QStringLiteral("Result.txt")));
}

// A report that a privileged run kept from the desktop is named beside the test's closing text,
// whole in its tip, and never in the closing text's place: a failed or stopped scan must not read
// like a clean one. A report the desktop opened, or failed to open, is not named, and the note on
// an earlier one goes.
TEST_F(TestControlTest, AReportKeptFromTheDesktopIsNamedBesideTheClosingText) {
    struct Case {
        const char* name;
        ui::OpenResult opened;
        std::function<void()> fault;  // how the scan ends; none: at its end
        bool stop;
        const char* closing;
    };
    ui::TfrmMain& w = Window("cdrw", "cdr");
    const Case cases[] = {
        {"done", ui::OpenResult::Withheld, nullptr, false, "Done."},
        {"stopped", ui::OpenResult::Withheld, nullptr, true, "Cancelled."},
        {"failed", ui::OpenResult::Withheld,
         [this] { drive_->AddFault(SimFault::SenseAt(0xDF, 12, 0x03, 0x02, 0x00)); }, false,
         "030200 NO SEEK COMPLETE"},
        {"opened after one kept", ui::OpenResult::Opened, nullptr, false, "Done."},
        {"failed to open", ui::OpenResult::Failed, nullptr, false, "Done."},
    };
    w.ShowSummaryRpt = true;
    w.pgFun->setCurrentIndex(1);
    SetRange(1, "0", "4000");
    const QString note = QStringLiteral("Report not opened on the desktop: ") +
                         QDir::toNativeSeparators(folder_.filePath(QStringLiteral("Result.txt")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_.OpenUrlResult = c.opened;
        desktop_.OpenedUrls.clear();
        QFile::remove(folder_.filePath(QStringLiteral("Result.txt")));
        if (c.fault) c.fault();
        if (c.stop) {
            StopInside({0xDF}, 20, [&] { w.cmdStartTestClick(); });
        } else {
            w.cmdStartTestClick();
            ASSERT_TRUE(WaitIdle());
        }
        Settle(250);
        EXPECT_FALSE(Report().isEmpty());
        EXPECT_EQ(desktop_.OpenedUrls.size(), 1u);
        EXPECT_EQ(w.SbarPanel0->text(), QString::fromLatin1(c.closing));
        const bool kept = c.opened == ui::OpenResult::Withheld;
        EXPECT_EQ(w.SbarReport->isVisible(), kept);
        if (!kept) continue;
        EXPECT_EQ(w.SbarReport->WholeText(), note);
        EXPECT_EQ(w.SbarReport->toolTip(), note);
        // Both show in the window's first size: the note's head whole, the path after it cut in
        // the middle where it has no room.
        EXPECT_GE(w.SbarPanel0->width(), w.SbarPanel0->sizeHint().width());
        EXPECT_GT(w.SbarReport->width(), 100);
        const QString shown = w.SbarReport->text();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Report not opened on the desktop")) &&
                    shown.endsWith(QStringLiteral("txt")))
            << shown.toStdString();
    }
}

// A report that is not written says so beside the test's closing text, which stays: where, and
// why (the refusal's reason or the system's error), whole in its tip; nothing is handed to the
// desktop. A report written after one refused takes the note away.
TEST_F(TestControlTest, AReportNotWrittenSaysWhereAndWhyBesideTheClosingText) {
    const bool root = ::geteuid() == 0;
    TempFolder temp("/tmp");  // scratch users reach it
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    const QString base = QFile::decodeName(temp.Path().c_str());
    std::vector<RefusedFolder> cases = RefusedFolders(base, 4271, 4272);
    const QString linked = base + QStringLiteral("/linked");
    cases.push_back({"a link at the report's name", false, linked,
                     [&] {
                         ASSERT_TRUE(QDir().mkpath(linked));
                         ASSERT_TRUE(QFile::link(linked + QStringLiteral("/elsewhere"),
                                                 linked + QStringLiteral("/Result.txt")));
                     },
                     QStringLiteral("a link stands at that name")});
    cases.push_back({"written again", false, base, [] {}, QString()});
    ui::TfrmMain& w = Window("cdrw", "cdr");
    w.ShowSummaryRpt = true;
    w.pgFun->setCurrentIndex(1);
    SetRange(1, "0", "4000");
    for (const RefusedFolder& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && !root) {
            std::cout << "skipped (needs root, for whom the write rules refuse the folder): " << c.Name << "\n";
            continue;
        }
        c.Plant();
        const QString& folder = c.Path;
        w.ReportFolder = folder;
        desktop_.OpenedUrls.clear();
        w.cmdStartTestClick();
        ASSERT_TRUE(WaitIdle());
        Settle(250);
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
        const QString report = folder + QStringLiteral("/Result.txt");
        if (c.Reason.isEmpty()) {
            EXPECT_FALSE(w.SbarReport->isVisible());
            EXPECT_TRUE(QFileInfo(report).isFile());
            continue;
        }
        const QString note = QStringLiteral("Report not written: ") + report + QStringLiteral(": ") + c.Reason;
        EXPECT_TRUE(w.SbarReport->isVisible());
        EXPECT_EQ(w.SbarReport->WholeText(), note);
        EXPECT_EQ(w.SbarReport->toolTip(), note);
        EXPECT_EQ(w.SbarReport->accessibleName(), note);
        EXPECT_TRUE(desktop_.OpenedUrls.empty());
        EXPECT_FALSE(QFileInfo(report).isFile());
        // The closing text stays whole; the note, cut in the middle, still ends with its reason.
        EXPECT_GE(w.SbarPanel0->width(), w.SbarPanel0->sizeHint().width());
        EXPECT_GT(w.SbarReport->width(), 100);
        EXPECT_TRUE(w.SbarReport->text().endsWith(c.Reason.right(10))) << w.SbarReport->text().toStdString();
    }
}

// What became of the report (the note's text before its first ':', in the language loaded)
// stands uncut beside any closing text, the longest ones included, in the window's first size and
// down to 512 pixels: the where and why, and the disc's and the driver's panels, give way. Once
// the note has gone the panels stand as they stood before it.
TEST_F(TestControlTest, AReportNotWrittenSaysSoUncutBesideAnyClosingTextDownTo512Pixels) {
    struct Language {
        const char* file;  // none: the built-in English texts
        const char* head;
    };
    ui::TfrmMain& w = Window("novendor", "cdr");
    const auto geometry = [&] {
        return std::vector<QRect>{w.SbarPanel0->geometry(), w.SbarPanel1->geometry(), w.SbarPanel2->geometry()};
    };
    const QSize first = w.size();
    const std::vector<QRect> before = geometry();
    QTemporaryDir programFolder;
    ScopedProgramFolder folderScope(programFolder.path() + QLatin1Char('/'));
    std::ofstream(programFolder.filePath("Deutsch.ini").toStdString())
        << "[TfrmMain]\r\nStr55=Bericht nicht geschrieben: %1: %2\r\n";
    SetRange(0, "0", "4000");
    for (const Language& language :
         {Language{nullptr, "Report not written"}, Language{"Deutsch.ini", "Bericht nicht geschrieben"}}) {
        if (language.file) {
            OSInfo::WriteStr("Velkor", "LanguageFile", programFolder.filePath(language.file).toStdString());
            w.ApplyChosenLanguage();
        }
        w.resize(first);
        w.ReportFolder = folder_.filePath(QStringLiteral("gone"));
        w.cmdStartTestClick();
        ASSERT_TRUE(WaitIdle());
        Settle(250);
        // The drive has no scan command of its own.
        ASSERT_EQ(w.SbarPanel0->text(), QStringLiteral("052000 INVALID COMMAND OPERATION CODE"));
        ASSERT_TRUE(w.SbarReport->isVisible());
        const QString head = QString::fromUtf8(language.head);
        ASSERT_TRUE(w.SbarReport->WholeText().startsWith(head + QLatin1Char(':')))
            << w.SbarReport->WholeText().toStdString();
        const QString closings[] = {w.SbarPanel0->text(), QStringLiteral("Done."), QStringLiteral("Cancelled."),
                                    QStringLiteral("The drive stopped moving through the disc."),
                                    QStringLiteral("The disc in the drive cannot be written."),
                                    w.Msg(56)};
        // A refused command's remedies are wider than any window leaves beside the note: that
        // text is cut, never the note's head.
        const QString tooWide = QString::fromStdString(AccessDeniedStatus(*w.Device));
        for (const int width : {first.width(), 640, 512}) {
            w.resize(width, first.height());
            for (const QString& closing : closings) {
                SCOPED_TRACE(head.toStdString() + ", " + std::to_string(width) + " px, " + closing.toStdString());
                w.SetStatus(closing);
                QApplication::processEvents();  // the bar lays its panels out again
                const QLabel& note = *w.SbarReport;
                EXPECT_TRUE(note.text().startsWith(head)) << note.text().toStdString();
                EXPECT_LE(QFontMetrics(note.font()).horizontalAdvance(note.text()), note.contentsRect().width())
                    << note.text().toStdString();
                // Inside the window, not only inside the bar, which may lie wider than the window.
                EXPECT_TRUE(w.rect().contains(QRect(note.mapTo(&w, QPoint()), note.size())));
                const QLabel& outcome = *w.SbarPanel0;
                EXPECT_LE(QFontMetrics(outcome.font()).horizontalAdvance(closing), outcome.contentsRect().width());
                EXPECT_LT(outcome.geometry().right(), note.x());
            }
            SCOPED_TRACE(head.toStdString() + ", " + std::to_string(width) + " px, the remedies");
            w.SetStatus(tooWide);
            QApplication::processEvents();
            const QLabel& note = *w.SbarReport;
            EXPECT_TRUE(note.text().startsWith(head)) << note.text().toStdString();
            EXPECT_TRUE(w.rect().contains(QRect(note.mapTo(&w, QPoint()), note.size())));
            EXPECT_LT(w.SbarPanel0->geometry().right(), note.x());
        }
    }
    w.ReportFolder = folder_.path();
    w.cmdStartTestClick();
    ASSERT_TRUE(WaitIdle());
    Settle(250);
    ASSERT_FALSE(w.SbarReport->isVisible());
    w.resize(first);
    QApplication::processEvents();
    EXPECT_EQ(geometry(), before);
}

TEST_F(TestControlTest, AStoppedScanStaysCancelledAndItsReportSaysItDidNotComplete) {
    ui::TfrmMain& w = Window("cdrw", "cdr");
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page == 0 ? "BLER" : "ATER/ADER");
        w.pgFun->setCurrentIndex(page);
        SetRange(page, "0", "40000");
        QLabel* position = page == 0 ? w.lblCurPos0 : w.lblCurPos1;
        position->setText(QString());
        w.cmdStartTestClick();
        ASSERT_FALSE(Idle()) << w.SbarPanel0->text().toStdString();
        // Stopped amid the scan.
        ASSERT_TRUE(WaitUntil([&] { return !position->text().isEmpty(); }));
        w.cmdStopTestClick();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Cancelled);
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Cancelled."));
        EXPECT_TRUE(Report().endsWith("\r\nTest not completed       : Cancelled.\r\n")) << Report().constData();
    }
}

// A test stopped before its first sample reports fresh figures, never those of the test before it:
// the labels, and the report that reads them. Fresh figures read as the page prints a test's for
// the disc in the drive: the position at the disc's start (a CD time, a DVD's address as the scan
// writes it), the averages with their two decimals, the other figures as a new window shows them.
TEST_F(TestControlTest, ATestStoppedDuringTheDrivesStartUpShowsFreshFiguresInTheFamilysForm) {
    using W = ui::TfrmMain;
    struct Case {
        const char* name;
        const char* drive;
        const char* disc;
        int page;
        const char* position;
        std::vector<const char*> reported;  // the report's range and figure lines
    };
    const Case cases[] = {
        {"PI/PIF of a DVD+R DL", "dvdwriter", "dvd+r-dl-full", 0, "0",
         {"\r\nSampling count           : 0\r\n", "\r\nErrors                   : 0\r\n",
          "\r\nPI Max                   : 0\r\n", "\r\nPI Average               : 0.00\r\n",
          "\r\nPI Total                 : 0\r\n", "\r\nPIF Average              : 0.00\r\n",
          "\r\nPIF Total                : 0\r\n", "\r\ncanned range             : 0 - 0\r\n"}},
        {"C1/C2 of a CD-R", "cdrw", "cdr", 0, "00:02:00 (0h)",
         {"\r\nC1 Max                   : 0\r\n", "\r\nC1 Average               : 0.00\r\n",
          "\r\nC1 Total                 : 0\r\n", "\r\nC2 Total                 : 0\r\n",
          ") - 00:02:00 (0h)\r\n"}},
        {"ADER of a DVD+R", "dvdwriter", "dvd+r", 1, "0h",
         {"\r\nADER Max                 : 0.0\r\n", "\r\nADER Average             : 0.00\r\n",
          "\r\nADER Total               : 0\r\n", "\r\nCont. Average            : 0.00\r\n",
          "\r\ncanned range             : 0 - 0h\r\n"}},
        {"ATER of a CD-R", "cdrw", "cdr", 1, "00:02:00 (0h)",
         {"\r\nATER Max                 : 0.0\r\n", "\r\nATER Average             : 0.00\r\n",
          "\r\nATER Total               : 0\r\n", "\r\nCont. Total              : 0\r\n",
          ") - 00:02:00 (0h)\r\n"}},
    };
    // The maxima (lblCurC1x, lblCurC2x) are the chart rebuild's at the end of every test: the
    // report lines check them.
    const std::vector<QLabel* W::*> bler{&W::lblAvgC10,     &W::lblAvgC20,    &W::lblTotC10,    &W::lblTotC20,
                                         &W::lblCurPos0,    &W::lblCurSpeedX0, &W::lblCurSpeedKB0, &W::lblProgress0,
                                         &W::lblSampling0, &W::lblErrors0};
    const std::vector<QLabel* W::*> atip{&W::lblAvgC11,  &W::lblAvgC21,     &W::lblTotC11,      &W::lblTotC21,
                                         &W::lblCurPos1, &W::lblCurSpeedX1, &W::lblCurSpeedKB1, &W::lblProgress1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W& w = Window(c.drive, c.disc);
        std::vector<QLabel*> figures;
        for (QLabel* W::*member : c.page == 0 ? bler : atip) figures.push_back(w.*member);
        std::vector<QString> fresh = Texts(figures);
        fresh[0] = fresh[1] = QStringLiteral("0.00");
        fresh[4] = QString::fromLatin1(c.position);
        w.pgFun->setCurrentIndex(c.page);
        SetRange(c.page, "0", "20000");
        w.cmdStartTestClick();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
        const std::vector<QString> scanned = Texts(figures);
        ASSERT_NE(scanned, fresh) << "the first scan must leave figures of its own";

        StopInside({opcode::StartStopUnit}, 1, [&] { w.cmdStartTestClick(); });
        EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Cancelled);
        EXPECT_EQ(Texts(figures), fresh);
        const QByteArray report = Report();
        for (const char* line : c.reported) EXPECT_TRUE(report.contains(line)) << line << " in\n" << report.constData();
        for (std::size_t i = 0; i < figures.size(); ++i) {
            if (scanned[i] == fresh[i] || scanned[i].size() < 3) continue;  // too short to tell apart
            EXPECT_FALSE(report.contains(scanned[i].toUtf8())) << scanned[i].toStdString() << " in\n" << report.constData();
        }
    }
}

// The transfer-rate test's current and average rate come with its points: a test stopped before
// its first point shows the zeros of a fresh window, not the last test's rates.
TEST_F(TestControlTest, ARateTestStoppedBeforeItsFirstPointShowsNoneOfTheLastRates) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd+r");
    w.pgFun->setCurrentIndex(2);
    SetRange(0, "0", "10000");
    w.chkWrite2->setChecked(false);
    const std::vector<QLabel*> rates{w.lblTxStart, w.lblTxCur, w.lblTxEnd, w.lblTxAvg};
    const std::vector<QString> fresh = Texts(rates);
    w.cmdTxRateClick();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(Texts(rates), fresh);
    w.cmdRandSeekClick();
    ASSERT_TRUE(WaitIdle());
    const QString randomMax = w.lblRandMax->text();
    ASSERT_NE(randomMax, QStringLiteral("0.0"));

    StopInside({opcode::Read10}, 1, [&] { w.cmdTxRateClick(); });
    EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Cancelled);
    EXPECT_EQ(Texts(rates), fresh);
    EXPECT_EQ(w.lblRandMax->text(), randomMax) << "the rate test has no seek figures to clear";
}

// A stopped test keeps the text it closed with: the seek and read-rate tests' "Cancelled", a
// stopped format's "Disc is unformatted!" (the disc was left unformatted); a disc-quality scan's
// "Cancelled." (AStoppedScanStaysCancelledAndItsReportSaysItDidNotComplete). The report repeats it.
TEST_F(TestControlTest, AStoppedTestKeepsTheTextItClosedWith) {
    struct Case {
        const char* name;
        const char* disc;
        int page;
        std::function<void(ui::TfrmMain&)> start;
        SimMatch heldIn;
        int at;
        const char* closing;
    };
    const Case cases[] = {
        {"random seeks", "dvd+r", 2, [](ui::TfrmMain& w) { w.cmdRandSeekClick(); }, {opcode::Seek10}, 30, "Cancelled"},
        {"1/3 stroke seeks", "dvd+r", 2, [](ui::TfrmMain& w) { w.cmd13SeekClick(); }, {opcode::Seek10}, 30, "Cancelled"},
        {"full stroke seeks", "dvd+r", 2, [](ui::TfrmMain& w) { w.cmdFullSeekClick(); }, {opcode::Seek10}, 30,
         "Cancelled"},
        {"the read-rate test", "dvd+r", 2, [](ui::TfrmMain& w) { w.cmdTxRateClick(); }, {opcode::Read10}, 500,
         "Cancelled"},
        {"the ADIP write scan while the drive formats", "dvd+rw-blank", 1,
         [](ui::TfrmMain& w) { w.cmdStartTestClick(); }, {opcode::FormatUnit}, 1, "Disc is unformatted!"},
        {"the write-rate test while the drive formats", "dvd+rw-blank", 2, [](ui::TfrmMain& w) { w.cmdTxRateClick(); },
         {opcode::FormatUnit}, 1, "Disc is unformatted!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TfrmMain& w = Window("dvdwriter", c.disc);
        w.pgFun->setCurrentIndex(c.page);
        SetRange(0, "0", "40000");
        SetRange(1, "0", "40000");
        w.chkWrite1->setChecked(c.page == 1);
        w.chkWrite2->setChecked(false);
        desktop_.BoxAnswers = {ui::BoxResult::Yes};
        // The drive reads a blank DVD+RW's structure as that of a formatted one unless refused.
        if (c.heldIn.Opcode == opcode::FormatUnit)
            drive_->AddFault(SimFault::SenseTimes(opcode::ReadDVDStructure, 1, SimFault::kForever, 0x05, 0x30, 0x02));
        StopInside(c.heldIn, c.at, [&] { c.start(w); });
        EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Cancelled) << w.LastResult.Cause;
        EXPECT_EQ(w.SbarPanel0->text(), QString::fromLatin1(c.closing));
        EXPECT_TRUE(Report().endsWith(QByteArray("\r\nTest not completed       : ") + c.closing + "\r\n"))
            << Report().constData();
    }
}

TEST_F(TestControlTest, AFailedScanSaysSoInStatusAndReportAndPlaysNoSound) {
    ui::TfrmMain& w = Window("cdrw", "cdr");
    OSInfo::WriteStr("Velkor", "ScanDone_SoundFile", "/usr/share/sounds/done.wav");
    // The drive refuses the vendor scan commands as a kernel does without the capability.
    drive_->AddFault(SimFault::PlatformErrorAt(0xDF, 12, EPERM));
    w.pgFun->setCurrentIndex(1);
    SetRange(1, "0", "4000");
    w.cmdStartTestClick();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Failed);
    EXPECT_EQ(w.SbarPanel0->text(), QString::fromStdString(w.LastResult.Cause));
    EXPECT_TRUE(desktop_.Sounds.empty());
    EXPECT_TRUE(Report().contains("Test not completed       : ")) << Report().constData();
}

TEST_F(TestControlTest, RealTimeMaximaSkipSamplesWithoutFrames) {
    ui::TfrmMain& w = Window("cdrw", "cdr");
    w.pgFun->setCurrentIndex(1);
    w.chkRTChart1->setChecked(true);
    w.AtipList = std::make_unique<AtipSampleList>(AtipSampleList{{0, 3, 1, 75}, {75, 9, 7, 0}, {150, 6, 4, 75}});
    w.ThreadDone({});
    EXPECT_EQ(w.lblCurC11->text(), QStringLiteral("8.0"));
    EXPECT_EQ(w.lblCurC21->text(), QStringLiteral("7"));
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Report().isEmpty());
}

TEST_F(TestControlTest, SeekTestsKeepTheRateCurveAndTheRateTestClearsIt) {
    ui::TfrmMain& w = Window("dvdwriter", "dvd+r");
    w.pgFun->setCurrentIndex(2);
    SetRange(0, "0", "10000");
    w.chkWrite2->setChecked(false);
    w.cmdTxRateClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w.PerfPrm.EndLBA, 0xFFE0u);  // below the end, on a multiple of 32
    const int points = w.PERFSeries->dataCount();
    ASSERT_GT(points, 0);
    w.cmdRandSeekClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w.PERFSeries->dataCount(), points);
    EXPECT_NE(w.lblRandAvg->text(), QString());
    EXPECT_EQ(w.PerfKind, ptStartTest);
}

// The rate chart keeps the scale of the disc's family through a test (a CD 0-100 points over 0-60
// X, a DVD 0-200 over 0-18, 0-400 on two layers), so that the curves of two drives compare; a curve
// beyond an axis widens that axis just enough to show it whole: to its last point, or to its fastest
// rate rounded up to a whole X.
TEST_F(TestControlTest, TheRateChartKeepsItsScaleAndWidensOnlyForACurveBeyondIt) {
    struct Case {
        const char* name;
        const char* drive;
        const char* disc;
        std::function<void(SimDrive&)> prepare;
        double bottom, left;  // the axis ends the chart shows after the test
    };
    const Case cases[] = {
        // 56 points of at most 45 X.
        {"a CD at the drive's own speed", "cdrw", "cdr", nullptr, 100, 60},
        // 79 points of at most 12 X.
        {"a DVD at the drive's own speed", "dvdwriter", "dvd+r", nullptr, 200, 18},
        {"a DVD read at 20.5 X", "dvdwriter", "dvd+r",
         [](SimDrive& d) { d.Model().Control.DvdRead = sim::SpeedProfile::Clv(20.5 * 1350.0); }, 200, 21},
        // The start point and one for each of the 105 minutes: the last is point 105.
        {"a CD of 105 minutes", "cdrw", "cd-rom", [](SimDrive& d) { d.LoadDisc(PressedDisc(105 * 4500)); }, 105, 60},
        {"a DVD on two layers", "dvdwriter", "dvd-rom", [](SimDrive& d) { d.LoadDisc(PressedDisc(300000, 150000)); },
         400, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TfrmMain& w = Window(c.drive, c.disc, c.prepare);
        w.pgFun->setCurrentIndex(2);
        SetRange(0, "0", "10000");
        w.chkWrite2->setChecked(false);
        w.cmdTxRateClick();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
        ASSERT_GT(w.PERFSeries->data()->size(), 1);
        for (QCPAxis* axis : {w.chPERF->xAxis, w.chPERF->yAxis, w.chPERF->yAxis2}) EXPECT_EQ(axis->range().lower, 0);
        EXPECT_EQ(w.chPERF->xAxis->range().upper, c.bottom);
        EXPECT_EQ(w.chPERF->yAxis->range().upper, c.left);
        EXPECT_EQ(w.chPERF->yAxis2->range().upper, c.left);
    }
}

}  // namespace
}  // namespace velkor::test
