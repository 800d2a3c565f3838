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
// goes, the worker stays behind, and when the command returns the worker ends its scan on what it
// was left (the drive object, the lists, the reporter), none of which the window destroyed.
TEST_F(CloseMidScanTest, AWorkerStuckInACommandPastTheCloseWaitEndsOnWhatItWasLeft) {
    auto drive = AddDrive("dvdwriter", "dvd+r-dl");
    std::atomic<bool> stuck{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    drive->AddHook({SimMatch{0xF3, 0x0E}, 20, [&stuck, released] {
                        stuck = true;
                        released.wait();
                    }});
    ui::TfrmMain& w = MakeWindow();
    w.CloseWaitMs = 100;
    w.pgFun->setCurrentIndex(0);
    w.optLBAMode0->setChecked(true);
    w.txtLBAS0->setText(QStringLiteral("0"));
    w.txtLBAE0->setText(QStringLiteral("200000"));
    w.cmdStartTestClick();
    ASSERT_TRUE(w.BlerThd);
    ASSERT_TRUE(WaitUntil([&] { return stuck.load(); }));

    window_.reset();  // returns after the close wait, with the worker still in the command
    EXPECT_EQ(EngineThread::LeftBehind(), 1);
    release.set_value();
    ASSERT_TRUE(WaitUntil([] { return EngineThread::LeftBehind() == 0; }));
    ASSERT_FALSE(drive->Log().empty());
    EXPECT_EQ(drive->Log().back().Cdb[0], 0x1B) << "the worker stopped the drive on its way out";
}

}  // namespace
}  // namespace velkor::test
