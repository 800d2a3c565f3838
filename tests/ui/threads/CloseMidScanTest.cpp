// Closing the main window while a test runs: the worker is stopped and waited for with the
// event loop running, hand-overs it waits in return, and nothing outlives the window. Also run
// under ThreadSanitizer and AddressSanitizer.
#include "support/MainWindowFixture.h"
#include "support/QtWait.h"

#include "engines/EngineThread.h"
#include "sim/SimDrive.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <atomic>
#include <future>

namespace velkor::test {
namespace {

class CloseMidScanTest : public MainWindowTest {};

TEST_F(CloseMidScanTest, ClosingDuringEachPagesTestStopsAndJoinsItsWorker) {
    auto drive = AddDrive("dvdwriter", "dvd+r-dl");
    for (const int page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        drive->ClearLog();
        ui::TfrmMain& w = MakeWindow();
        w.pgFun->setCurrentIndex(page);
        w.chkWrite1->setChecked(false);  // reading tests: no question before they start
        w.chkWrite2->setChecked(false);
        (page == 1 ? w.optLBAMode1 : w.optLBAMode0)->setChecked(true);
        (page == 1 ? w.txtLBAS1 : w.txtLBAS0)->setText(QStringLiteral("0"));
        (page == 1 ? w.txtLBAE1 : w.txtLBAE0)->setText(QStringLiteral("200000"));
        desktop_.BoxAnswers = {ui::BoxResult::Yes};  // the blank disc's write test on page 2
        w.cmdStartTestClick();
        ASSERT_TRUE(w.BlerThd || w.AtipThd || w.PerfThd) << w.SbarPanel0->text().toStdString() << desktop_.Boxes.size();
        // Let the worker get going, with hand-overs in flight.
        WaitUntil([&] { return drive->Log().size() > 40; }, 5000);
        window_.reset();  // must return: no deadlock, no worker left touching the lists
    }
}

// A drive that stays inside one command longer than the window waits at its close: the window
// goes, the worker stays behind, and when the command returns the worker ends its test on what it
// was left (the drive object, the lists, the counters, the reporter), none of which the window
// destroyed. Each page's worker borrows other things: the BLER lists and counters, the ATIP/ADIP
// list, the performance page's curve through the reporter.
TEST_F(CloseMidScanTest, AWorkerStuckInACommandPastTheCloseWaitEndsOnWhatItWasLeft) {
    struct Case {
        const char* name;
        int page;
        SimMatch command;  // the command the drive gets stuck in
        int at;            // counted from the start
    };
    const Case cases[] = {
        {"disc-quality scan", 0, SimMatch{0xF3, 0x0E}, 20},
        {"ADIP scan", 1, SimMatch{0xDF}, 20},
        {"write transfer rate", 2, SimMatch{0x2A}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drive = AddDrive("dvdwriter", "dvd+r-dl");
        ui::TfrmMain& w = MakeWindow();
        UseNewestDrive();
        w.CloseWaitMs = 100;
        w.pgFun->setCurrentIndex(c.page);
        w.chkWrite1->setChecked(false);
        (c.page == 1 ? w.optLBAMode1 : w.optLBAMode0)->setChecked(true);
        (c.page == 1 ? w.txtLBAS1 : w.txtLBAS0)->setText(QStringLiteral("0"));
        (c.page == 1 ? w.txtLBAE1 : w.txtLBAE0)->setText(QStringLiteral("200000"));
        w.txtLBAS1->setText(QStringLiteral("0"));  // the blank disc's write test takes this range
        w.txtLBAE1->setText(QStringLiteral("200000"));
        desktop_.BoxAnswers = {ui::BoxResult::Yes};

        std::atomic<bool> stuck{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        drive->AddHook({c.command, c.at, [&stuck, released] {
                            stuck = true;
                            released.wait();
                        }});
        w.cmdStartTestClick();
        ASSERT_TRUE(w.BlerThd || w.AtipThd || w.PerfThd) << w.SbarPanel0->text().toStdString();
        const bool inside = WaitUntil([&] { return stuck.load(); });
        if (!inside) release.set_value();
        ASSERT_TRUE(inside) << w.SbarPanel0->text().toStdString();

        window_.reset();  // returns after the close wait, with the worker still in the command
        EXPECT_EQ(EngineThread::LeftBehind(), 1);
        release.set_value();
        ASSERT_TRUE(WaitUntil([] { return EngineThread::LeftBehind() == 0; }));
        if (c.page == 0) {
            EXPECT_EQ(drive->Log().back().Cdb[0], 0x1B) << "the worker stopped the drive on its way out";
        }
    }
}

}  // namespace
}  // namespace velkor::test
