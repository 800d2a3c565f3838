/*
 * Wraps one open device node. Open gets a descriptor, each Execute is one SG_IO call on it, and
 * the destructor closes it.
 */
#include "platform/linux/LinuxScsiDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/SgIo.h"

namespace velkor {

std::unique_ptr<LinuxScsiDevice> LinuxScsiDevice::Open(const std::string& path, int* errorOut) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errorOut) *errorOut = errno;
        return nullptr;
    }
    // errorOut is set to 0 on success as well, so a reused variable never keeps an old errno.
    if (errorOut) *errorOut = 0;
    return std::unique_ptr<LinuxScsiDevice>(new LinuxScsiDevice(fd));
}

LinuxScsiDevice::~LinuxScsiDevice() { ::close(fd_); }

ScsiOutcome LinuxScsiDevice::Execute(const ScsiRequest& request) {
    return RunSgIo(fd_, SgIoCommandFor(request));
}

}  // namespace velkor
