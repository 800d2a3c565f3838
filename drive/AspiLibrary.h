// Where the drive layer finds the ASPI manager library and what it attaches to it: the
// library runs on the machine's SCSI devices, or, while a simulated drive bus is installed,
// on a backend over that bus, so that the library's own request handling is what runs.
#pragma once

#include <string>

#include "platform/aspi/wnaspi32.h"

namespace velkor {

// libwnaspi32.so in the running program's folder, unless a test named another file; empty
// when the program's folder is not known.
std::string AspiLibraryPath();
// An empty path restores the default.
void SetAspiLibraryPath(std::string path);

// dlopen of AspiLibraryPath(), the backend attached as above; nullptr when it does not load
// or is not a path (a bare name would be searched for in the system's folders).
void* OpenAspiLibrary();

// Tests: a backend of their own (copied) to attach instead; nullptr ends it.
void OverrideAspiBackend(const VelkorAspiBackend* backend);

}  // namespace velkor
