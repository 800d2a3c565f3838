// A tool-window test: one simulated drive with its drive object (SimDriveFixture), a settings
// file of the test's own, a recording desktop for boxes, dialogs and the clipboard, a program
// folder of its own (no language file unless the test writes one) and Qt's message pump, so
// that a window's query handles events while it runs as it does in the program.
#pragma once

#include "lang/ProgramFolder.h"
#include "support/RecordingDesktop.h"
#include "support/ScopedRegistry.h"
#include "support/SimDriveFixture.h"
#include "ui/common/QtMessagePump.h"

#include <QString>

#include <fstream>
#include <string>

namespace velkor {

class ToolWindowFixture : public SimDriveFixture {
protected:
    ToolWindowFixture() { ui::InstallQtMessagePump(); }

    // Writes a file into the program's folder (a language file).
    void WriteProgramFile(const std::string& name, const std::string& text) {
        std::ofstream(programFolder_.Path() / name) << text;
    }

    test::ScopedRegistry registry_;
    test::RecordingDesktop desktop_;
    ui::ScopedDesktop desktopScope_{desktop_};
    test::TempFolder programFolder_;
    ScopedProgramFolder programFolderScope_{QString::fromStdString(programFolder_.Path().string() + "/")};
};

}  // namespace velkor
