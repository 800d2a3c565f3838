/*
 * Checks that AtapiDevice commands build the expected CDBs and move the expected byte counts
 * against a simulated drive. Each test picks a drive and disc model with Use, calls device
 * methods, then compares LastSent, the drive's command log and LastCommand.Transferred. Refused
 * requests are shown by the log not growing, and short or failed answers by the buffer and sense
 * the device keeps.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "drive/AtapiDevice.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

using CommandsTest = SimDriveFixture;

TEST_F(CommandsTest, OperationsSendTheirBlocksAndMoveTheirData) {
    Use("dvdwriter", "dvd+r");
    // LBA 1000 is 0x03E8 in bytes 4-5 and 32 blocks is 0x20 in byte 8; 32 × 2048 gives the 65536
    // bytes moved.
    ASSERT_TRUE(device_->Read10(0, 1000, 32, 0));
    EXPECT_EQ(LastSent(), (Cdb12{0x28, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x20, 0, 0, 0}));
    EXPECT_EQ(device_->LastCommand.Transferred, 65536u);
    // Sector 31 starts at 2048 × 31, so it holds 1000 + 31.
    EXPECT_EQ(device_->LastAnswer(65536).BE32(2048 * 31), 1031u);  // each sector carries its LBA

    ASSERT_TRUE(device_->ModeSense10(0, 0, 0x2A, 42, 0));
    EXPECT_EQ(LastSent(), (Cdb12{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0x2A, 0, 0, 0}));
    EXPECT_EQ(device_->LastCommand.Transferred, 42u);

    ASSERT_TRUE(device_->VendorReadMemory(0xFF, 3, 0x12, 0x80));
    EXPECT_EQ(LastSent(), (Cdb12{0xDF, 0x83, 0, 0, 0xFF, 0, 0x03, 0x12, 0x80, 0, 0, 0}));
    ASSERT_TRUE(device_->ReadBuffer(0, 0xFF00));
    // The length 0xFF00 goes in bytes 6-8 as 00 FF 00, which the drive reads as 65280.
    EXPECT_EQ(LastSent(), (Cdb12{0x3C, 0x01, 0x01, 0, 0, 0, 0x00, 0xFF, 0x00, 0, 0, 0}));
    EXPECT_EQ(drive_->Log().back().Length, 65280u);
    ASSERT_TRUE(device_->ReadMediaList(0, 0xFFFE));
    EXPECT_EQ(LastSent(), (Cdb12{0xDF, 0x00, 0x03, 0, 0, 0, 0x00, 0xFF, 0xFE, 0, 0, 0}));
    EXPECT_EQ(device_->LastCommand.Transferred, 7u * 16);  // six media and the end record

    const auto seek = drive_->Log().size();
    ASSERT_TRUE(device_->VendorSeek(0x1A, 0x1B, 0x3C));
    EXPECT_EQ(LastSent(), (Cdb12{0xDF, 0xA0, 0x00, 0x1A, 0x1B, 0x3C, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(drive_->Log().size(), seek + 1);
}

TEST_F(CommandsTest, ReadsGrowTheBufferAndNeverShrinkIt) {
    Use("dvdwriter", "dvd-rom");
    // The starting buffer holds 48 sectors of 2048 bytes; 64 sectors need 131072, and the later
    // 32-sector read keeps that size.
    EXPECT_EQ(device_->GetReadLength(), 98304u);
    ASSERT_TRUE(device_->Read10(0, 0, 64, 0));
    EXPECT_EQ(device_->GetReadLength(), 131072u);
    EXPECT_EQ(device_->LastCommand.Transferred, 131072u);
    ASSERT_TRUE(device_->Read10(0, 0, 32, 0));
    EXPECT_EQ(device_->GetReadLength(), 131072u);
    // A count the block cannot carry is refused without reaching the drive.
    const auto sent = drive_->Log().size();
    EXPECT_FALSE(device_->Read10(0, 0, 0x10000, 0));
    EXPECT_EQ(drive_->Log().size(), sent);
}

TEST_F(CommandsTest, ReadCdMovesItsSectorSizeAndRefusesCombinationsWithout) {
    Use("cdrw", "cd-rom");
    ASSERT_TRUE(device_->ReadCD(0, 100, 1, 0, 0, 1, 0, 0, 0, 0));
    // Byte 9 carries the field selection; with 0x10 the drive moves 2352 bytes for one sector.
    EXPECT_EQ(LastSent()[9], 0x10);
    EXPECT_EQ(device_->LastCommand.Transferred, 2352u);
    ASSERT_TRUE(device_->ReadCD(2, 100, 2, 1, 3, 1, 1, 2, 0, 0));
    EXPECT_EQ(device_->LastCommand.Transferred, 2u * 2648);
    const auto sent = drive_->Log().size();
    EXPECT_FALSE(device_->ReadCD(4, 100, 1, 0, 1, 1, 0, 0, 0, 0));  // Form 1, header and data: no size
    EXPECT_EQ(drive_->Log().size(), sent);
}

TEST_F(CommandsTest, FlashIdOfZerosIsNoAnswer) {
    Use("dvdwriter", "none");
    EXPECT_TRUE(device_->ReadFlashID());
    // A working flash ID starts with 0xBF; an all-zero ID counts as no answer although the command
    // itself ended Good.
    EXPECT_EQ(device_->ReadBuf.get()[0], 0xBF);
    drive_->Model().VendorCommands.FlashId = {0, 0};
    EXPECT_FALSE(device_->ReadFlashID());
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Good);
}

TEST_F(CommandsTest, BookTypeProbeIsPositiveOnlyForARejection) {
    Use("dvdwriter", "dvd+rw");
    EXPECT_TRUE(device_->ProbeBookType());  // the firmware refuses FF as a book type
    ASSERT_TRUE(device_->SetBookType(1, 1));
    ASSERT_TRUE(device_->GetBookType());
    EXPECT_EQ(device_->ReadBuf.get()[0], 1);

    // Firmware that takes DF 00 0F FF.
    drive_->Handle(0xDF, [](SimDrive&, const ScsiRequest&) { return SimAnswer::Good(); });
    // Accepting book type FF means the probe fails.
    EXPECT_FALSE(device_->ProbeBookType());
    // A failure that is not the drive's rejection.
    drive_->AddFault(SimFault::PlatformErrorAt(0xDF, 1, EIO));
    EXPECT_FALSE(device_->ProbeBookType());
    // Not ready, becoming ready, is a sense but not the rejection the probe looks for.
    drive_->AddFault(SimFault::SenseAt(0xDF, 1, 0x02, 0x04, 0x01));
    EXPECT_FALSE(device_->ProbeBookType());
}

TEST_F(CommandsTest, VendorCommandsOfOtherFirmwareFailWithTheirSense) {
    Use("novendor", "dvd+r");
    EXPECT_FALSE(device_->VendorReadMediaID());
    // The sense 05/20/00, invalid command operation code, stays in LastCommand for the caller.
    EXPECT_EQ(device_->LastCommand.SenseKey, 0x05);
    EXPECT_EQ(device_->LastCommand.Asc, 0x20);
    EXPECT_EQ(device_->LastCommand.Ascq, 0x00);
    EXPECT_FALSE(device_->VendorF30E(0x10));
    EXPECT_FALSE(device_->ReadScanCounters());
}

TEST_F(CommandsTest, ShortAnswerShowsNoBytesOfAnEarlierCommand) {
    Use("dvdwriter", "dvd+r");
    ASSERT_TRUE(device_->Inquiry(0, 0, 0, 96, 0));
    // Vendor identification starts at byte 8, so the buffer now holds earlier bytes the short
    // answer must not expose.
    ASSERT_EQ(device_->ReadBuf[8], 'V');
    // A drive that answers only the 4-byte header of the disc information.
    drive_->Handle(0x51, [](SimDrive&, const ScsiRequest& r) {
        const uint8_t header[4] = {0, 2, 0x0E, 1};
        return SimAnswer::Good(SimDrive::Reply(r, header, sizeof header));
    });
    ASSERT_TRUE(device_->ReadDiscInfo(34, 0));
    EXPECT_EQ(device_->LastCommand.Transferred, 4u);
    // Bytes past the 4 moved read as zero, and LastAnswer is bounded by both the bytes moved and
    // the length asked.
    for (int i = 4; i < 34; ++i) EXPECT_EQ(device_->ReadBuf[i], 0) << i;
    EXPECT_EQ(device_->LastAnswer(34).Size(), 4u);
    EXPECT_EQ(device_->LastAnswer(2).Size(), 2u);
}

}  // namespace
}  // namespace velkor
