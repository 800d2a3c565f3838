#include "platform/linux/LinuxDriveBus.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/linux/LinuxScsiDevice.h"

namespace velkor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScsiTypeCdDvd = "5";

std::optional<std::string> ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The number after prefix when name is prefix followed by digits only.
std::optional<int> NumberAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string digits = name.substr(prefix.size());
    if (!AllDigits(digits) || digits.size() > 9) return std::nullopt;
    return std::stoi(digits);
}

std::optional<fs::path> ResolvedDevice(const std::string& blockEntry) {
    std::error_code ec;
    fs::path resolved = fs::canonical(fs::path(blockEntry) / "device", ec);
    if (ec) return std::nullopt;
    return resolved;
}

}  // namespace

LinuxDriveBus::LinuxDriveBus(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {}

std::string LinuxDriveBus::BlockEntry(const std::string& root) const {
    return (fs::path(sysfsRoot_) / "class" / "block" / fs::path(root).filename()).string();
}

std::vector<std::string> LinuxDriveBus::ListCdRoots() {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(fs::path(sysfsRoot_) / "class" / "block", ec)) {
        const std::string name = item.path().filename().string();
        const std::optional<int> number = NumberAfter(name, "sr");
        if (!number) continue;
        if (ReadFirstLine(item.path() / "device" / "type") != kScsiTypeCdDvd) continue;
        found.emplace_back(*number, name);
    }
    std::sort(found.begin(), found.end());  // sr2 before sr10
    std::vector<std::string> roots;
    for (const auto& [number, name] : found) roots.push_back((fs::path(devRoot_) / name).string());
    return roots;
}

std::unique_ptr<ScsiDevice> LinuxDriveBus::Open(const std::string& root, int* errorOut) {
    return LinuxScsiDevice::Open(root, errorOut);
}

std::optional<ScsiAddress> LinuxDriveBus::QueryAddress(const std::string& root) {
    const std::optional<fs::path> device = ResolvedDevice(BlockEntry(root));
    if (!device) return std::nullopt;
    return ParseScsiAddress(device->filename().string());
}

std::array<uint8_t, 40> LinuxDriveBus::QueryStorageDescriptor(const std::string& root) {
    const std::optional<fs::path> device = ResolvedDevice(BlockEntry(root));
    if (!device) return {};
    std::array<uint8_t, 40> descriptor = MakeStorageDescriptor(BusTypeFromSysfsPath(device->string(), sysfsRoot_));
    if (ReadFirstLine(fs::path(BlockEntry(root)) / "removable") == "0") descriptor[10] = 0;
    return descriptor;
}

std::optional<ScsiAddress> ParseScsiAddress(const std::string& name) {
    int parts[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? name.find(':', start) : name.size();
        if (end == std::string::npos) return std::nullopt;
        const std::string digits = name.substr(start, end - start);
        if (!AllDigits(digits) || digits.size() > 9) return std::nullopt;
        parts[i] = std::stoi(digits);
        start = end + 1;
    }
    return ScsiAddress{parts[0], parts[1], parts[2], parts[3]};
}

uint32_t BusTypeFromSysfsPath(const std::string& devicePath, const std::string& sysfsRoot) {
    // Only the part below the sysfs root says anything about the bus.
    fs::path path(devicePath);
    std::error_code ec;
    const fs::path root = fs::canonical(sysfsRoot, ec);
    if (!ec) {
        const fs::path relative = path.lexically_relative(root);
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
        if (std::optional<int> port = NumberAfter(name, "ata"); port && !ataPort) ataPort = port;
        if (NumberAfter(name, "host")) scsiHost = true;
    }
    if (ataPort) {
        // libata: a SATA link reports its speed, a parallel ATA port "<unknown>".
        const std::optional<std::string> speed = ReadFirstLine(
            fs::path(sysfsRoot) / "class" / "ata_link" / ("link" + std::to_string(*ataPort)) / "sata_spd");
        return speed && !speed->empty() && *speed != "<unknown>" ? bus_type::Sata : bus_type::Atapi;
    }
    return scsiHost ? bus_type::Scsi : bus_type::Unknown;
}

}  // namespace velkor
