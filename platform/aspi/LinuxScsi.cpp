/*
 * Finds the machine's SCSI devices through sysfs and serves them as the manager's default backend.
 * A scan lists each scsi_device entry with its address, type and device nodes, sorted by address,
 * then drops the devices an ASPI address cannot name. The highest host number sets the adapter
 * count. The LinuxDevices singleton keeps the last scan and one open descriptor per node, shared
 * by all threads under its mutex. A command opens or reuses a node, runs SG_IO on it with no lock
 * held, and drops the descriptor when the error shows the device is gone.
 */
#include "platform/aspi/LinuxScsi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/aspi/AspiManager.h"
#include "platform/aspi/AspiResult.h"
#include "platform/linux/Sysfs.h"

namespace velkor::aspi {

namespace fs = std::filesystem;

namespace {

// The SCSI peripheral device type in a sysfs "type" file, -1 when it cannot be read.
int ReadType(const fs::path& file) {
    const std::optional<std::string> line = ReadSysfsLine(file);
    const std::optional<int> type = line ? ParseDecimal(*line) : std::nullopt;
    // A value above 0x1F does not fit the five-bit peripheral type, so it reads as unknown.
    return type && *type <= 0x1F ? *type : -1;
}

// The first entry of a folder such as device/scsi_generic ("sg3"), empty when none.
std::string FirstEntry(const fs::path& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    // Any listing error ends the loop, so a missing folder simply means no node of that kind.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Sorting makes the choice stable. The order is by string, so sg10 comes before sg2. Entries
    // that are empty, contain a slash or start with a dot are skipped.
    std::sort(names.begin(), names.end());
    for (const auto& n : names)
        if (!n.empty() && n.find('/') == std::string::npos && n[0] != '.') return n;
    return {};
}

}  // namespace

// Entries whose names do not parse as an address are skipped. A node is devRoot plus the entry
// name: scsi_generic/sg3 under devRoot /dev gives /dev/sg3. The result is sorted by host, channel,
// id and LUN, so 1:0:0:0 comes after 0:0:5:0.
std::vector<SysfsDevice> ScanSysfsDevices(const std::string& sysRoot, const std::string& devRoot) {
    std::vector<SysfsDevice> devices;
    std::error_code ec;
    const fs::path base = fs::path(sysRoot) / "class" / "scsi_device";
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<ScsiAddress> address = ParseScsiAddress(it->path().filename().string());
        if (!address) continue;
        SysfsDevice d;
        d.Host = address->Host;
        d.Channel = address->Channel;
        d.Id = address->Id;
        d.Lun = address->Lun;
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

// Hosts without devices count too, so adapter numbers match the machine's: hosts 0 and 2 give 2,
// which means three adapters.
int HighestSysfsHost(const std::string& sysRoot, const std::vector<SysfsDevice>& devices) {
    int highest = -1;
    std::error_code ec;
    const fs::path base = fs::path(sysRoot) / "class" / "scsi_host";
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (const std::optional<int> n = NumberAfter(it->path().filename().string(), "host"))
            highest = std::max(highest, *n);
    }
    // A device's host counts even when scsi_host does not list it.
    for (const auto& d : devices) highest = std::max(highest, d.Host);
    return highest;
}

std::vector<std::string> SysfsDevice::Nodes() const {
    std::vector<std::string> nodes;
    // The generic node comes first, so SG_IO uses it whenever it opens; the block node is the
    // fallback.
    if (!SgNode.empty()) nodes.push_back(SgNode);
    if (!BlockNode.empty()) nodes.push_back(BlockNode);
    return nodes;
}

bool Addressable(const SysfsDevice& d) {
    // Example: 0:1:0:0, on channel 1, and any device with LUN 256 are dropped.
    return d.Channel == 0 && d.Host < 255 && d.Id <= 255 && d.Lun <= 255;
}

SgIoCommand SgIoCommandFor(const VelkorAspiCommand& command) {
    SgIoCommand sg;
    sg.Cdb = command.Cdb;
    sg.CdbLength = command.CdbLength;
    // A direction above 2 is clamped to 2, the value Execute uses for no data.
    sg.Direction = static_cast<DataDirection>(std::min<uint8_t>(command.Direction, 2));
    sg.Data = command.Data;
    sg.Length = command.Length;
    sg.TimeoutMs = command.TimeoutMs;
    return sg;
}

namespace {

// The machine's devices: the list is read again on every host-adapter question (the
// drive layer asks before every scan), device nodes stay open until the library goes.
class LinuxDevices {
public:
    // Closes every descriptor still cached when the static object is destroyed.
    ~LinuxDevices() {
        for (auto& [node, fd] : fds_) ::close(fd);
    }

    // Rescans on every call, so adapters that appeared since the last question are counted. The
    // count is capped at 255.
    int HostCount() {
        std::lock_guard lock(mutex_);
        Rescan();
        return std::min(highest_ + 1, 255);
    }

    // A device none of whose nodes opens is no device here: listing it would give a drive
    // on which every command fails without saying why.
    int DeviceType(int host, int target, int lun, int* error) {
        *error = 0;
        int type = -1;
        {
            std::lock_guard lock(mutex_);
            // Only the first device question scans. Later ones reuse the list until HostCount, or
            // an address missing from it, rescans.
            if (!scanned_) Rescan();
            const SysfsDevice* d = Find(host, target, lun);
            if (!d) return -1;
            type = d->Type;
        }
        // Opened after the lock is released, because OpenNode takes the mutex itself.
        return OpenNode(host, target, lun, error) < 0 ? -1 : type;
    }

    void Execute(int host, int target, int lun, const VelkorAspiCommand& command,
                 VelkorAspiResult& result) {
        result = {};
        // OpenNode fills result.Error. On failure, Completed stays false and the manager maps the
        // run to an error.
        const int fd = OpenNode(host, target, lun, &result.Error);
        if (fd < 0) return;
        // SG_IO runs with no lock held, so several threads may use one descriptor at the same
        // time.
        result = AspiResultFrom(RunSgIo(fd, SgIoCommandFor(command)));
        // Dropping the descriptor on these errors makes the next command open the node again,
        // rescanning if the address is gone.
        if (result.Error == ENODEV || result.Error == ENXIO || result.Error == EBADF) Forget(fd);
    }

private:
    void Rescan() {
        devices_ = ScanSysfsDevices("/sys", "/dev");
        highest_ = HighestSysfsHost("/sys", devices_);
        // highest_ is taken before unaddressable devices are dropped, so a host with only
        // channel-1 devices still counts.
        std::erase_if(devices_, [](const SysfsDevice& d) { return !Addressable(d); });
        scanned_ = true;
    }

    const SysfsDevice* Find(int host, int target, int lun) const {
        // The channel is not compared: after Rescan, every listed device is on channel 0.
        for (const auto& d : devices_)
            if (d.Host == host && d.Id == target && d.Lun == lun) return &d;
        return nullptr;
    }

    // The open node of a device, -1 with the errno in *error when none opens. A refusal
    // (EACCES, EPERM) says more than a node that is missing, so it is the one reported.
    int OpenNode(int host, int target, int lun, int* error) {
        // Descriptors are cached by path, so repeated questions cost only a lookup. An address
        // missing from the list triggers one rescan.
        std::lock_guard lock(mutex_);
        const SysfsDevice* d = Find(host, target, lun);
        if (!d) {
            Rescan();
            d = Find(host, target, lun);
        }
        *error = ENODEV;
        if (!d) return -1;
        bool refused = false;
        for (const std::string& node : d->Nodes()) {
            auto it = fds_.find(node);
            // A cached descriptor is returned without trying the later nodes.
            if (it != fds_.end()) return it->second;
            // Non-blocking, so that a drive with an empty tray still opens.
            const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                fds_[node] = fd;
                *error = 0;
                return fd;
            }
            // Example: the sg node fails with ENOENT, then the block node with EACCES: the error
            // becomes EACCES. In the reverse order, EACCES is kept because refused is already set.
            if (!refused) *error = errno;
            refused = refused || errno == EACCES || errno == EPERM;
        }
        return -1;
    }

    void Forget(int fd) {
        std::lock_guard lock(mutex_);
        // Finds the entry by descriptor value. If another thread already removed it, nothing
        // happens.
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
    // Maps each node path to its open descriptor. The descriptors are owned here and closed by
    // Forget or the destructor.
    std::map<std::string, int> fds_;
};

LinuxDevices& Devices() {
    static LinuxDevices devices;
    return devices;
}

// The context argument is ignored; the state lives in the Devices() singleton.
int LinuxHostCount(void*) { return Devices().HostCount(); }
int LinuxDeviceType(void*, int host, int target, int lun, int* error) {
    return Devices().DeviceType(host, target, lun, error);
}
void LinuxExecute(void*, int host, int target, int lun, const VelkorAspiCommand* command,
                  VelkorAspiResult* result) {
    Devices().Execute(host, target, lun, *command, *result);
}

}  // namespace

const VelkorAspiBackend& Manager::LinuxBackend() {
    // A static table, so Attach(nullptr) can copy it back at any time.
    static const VelkorAspiBackend backend{nullptr, nullptr, LinuxHostCount, LinuxDeviceType,
                                           LinuxExecute};
    return backend;
}

}  // namespace velkor::aspi
