// The guest program of the real-kernel test. It runs as the only program of a small
// Linux guest under QEMU, drives an emulated CD/DVD drive through the drive layer and
// prints one line per check to the serial console:
//   VMCHECK <name> PASS|FAIL <detail>
// The host script compares these lines with the checks it expects for the boot.
//
// Arguments are key=value words taken from the kernel command line:
//   scenario=disc|empty  disc=cd|dvd  blocks=<2048-byte blocks of the image>
//   disctype=<the disc type code the drive's answers give>
//   address=<host:channel:id:lun>  bus=ata|scsi
//   scenario=user  access=rw|none: run as uid 1000 without capabilities, with read/write or no
//   access on the device nodes (the init script sets their modes and runs the program twice)
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "VmReport.h"
#include "drive/AtapiDevice.h"
#include "platform/MessageBox.h"

namespace velkor::vm {
namespace {

std::map<std::string, std::string> g_args;

std::string Arg(const std::string& key) {
    auto it = g_args.find(key);
    return it == g_args.end() ? std::string() : it->second;
}

// Checks of the second transport carry its name in front of theirs.
std::string g_prefix;

void Check(const std::string& name, bool pass, const std::string& detail) {
    Report(g_prefix + name, pass, detail);
}

uint64_t ImageBlocks() { return std::stoull(Arg("blocks")); }

std::string Trim(const char* text, size_t size) {
    std::string s(text, strnlen(text, size));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Address(int host, int channel, int id, int lun) {
    return std::to_string(host) + ":" + std::to_string(channel) + ":" + std::to_string(id) + ":" +
           std::to_string(lun);
}

// The name sysfs gives the device of /dev/sr0 ("H:C:T:L"), read here independently of the
// drive layer; empty until the kernel has found the drive.
std::string SysfsAddressOfSr0() {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/sys/class/block/sr0/device", ec);
    return ec ? std::string() : target.filename().string();
}

// The kernel finds the emulated drive a little after its modules are loaded.
bool WaitForSr0() {
    for (int i = 0; i < 600; ++i) {
        if (!SysfsAddressOfSr0().empty() && access("/dev/sr0", F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string SenseOf(const AtapiDevice& dev) {
    char text[32];
    std::snprintf(text, sizeof text, "status %d sense %02X/%02X/%02X",
                  static_cast<int>(dev.LastCommand.Status), dev.LastCommand.SenseKey,
                  dev.LastCommand.Asc, dev.LastCommand.Ascq);
    return text;
}

// The sense text of the last command: its six digits and a name after them.
bool NamesSense(const AtapiDevice& dev) {
    std::string text = dev.GetSenseText();
    return text.rfind(dev.GetSenseCode() + " ", 0) == 0 && text.size() > 7;
}

void CheckSptiDiscovery(AtapiDevice& dev) {
    std::string sysfs = SysfsAddressOfSr0();
    if (dev.GetDriveCount() != 1 || !dev.IsDrivePresent(0)) {
        Check("spti_discovery", false, std::to_string(dev.GetDriveCount()) + " drives");
        return;
    }
    const DriveEntry& e = dev.Drives[0];
    std::string found = Address(e.HostAdapter, e.PathId, e.Target, e.Lun);
    bool pass = std::string(e.RootPath) == "/dev/sr0" && !e.ViaAspi && found == sysfs &&
                found == Arg("address");
    Check("spti_discovery", pass, std::string(e.RootPath) + " at " + found + " (sysfs " + sysfs + ")");
}

void CheckAspiDiscovery(AtapiDevice& dev) {
    if (!dev.AspiAvailable || !dev.UseAspi) {
        Check("discovery", false, "the ASPI manager is not in use");
        return;
    }
    if (dev.GetDriveCount() != 1 || !dev.IsDrivePresent(0)) {
        Check("discovery", false, std::to_string(dev.GetDriveCount()) + " drives");
        return;
    }
    const DriveEntry& e = dev.Drives[0];
    // An ASPI address has no channel: the manager reaches channel 0 only.
    std::string found = Address(e.HostAdapter, e.PathId, e.Target, e.Lun);
    Check("discovery", e.ViaAspi && found == Arg("address"), "drive at " + found);
}

void CheckInquiry(AtapiDevice& dev) {
    if (!dev.ReadInquiry()) {
        Check("inquiry", false, SenseOf(dev));
        return;
    }
    std::string vendor = Trim(dev.Vendor, sizeof dev.Vendor);
    std::string product = Trim(dev.Product, sizeof dev.Product);
    // The emulator names its ATAPI drive a DVD-ROM and its SCSI one a CD-ROM.
    std::string wanted = Arg("bus") == "scsi" ? "QEMU CD-ROM" : "QEMU DVD-ROM";
    const DriveEntry& e = dev.Drives[0];
    bool pass = vendor == "QEMU" && product == wanted && Trim(e.VendorId, sizeof e.VendorId) == vendor &&
                Trim(e.ProductId, sizeof e.ProductId) == product;
    Check("inquiry", pass, "'" + vendor + "' '" + product + "'");
}

// Lets the unit attention of the first access after power-on (or a load) pass.
void Settle(AtapiDevice& dev) {
    for (int i = 0; i < 50; ++i) {
        if (dev.TestUnitReady()) return;
        bool attention = dev.LastCommand.SenseKey == 6;
        bool becoming = dev.LastCommand.SenseKey == 2 && dev.LastCommand.Asc == 0x04;
        if (!attention && !becoming) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void CheckDiscType(AtapiDevice& dev) {
    uint8_t drive = dev.GetDriveType();
    uint8_t code = dev.GetDiscType();
    std::string name = Trim(dev.GetDiscTypeName(), 22);
    bool pass = std::to_string(code) == Arg("disctype") && name == Trim(AtapiDevice::DiscTypeName(code), 22);
    Check("disc_type", pass,
          "disc " + std::to_string(code) + " '" + name + "', drive " + std::to_string(drive) + " '" +
              Trim(AtapiDevice::DriveTypeName(drive), 32) + "'");
}

// Blocks on the disc (last LBA + 1) from READ CAPACITY; 0 on failure.
uint64_t ReadCapacityBlocks(AtapiDevice& dev, uint32_t* blockLength) {
    if (!dev.ReadCapacity()) return 0;
    *blockLength = dev.GetBE32(4);
    return uint64_t(dev.GetBE32(0)) + 1;
}

void CheckCapacity(AtapiDevice& dev) {
    uint32_t length = 0;
    uint64_t blocks = ReadCapacityBlocks(dev, &length);
    if (!blocks) {
        Check("capacity", false, SenseOf(dev));
        return;
    }
    // The recorded end is the last block; the raw capacity of a reader's disc is not known
    // (a drive that writes nothing gives 0).
    uint32_t size = dev.GetDiscSize();
    uint8_t drive = dev.GetDriveType();
    uint32_t capacity = dev.GetCapacity();
    bool pass = blocks == ImageBlocks() && length == 2048 && size == ImageBlocks() - 1 &&
                (drive > 2 || capacity == 0);
    Check("capacity", pass,
          std::to_string(blocks) + " blocks of " + std::to_string(length) + " bytes, size " +
              std::to_string(size) + ", capacity " + std::to_string(capacity));
}

void CheckRead10(AtapiDevice& dev) {
    // Block 16 of the image holds the primary volume descriptor: type 1, "CD001".
    if (!dev.Read10(0, 16, 1, 0)) {
        Check("read10", false, "block 16: " + SenseOf(dev));
        return;
    }
    const uint8_t* data = dev.ReadBuf.get();
    if (data[0] != 1 || std::memcmp(data + 1, "CD001", 5) != 0 || dev.LastCommand.Transferred != 2048) {
        Check("read10", false, "block 16 is not the volume descriptor");
        return;
    }
    uint32_t last = static_cast<uint32_t>(ImageBlocks() - 1);
    bool pass = dev.Read10(0, last, 1, 0);
    Check("read10", pass, "blocks 16 and " + std::to_string(last) + ": " + SenseOf(dev));
}

void CheckVendorSense(AtapiDevice& dev) {
    // The emulated drive knows none of the chipset's vendor commands.
    bool sent = dev.ReadFlashID();
    bool pass = !sent && dev.LastCommand.Status == CommandStatus::CheckCondition &&
                dev.LastCommand.SenseKey == 5 && dev.LastCommand.Transferred == 0 && NamesSense(dev);
    Check("vendor_sense", pass, SenseOf(dev) + ": " + dev.GetSenseText());
}

void CheckEjectLoad(AtapiDevice& dev) {
    if (!dev.EjectTray()) {
        Check("eject_load", false, "eject: " + SenseOf(dev));
        return;
    }
    bool open = dev.IsTrayOpen();
    Settle(dev);
    if (!open || !dev.SenseKeyAscIs(2, 0x3A)) {
        Check("eject_load", false, std::string("after eject: tray ") + (open ? "open, " : "not open, ") + SenseOf(dev));
        return;
    }
    if (!dev.LoadTray()) {
        Check("eject_load", false, "load: " + SenseOf(dev));
        return;
    }
    bool closed = dev.IsTrayClosed();
    Settle(dev);
    uint32_t length = 0;
    uint64_t blocks = ReadCapacityBlocks(dev, &length);
    Check("eject_load", closed && blocks == ImageBlocks(),
          std::string("tray ") + (closed ? "closed" : "not closed") + ", reloaded with " + std::to_string(blocks) +
              " blocks");
}

void CheckReadRate(AtapiDevice& dev) {
    // The start rate of the transfer-rate test: 30 reads of 25 blocks on a CD, 60 of 32 on a DVD.
    bool dvd = Arg("disc") == "dvd";
    double rate = dvd ? dev.ReadRate(32, 60, 32) : dev.ReadRate(25, 30, 25);
    if (!(rate > 0) || dev.LastCommand.Status != CommandStatus::Good) {
        Check("read_rate", false, "run failed: " + SenseOf(dev) + ": " + dev.GetSenseText());
        return;
    }
    // A run that crosses the end of the disc stops with the drive's sense.
    uint32_t nearEnd = static_cast<uint32_t>(ImageBlocks() - 10);
    double beyond = dev.ReadRate(nearEnd, 2, 25);
    bool pass = beyond == 0 && dev.LastCommand.Status == CommandStatus::CheckCondition && dev.SenseKeyIs(5);
    char detail[160];
    std::snprintf(detail, sizeof detail, "%.0f kB/s; past the end: %s", rate, dev.GetSenseText().c_str());
    Check("read_rate", pass, detail);
}

void CheckNoDisc(AtapiDevice& dev) {
    uint8_t code = dev.GetDiscType();
    bool pass = code == 0 && dev.LastCommand.Status == CommandStatus::CheckCondition &&
                dev.SenseKeyAscIs(2, 0x3A) && NamesSense(dev);
    Check("no_disc", pass, "disc " + std::to_string(code) + ", " + SenseOf(dev) + ": " + dev.GetSenseText());
}

// The emulated drive refuses the vendor commands with a sense when they reach it; the kernel
// stops them first on the block node for a user without CAP_SYS_RAWIO.
void CheckVendorRefused(AtapiDevice& dev) {
    const bool sent = dev.ReadFlashID();
    const bool pass = !sent && dev.LastError == EPERM && dev.LastCommand.Status == CommandStatus::Failed;
    Check("vendor_eperm", pass, "LastError " + std::to_string(dev.LastError) + ", " + SenseOf(dev));
}

// Becomes uid and gid 1000 without supplementary groups; leaving uid 0 clears every capability.
void DropPrivileges() {
    const bool dropped = setgroups(0, nullptr) == 0 && setgid(1000) == 0 && setuid(1000) == 0;
    std::ifstream status("/proc/self/status");
    std::string line, caps = "?";
    while (std::getline(status, line))
        if (line.rfind("CapEff:", 0) == 0) caps = line.substr(line.find_first_not_of(" \t", 7));
    const bool none = caps.find_first_not_of('0') == std::string::npos;
    Check("unprivileged", dropped && getuid() == 1000 && none,
          "uid " + std::to_string(getuid()) + ", effective capabilities " + caps);
}

// A user with read/write access on the nodes: the block node passes the standard commands and
// refuses the vendor ones, the generic node passes everything. Without access neither
// transport lists the drive, and the drive object keeps EACCES.
void RunUserChecks() {
    DropPrivileges();
    const bool access = Arg("access") == "rw";
    {
        AtapiDevice dev(InterfaceMode::PassThrough);
        if (!access) {
            Check("noaccess_spti", dev.GetDriveCount() == 0 && dev.LastError == EACCES,
                  std::to_string(dev.GetDriveCount()) + " drives, LastError " + std::to_string(dev.LastError));
        } else {
            CheckSptiDiscovery(dev);
            if (dev.SelectDrive(0)) {
                Settle(dev);
                CheckRead10(dev);
                CheckVendorRefused(dev);
            }
        }
    }
    AtapiDevice dev(InterfaceMode::AspiWhenAvailable);
    if (!access) {
        Check("noaccess_aspi", dev.UseAspi && dev.GetDriveCount() == 0 && dev.LastError == EACCES,
              std::to_string(dev.GetDriveCount()) + " drives, LastError " + std::to_string(dev.LastError));
        return;
    }
    g_prefix = "aspi_";
    CheckAspiDiscovery(dev);
    if (dev.SelectDrive(0)) {
        Settle(dev);
        CheckVendorSense(dev);
    }
}

// The checks of one selected drive; the whole list on the first transport, those that tell
// the transport works on the second.
void RunDriveChecks(AtapiDevice& dev, bool all) {
    if (dev.GetDriveCount() < 1 || !dev.SelectDrive(0)) {
        Check("select", false, "drive 0 cannot be selected");
        return;
    }
    CheckInquiry(dev);
    if (Arg("scenario") == "empty") {
        CheckNoDisc(dev);
        return;
    }
    Settle(dev);
    if (all) {
        CheckDiscType(dev);
        CheckCapacity(dev);
    }
    CheckRead10(dev);
    CheckReadRate(dev);
    CheckVendorSense(dev);
    if (all) CheckEjectLoad(dev);
}

}  // namespace
}  // namespace velkor::vm

int main(int argc, char** argv) {
    using namespace velkor;
    using namespace velkor::vm;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        auto eq = word.find('=');
        if (eq != std::string::npos) g_args[word.substr(0, eq)] = word.substr(eq + 1);
    }
    // A box from the drive layer (a failed load of the ASPI manager) is a failure here.
    ScopedMessageBoxHandler boxes([](const MessageBoxRequest& box) {
        std::string text = box.Caption + " " + box.Text;
        for (char& c : text)
            if (c == '\n') c = ' ';
        Report("message_box", false, text);
    });
    if (!WaitForSr0()) Report("sr0", false, "the kernel found no CD/DVD drive");
    if (Arg("scenario") == "user") {
        RunUserChecks();
        return Finish();
    }
    {
        AtapiDevice dev(InterfaceMode::PassThrough);
        CheckSptiDiscovery(dev);
        RunDriveChecks(dev, true);
    }
    {
        g_prefix = "aspi_";
        AtapiDevice dev(InterfaceMode::AspiWhenAvailable);
        CheckAspiDiscovery(dev);
        RunDriveChecks(dev, false);
    }
    return Finish();
}

