// Closing the main window while a test runs: the worker is stopped and waited for with the
// event loop running, hand-overs it waits in return, and nothing outlives the window. Also run
// under ThreadSanitizer and AddressSanitizer.
#include "support/MainWindowFixture.h"
#include "support/QtWait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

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

}  // namespace
}  // namespace velkor::test
