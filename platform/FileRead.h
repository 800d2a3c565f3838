// Reading a small file whole from a descriptor that is already open.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace velkor {

// The whole of the regular file open at fd; nothing when it is something else (a pipe, a device),
// holds more than maxBytes or cannot be read.
std::optional<std::string> ReadWholeFile(int fd, std::size_t maxBytes);

}  // namespace velkor
