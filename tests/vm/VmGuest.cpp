// The guest program of the real-kernel test. It runs as the only program of a small
// Linux guest under QEMU, checks an emulated CD/DVD drive and prints one line per check
// to the serial console:
//   VMCHECK <name> PASS|FAIL <detail>
// The host script compares these lines with the checks it expects for the boot.
//
// Arguments are key=value words taken from the kernel command line:
//   scenario=disc|empty  disc=cd|dvd  blocks=<2048-byte blocks of the image>
//   address=<host:channel:id:lun>  bus=ata|scsi
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::map<std::string, std::string> g_args;
int g_failures = 0;

std::string Arg(const std::string& key) {
    auto it = g_args.find(key);
    return it == g_args.end() ? std::string() : it->second;
}

// One write per line, so kernel messages on the same console do not split it.
void Report(const std::string& name, bool pass, const std::string& detail) {
    std::string line = "VMCHECK " + name + (pass ? " PASS " : " FAIL ") + detail + "\n";
    if (!pass) ++g_failures;
    ssize_t ignored = write(STDOUT_FILENO, line.data(), line.size());
    (void)ignored;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::string Hex(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", value);
    return buf;
}

struct Outcome {
    bool ioctlOk = false;
    uint8_t status = 0;
    uint8_t senseKey = 0, asc = 0, ascq = 0;
    int residual = 0;
    bool Good() const { return ioctlOk && status == 0 && senseKey == 0; }
    std::string Text() const {
        if (!ioctlOk) return "ioctl failed";
        return "status " + Hex(status) + " sense " + Hex(senseKey) + "/" + Hex(asc) + "/" + Hex(ascq);
    }
};

enum class Dir { None, In };

Outcome Send(int fd, std::vector<uint8_t> cdb, Dir dir, uint8_t* data, unsigned length) {
    std::array<uint8_t, 32> sense{};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.cmdp = cdb.data();
    io.cmd_len = static_cast<unsigned char>(cdb.size());
    io.dxfer_direction = dir == Dir::In && length ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    io.dxferp = length ? data : nullptr;
    io.dxfer_len = dir == Dir::In ? length : 0;
    io.sbp = sense.data();
    io.mx_sb_len = sense.size();
    io.timeout = 30000;
    Outcome out;
    out.ioctlOk = ioctl(fd, SG_IO, &io) == 0;
    out.status = io.status;
    if (io.sb_len_wr >= 14) {
        out.senseKey = sense[2] & 0x0F;
        out.asc = sense[12];
        out.ascq = sense[13];
    }
    out.residual = io.resid;
    return out;
}

// The first CD/DVD device and the SCSI address sysfs gives it ("H:C:T:L").
struct Found {
    std::string root;
    std::string address;
};

std::vector<Found> ListCdDevices() {
    std::vector<Found> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/block", ec)) {
        std::string name = entry.path().filename();
        if (name.rfind("sr", 0) != 0) continue;
        auto target = std::filesystem::read_symlink(entry.path() / "device", ec);
        found.push_back({"/dev/" + name, ec ? std::string() : target.filename().string()});
    }
    return found;
}

std::vector<Found> WaitForDevices() {
    for (int i = 0; i < 600; ++i) {
        auto found = ListCdDevices();
        if (!found.empty() && access(found.front().root.c_str(), F_OK) == 0) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

void CheckDiscovery(const std::vector<Found>& found) {
    if (found.size() != 1) {
        Report("spti_discovery", false, std::to_string(found.size()) + " drives");
        return;
    }
    const auto& d = found.front();
    bool pass = d.root == "/dev/sr0" && d.address == Arg("address");
    Report("spti_discovery", pass, d.root + " at " + d.address);
}

void CheckInquiry(int fd) {
    std::array<uint8_t, 96> data{};
    auto out = Send(fd, {0x12, 0, 0, 0, 96, 0}, Dir::In, data.data(), data.size());
    if (!out.Good()) {
        Report("inquiry", false, out.Text());
        return;
    }
    std::string vendor = Trim(std::string(reinterpret_cast<char*>(&data[8]), 8));
    std::string product = Trim(std::string(reinterpret_cast<char*>(&data[16]), 16));
    std::string wanted = Arg("bus") == "scsi" ? "QEMU CD-ROM" : "QEMU DVD-ROM";
    Report("inquiry", vendor == "QEMU" && product == wanted, "'" + vendor + "' '" + product + "'");
}

void CheckDiscType(int fd) {
    std::array<uint8_t, 8> data{};
    auto out = Send(fd, {0x46, 0x01, 0, 0, 0, 0, 0, 0, 8, 0}, Dir::In, data.data(), data.size());
    if (!out.Good()) {
        Report("disc_type", false, out.Text());
        return;
    }
    unsigned profile = data[6] << 8 | data[7];
    unsigned wanted = Arg("disc") == "dvd" ? 0x0010 : 0x0008;
    Report("disc_type", profile == wanted, "profile " + Hex(profile));
}

// READ CAPACITY; blocks (last LBA + 1) and block length, or 0 on failure.
std::pair<uint64_t, uint32_t> ReadCapacity(int fd, Outcome* outcome) {
    std::array<uint8_t, 8> data{};
    *outcome = Send(fd, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, data.data(), data.size());
    if (!outcome->Good()) return {0, 0};
    uint32_t last = uint32_t(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
    uint32_t length = uint32_t(data[4]) << 24 | data[5] << 16 | data[6] << 8 | data[7];
    return {uint64_t(last) + 1, length};
}

void CheckCapacity(int fd) {
    Outcome out;
    auto [blocks, length] = ReadCapacity(fd, &out);
    if (!out.Good()) {
        Report("capacity", false, out.Text());
        return;
    }
    bool pass = blocks == std::stoull(Arg("blocks")) && length == 2048;
    Report("capacity", pass, std::to_string(blocks) + " blocks of " + std::to_string(length) + " bytes");
}

Outcome Read10(int fd, uint32_t lba, uint16_t count, uint8_t* data) {
    return Send(fd,
                {0x28, 0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba), 0,
                 uint8_t(count >> 8), uint8_t(count), 0},
                Dir::In, data, count * 2048u);
}

void CheckRead10(int fd) {
    std::vector<uint8_t> data(2048);
    // Block 16 of the image holds the primary volume descriptor: type 1, "CD001".
    auto out = Read10(fd, 16, 1, data.data());
    if (!out.Good()) {
        Report("read10", false, "block 16: " + out.Text());
        return;
    }
    if (data[0] != 1 || std::memcmp(&data[1], "CD001", 5) != 0) {
        Report("read10", false, "block 16 is not a volume descriptor");
        return;
    }
    uint32_t last = static_cast<uint32_t>(std::stoull(Arg("blocks")) - 1);
    out = Read10(fd, last, 1, data.data());
    Report("read10", out.Good(), "blocks 16 and " + std::to_string(last) + ": " + out.Text());
}

void CheckVendorSense(int fd) {
    // A vendor-specific opcode the emulated drive does not know.
    auto out = Send(fd, {0xF3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0);
    bool pass = out.ioctlOk && out.status == 0x02 && out.senseKey == 0x05;
    Report("vendor_sense", pass, out.Text());
}

Outcome TestUnitReady(int fd) { return Send(fd, {0, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0); }

// TEST UNIT READY until the drive settles (a unit attention clears on the first try).
Outcome SettledUnitReady(int fd) {
    Outcome out;
    for (int i = 0; i < 20; ++i) {
        out = TestUnitReady(fd);
        if (!(out.ioctlOk && out.senseKey == 0x06) && !(out.senseKey == 0x02 && out.asc == 0x04)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return out;
}

void CheckEjectLoad(int fd) {
    auto out = Send(fd, {0x1B, 0, 0, 0, 0x02, 0}, Dir::None, nullptr, 0);  // LoEj, stop: eject
    if (!out.Good()) {
        Report("eject_load", false, "eject: " + out.Text());
        return;
    }
    out = SettledUnitReady(fd);
    if (!(out.senseKey == 0x02 && out.asc == 0x3A)) {
        Report("eject_load", false, "after eject: " + out.Text());
        return;
    }
    out = Send(fd, {0x1B, 0, 0, 0, 0x03, 0}, Dir::None, nullptr, 0);  // LoEj, start: load
    if (!out.Good()) {
        Report("eject_load", false, "load: " + out.Text());
        return;
    }
    out = SettledUnitReady(fd);
    if (!out.Good()) {
        Report("eject_load", false, "after load: " + out.Text());
        return;
    }
    auto [blocks, length] = ReadCapacity(fd, &out);
    Report("eject_load", out.Good() && blocks == std::stoull(Arg("blocks")),
           "reloaded with " + std::to_string(blocks) + " blocks");
}

void CheckNoDisc(int fd) {
    auto out = SettledUnitReady(fd);
    Report("no_disc", out.ioctlOk && out.senseKey == 0x02 && out.asc == 0x3A, out.Text());
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        auto eq = word.find('=');
        if (eq != std::string::npos) g_args[word.substr(0, eq)] = word.substr(eq + 1);
    }
    auto found = WaitForDevices();
    CheckDiscovery(found);
    int fd = open("/dev/sr0", O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        Report("open", false, std::string("/dev/sr0: ") + std::strerror(errno));
    } else {
        CheckInquiry(fd);
        if (Arg("scenario") == "empty") {
            CheckNoDisc(fd);
        } else {
            // The unit attention of the first access after power-on.
            SettledUnitReady(fd);
            CheckDiscType(fd);
            CheckCapacity(fd);
            CheckRead10(fd);
            CheckVendorSense(fd);
            CheckEjectLoad(fd);
        }
        close(fd);
    }
    std::printf("VMGUEST DONE %d failed\n", g_failures);
    std::fflush(stdout);
    return g_failures ? 1 : 0;
}
