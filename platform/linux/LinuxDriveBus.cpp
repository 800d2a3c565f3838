/*
 * Finds the machine's CD/DVD drives by walking <sysfs>/class/block for srN entries whose SCSI type
 * is 5. It answers address and bus questions by resolving each entry's "device" link to its real
 * sysfs directory. Every query takes a root such as /dev/sr0 and uses only its file name to find
 * the block entry. Opening is handed to LinuxScsiDevice. BusTypeFromSysfsPath reads the resolved
 * device path one component at a time to tell the bus apart.
 */
#include "platform/linux/LinuxDriveBus.h"

#include <algorithm>
#include <filesystem>

#include "platform/linux/LinuxScsiDevice.h"
#include "platform/linux/Sysfs.h"

namespace velkor {

namespace fs = std::filesystem;

namespace {

// Compared as text against the trimmed line that ReadSysfsLine returns from device/type.
constexpr const char* kScsiTypeCdDvd = "5";

// Follows the block entry's "device" symlink to the SCSI device directory, whose name has the form
// host:channel:id:lun. Gives nullopt when the link is missing or cannot be resolved.
std::optional<fs::path> ResolvedDevice(const std::string& blockEntry) {
    std::error_code ec;
    fs::path resolved = fs::canonical(fs::path(blockEntry) / "device", ec);
    if (ec) return std::nullopt;
    return resolved;
}

}  // namespace

LinuxDriveBus::LinuxDriveBus(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {}

// Only the file name of root counts, so "/dev/sr0" and "sr0" both give <sysfs>/class/block/sr0.
std::string LinuxDriveBus::BlockEntry(const std::string& root) const {
    return (fs::path(sysfsRoot_) / "class" / "block" / fs::path(root).filename()).string();
}

std::vector<std::string> LinuxDriveBus::ListCdRoots() {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    // With the error_code overload, a missing class/block folder ends the loop at once and gives
    // an empty list instead of throwing.
    for (const auto& item : fs::directory_iterator(fs::path(sysfsRoot_) / "class" / "block", ec)) {
        const std::string name = item.path().filename().string();
        // Names such as "sda", "sr" or "sr0a" fail NumberAfter and are skipped.
        const std::optional<int> number = NumberAfter(name, "sr");
        if (!number) continue;
        // A missing or unreadable type file gives nullopt, which never equals "5", so that entry
        // is skipped.
        if (ReadSysfsLine(item.path() / "device" / "type") != kScsiTypeCdDvd) continue;
        found.emplace_back(*number, name);
    }
    // Pairs sort by number first; a plain sort of the names would put "sr10" before "sr2".
    std::sort(found.begin(), found.end());  // sr2 before sr10
    std::vector<std::string> roots;
    // Roots are rebuilt under devRoot_: "/dev" and "sr3" give "/dev/sr3".
    for (const auto& [number, name] : found) roots.push_back((fs::path(devRoot_) / name).string());
    return roots;
}

std::unique_ptr<ScsiDevice> LinuxDriveBus::Open(const std::string& root, int* errorOut) {
    return LinuxScsiDevice::Open(root, errorOut);
}

std::optional<ScsiAddress> LinuxDriveBus::QueryAddress(const std::string& root) {
    const std::optional<fs::path> device = ResolvedDevice(BlockEntry(root));
    if (!device) return std::nullopt;
    // A directory name such as "6:0:0:0" parses as host 6, channel 0, id 0, lun 0; any other name
    // gives nullopt.
    return ParseScsiAddress(device->filename().string());
}

std::array<uint8_t, 40> LinuxDriveBus::QueryStorageDescriptor(const std::string& root) {
    const std::optional<fs::path> device = ResolvedDevice(BlockEntry(root));
    if (!device) return {};
    std::array<uint8_t, 40> descriptor = MakeStorageDescriptor(BusTypeFromSysfsPath(device->string(), sysfsRoot_));
    // Byte 10 is cleared only when the removable file reads "0". A missing file leaves what
    // MakeStorageDescriptor put there.
    if (ReadSysfsLine(fs::path(BlockEntry(root)) / "removable") == "0") descriptor[10] = 0;
    return descriptor;
}

uint32_t BusTypeFromSysfsPath(const std::string& devicePath, const std::string& sysfsRoot) {
    // Only the part below the sysfs root says anything about the bus.
    fs::path path(devicePath);
    std::error_code ec;
    // The device path is already canonical, so the root must be resolved too. An unresolved or
    // symlinked root, such as a test's temporary folder, would otherwise not line up with it.
    const fs::path root = fs::canonical(sysfsRoot, ec);
    if (!ec) {
        const fs::path relative = path.lexically_relative(root);
        // A path outside the root starts with "..". In that case, and when the root cannot be
        // resolved, the full path is scanned unchanged.
        if (!relative.empty() && *relative.begin() != "..") path = relative;
    }
    bool scsiHost = false;
    std::optional<int> ataPort;
    for (const fs::path& part : path) {
        const std::string name = part.string();
        // A USB bridge comes first: whatever it carries inside, the drive hangs on USB.
        if (NumberAfter(name, "usb")) return bus_type::Usb;
        if (name == "ieee1394" || NumberAfter(name, "fw") || NumberAfter(name, "fw-host"))
            return bus_type::Ieee1394;
        // Only the first ata component, counted from the top of the path, is kept:
        // ".../ata3/host2/..." gives port 3.
        if (std::optional<int> port = NumberAfter(name, "ata"); port && !ataPort) ataPort = port;
        // A "hostN" component decides the result only when no USB, FireWire or ata component was
        // seen.
        if (NumberAfter(name, "host")) scsiHost = true;
    }
    if (ataPort) {
        // libata: a SATA link reports its speed, a parallel ATA port "<unknown>".
        const std::optional<std::string> speed = ReadSysfsLine(
            fs::path(sysfsRoot) / "class" / "ata_link" / ("link" + std::to_string(*ataPort)) / "sata_spd");
        // A missing, empty or "<unknown>" link speed counts as parallel ATA.
        return speed && !speed->empty() && *speed != "<unknown>" ? bus_type::Sata : bus_type::Atapi;
    }
    return scsiHost ? bus_type::Scsi : bus_type::Unknown;
}

}  // namespace velkor
