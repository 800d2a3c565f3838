// The program's entry once the application object exists: the simulated drives when asked
// for, the main window, the message loop.
#pragma once

class QApplication;

namespace velkor::ui {

// Installs the hooks the lower layers call (message pumping, plain boxes), reads
// VELKOR_SIMULATE, builds the main window and runs the message loop. A VELKOR_SIMULATE that is
// set but unusable stops the program with an error box and exit code 2 before any drive is
// looked for; a start without drives ends after the no-drive box.
int RunProgram(QApplication& app);

}  // namespace velkor::ui
