#include "platform/AccessibilityBus.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/FsIdentity.h"
#include "platform/UniqueFd.h"

namespace velkor {

namespace {

UniqueFd& HeldBus() {
    static UniqueFd bus;
    return bus;
}

std::string HeldPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The names the launcher gives its socket: "bus" and the display with its first ':' as '_'
// ("bus_0" for ":0"), or "bus" alone for a launcher that had no display.
std::vector<std::string> SocketNames(const std::string& display) {
    std::vector<std::string> names;
    if (!display.empty() && display.size() < 64 && display.find('/') == std::string::npos) {
        std::string name = "bus" + display;
        if (const size_t colon = name.find(':'); colon != std::string::npos) name[colon] = '_';
        names.push_back(name);
    }
    names.push_back("bus");
    return names;
}

// Something accepts connections at the socket file held open at fd, for the thread's file-system
// user. Not blocking: a socket whose queue is full must not hold the start.
bool CanConnect(int fd) {
    const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = HeldPath(fd);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return probe.ok() && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The user's bus socket of that name in folder, opened and tried with the user's rights.
UniqueFd OpenBus(const Credentials& user, const std::string& folder, const std::string& name) {
    const ScopedFsIdentity as(user);
    if (!as.Taken()) return {};
    UniqueFd fd(::open((folder + "/at-spi/" + name).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != user.Uid ||
        !CanConnect(fd.get()))
        return {};
    return fd;
}

}  // namespace

std::string AccessibilityBusFor(const Credentials& user, const std::string& display) {
    const std::string folder = RuntimeFolderOf(user.Uid);
    if (folder.empty()) return kNoBus;
    for (const std::string& name : SocketNames(display)) {
        if (UniqueFd bus = OpenBus(user, folder, name); bus.ok()) {
            HeldBus() = std::move(bus);
            return "unix:path=" + HeldPath(HeldBus().get());
        }
    }
    return kNoBus;
}

bool HoldsAccessibilityBus() { return HeldBus().ok(); }

}  // namespace velkor
