// What a simulated drive can do beyond INQUIRY: the media it reads and writes (capabilities
// page, profile list) and the chipset's vendor commands it answers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velkor {

// MMC profile numbers the models use.
namespace profile {
constexpr uint16_t CdRom = 0x0008;
constexpr uint16_t CdR = 0x0009;
constexpr uint16_t CdRw = 0x000A;
constexpr uint16_t DvdRom = 0x0010;
constexpr uint16_t DvdMinusR = 0x0011;
constexpr uint16_t DvdRam = 0x0012;
constexpr uint16_t DvdMinusRwOverwrite = 0x0013;
constexpr uint16_t DvdMinusRwSequential = 0x0014;
constexpr uint16_t DvdPlusRw = 0x001A;
constexpr uint16_t DvdPlusR = 0x001B;
constexpr uint16_t DvdPlusRDl = 0x002B;
}  // namespace profile

struct DriveCapabilities {
    // Capabilities page 2Ah.
    bool ReadsDvd = false;
    bool WritesCdR = false;
    bool WritesCdRw = false;
    bool WritesDvdR = false;
    bool WritesDvdRam = false;
    // GET CONFIGURATION: whether the drive knows the command, and its profile list in order.
    bool AnswersConfiguration = true;
    std::vector<uint16_t> Profiles;
    // The write speeds the capabilities page lists for the loaded medium (kB/s, fastest
    // first, each with its rotation control: 0 CLV, 1 CAV); the first is the page's maximum
    // and current write speed. Empty: the usual speeds of a drive that writes that medium.
    struct WriteSpeed {
        uint16_t KBs = 0;
        uint8_t Rotation = 0;
    };
    std::vector<WriteSpeed> CdWriteSpeeds;
    std::vector<WriteSpeed> DvdWriteSpeeds;
};

// The ATA IDENTIFY PACKET DEVICE words that describe the drive's interface.
struct AtaIdentity {
    uint16_t Capabilities = 0x0F00;     // word 49: DMA, LBA, IORDY may be disabled, IORDY
    uint16_t ValidFields = 0x0006;      // word 53: words 64-70 and word 88 valid
    uint16_t MultiwordDma = 0x0407;     // word 63: modes 0-2 supported, 2 selected
    uint16_t PioModes = 0x0003;         // word 64: PIO 3 and 4
    std::array<uint16_t, 4> CycleTimes = {120, 120, 240, 120};  // words 65-68, ns
    uint16_t MajorVersion = 0x007E;     // word 80: ATA/ATAPI-1 to -6
    uint16_t CommandSets = 0x0010;      // word 82: PACKET only (no SMART, security, removable, power)
    uint16_t UltraDma = 0x203F;         // word 88: UDMA 0-5, mode 5 selected
};

// The sense a drive answers to a command it does not know.
struct SimSense {
    uint8_t Key = 0x05;
    uint8_t Asc = 0x20;
    uint8_t Ascq = 0x00;
};

struct VendorSupport {
    bool Df = false;        // the DF command set of the chipset (scans, media id, memory, ...)
    bool F30E = false;      // F3 0E scan polling
    bool BookType = false;  // DF 00 0F book-type setting of DVD+R/+RW media
    SimSense Reject;        // what the drive answers to the vendor commands it lacks
    uint8_t BookTypeSetting = 0;  // the drive's current setting: 0 normal, 1 DVD-ROM, 2 DVD+RW
    std::array<uint8_t, 2> FlashId = {0xBF, 0xD7};
    // Laser power values: CD read and write, DVD read and write.
    std::array<uint16_t, 4> LaserPower = {0x0150, 0x0162, 0x01A0, 0x01B8};
    // The supported-media list, 16-byte records.
    std::vector<uint8_t> MediaList;
    // Drive memory (banks of 64 KB from address 0); reads beyond it give zeros.
    std::vector<uint8_t> Memory;
    // The drive's buffer as READ BUFFER mode 1 returns it; reads beyond it give zeros.
    std::vector<uint8_t> Buffer;
};

}  // namespace velkor
