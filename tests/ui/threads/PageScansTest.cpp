// The scans of the disc-quality and ATIP/ADIP pages through the window's hand-overs, run whole and
// stopped while the drive starts up: label hand-overs the worker waits for, status texts and chart
// points queued to the window, the completion. Run under ThreadSanitizer too, which must report
// none of them. (The performance page's tests use the same hand-overs; their spin-up alone takes
// a minute under ThreadSanitizer.)
#include "support/MainWindowFixture.h"

#include "drive/OpCodes.h"
#include "sim/SimDrive.h"
#include "ui/charts/ChartSeries.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace velkor::test {
namespace {

class PageScansTest : public MainWindowTest {};

TEST_F(PageScansTest, EachScanRunsToDoneAndStopsDuringTheDrivesStartUp) {
    struct Case {
        const char* name;
        const char* drive;
        const char* disc;
        int page;
    };
    const Case cases[] = {
        {"C1/C2 of a CD-R", "cdrw", "cdr", 0},
        {"PI/PIF of a DVD+R DL", "dvdwriter", "dvd+r-dl-full", 0},
        {"ATER of a CD-R", "cdrw", "cdr", 1},
        {"ADER of a DVD+R", "dvdwriter", "dvd+r", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drive = AddDrive(c.drive, c.disc);
        ui::TfrmMain& w = MakeWindow();
        UseNewestDrive();
        w.pgFun->setCurrentIndex(c.page);
        w.chkWrite1->setChecked(false);
        w.chkRTChart1->setChecked(true);  // the ATIP/ADIP chart is drawn as the scan runs
        (c.page == 1 ? w.optLBAMode1 : w.optLBAMode0)->setChecked(true);
        (c.page == 1 ? w.txtLBAS1 : w.txtLBAS0)->setText(QStringLiteral("0"));
        (c.page == 1 ? w.txtLBAE1 : w.txtLBAE0)->setText(QStringLiteral("20000"));

        w.cmdStartTestClick();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
        EXPECT_GT(c.page == 0 ? w.SampleCount->load() : w.ATIPSeries1->Count(), 0);

        StopInside(*drive, {opcode::StartStopUnit}, 1, [&] { w.cmdStartTestClick(); });
        EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Cancelled) << w.LastResult.Cause;
        EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Cancelled."));
        window_.reset();
    }
}

}  // namespace
}  // namespace velkor::test
