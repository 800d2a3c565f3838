#include "platform/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace velkor {

namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseFolder() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (IsFolder(value)) return value;
    }
    return "/tmp";
}

// A real folder (not a link), ours, closed to everyone else.
bool IsPrivate(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Our own real folder left open to others (by an old umask) is closed, through a descriptor so
// that a link swapped in meanwhile is not followed.
void CloseToOthers(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0700);
    ::close(fd);
}

std::mutex g_mutex;
std::string g_fresh;  // the folder made when the usual one was refused

}  // namespace

std::optional<std::string> PrivateTempDir() {
    std::string base = BaseFolder();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string prefix = (base == "/" ? "" : base) + "/velkor-" + std::to_string(::geteuid());
    if (::mkdir(prefix.c_str(), 0700) != 0) CloseToOthers(prefix);  // then checked as any
    if (IsPrivate(prefix)) return prefix;

    std::lock_guard lock(g_mutex);
    if (!g_fresh.empty() && g_fresh.starts_with(prefix + "-") && IsPrivate(g_fresh)) return g_fresh;
    std::string fresh = prefix + "-XXXXXX";
    if (!::mkdtemp(fresh.data())) return std::nullopt;  // mkdtemp makes it 0700
    g_fresh = fresh;
    return fresh;
}

}  // namespace velkor
