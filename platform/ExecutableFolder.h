// The folder of the running program file, where its own libraries lie beside it.
#pragma once

#include <string>

namespace velkor {

// The folder with a trailing "/"; empty when it cannot be told (no /proc, or a path too long
// to read whole).
std::string ExecutableFolder();

}  // namespace velkor
