#include "platform/ExecutableFolder.h"

#include <unistd.h>

namespace velkor {

std::string ExecutableFolder() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A link that fills the buffer may have been cut: no folder rather than a wrong one.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    const std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace velkor
