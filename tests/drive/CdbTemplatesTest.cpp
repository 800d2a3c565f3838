/*
 * Tests the command-block builders in cdb. Each builder returns a CommandSpec holding the block
 * bytes, the data direction and the transfer length. Blocks are compared as hex strings, so a
 * failure prints the whole block. The read, write and Read CD builders return an empty result when
 * the count or the byte length cannot be carried. Further tests check that building leaves the
 * template table unchanged, and that ReadCDSectorSize gives the right size for each sector type,
 * field mask and C2 code.
 */
#include "drive/CdbTemplates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velkor {
namespace {

using D = DataDirection;

// One expected builder result: the block bytes, the data direction and the transfer length in
// bytes.
struct BlockCase {
    const char* name;
    CommandSpec spec;
    Cdb bytes;
    D dir;
    uint32_t length;
};

// Each byte becomes "XX " (three characters plus the terminator fill buf), so a failing comparison
// shows the block byte by byte.
std::string Hex(const Cdb& c) {
    std::string s;
    char buf[4];
    for (uint8_t b : c.Bytes) {
        snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

void ExpectBlocks(const std::vector<BlockCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(c.spec.Block), Hex(c.bytes));
        EXPECT_EQ(c.spec.Direction, c.dir);
        EXPECT_EQ(c.spec.Length, c.length);
    }
}

TEST(CdbTemplates, StandardCommandsPutEachArgumentInItsBytes) {
    using namespace cdb;
    // The rows check that arguments are masked to their fields. Configuration's first argument 6
    // becomes 0x02 in byte 1, and feature 0x10234 keeps only 0x0234. Inquiry's length 0x1FF puts
    // 0xFF in byte 4, while Length keeps 0x1FF. ReadTOC's format 0x14 becomes 0x04, and track
    // 0x1AA becomes 0xAA. DVD structure's seventh argument of 7 gives 0xC0 in byte 10. A power
    // condition of 0x1F gives 0xF0. FormatUnit sets 0x08 only from bit 0 of its first argument.
    ExpectBlocks({
        {"close track", CloseTrackSession(3, 3, 3, 0x1234, 0x80),
         {0x5B, 0x01, 0x03, 0x00, 0x12, 0x34, 0, 0, 0, 0x80, 0, 0}, D::None, 0},
        {"close session only", CloseTrackSession(0, 0, 1, 0, 0), {0x5B, 0x00, 0x02}, D::None, 0},
        {"format", FormatUnit(0, 0x40, 12), {0x04, 0x11, 0, 0, 0, 0x40}, D::Out, 12},
        {"format with list", FormatUnit(1, 0, 12), {0x04, 0x19}, D::Out, 12},
        {"format flag is bit 0", FormatUnit(2, 0, 12), {0x04, 0x11}, D::Out, 12},
        {"configuration", GetConfiguration(6, 0x10234, 204, 1),
         {0x46, 0x02, 0x02, 0x34, 0, 0, 0, 0x00, 0xCC, 0x01}, D::In, 204},
        {"event status", GetEventStatus(3, 0x10, 8, 0), {0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 0x08}, D::In, 8},
        {"performance", GetPerformance(0xFF, 0x01020304, 0x0506, 3, 7, 2048),
         {0xAC, 0x1F, 0x01, 0x02, 0x03, 0x04, 0, 0, 0x05, 0x06, 0x03, 0x07}, D::In, 2048},
        {"inquiry", Inquiry(0, 0, 0, 96, 0), {0x12, 0, 0, 0, 0x60}, D::In, 96},
        {"inquiry cmddt evpd", Inquiry(1, 3, 0x80, 0x1FF, 2), {0x12, 0x03, 0x80, 0, 0xFF, 0x02}, D::In, 0x1FF},
        {"mode select", ModeSelect10(1, 60, 0), {0x55, 0x11, 0, 0, 0, 0, 0, 0x00, 0x3C}, D::Out, 60},
        {"mode sense 2A", ModeSense10(0, 0, 0x2A, 42, 0), {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x2A}, D::In, 42},
        {"mode sense fields", ModeSense10(3, 7, 0xFF, 0x1234, 9),
         {0x5A, 0x08, 0xFF, 0, 0, 0, 0, 0x12, 0x34, 0x09}, D::In, 0x1234},
        {"read capacity", ReadCapacity(), {0x25}, D::In, 8},
        {"disc info", ReadDiscInfo(32, 0), {0x51, 0, 0, 0, 0, 0, 0, 0, 32}, D::In, 32},
        {"dvd structure", ReadDVDStructure(0xA1B2C3D4, 1, 0x0E, 48, 7, 5),
         {0xAD, 0, 0xA1, 0xB2, 0xC3, 0xD4, 0x01, 0x0E, 0x00, 0x30, 0xC0, 0x05}, D::In, 48},
        {"format capacities", ReadFormatCapacities(12, 0), {0x23, 0, 0, 0, 0, 0, 0, 0, 12}, D::In, 12},
        {"toc atip msf", ReadTOC(1, 4, 0, 24, 0), {0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 24}, D::In, 24},
        {"toc masks", ReadTOC(2, 0x14, 0x1AA, 0x804, 0), {0x43, 0x00, 0x04, 0, 0, 0, 0xAA, 0x08, 0x04}, D::In, 0x804},
        {"track info", ReadTrackInfo(5, 0x00010203, 36, 0),
         {0x52, 0x01, 0x00, 0x01, 0x02, 0x03, 0, 0, 36}, D::In, 36},
        {"report key", ReportKey(0x11223344, 0, 8, 2, 0x48, 0),
         {0xA4, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0x08, 0x88, 0}, D::In, 8},
        {"seek", Seek10(0x00123456, 0), {0x2B, 0, 0x00, 0x12, 0x34, 0x56}, D::None, 0},
        {"send key", SendKey(0, 8, 1, 6, 0), {0xA3, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x46}, D::Out, 8},
        {"set speed", SetCDSpeed(1, 0xFFFF, 0x1B0, 0), {0xBB, 0x01, 0xFF, 0xFF, 0x01, 0xB0}, D::None, 0},
        {"load", StartStopUnit(0, 0, 1, 1), {0x1B, 0, 0, 0, 0x03}, D::None, 0},
        {"power condition", StartStopUnit(3, 0x1F, 0, 0), {0x1B, 0x01, 0, 0, 0xF0, 0}, D::None, 0},
        {"sync cache", SynchronizeCache(1, 0x100, 0x10020, 0), {0x35, 0x02, 0, 0, 0x01, 0, 0, 0x00, 0x20}, D::None, 0},
        {"test unit ready", TestUnitReady(), {0x00}, D::None, 0},
    });
}

// Length is the block count times the bytes per block: Read10 gives 32 × 2048 = 65536 and Write10
// gives 16 × 2048 = 32768. Read CD uses the sector size its field selection gives, for example 2 ×
// 2648 when everything is asked for.
TEST(CdbTemplates, ReadsAndWritesCarryTheirLength) {
    using namespace cdb;
    const auto read = Read10(0, 1000, 32, 0);
    ASSERT_TRUE(read);
    const auto fua = Read10(1, 0, 1, 0);
    ASSERT_TRUE(fua);
    const auto readCd = ReadCD(0, 0x1000, 1, 0, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(readCd);
    const auto readCdAll = ReadCD(2, 5, 2, 1, 3, 1, 1, 2, 2, 0);
    ASSERT_TRUE(readCdAll);
    const auto write = Write10(1, 0x10, 16, 0, 2048);
    ASSERT_TRUE(write);
    ExpectBlocks({
        {"read10", *read, {0x28, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x20, 0, 0, 0}, D::In, 65536},
        {"read10 fua", *fua, {0x28, 0x08, 0, 0, 0, 0, 0, 0, 1}, D::In, 2048},
        {"read cd user data", *readCd, {0xBE, 0, 0, 0, 0x10, 0x00, 0, 0, 1, 0x10, 0, 0}, D::In, 2352},
        {"read cd everything", *readCdAll, {0xBE, 0x08, 0, 0, 0, 5, 0, 0, 2, 0xFC, 0x02, 0}, D::In, 2 * 2648},
        {"write10", *write, {0x2A, 0x08, 0, 0, 0, 0x10, 0, 0, 16}, D::Out, 32768},
    });
}

// Read10 and Write10 keep the count in 16 bits, so 0x10000 is refused. Write10 also refuses 0xFFFF
// × 0x100000, which exceeds 32 bits, and Read CD refuses a count beyond 24 bits.
TEST(CdbTemplates, BuildersRefuseLengthsTheBlockCannotCarry) {
    using namespace cdb;
    EXPECT_FALSE(ReadCD(4, 0, 1, 0, 1, 1, 0, 0, 0, 0));          // Form 1 with header and data only
    EXPECT_FALSE(ReadCD(0, 0, 1, 0, 0, 0, 0, 0, 0, 0));          // nothing asked for
    EXPECT_FALSE(ReadCD(0, 0, 0x1000000, 0, 0, 1, 0, 0, 0, 0));  // beyond the 24-bit count
    EXPECT_FALSE(Read10(0, 0, 0x10000, 0));
    EXPECT_FALSE(Write10(0, 0, 0x10000, 0, 2048));
    EXPECT_FALSE(Write10(0, 0, 0xFFFF, 0, 0x100000));  // more than 32 bits of data
    EXPECT_TRUE(Read10(0, 0, 0xFFFF, 0));
    // A selection whose sector size is zero is accepted with Length 0, unlike a selection the size
    // check rejects.
    const auto none = ReadCD(6, 0, 10, 0, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Length, 0u);
}

// The vendor blocks are fixed prefixes plus arguments. ReadBuffer cuts both offset and length to
// 24 bits: 0x1ABCDEF gives AB CD EF, and 0x1020304 gives Length 0x020304. ReadLaserPower keeps
// only bit 0 of its second argument, so 3 gives 0x01 and 2 gives 0x00.
TEST(CdbTemplates, VendorCommandsMatchTheirBlocks) {
    using namespace cdb;
    ExpectBlocks({
        {"media id", VendorReadMediaID(), {0xDF, 0x00, 0x03, 0x01}, D::In, 12},
        {"flash id", ReadFlashID(), {0xDF, 0x11}, D::In, 128},
        {"read buffer", ReadBuffer(0, 0xFF00), {0x3C, 0x01, 0x01, 0, 0, 0, 0x00, 0xFF, 0x00, 0, 0, 0}, D::In, 65280},
        {"read buffer 24-bit", ReadBuffer(0x1ABCDEF, 0x1020304),
         {0x3C, 0x01, 0x01, 0xAB, 0xCD, 0xEF, 0x02, 0x03, 0x04}, D::In, 0x020304},
        {"laser power", ReadLaserPower(0, 3), {0xDF, 0x00, 0x04, 0, 0, 0, 0x00, 0, 0, 0x01, 0, 0}, D::In, 128},
        {"laser power byte 6", ReadLaserPower(0x55, 2), {0xDF, 0x00, 0x04, 0, 0, 0, 0x55, 0, 0, 0x00}, D::In, 128},
        {"memory", VendorReadMemory(0xFF, 3, 0x12, 0x80),
         {0xDF, 0x83, 0, 0, 0xFF, 0, 0x03, 0x12, 0x80, 0, 0, 0}, D::In, 128},
        {"df90", VendorDF90(0xAA, 0), {0xDF, 0x90, 0xAA, 0x00}, D::None, 0},
        {"seek cd", VendorSeek(0x12, 0x34, 0x56), {0xDF, 0xA0, 0x00, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0, 0}, D::None, 0},
        {"seek dvd", VendorSeek(0x2A, 0x1B, 0x3C), {0xDF, 0xA0, 0x00, 0x2A, 0x1B, 0x3C}, D::None, 0},
        {"df07", VendorDF07(1), {0xDF, 0x07, 0x01}, D::None, 0},
        {"df01", VendorDF01(1), {0xDF, 0x01, 0x01}, D::None, 0},
        {"df97", VendorDF97(0, 0), {0xDF, 0x97}, D::None, 0},
        {"df98", VendorDF98(1), {0xDF, 0x98, 0x01}, D::None, 0},
        {"df82", VendorDF82(0x33), {0xDF, 0x82, 0x33}, D::In, 128},
        {"scan counters", ReadScanCounters(), {0xDF, 0x82, 0x05}, D::In, 128},
        {"scan position", ReadScanPosition(), {0xDF, 0x82, 0x09}, D::In, 128},
        {"f30e", VendorF30E(0x10), {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}, D::In, 8},
        {"set book type", SetBookType(2, 1), {0xDF, 0x00, 0x0F, 0x02, 0x01}, D::None, 0},
        {"get book type", GetBookType(), {0xDF, 0x00, 0x0F, 0x00}, D::In, 128},
        {"probe book type", ProbeBookType(), {0xDF, 0x00, 0x0F, 0xFF}, D::In, 128},
        {"media list", ReadMediaList(0, 0xFFFE), {0xDF, 0x00, 0x03, 0, 0, 0, 0x00, 0xFF, 0xFE, 0, 0, 0}, D::In, 0xFFFE},
    });
}

TEST(CdbTemplates, TemplateRowsHoldOnlyFixedBytes) {
    // Every builder starts from a copy: building must never change the table.
    const Cdb before = CdbTemplate(CdbRow::ReadMediaList);
    (void)cdb::ReadMediaList(7, 0x1234);
    EXPECT_EQ(CdbTemplate(CdbRow::ReadMediaList), before);
    // Standard rows carry their operation code alone.
    for (CdbRow row : {CdbRow::TestUnitReady, CdbRow::Read10, CdbRow::Write10, CdbRow::ReadCD, CdbRow::ModeSense10}) {
        const Cdb& c = CdbTemplate(row);
        // Bytes 1 to kCdbLength-1 of each listed standard row must be zero, so only the builder
        // writes arguments.
        for (size_t i = 1; i < kCdbLength; ++i) EXPECT_EQ(c[i], 0) << static_cast<int>(row) << " byte " << i;
    }
    EXPECT_EQ(CdbTemplate(CdbRow::Read10).OpCode(), 0x28);
    EXPECT_EQ(CdbTemplate(CdbRow::Write10).OpCode(), 0x2A);
}

// The sector type, field mask and C2 code, with the expected bytes per sector or -1 for a refused
// selection.
struct SectorCase {
    uint32_t type, fields, c2;
    int32_t size;
};

TEST(CdbTemplates, ReadCdSectorSize) {
    // The table shows that C2 code 2 adds 296 bytes and code 1 adds 294, while code 3 keeps 2352
    // when full fields are selected. Type 2 with no fields gives 0, but type 0 with no fields
    // gives -1. Type 8 gives -1.
    const SectorCase cases[] = {
        {0, 0x10, 0, 2352}, {1, 0xF8, 0, 2352}, {0, 0x00, 0, -1}, {1, 0x00, 1, -1},
        {2, 0x10, 0, 2048}, {3, 0x10, 0, 2336}, {4, 0x10, 0, 2048}, {5, 0x10, 0, 2328},
        {2, 0x00, 0, 0},    {5, 0x40, 0, 8},    {2, 0x40, 0, 0},    {4, 0x30, 0, -1},
        {5, 0xB8, 0, -1},   {3, 0xB8, 0, 2352}, {4, 0xE0, 0, 24},   {2, 0xF0, 0, 2064},
        {4, 0xF0, 0, 2072}, {4, 0x70, 0, 2060}, {2, 0x08, 0, -1},   {3, 0x28, 0, -1},
        {2, 0xF8, 2, 2648}, {2, 0xF8, 1, 2646}, {2, 0xF8, 3, 2352}, {2, 0x00, 2, 296},
        {6, 0x10, 0, 0},    {7, 0xF8, 1, 294},  {8, 0x10, 0, -1},   {4, 0x30, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << std::hex << c.fields << " " << c.c2);
        EXPECT_EQ(ReadCDSectorSize(c.type, c.fields, c.c2), c.size);
    }
}

}  // namespace
}  // namespace velkor
