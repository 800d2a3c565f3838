#include "platform/linux/LinuxScsiDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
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
    if (errorOut) *errorOut = 0;
    return std::unique_ptr<LinuxScsiDevice>(new LinuxScsiDevice(fd));
}

LinuxScsiDevice::~LinuxScsiDevice() { ::close(fd_); }

ScsiOutcome LinuxScsiDevice::Execute(const ScsiRequest& request) {
    sg_io_hdr_t header;
    uint8_t sense[32] = {};
    FillSgIoHeader(request, header, sense, sizeof sense);
    // EACCES/EPERM (no right to send this command) and every other failure come back as the
    // errno, never as a completed command.
    if (::ioctl(fd_, SG_IO, &header) < 0) return SgIoCallFailed(errno);
    return ReadSgIoOutcome(header, sense);
}

}  // namespace velkor
