// velkor: tests CD and DVD drives and the discs in them.
#include "ui/ProgramEntry.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return velkor::ui::RunProgram(app);
}
