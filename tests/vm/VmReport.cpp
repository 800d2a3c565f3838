/*
 * Report and Finish share one failure counter and write their lines straight to standard output.
 */
#include "VmReport.h"

#include <unistd.h>

namespace velkor::vm {
namespace {

int g_failures = 0;

void WriteLine(const std::string& line) {
    // A short or failed write is dropped, not retried.
    ssize_t ignored = write(STDOUT_FILENO, line.data(), line.size());
    (void)ignored;
}

}  // namespace

void Report(const std::string& name, bool pass, const std::string& detail) {
    if (!pass) ++g_failures;
    WriteLine("VMCHECK " + name + (pass ? " PASS " : " FAIL ") + detail + "\n");
}

int Finish() {
    WriteLine("VMGUEST DONE " + std::to_string(g_failures) + " failed\n");
    // Exit code 1 on any failure, else 0.
    return g_failures ? 1 : 0;
}

}  // namespace velkor::vm
