// The 12-byte command blocks the drive object sends: a constant table with one row per
// command (its fixed bytes), a small value type to patch a row, and one pure builder per
// command that returns the block with its data direction and transfer length. The drive
// object's operations send what these builders return; tests compare them byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "platform/ScsiDevice.h"

namespace velkor {

constexpr size_t kCdbLength = 12;

// One command block. Multi-byte fields are big-endian; a setter stores the low bits of its
// value that fit the field. Positions outside the block are a programming error (they throw).
struct Cdb {
    std::array<uint8_t, kCdbLength> Bytes{};

    constexpr Cdb() = default;
    constexpr Cdb(std::initializer_list<uint8_t> bytes) {
        size_t i = 0;
        for (uint8_t b : bytes) Bytes.at(i++) = b;
    }

    constexpr uint8_t operator[](size_t pos) const { return Bytes.at(pos); }
    constexpr uint8_t& operator[](size_t pos) { return Bytes.at(pos); }
    constexpr uint8_t OpCode() const { return Bytes[0]; }
    const uint8_t* data() const { return Bytes.data(); }

    constexpr Cdb& Put8(size_t pos, uint32_t value) {
        Bytes.at(pos) = static_cast<uint8_t>(value);
        return *this;
    }
    constexpr Cdb& Put16(size_t pos, uint32_t value) { return PutBE(pos, value, 2); }
    constexpr Cdb& Put24(size_t pos, uint32_t value) { return PutBE(pos, value, 3); }
    constexpr Cdb& Put32(size_t pos, uint32_t value) { return PutBE(pos, value, 4); }
    // ORs (value & mask) << shift into the byte at pos, for fields of a few bits.
    constexpr Cdb& PutBits(size_t pos, uint32_t value, uint32_t mask, unsigned shift) {
        Bytes.at(pos) = static_cast<uint8_t>(Bytes.at(pos) | ((value & mask) << shift));
        return *this;
    }

    constexpr bool operator==(const Cdb&) const = default;

private:
    constexpr Cdb& PutBE(size_t pos, uint32_t value, size_t width) {
        for (size_t i = 0; i < width; ++i)
            Bytes.at(pos + i) = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
        return *this;
    }
};

// The rows of the template table, one per command the program sends.
enum class CdbRow : uint8_t {
    // Standard commands.
    TestUnitReady,
    FormatUnit,
    Inquiry,
    StartStopUnit,
    ReadFormatCapacities,
    ReadCapacity,
    Read10,
    Write10,
    Seek10,
    SynchronizeCache,
    ReadTOC,
    GetConfiguration,
    GetEventStatus,
    ReadDiscInfo,
    ReadTrackInfo,
    CloseTrackSession,
    ModeSelect10,
    ModeSense10,
    SendKey,
    ReportKey,
    GetPerformance,
    ReadDVDStructure,
    SetCDSpeed,
    ReadCD,
    // Vendor commands of the drive's chipset.
    ReadBuffer,
    VendorReadMediaID,
    ReadFlashID,
    ReadLaserPower,
    VendorReadMemory,
    VendorDF90,
    VendorSeek,
    VendorDF07,
    VendorDF01,
    VendorDF97,
    VendorDF98,
    VendorDF82,
    VendorF30E,
    SetBookType,
    GetBookType,
    ProbeBookType,
    ReadMediaList,
    Count
};

// The fixed bytes of every row (codes from drive/OpCodes.h); standard rows hold only their
// operation code.
extern const std::array<Cdb, static_cast<size_t>(CdbRow::Count)> CdbTemplates;

inline const Cdb& CdbTemplate(CdbRow row) { return CdbTemplates.at(static_cast<size_t>(row)); }

// A built command: the block, which way its data goes (the drive object's transfer
// direction has the same values) and how many bytes it moves.
struct CommandSpec {
    Cdb Block;
    DataDirection Direction = DataDirection::None;
    uint32_t Length = 0;

    bool operator==(const CommandSpec&) const = default;
};

// Bytes per sector of a READ CD answer: sectorType 0-7, fields = byte 9 of the block
// without its C2 bits, c2 = the C2 error field (0-3). -1 for a combination the command
// does not allow.
int32_t ReadCDSectorSize(uint32_t sectorType, uint32_t fields, uint32_t c2);

// Builders. Arguments are masked to their fields as each block's layout says; a flag is
// its bit 0. The ones that move a computed amount of data give no command when that amount
// cannot be expressed (a READ CD field combination without a size, a block count beyond
// the field, a length beyond 32 bits).
namespace cdb {

// Standard commands.
CommandSpec CloseTrackSession(uint32_t immed, uint32_t track, uint32_t session, uint32_t number,
                              uint32_t control);
CommandSpec FormatUnit(uint32_t cmpList, uint32_t control, uint32_t length);
CommandSpec GetConfiguration(uint32_t rt, uint32_t feature, uint32_t alloc, uint32_t control);
CommandSpec GetEventStatus(uint32_t polled, uint32_t classRequest, uint32_t alloc, uint32_t control);
CommandSpec GetPerformance(uint32_t dataType, uint32_t lba, uint32_t maxDescriptors, uint32_t type,
                           uint32_t control, uint32_t alloc);
CommandSpec Inquiry(uint32_t cmdDt, uint32_t evpd, uint32_t page, uint32_t alloc, uint32_t control);
CommandSpec ModeSelect10(uint32_t sp, uint32_t length, uint32_t control);
CommandSpec ModeSense10(uint32_t dbd, uint32_t pageControl, uint32_t page, uint32_t alloc,
                        uint32_t control);
std::optional<CommandSpec> Read10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control);
CommandSpec ReadCapacity();
std::optional<CommandSpec> ReadCD(uint32_t sectorType, uint32_t lba, uint32_t blocks, uint32_t sync,
                                  uint32_t headers, uint32_t userData, uint32_t edc, uint32_t c2,
                                  uint32_t subchannel, uint32_t control);
CommandSpec ReadDiscInfo(uint32_t alloc, uint32_t control);
CommandSpec ReadDVDStructure(uint32_t address, uint32_t layer, uint32_t format, uint32_t alloc,
                             uint32_t agid, uint32_t control);
CommandSpec ReadFormatCapacities(uint32_t alloc, uint32_t control);
CommandSpec ReadTOC(uint32_t msf, uint32_t format, uint32_t track, uint32_t alloc, uint32_t control);
CommandSpec ReadTrackInfo(uint32_t addressType, uint32_t number, uint32_t alloc, uint32_t control);
CommandSpec ReportKey(uint32_t lba, uint32_t keyClass, uint32_t alloc, uint32_t agid,
                      uint32_t keyFormat, uint32_t control);
CommandSpec Seek10(uint32_t lba, uint32_t control);
CommandSpec SendKey(uint32_t keyClass, uint32_t length, uint32_t agid, uint32_t keyFormat,
                    uint32_t control);
CommandSpec SetCDSpeed(uint32_t rotation, uint32_t readSpeed, uint32_t writeSpeed, uint32_t control);
CommandSpec StartStopUnit(uint32_t immed, uint32_t powerCondition, uint32_t loej, uint32_t start);
CommandSpec SynchronizeCache(uint32_t immed, uint32_t lba, uint32_t blocks, uint32_t control);
CommandSpec TestUnitReady();
std::optional<CommandSpec> Write10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control,
                                   uint32_t blockSize);

// Vendor commands.
CommandSpec VendorReadMediaID();
CommandSpec ReadFlashID();
CommandSpec ReadBuffer(uint32_t offset, uint32_t length);
CommandSpec ReadLaserPower(uint32_t p1, uint32_t p2);
CommandSpec VendorReadMemory(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
CommandSpec VendorDF90(uint32_t p1, uint32_t p2);
CommandSpec VendorSeek(uint32_t p1, uint32_t p2, uint32_t p3);
CommandSpec VendorDF07(uint32_t p1);
CommandSpec VendorDF01(uint32_t p1);
CommandSpec VendorDF97(uint32_t p1, uint32_t p2);
CommandSpec VendorDF98(uint32_t p1);
CommandSpec VendorDF82(uint32_t p1);
CommandSpec ReadScanCounters();  // DF 82 05
CommandSpec ReadScanPosition();  // DF 82 09
CommandSpec VendorF30E(uint32_t p1);
CommandSpec SetBookType(uint32_t p1, uint32_t p2);
CommandSpec GetBookType();
CommandSpec ProbeBookType();
CommandSpec ReadMediaList(uint32_t p1, uint32_t p2);

}  // namespace cdb

}  // namespace velkor
