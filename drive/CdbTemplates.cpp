/*
 * Builds each command block from a fixed table row plus patched fields, and pairs it with a data
 * direction and a transfer length. MakeTemplates fills CdbTemplates once; every builder copies a
 * row through CdbTemplate, writes its arguments with the Cdb setters and wraps the result with
 * NoData, In or Out. Builders whose length is derived from a count check the count against its
 * field, and the product against 32 bits, before returning. ReadCDSectorSize supplies READ CD's
 * per-sector size from a lookup table keyed by the fields byte.
 */
#include "drive/CdbTemplates.h"

#include <limits>

#include "drive/OpCodes.h"

namespace velkor {

namespace {

constexpr size_t Row(CdbRow row) { return static_cast<size_t>(row); }

// t is value-initialized, so any row not set below would stay all zero, including its operation
// code.
constexpr std::array<Cdb, Row(CdbRow::Count)> MakeTemplates() {
    std::array<Cdb, Row(CdbRow::Count)> t{};
    // The Cdb constructor writes the listed bytes from position 0 and leaves the rest zero; more
    // than 12 bytes would throw in Bytes.at.
    const auto op = [&t](CdbRow row, std::initializer_list<uint8_t> bytes) { t[Row(row)] = Cdb(bytes); };
    op(CdbRow::TestUnitReady, {opcode::TestUnitReady});
    op(CdbRow::FormatUnit, {opcode::FormatUnit});
    op(CdbRow::Inquiry, {opcode::Inquiry});
    op(CdbRow::StartStopUnit, {opcode::StartStopUnit});
    op(CdbRow::ReadFormatCapacities, {opcode::ReadFormatCapacities});
    op(CdbRow::ReadCapacity, {opcode::ReadCapacity});
    op(CdbRow::Read10, {opcode::Read10});
    op(CdbRow::Write10, {opcode::Write10});
    op(CdbRow::Seek10, {opcode::Seek10});
    op(CdbRow::SynchronizeCache, {opcode::SynchronizeCache});
    op(CdbRow::ReadTOC, {opcode::ReadTOC});
    op(CdbRow::GetConfiguration, {opcode::GetConfiguration});
    op(CdbRow::GetEventStatus, {opcode::GetEventStatus});
    op(CdbRow::ReadDiscInfo, {opcode::ReadDiscInfo});
    op(CdbRow::ReadTrackInfo, {opcode::ReadTrackInfo});
    op(CdbRow::CloseTrackSession, {opcode::CloseTrackSession});
    op(CdbRow::ModeSelect10, {opcode::ModeSelect10});
    op(CdbRow::ModeSense10, {opcode::ModeSense10});
    op(CdbRow::SendKey, {opcode::SendKey});
    op(CdbRow::ReportKey, {opcode::ReportKey});
    op(CdbRow::GetPerformance, {opcode::GetPerformance});
    op(CdbRow::ReadDVDStructure, {opcode::ReadDVDStructure});
    op(CdbRow::SetCDSpeed, {opcode::SetCDSpeed});
    op(CdbRow::ReadCD, {opcode::ReadCD});
    op(CdbRow::ReadBuffer, {opcode::ReadBuffer, 0x01, 0x01});  // mode 1, buffer id 1
    // Byte 3 = 0x01 is what sets this row apart from ReadMediaList, which shares the first three
    // bytes and leaves byte 3 zero.
    op(CdbRow::VendorReadMediaID, {opcode::VendorDF, df::Media, df_media::Ids, 0x01});
    op(CdbRow::ReadFlashID, {opcode::VendorDF, df::FlashId});
    op(CdbRow::ReadLaserPower, {opcode::VendorDF, df::Media, df_media::LaserPower});
    op(CdbRow::VendorReadMemory, {opcode::VendorDF, df::ReadMemory});
    op(CdbRow::VendorDF90, {opcode::VendorDF, df::Sub90});
    op(CdbRow::VendorSeek, {opcode::VendorDF, df::Seek});
    op(CdbRow::VendorDF07, {opcode::VendorDF, df::Sub07});
    op(CdbRow::VendorDF01, {opcode::VendorDF, df::ScanRun});
    op(CdbRow::VendorDF97, {opcode::VendorDF, df::Sub97});
    op(CdbRow::VendorDF98, {opcode::VendorDF, df::Sub98});
    op(CdbRow::VendorDF82, {opcode::VendorDF, df::ScanReport});
    op(CdbRow::VendorF30E, {opcode::VendorF3, f3::ScanReport});
    // SetBookType and GetBookType have identical rows; they differ only in the bytes SetBookType
    // patches and in their direction and length.
    op(CdbRow::SetBookType, {opcode::VendorDF, df::Media, df_media::BookType});
    op(CdbRow::GetBookType, {opcode::VendorDF, df::Media, df_media::BookType});
    // The 0xFF at byte 3 is all that separates this row from GetBookType's.
    op(CdbRow::ProbeBookType, {opcode::VendorDF, df::Media, df_media::BookType, 0xFF});
    op(CdbRow::ReadMediaList, {opcode::VendorDF, df::Media, df_media::Ids});
    return t;
}

constexpr uint32_t kDataSectorSize = 2048;
// Largest counts of the 16- and 24-bit count fields; ReadBuffer and ReadMediaList also use them to
// mask lengths to the width of their length fields.
constexpr uint32_t kMaxBlocks16 = 0xFFFF;
constexpr uint32_t kMaxBlocks24 = 0xFFFFFF;
// Fixed transfer length of the vendor commands that read an answer, whatever their parameters.
constexpr uint32_t kVendorAnswerLength = 128;

CommandSpec NoData(const Cdb& block) { return {block, DataDirection::None, 0}; }
CommandSpec In(const Cdb& block, uint32_t length) { return {block, DataDirection::In, length}; }
CommandSpec Out(const Cdb& block, uint32_t length) { return {block, DataDirection::Out, length}; }

// A transfer of count * size bytes, or nothing when it does not fit 32 bits.
std::optional<uint32_t> Product(uint32_t count, uint32_t size) {
    // The multiply is done in 64 bits, so it cannot wrap. For example, 0xFFFFFF blocks of 2352
    // bytes come to about 39.5 billion bytes, which is rejected instead of being truncated.
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if (total > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(total);
}

// Sector sizes of READ CD for sector types 2-5 by the fields byte (no C2 bits).
struct FieldSizes {
    // Matched exactly against byte 9 with its C2 and lowest bits cleared.
    uint8_t Fields;
    // A -1 entry marks a combination with no size, which makes ReadCD return no command.
    int32_t Size[4];  // Mode 1, Mode 2 formless, Mode 2 Form 1, Mode 2 Form 2
};
// Looked up by linear search; a fields value not listed here leaves the size at -1.
constexpr FieldSizes kReadCdSizes[] = {
    {0x00, {0, 0, 0, 0}},
    {0x10, {2048, 2336, 2048, 2328}},
    {0x18, {2336, 2336, 2328, 2328}},
    {0x20, {4, 4, 4, 4}},
    {0x30, {2052, 2340, -1, -1}},
    {0x38, {2340, 2340, -1, -1}},
    {0x40, {0, 0, 8, 8}},
    {0x50, {2048, 2336, 2056, 2336}},
    {0x58, {2336, 2336, 2336, 2336}},
    {0x60, {4, 4, 12, 12}},
    {0x70, {2052, 2340, 2060, 2340}},
    {0x78, {2340, 2340, 2340, 2340}},
    {0xA0, {16, 16, 16, 16}},
    {0xB0, {2064, 2352, -1, -1}},
    {0xB8, {2352, 2352, -1, -1}},
    {0xE0, {16, 16, 24, 24}},
    {0xF0, {2064, 2352, 2072, 2352}},
    {0xF8, {2352, 2352, 2352, 2352}},
};

constexpr int32_t kCdDaSectorSize = 2352;

}  // namespace

// Built once from MakeTemplates; CdbTemplate hands out const references to its rows, so builders
// patch copies and the table never changes.
const std::array<Cdb, static_cast<size_t>(CdbRow::Count)> CdbTemplates = MakeTemplates();

int32_t ReadCDSectorSize(uint32_t sectorType, uint32_t fields, uint32_t c2) {
    int32_t size = -1;
    // Sector types 0 and 1 use one size for any nonzero fields; zero fields are rejected.
    if (sectorType <= 1) {
        size = fields != 0 ? kCdDaSectorSize : -1;
    } else if (sectorType <= 5) {
        for (const auto& row : kReadCdSizes) {
            if (row.Fields == fields) {
                size = row.Size[sectorType - 2];
                break;
            }
        }
    } else if (sectorType <= 7) {
        size = 0;
    }
    // A rejected combination returns before any C2 bytes are added, and a c2 of 3 adds nothing.
    if (size < 0) return -1;
    // For example, sectorType 2 with fields 0x10 picks column 0, 2048; a c2 of 1 then makes 2342.
    if (c2 == 1) return size + 294;
    if (c2 == 2) return size + 296;
    return size;
}

namespace cdb {

CommandSpec CloseTrackSession(uint32_t immed, uint32_t track, uint32_t session, uint32_t number,
                              uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::CloseTrackSession);
    // PutBits ORs into the byte, so session (bit 1) and track (bit 0) can share byte 2 in any
    // order, because the template byte starts at zero.
    c.PutBits(1, immed, 1, 0).PutBits(2, session, 1, 1).PutBits(2, track, 1, 0);
    c.Put16(4, number).Put8(9, control);
    return NoData(c);
}

CommandSpec FormatUnit(uint32_t cmpList, uint32_t control, uint32_t length) {
    Cdb c = CdbTemplate(CdbRow::FormatUnit);
    // Bit 0 of cmpList chooses between two whole values of byte 1 that differ only in bit 3
    // (0x08). The outgoing length is the caller's parameter list size.
    c.Put8(1, (cmpList & 1) ? 0x19 : 0x11).Put8(5, control);
    return Out(c, length);
}

CommandSpec GetConfiguration(uint32_t rt, uint32_t feature, uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::GetConfiguration);
    // Only two bits of rt are kept; bits 0-1 of byte 1.
    c.PutBits(1, rt, 3, 0).Put16(2, feature).Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

CommandSpec GetEventStatus(uint32_t polled, uint32_t classRequest, uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::GetEventStatus);
    c.PutBits(1, polled, 1, 0).Put8(4, classRequest).Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

CommandSpec GetPerformance(uint32_t dataType, uint32_t lba, uint32_t maxDescriptors, uint32_t type,
                           uint32_t control, uint32_t alloc) {
    Cdb c = CdbTemplate(CdbRow::GetPerformance);
    // The block carries maxDescriptors at bytes 8-9, while the transfer length comes from alloc,
    // which is written nowhere in the block.
    c.PutBits(1, dataType, 0x1F, 0).Put32(2, lba).Put16(8, maxDescriptors).Put8(10, type).Put8(11, control);
    return In(c, alloc);
}

CommandSpec Inquiry(uint32_t cmdDt, uint32_t evpd, uint32_t page, uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::Inquiry);
    c.PutBits(1, cmdDt, 1, 1).PutBits(1, evpd, 1, 0).Put8(2, page).Put8(4, alloc).Put8(5, control);
    return In(c, alloc);
}

CommandSpec ModeSelect10(uint32_t sp, uint32_t length, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ModeSelect10);
    // Put8 must come before PutBits: Put8 replaces the whole byte and would wipe an sp bit written
    // first.
    c.Put8(1, 0x10).PutBits(1, sp, 1, 0).Put16(7, length).Put8(9, control);
    return Out(c, length);
}

CommandSpec ModeSense10(uint32_t dbd, uint32_t pageControl, uint32_t page, uint32_t alloc,
                        uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ModeSense10);
    // pageControl fills bits 7-6 and page bits 5-0 of the same byte 2.
    c.PutBits(1, dbd, 1, 3).PutBits(2, pageControl, 3, 6).PutBits(2, page, 0x3F, 0);
    c.Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

std::optional<CommandSpec> Read10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control) {
    // The block carries 16 bits of count: a larger one would read less than the length says.
    if (blocks > kMaxBlocks16) return std::nullopt;
    Cdb c = CdbTemplate(CdbRow::Read10);
    c.PutBits(1, fua, 1, 3).Put32(2, lba).Put16(7, blocks).Put8(9, control);
    // With blocks at most 0xFFFF, the product is at most 134,215,680 bytes, so it cannot overflow
    // and needs no Product check.
    return In(c, blocks * kDataSectorSize);
}

CommandSpec ReadCapacity() { return In(CdbTemplate(CdbRow::ReadCapacity), 8); }

std::optional<CommandSpec> ReadCD(uint32_t sectorType, uint32_t lba, uint32_t blocks, uint32_t sync,
                                  uint32_t headers, uint32_t userData, uint32_t edc, uint32_t c2,
                                  uint32_t subchannel, uint32_t control) {
    if (blocks > kMaxBlocks24) return std::nullopt;
    Cdb c = CdbTemplate(CdbRow::ReadCD);
    // The sector type goes in bits 4-2 of byte 1; the lba takes bytes 2-5 and the 24-bit count
    // bytes 6-8.
    c.PutBits(1, sectorType, 7, 2).Put32(2, lba).Put24(6, blocks);
    c.PutBits(9, sync, 1, 7).PutBits(9, headers, 3, 5).PutBits(9, userData, 1, 4).PutBits(9, edc, 1, 3);
    c.PutBits(9, c2, 3, 1).PutBits(10, subchannel, 7, 0).Put8(11, control);
    // The size is taken from byte 9 as actually stored after masking, with the C2 bits 2-1 and bit
    // 0 cleared. The table is therefore consulted with the same bits the drive receives.
    const int32_t sectorSize = ReadCDSectorSize(sectorType & 7, c[9] & 0xF8u, c2 & 3);
    if (sectorSize < 0) return std::nullopt;
    const auto length = Product(blocks, static_cast<uint32_t>(sectorSize));
    if (!length) return std::nullopt;
    return In(c, *length);
}

CommandSpec ReadDiscInfo(uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ReadDiscInfo);
    c.Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

CommandSpec ReadDVDStructure(uint32_t address, uint32_t layer, uint32_t format, uint32_t alloc,
                             uint32_t agid, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ReadDVDStructure);
    // agid occupies bits 7-6 of byte 10.
    c.Put32(2, address).Put8(6, layer).Put8(7, format).Put16(8, alloc).PutBits(10, agid, 3, 6);
    c.Put8(11, control);
    return In(c, alloc);
}

CommandSpec ReadFormatCapacities(uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ReadFormatCapacities);
    c.Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

CommandSpec ReadTOC(uint32_t msf, uint32_t format, uint32_t track, uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ReadTOC);
    // msf is bit 1 of byte 1, and format is the low four bits of byte 2.
    c.PutBits(1, msf, 1, 1).PutBits(2, format, 0x0F, 0).Put8(6, track).Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

CommandSpec ReadTrackInfo(uint32_t addressType, uint32_t number, uint32_t alloc, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ReadTrackInfo);
    c.PutBits(1, addressType, 3, 0).Put32(2, number).Put16(7, alloc).Put8(9, control);
    return In(c, alloc);
}

CommandSpec ReportKey(uint32_t lba, uint32_t keyClass, uint32_t alloc, uint32_t agid,
                      uint32_t keyFormat, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::ReportKey);
    // agid (bits 7-6) and keyFormat (bits 5-0) share byte 10.
    c.Put32(2, lba).Put8(7, keyClass).Put16(8, alloc).PutBits(10, agid, 3, 6).PutBits(10, keyFormat, 0x3F, 0);
    c.Put8(11, control);
    return In(c, alloc);
}

CommandSpec Seek10(uint32_t lba, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::Seek10);
    c.Put32(2, lba).Put8(9, control);
    return NoData(c);
}

CommandSpec SendKey(uint32_t keyClass, uint32_t length, uint32_t agid, uint32_t keyFormat,
                    uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::SendKey);
    c.Put8(7, keyClass).Put16(8, length).PutBits(10, agid, 3, 6).PutBits(10, keyFormat, 0x3F, 0);
    c.Put8(11, control);
    return Out(c, length);
}

CommandSpec SetCDSpeed(uint32_t rotation, uint32_t readSpeed, uint32_t writeSpeed, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::SetCDSpeed);
    c.PutBits(1, rotation, 3, 0).Put16(2, readSpeed).Put16(4, writeSpeed).Put8(11, control);
    return NoData(c);
}

CommandSpec StartStopUnit(uint32_t immed, uint32_t powerCondition, uint32_t loej, uint32_t start) {
    Cdb c = CdbTemplate(CdbRow::StartStopUnit);
    // powerCondition takes the upper four bits of byte 4, with loej at bit 1 and start at bit 0 of
    // the same byte.
    c.PutBits(1, immed, 1, 0).PutBits(4, powerCondition, 0x0F, 4).PutBits(4, loej, 1, 1).PutBits(4, start, 1, 0);
    return NoData(c);
}

CommandSpec SynchronizeCache(uint32_t immed, uint32_t lba, uint32_t blocks, uint32_t control) {
    Cdb c = CdbTemplate(CdbRow::SynchronizeCache);
    c.PutBits(1, immed, 1, 1).Put32(2, lba).Put16(7, blocks).Put8(9, control);
    return NoData(c);
}

CommandSpec TestUnitReady() { return NoData(CdbTemplate(CdbRow::TestUnitReady)); }

std::optional<CommandSpec> Write10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control,
                                   uint32_t blockSize) {
    if (blocks > kMaxBlocks16) return std::nullopt;
    // Unlike Read10, the block size is the caller's, so the product may exceed 32 bits even with a
    // valid count.
    const auto length = Product(blocks, blockSize);
    if (!length) return std::nullopt;
    Cdb c = CdbTemplate(CdbRow::Write10);
    c.PutBits(1, fua, 1, 3).Put32(2, lba).Put16(7, blocks).Put8(9, control);
    return Out(c, *length);
}

CommandSpec VendorReadMediaID() { return In(CdbTemplate(CdbRow::VendorReadMediaID), 12); }

CommandSpec ReadFlashID() { return In(CdbTemplate(CdbRow::ReadFlashID), kVendorAnswerLength); }

CommandSpec ReadBuffer(uint32_t offset, uint32_t length) {
    Cdb c = CdbTemplate(CdbRow::ReadBuffer);
    // Offset and length are both 24-bit fields, bytes 3-5 and 6-8. The transfer length is masked
    // the same way, so 0x01000010 asks for 0x10 bytes, matching the block.
    c.Put24(3, offset).Put24(6, length);
    return In(c, length & kMaxBlocks24);
}

CommandSpec ReadLaserPower(uint32_t p1, uint32_t p2) {
    Cdb c = CdbTemplate(CdbRow::ReadLaserPower);
    // Only bit 0 of p2 reaches byte 9.
    c.Put8(6, p1).PutBits(9, p2, 1, 0);
    return In(c, kVendorAnswerLength);
}

CommandSpec VendorReadMemory(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Cdb c = CdbTemplate(CdbRow::VendorReadMemory);
    c.Put8(4, p1).Put8(6, p2).Put8(7, p3).Put8(8, p4);
    return In(c, kVendorAnswerLength);
}

CommandSpec VendorDF90(uint32_t p1, uint32_t p2) {
    Cdb c = CdbTemplate(CdbRow::VendorDF90);
    c.Put8(2, p1).Put8(3, p2);
    return NoData(c);
}

CommandSpec VendorSeek(uint32_t p1, uint32_t p2, uint32_t p3) {
    Cdb c = CdbTemplate(CdbRow::VendorSeek);
    c.Put8(3, p1).Put8(4, p2).Put8(5, p3);
    return NoData(c);
}

// A copy of the row is made and patched, so the shared template is left unchanged.
CommandSpec VendorDF07(uint32_t p1) { return NoData(Cdb(CdbTemplate(CdbRow::VendorDF07)).Put8(2, p1)); }

CommandSpec VendorDF01(uint32_t p1) { return NoData(Cdb(CdbTemplate(CdbRow::VendorDF01)).Put8(2, p1)); }

CommandSpec VendorDF97(uint32_t p1, uint32_t p2) {
    Cdb c = CdbTemplate(CdbRow::VendorDF97);
    c.Put8(2, p1).Put8(3, p2);
    return NoData(c);
}

CommandSpec VendorDF98(uint32_t p1) { return NoData(Cdb(CdbTemplate(CdbRow::VendorDF98)).Put8(2, p1)); }

CommandSpec VendorDF82(uint32_t p1) {
    return In(Cdb(CdbTemplate(CdbRow::VendorDF82)).Put8(2, p1), kVendorAnswerLength);
}

CommandSpec ReadScanCounters() { return VendorDF82(df_report::Counters); }

CommandSpec ReadScanPosition() { return VendorDF82(df_report::Position); }

// p1 goes in byte 8, and the answer is a fixed 8 bytes rather than the 128 of the DF reads.
CommandSpec VendorF30E(uint32_t p1) { return In(Cdb(CdbTemplate(CdbRow::VendorF30E)).Put8(8, p1), 8); }

CommandSpec SetBookType(uint32_t p1, uint32_t p2) {
    Cdb c = CdbTemplate(CdbRow::SetBookType);
    c.Put8(3, p1).Put8(4, p2);
    return NoData(c);
}

CommandSpec GetBookType() { return In(CdbTemplate(CdbRow::GetBookType), kVendorAnswerLength); }

CommandSpec ProbeBookType() { return In(CdbTemplate(CdbRow::ProbeBookType), kVendorAnswerLength); }

CommandSpec ReadMediaList(uint32_t p1, uint32_t p2) {
    Cdb c = CdbTemplate(CdbRow::ReadMediaList);
    c.Put8(6, p1).Put16(7, p2);
    // p2 is masked to 16 bits so the transfer length equals what bytes 7-8 of the block say.
    return In(c, p2 & kMaxBlocks16);
}

}  // namespace cdb

}  // namespace velkor
