// Test control.
#include "ui/TfrmMain.h"

#include "engines/AtipThread.h"
#include "engines/PerfThread.h"

namespace velkor::ui {

void TfrmMain::ThreadDone(const EngineResult&) {
    // The worker's thread has returned: its object can go.
    AtipThd.reset();
    PerfThd.reset();
}

}  // namespace velkor::ui
