// Test control.
#include "ui/TfrmMain.h"

#include "engines/AtipThread.h"
#include "engines/BlerThread.h"
#include "engines/PerfThread.h"

namespace velkor::ui {

void TfrmMain::ThreadDone(const EngineResult&) {
    // The worker's thread has returned: its object can go.
    BlerThd.reset();
    AtipThd.reset();
    PerfThd.reset();
}

}  // namespace velkor::ui
