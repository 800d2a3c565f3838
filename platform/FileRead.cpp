/*
 * Reads a regular file whole through an open descriptor, with its size bounded both before and
 * during the read.
 */
#include "platform/FileRead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velkor {

std::optional<std::string> ReadWholeFile(int fd, std::size_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxBytes)
        return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other failure gives nothing rather than part of the
        // file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        // The size may have grown since fstat.
        if (text.size() > maxBytes) return std::nullopt;
    }
}

}  // namespace velkor
