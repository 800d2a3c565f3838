// The program's entry: a privileged run secured before anything reads the environment, the
// application object, the simulated drives when asked for, the main window, the message loop.
#pragma once

#include <functional>

#include "platform/PrivilegedRun.h"

class QApplication;

namespace velkor::ui {

// The process's start: secures a privileged run (SecurePrivilegedRun with accounts), makes the
// application object and runs body with it. The program takes no arguments: Qt is given none of
// the command line, whose options could name plugins, styles or platforms to load.
int StartProgram(const std::function<int(QApplication&)>& body, const AccountLookup& accounts = LookUpAccount);

// Installs the hooks the lower layers call (message pumping, plain boxes), reads
// VELKOR_SIMULATE, builds the main window and runs the message loop. A VELKOR_SIMULATE that is
// set but unusable stops the program with an error box and exit code 2 before any drive is
// looked for; a start without drives ends after the no-drive box.
int RunProgram(QApplication& app);

}  // namespace velkor::ui
