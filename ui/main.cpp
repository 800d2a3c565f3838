// velkor: tests CD and DVD drives and the discs in them.
#include "ui/ProgramEntry.h"

int main() { return velkor::ui::StartProgram(velkor::ui::RunProgram); }
