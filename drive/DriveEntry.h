// One drive of the drive object's table.
#pragma once

#include <array>
#include <cstdint>

namespace velkor {

struct DriveEntry {
    uint8_t TypeCode = 0;              // DriveTypeCode of the drive
    const char* TypeName = nullptr;    // its row of the drive type names
    // The storage device descriptor (pass-through drives only); bus type as a 32-bit
    // little-endian number at byte 28 (1 SCSI, 2 ATAPI, 3 ATA, 4 1394, 7 USB, 11 SATA).
    std::array<uint8_t, 40> StorageDescriptor{};
    char VendorProduct[32] = {};       // INQUIRY vendor (8) followed by product (16), NUL-filled
    char VendorId[9] = {};
    char ProductId[17] = {};
    char Revision[5] = {};
    char VendorSpecific[17] = {};      // INQUIRY bytes 36-51
    char RootPath[74] = {};            // device path of the drive, such as "/dev/sr0" (pass-through only)
    int16_t HostAdapter = 0;           // pass-through: SCSI host; ASPI: host adapter id
    int16_t Target = 0;
    int16_t Lun = 0;
    int16_t PathId = 0;                // pass-through: SCSI channel; ASPI: 0
    uint8_t Present = 0;               // 1 when the entry holds a drive
    uint8_t ViaAspi = 0;               // 1 when found through ASPI
    uint8_t WritesCdr = 0;             // 1 when the drive writes CD-R
};

}  // namespace velkor
