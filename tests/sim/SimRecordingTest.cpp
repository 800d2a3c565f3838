// The simulated drive while a disc is written and scanned for pre-groove errors: closing
// tracks and sessions, test writes, the stamp check, the ADIP position, the ADIP scan's speed and
// the pre-groove counters, busy answers and a format that never ends.
#include <gtest/gtest.h>

#include <limits>

#include "sim/models/DriveControlState.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

class SimRecording : public SimDriveFixture {
protected:
    bool WriteBlocks(uint32_t lba, uint32_t blocks = 32) {
        device_->FillWritePattern(-1, blocks, lba, true, true);
        return device_->Write10(0, lba, blocks, 0, 2048);
    }
    bool CloseTrack(uint32_t n, uint32_t immed = 0) { return device_->CloseTrackSession(immed, 1, 0, n, 0); }
    bool CloseSession() { return device_->CloseTrackSession(0, 0, 1, 0, 0); }
    std::string Sense() const { return device_->GetSenseCode(); }
    double Seconds(int64_t from) const { return double(machine_->Clock().Ticks() - from) / 1e9; }
};

TEST_F(SimRecording, ClosingAWrittenCdRTrackAndSession) {
    Use("cdrw", "cdr-blank");
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));  // multi-session: the disc stays open
    EXPECT_FALSE(CloseTrack(1));  // nothing written yet
    EXPECT_EQ(Sense(), "052C00");
    EXPECT_FALSE(CloseSession());
    EXPECT_EQ(Sense(), "052C00");

    ASSERT_TRUE(WriteBlocks(0));
    ASSERT_TRUE(WriteBlocks(32));
    EXPECT_EQ(device_->GetLastTrackNWA(), 64);
    EXPECT_FALSE(CloseTrack(7));
    EXPECT_EQ(Sense(), "052400");
    EXPECT_TRUE(CloseTrack(1));
    const TrackModel& first = drive_->Disc().Tracks.front();
    EXPECT_FALSE(first.NwaValid);
    EXPECT_EQ(first.Size, 64u);
    EXPECT_EQ(device_->GetLastTrackNumber(), 2u);  // the rest of the disc is the next track
    EXPECT_EQ(device_->GetLastTrackNWA(), 64 + 152);

    const int64_t before = machine_->Clock().Ticks();
    EXPECT_TRUE(CloseSession());
    EXPECT_GE(Seconds(before), 15.0);  // lead-in and lead-out take their time
    EXPECT_FALSE(drive_->Disc().Tracks.front().NwaValid);
    EXPECT_EQ(device_->GetSessionCount(), 2u);
    EXPECT_EQ(drive_->Disc().Status, DiscStatus::Appendable);
    EXPECT_EQ(device_->GetLastTrackNWA(), 64 + 11400);
    EXPECT_FALSE(CloseSession());  // the new session holds nothing
}

TEST_F(SimRecording, ClosingASingleSessionCompletesTheDisc) {
    Use("dvdwriter", "dvd-r-blank");
    ASSERT_TRUE(device_->SetWriteMode(9, false, 32, 150, false));  // session at once, no next session
    ASSERT_TRUE(WriteBlocks(0));
    EXPECT_TRUE(CloseSession());  // closes the open track with it
    EXPECT_TRUE(device_->IsDiscComplete());
    EXPECT_EQ(device_->GetLastTrackNWA(), -1);
    EXPECT_EQ(drive_->Disc().Tracks.size(), 1u);
    EXPECT_FALSE(CloseSession());
    EXPECT_EQ(Sense(), "052C00");
    EXPECT_FALSE(WriteBlocks(32));
}

TEST_F(SimRecording, ClosingIsRefusedWhereARealDriveRefusesIt) {
    struct Case {
        const char* drive;
        const char* disc;
        Cdb cdb;
        const char* sense;
    };
    const Case cases[] = {
        {"dvdwriter", "cd-rom", {0x5B, 0, 2}, "053002"},       // nothing recordable
        {"cdrom", "cdr-blank", {0x5B, 0, 1, 0, 0, 1}, "053002"},  // a drive that does not write
        {"dvdwriter", "dvd-r", {0x5B, 0, 2}, "052C00"},         // closed already
        {"dvdwriter", "dvd-r-blank", {0x5B, 0, 4}, "052400"},   // no such close function
        {"dvdwriter", "none", {0x5B, 0, 2}, "023A00"},
    };
    for (const Case& c : cases) {
        Use(c.drive, c.disc);
        EXPECT_FALSE(device_->SendCommand(CommandSpec{c.cdb, DataDirection::None, 0})) << c.disc;
        EXPECT_EQ(Sense(), c.sense) << c.drive << " " << c.disc;
    }
    // Media written in place take a close and keep what they hold.
    Use("dvdwriter", "dvd+rw");
    const auto tracks = drive_->Disc().Tracks.size();
    EXPECT_TRUE(CloseTrack(1));
    EXPECT_TRUE(CloseSession());
    EXPECT_EQ(drive_->Disc().Tracks.size(), tracks);
    EXPECT_EQ(drive_->Disc().Status, DiscStatus::Complete);
}

TEST_F(SimRecording, AnImmediateCloseKeepsTheDriveBusyUntilItIsDone) {
    Use("dvdwriter", "dvd+r-blank");
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));
    ASSERT_TRUE(WriteBlocks(0));
    const int64_t before = machine_->Clock().Ticks();
    ASSERT_TRUE(CloseTrack(1, 1));
    EXPECT_LT(Seconds(before), 0.1);
    EXPECT_FALSE(device_->SynchronizeCache(0, 0, 0, 0));
    EXPECT_TRUE(device_->SenseIs(0x02, 0x04, 0x08));
    EXPECT_TRUE(device_->WaitReady(60));
    EXPECT_TRUE(CloseSession());
}

TEST_F(SimRecording, TestWritesRecordNothing) {
    Use("cdrw", "cdr-blank");
    ASSERT_TRUE(device_->SetWriteMode(7, true, 32, 150, false));
    const int64_t before = machine_->Clock().Ticks();
    ASSERT_TRUE(WriteBlocks(0));
    ASSERT_TRUE(WriteBlocks(32));
    EXPECT_GT(Seconds(before), 0.0);
    EXPECT_EQ(device_->GetLastTrackNWA(), 0);
    EXPECT_TRUE(device_->IsDiscBlank());
    EXPECT_EQ(drive_->Disc().Writes.Blocks, 0u);
    EXPECT_TRUE(CloseTrack(1));
    EXPECT_TRUE(CloseSession());
    EXPECT_TRUE(device_->IsDiscBlank());
}

TEST_F(SimRecording, WrittenBlocksAreCheckedAgainstTheirStamps) {
    Use("dvdwriter", "dvd+r-blank");
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));
    const int32_t checksum = device_->FillWritePattern(-1, 32, 0, true, true);
    ASSERT_TRUE(device_->Write10(0, 0, 32, 0, 2048));
    device_->FillWritePattern(checksum, 32, 32, false, false);
    device_->GetWriteBuffer()[5 * 2048 + 3] ^= 1;  // block 37 claims to be 36
    device_->GetWriteBuffer()[9 * 2048 + 100] ^= 1;  // block 41's payload no longer fits its check word
    ASSERT_TRUE(device_->Write10(0, 32, 32, 0, 2048));
    const WriteCheck& check = drive_->Disc().Writes;
    EXPECT_EQ(check.Blocks, 64u);
    EXPECT_EQ(check.BadStamps, 1u);
    EXPECT_EQ(check.BadCheckWords, 2u);  // the stamp is part of the check word
    EXPECT_EQ(check.FirstBad, 37u);
    EXPECT_EQ(check.FirstLba, 0u);
    EXPECT_EQ(check.LastLba, 63u);
}

TEST_F(SimRecording, AdipPositionAndPreGrooveCountersFollowThePickup) {
    DiscModel disc = *DiscProfile("dvd+r-dl");
    disc.PreGroove = {2, 1, 64, {{0x30010, 0x30040, 9, 4}}};
    Use(*DriveProfile("dvdwriter"), disc);
    ASSERT_TRUE(device_->SetSpeed(false, true, 4, 4));  // the pickup reads on at 4x
    ASSERT_TRUE(device_->VendorSeek(0x03, 0x00, 0x00));
    ASSERT_TRUE(device_->ReadScanPosition());
    EXPECT_EQ(device_->GetBE24(0), 0x30000u);
    ASSERT_TRUE(device_->ReadScanCounters());
    EXPECT_EQ(device_->GetReadBuffer()[5], 2);
    EXPECT_EQ(device_->GetBE16(6), 64);
    EXPECT_EQ(device_->GetReadBuffer()[12], 1);

    machine_->Clock().AdvanceSeconds(0.01);  // reading on at the scan speed
    ASSERT_TRUE(device_->ReadScanPosition());
    const uint32_t at = device_->GetBE24(0);
    EXPECT_GT(at, 0x30010u);
    EXPECT_LT(at, 0x30040u);
    ASSERT_TRUE(device_->ReadScanCounters());
    EXPECT_EQ(device_->GetReadBuffer()[5], 9);
    EXPECT_EQ(device_->GetReadBuffer()[12], 4);

    drive_->Disc().PreGroove.Units = 0;  // a drive that reports no units
    ASSERT_TRUE(device_->ReadScanCounters());
    EXPECT_EQ(device_->GetBE16(6), 0);
}

TEST_F(SimRecording, ADvdsAdipScanMovesAt2xAtMostAndAQualityScanAtTheSpeedAsked) {
    const double cavThere = DriveControlState{}.DvdRead.SpeedAt(0x10000);  // CAV, 7x there
    struct {
        const char* Name;
        uint32_t AskedX;  // 0: Max
        bool Groove;      // DF 07 01 (ADIP) or DF 07 00 (the recorded data)
        double KBps;
    } cases[] = {
        {"ADIP at Max", 0, true, 2700.0},
        {"ADIP at 8x", 8, true, 2700.0},
        {"ADIP at 1x", 1, true, 1350.0},
        {"data at Max", 0, false, cavThere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Use("dvdwriter", "dvd+r-closed");
        ASSERT_TRUE(device_->SetSpeed(c.AskedX == 0, true, c.AskedX, c.AskedX));
        ASSERT_TRUE(device_->VendorDF07(c.Groove ? 1 : 0));
        ASSERT_TRUE(device_->VendorSeek(0x01, 0x00, 0x00));
        ASSERT_TRUE(device_->ReadScanPosition());  // the pickup reads on from here
        const uint32_t from = device_->GetBE24(0);
        machine_->Clock().AdvanceSeconds(1.0);
        ASSERT_TRUE(device_->ReadScanPosition());
        const uint32_t moved = device_->GetBE24(0) - from;
        // Whole ECC blocks, over the second and the first poll's own time.
        EXPECT_NEAR(double(moved), c.KBps / 2, 16 + 0.004 * c.KBps / 2);
    }
}

TEST_F(SimRecording, PreGrooveCountersFollowTheWrites) {
    DiscModel disc = *DiscProfile("cdr-blank");
    disc.PreGroove = {0, 0, 75, {{64, 96, 3, 2}}};
    Use(*DriveProfile("cdrw"), disc);
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));
    const uint8_t expected[][2] = {{0, 0}, {3, 2}, {0, 0}};  // the pickup after each block
    for (uint32_t n = 0; n < 3; ++n) {
        ASSERT_TRUE(WriteBlocks(n * 32));
        ASSERT_TRUE(device_->ReadScanCounters());
        EXPECT_EQ(device_->GetReadBuffer()[5], expected[n][0]) << n;
        EXPECT_EQ(device_->GetReadBuffer()[12], expected[n][1]) << n;
    }
}

TEST_F(SimRecording, BusyAnswersForNWritesOrForEver) {
    Use("dvdwriter", "dvd+r-blank");
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));
    drive_->AddFault(SimFault::SenseTimes(0x2A, 1, 2, 0x02, 0x04, 0x08));
    EXPECT_FALSE(WriteBlocks(0));
    EXPECT_FALSE(WriteBlocks(0));
    EXPECT_TRUE(WriteBlocks(0));
    drive_->AddFault(SimFault::SenseTimes(0x2A, 1, SimFault::kForever, 0x02, 0x04, 0x07));
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(WriteBlocks(32));
    EXPECT_TRUE(device_->SenseIs(0x02, 0x04, 0x07));
}

TEST_F(SimRecording, AFormatThatNeverCompletes) {
    Use("dvdwriter", "dvd+rw-blank");
    drive_->Model().Control.QuickFormatSeconds = std::numeric_limits<double>::infinity();
    const uint8_t list[12] = {0x00, 0x82, 0x00, 0x08, 0, 0, 0, 0, 0x26 << 2, 0, 0, 0};  // FOV, Immed
    std::copy(list, list + 12, device_->WriteBuf.get());
    ASSERT_TRUE(device_->FormatUnit(0, 0, 12));
    machine_->Clock().AdvanceSeconds(1e6);
    EXPECT_FALSE(device_->TestUnitReady());
    EXPECT_TRUE(device_->SenseIs(0x02, 0x04, 0x04));

    // Without Immed the command itself does not come back before the host gives up.
    Use("dvdwriter", "dvd-rw-seq");
    drive_->Model().Control.QuickFormatSeconds = std::numeric_limits<double>::infinity();
    device_->SetTimeout(30);
    const int64_t before = machine_->Clock().Ticks();
    EXPECT_FALSE(device_->QuickFormat());
    EXPECT_GE(Seconds(before), 30.0);
    EXPECT_FALSE(device_->TestUnitReady());
}

}  // namespace
}  // namespace velkor
