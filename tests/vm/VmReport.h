// How the guest program reports: one console line per check, and a last line that tells
// the host the program ran to its end.
#pragma once

#include <string>

namespace velkor::vm {

// Prints "VMCHECK <name> PASS|FAIL <detail>" with one write, so that kernel messages on
// the same console cannot split the line.
void Report(const std::string& name, bool pass, const std::string& detail);

// Prints "VMGUEST DONE <failures> failed"; the program's exit code.
int Finish();

}  // namespace velkor::vm
