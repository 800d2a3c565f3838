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
