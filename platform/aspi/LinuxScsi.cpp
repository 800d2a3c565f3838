#include "platform/aspi/LinuxScsi.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/aspi/AspiManager.h"

namespace velkor::aspi {

namespace fs = std::filesystem;

namespace {

// Parses a whole decimal number; false on anything else.
bool ParseNumber(std::string_view text, long long& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "H:C:T:L"
bool ParseAddress(const std::string& name, SysfsDevice& device) {
    long long parts[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t colon = i < 3 ? name.find(':', start) : name.size();
        if (colon == std::string::npos) return false;
        if (!ParseNumber(std::string_view(name).substr(start, colon - start), parts[i])) return false;
        if (parts[i] > 0x7FFFFFFF) return false;
        start = colon + 1;
    }
    device.Host = static_cast<int>(parts[0]);
    device.Channel = static_cast<int>(parts[1]);
    device.Id = static_cast<int>(parts[2]);
    device.Lun = static_cast<int>(parts[3]);
    return true;
}

int ReadType(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text)) return -1;
    long long value;
    return ParseNumber(text, value) && value <= 0x1F ? static_cast<int>(value) : -1;
}

// The first entry of a folder such as device/scsi_generic ("sg3"), empty when none.
std::string FirstEntry(const fs::path& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const auto& n : names)
        if (!n.empty() && n.find('/') == std::string::npos && n[0] != '.') return n;
    return {};
}

}  // namespace

std::vector<SysfsDevice> ScanSysfsDevices(const std::string& sysRoot, const std::string& devRoot) {
    std::vector<SysfsDevice> devices;
    std::error_code ec;
    const fs::path base = fs::path(sysRoot) / "class" / "scsi_device";
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        SysfsDevice d;
        if (!ParseAddress(it->path().filename().string(), d)) continue;
        const fs::path dev = it->path() / "device";
        d.Type = ReadType(dev / "type");
        const std::string sg = FirstEntry(dev / "scsi_generic");
        const std::string block = FirstEntry(dev / "block");
        if (!sg.empty()) d.SgNode = (fs::path(devRoot) / sg).string();
        if (!block.empty()) d.BlockNode = (fs::path(devRoot) / block).string();
        devices.push_back(std::move(d));
    }
    std::sort(devices.begin(), devices.end(), [](const SysfsDevice& a, const SysfsDevice& b) {
        return std::tie(a.Host, a.Channel, a.Id, a.Lun) < std::tie(b.Host, b.Channel, b.Id, b.Lun);
    });
    return devices;
}

int HighestSysfsHost(const std::string& sysRoot, const std::vector<SysfsDevice>& devices) {
    int highest = -1;
    std::error_code ec;
    const fs::path base = fs::path(sysRoot) / "class" / "scsi_host";
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        long long n;
        if (name.rfind("host", 0) == 0 && ParseNumber(std::string_view(name).substr(4), n) &&
            n <= 0x7FFFFFFF)
            highest = std::max(highest, static_cast<int>(n));
    }
    for (const auto& d : devices) highest = std::max(highest, d.Host);
    return highest;
}

std::vector<std::string> SysfsDevice::Nodes() const {
    std::vector<std::string> nodes;
    if (!SgNode.empty()) nodes.push_back(SgNode);
    if (!BlockNode.empty()) nodes.push_back(BlockNode);
    return nodes;
}

bool Addressable(const SysfsDevice& d) {
    return d.Channel == 0 && d.Host < 255 && d.Id <= 255 && d.Lun <= 255;
}

void FillSgIo(sg_io_hdr_t& hdr, const VelkorAspiCommand& command, uint8_t* sense,
              uint8_t senseCapacity) {
    std::memset(&hdr, 0, sizeof hdr);
    hdr.interface_id = 'S';
    hdr.cmdp = const_cast<unsigned char*>(command.Cdb);
    hdr.cmd_len = command.CdbLength;
    hdr.sbp = sense;
    hdr.mx_sb_len = senseCapacity;
    const bool data = command.Length > 0 && command.Data && command.Direction != 2;
    hdr.dxfer_direction = !data                    ? SG_DXFER_NONE
                          : command.Direction == 1 ? SG_DXFER_FROM_DEV
                                                   : SG_DXFER_TO_DEV;
    hdr.dxferp = data ? command.Data : nullptr;
    hdr.dxfer_len = data ? command.Length : 0;
    hdr.timeout = command.TimeoutMs;
}

void ReadSgIo(const sg_io_hdr_t& hdr, bool ioctlFailed, const uint8_t* sense,
              VelkorAspiResult& result) {
    result = {};
    if (ioctlFailed) return;  // never reached the drive
    result.Completed = 1;
    result.ScsiStatus = hdr.status;
    result.HostStatus = static_cast<uint8_t>(hdr.host_status);
    result.DriverStatus = static_cast<uint8_t>(hdr.driver_status);
    result.TimedOut = (hdr.driver_status & 0x0F) == 0x06 || hdr.host_status == 0x03;
    const uint8_t senseLen = std::min<uint8_t>(hdr.sb_len_wr, std::min<uint8_t>(hdr.mx_sb_len, 32));
    if (sense) std::memcpy(result.Sense, sense, senseLen);
    result.SenseLength = sense ? senseLen : 0;
    const uint32_t asked = hdr.dxfer_len;
    if (hdr.resid < 0) {
        // The driver moved more than asked: report it so that it is seen as an over-run.
        const uint64_t moved = uint64_t{asked} + static_cast<uint64_t>(-int64_t{hdr.resid});
        result.Transferred = static_cast<uint32_t>(std::min<uint64_t>(moved, UINT32_MAX));
    } else {
        result.Transferred = asked - std::min<uint32_t>(asked, static_cast<uint32_t>(hdr.resid));
    }
}

namespace {

// The machine's devices: the list is read again on every host-adapter question (the
// drive layer asks before every scan), device nodes stay open until the library goes.
class LinuxDevices {
public:
    ~LinuxDevices() {
        for (auto& [node, fd] : fds_) ::close(fd);
    }

    int HostCount() {
        std::lock_guard lock(mutex_);
        Rescan();
        return std::min(highest_ + 1, 255);
    }

    int DeviceType(int host, int target, int lun) {
        std::lock_guard lock(mutex_);
        if (!scanned_) Rescan();
        const SysfsDevice* d = Find(host, target, lun);
        return d ? d->Type : -1;
    }

    void Execute(int host, int target, int lun, const VelkorAspiCommand& command,
                 VelkorAspiResult& result) {
        result = {};
        int fd = OpenNode(host, target, lun);
        if (fd < 0) return;
        uint8_t sense[32] = {};
        sg_io_hdr_t hdr;
        FillSgIo(hdr, command, sense, sizeof sense);
        const bool failed = ::ioctl(fd, SG_IO, &hdr) < 0;
        const int error = errno;
        ReadSgIo(hdr, failed, sense, result);
        if (failed && (error == ENODEV || error == ENXIO || error == EBADF)) Forget(fd);
    }

private:
    void Rescan() {
        devices_ = ScanSysfsDevices("/sys", "/dev");
        highest_ = HighestSysfsHost("/sys", devices_);
        std::erase_if(devices_, [](const SysfsDevice& d) { return !Addressable(d); });
        scanned_ = true;
    }

    const SysfsDevice* Find(int host, int target, int lun) const {
        for (const auto& d : devices_)
            if (d.Host == host && d.Id == target && d.Lun == lun) return &d;
        return nullptr;
    }

    int OpenNode(int host, int target, int lun) {
        std::lock_guard lock(mutex_);
        const SysfsDevice* d = Find(host, target, lun);
        if (!d) {
            Rescan();
            d = Find(host, target, lun);
        }
        if (!d) return -1;
        for (const std::string& node : d->Nodes()) {
            auto it = fds_.find(node);
            if (it != fds_.end()) return it->second;
            // Non-blocking, so that a drive with an empty tray still opens.
            const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                fds_[node] = fd;
                return fd;
            }
        }
        return -1;
    }

    void Forget(int fd) {
        std::lock_guard lock(mutex_);
        for (auto it = fds_.begin(); it != fds_.end(); ++it) {
            if (it->second == fd) {
                ::close(fd);
                fds_.erase(it);
                return;
            }
        }
    }

    std::mutex mutex_;
    bool scanned_ = false;
    int highest_ = -1;
    std::vector<SysfsDevice> devices_;
    std::map<std::string, int> fds_;
};

LinuxDevices& Devices() {
    static LinuxDevices devices;
    return devices;
}

int LinuxHostCount(void*) { return Devices().HostCount(); }
int LinuxDeviceType(void*, int host, int target, int lun) {
    return Devices().DeviceType(host, target, lun);
}
void LinuxExecute(void*, int host, int target, int lun, const VelkorAspiCommand* command,
                  VelkorAspiResult* result) {
    Devices().Execute(host, target, lun, *command, *result);
}

}  // namespace

const VelkorAspiBackend& Manager::LinuxBackend() {
    static const VelkorAspiBackend backend{nullptr, nullptr, LinuxHostCount, LinuxDeviceType,
                                           LinuxExecute};
    return backend;
}

}  // namespace velkor::aspi
