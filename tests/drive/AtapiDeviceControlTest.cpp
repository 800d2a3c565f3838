#include <gtest/gtest.h>

#include "drive/RegionState.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

class ControlTest : public SimDriveFixture {
protected:
    std::array<uint8_t, 52>& Page() { return drive_->Model().Control.WriteParameters; }
};

TEST_F(ControlTest, SpeedRequests) {
    Use("dvdwriter", "dvd+r");
    struct Case {
        bool max, dvd;
        uint32_t read, write;
        uint16_t readSent, writeSent;
    } cases[] = {
        {true, false, 8, 4, 0xFFFF, 0xFFFF},
        {false, true, 8, 4, 11080, 5540},
        {false, false, 48, 48, 8448, 8448},
        {false, true, 48, 1, (48 * 1385) & 0xFFFF, 1385},  // beyond 16 bits: the low bits
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(device_->SetSpeed(c.max, c.dvd, c.read, c.write));
        const Cdb12 cdb = LastSent();
        EXPECT_EQ(cdb[0], 0xBB);
        EXPECT_EQ(cdb[1], 0x00);
        EXPECT_EQ(cdb[2] << 8 | cdb[3], c.readSent);
        EXPECT_EQ(cdb[4] << 8 | cdb[5], c.writeSent);
        EXPECT_EQ(drive_->Model().Control.RequestedReadSpeed, c.readSent);
    }
}

TEST_F(ControlTest, WriteModeChangesWhatTheDriveReports) {
    Use("dvdwriter", "cdr-blank");
    const auto before = Page();
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));
    auto log = drive_->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Cdb, (Cdb12{0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60, 0, 0, 0}));
    EXPECT_EQ(log[1].Cdb, (Cdb12{0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0}));
    EXPECT_EQ(Page()[2], 0x41);  // byte 10 of the data
    EXPECT_EQ(Page()[3], 0xC4);
    EXPECT_EQ(Page()[4], 10);
    EXPECT_EQ(Page()[13], 0x20);  // packet size 32 (bytes 18-21)
    EXPECT_EQ(Page()[15], 0x96);  // pause 150 (bytes 22-23)
    EXPECT_EQ(Page()[6], before[6]);  // untouched bytes keep the drive's values

    // A later MODE SENSE shows what MODE SELECT set.
    ASSERT_TRUE(device_->SetWriteMode(12, true, 32, 150, false));
    EXPECT_EQ(Page()[2], 0x70);
    EXPECT_EQ(Page()[3], 0xC5);
    EXPECT_EQ(Page()[5], 16);
    ASSERT_TRUE(device_->ModeSense10(0, 0, 0x05, 60, 0));
    EXPECT_EQ(*device_->LastAnswer(60).U8(10), 0x70);

    // Keeping BUFE keeps the drive's own setting, here off.
    Page()[2] = 0x01;
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, true));
    EXPECT_EQ(Page()[2], 0x01);

    drive_->ClearLog();
    EXPECT_FALSE(device_->SetWriteMode(14, false, 32, 150, false));
    EXPECT_TRUE(drive_->Log().empty());
}

TEST_F(ControlTest, WriteParametersAreNotWrittenWhenThePageCannotBeRead) {
    Use("cdrom", "cd-rom");  // a reader has no write parameters page
    EXPECT_FALSE(device_->SetWriteParameters(1, 0, 0, 0, 0, 1, 0, 7, 10, 0, 0x20, 32, 150, false, nullptr));
    EXPECT_EQ(drive_->CountOf(0x55), 0);
    EXPECT_TRUE(device_->SenseIs(0x05, 0x24, 0x00));
}

TEST_F(ControlTest, TrayAndSpindle) {
    Use("dvdwriter", "dvd-rom");
    EXPECT_FALSE(device_->IsTrayOpen());
    EXPECT_TRUE(device_->IsTrayClosed());
    EXPECT_EQ(LastSent(), (Cdb12{0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 8, 0, 0, 0}));

    ASSERT_TRUE(device_->EjectTray());
    EXPECT_EQ(LastSent(), (Cdb12{0x1B, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(device_->IsTrayOpen());
    EXPECT_FALSE(device_->IsTrayClosed());
    EXPECT_FALSE(device_->StartUnit());
    EXPECT_TRUE(device_->SenseKeyAscIs(0x02, 0x3A));

    ASSERT_TRUE(device_->LoadTray());
    EXPECT_EQ(LastSent(), (Cdb12{0x1B, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0}));
    // The disc that came in is reported once as a unit attention, which the wait clears.
    drive_->ClearLog();
    EXPECT_TRUE(device_->WaitNoUnitAttention());
    EXPECT_EQ(drive_->CountOf(0x00), 2);
    EXPECT_TRUE(device_->IsTrayClosed());

    ASSERT_TRUE(device_->StopUnit());
    EXPECT_EQ(LastSent(), (Cdb12{0x1B, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(device_->StartUnit());
    EXPECT_EQ(LastSent(), (Cdb12{0x1B, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ControlTest, UnreadableTrayStateIsNeitherOpenNorClosed) {
    Use("dvdwriter", "dvd-rom");
    drive_->AddFault(SimFault::ShortAnswerAt(0x4A, 1, 5));
    EXPECT_FALSE(device_->IsTrayOpen());
    drive_->AddFault(SimFault::ShortAnswerAt(0x4A, 1, 5));
    EXPECT_FALSE(device_->IsTrayClosed());
    drive_->AddFault(SimFault::SenseAt(0x4A, 1, 0x05, 0x20, 0x00));
    EXPECT_FALSE(device_->IsTrayClosed());
}

TEST_F(ControlTest, WaitNoUnitAttentionEndsWithoutAttentionDriveOrHope) {
    Use("dvdwriter", "open");
    EXPECT_TRUE(device_->WaitNoUnitAttention());  // an empty tray is not a unit attention
    EXPECT_EQ(drive_->CountOf(0x00), 1);

    // A drive that never stops reporting one is given up on.
    SimFault attention = SimFault::SenseAt(0x00, 1, 0x06, 0x29, 0x00);
    attention.Times = 1000000;
    drive_->AddFault(attention);
    drive_->ClearLog();
    EXPECT_FALSE(device_->WaitNoUnitAttention());
    EXPECT_EQ(drive_->CountOf(0x00), 1000);

    device_->CloseDrive();
    drive_->ClearLog();
    EXPECT_FALSE(device_->WaitNoUnitAttention());  // the record holds a unit attention, but no drive is open
    EXPECT_TRUE(drive_->Log().empty());
}

TEST_F(ControlTest, AnImmediateFormatRunsOnInVirtualTime) {
    Use("dvdwriter", "dvd+rw-blank");
    const uint8_t list[12] = {0x00, 0x82, 0x00, 0x08, 0, 0, 0, 0, 0x26 << 2, 0, 0, 0};  // FOV, Immed
    std::copy(list, list + 12, device_->WriteBuf.get());
    const int64_t start = machine_->Clock().Ticks();
    ASSERT_TRUE(device_->FormatUnit(0, 0, 12));
    EXPECT_FALSE(device_->TestUnitReady());
    EXPECT_TRUE(device_->SenseIs(0x02, 0x04, 0x04));  // format in progress
    machine_->Clock().AdvanceSeconds(drive_->Model().Control.QuickFormatSeconds / 2);
    EXPECT_FALSE(device_->TestUnitReady());
    const auto sense = drive_->PendingSense();
    EXPECT_EQ(sense[15], 0x80);  // progress indication valid
    EXPECT_NEAR(sense[16] << 8 | sense[17], 0x8000, 0x100);
    EXPECT_FALSE(device_->Read10(0, 0, 1, 0));
    EXPECT_TRUE(device_->WaitReady(120));
    const double took = double(machine_->Clock().Ticks() - start) / 1e9;
    EXPECT_GE(took, drive_->Model().Control.QuickFormatSeconds);
    EXPECT_LT(took, drive_->Model().Control.QuickFormatSeconds + 1.0);
    EXPECT_TRUE(device_->TestUnitReady());
}

// The region: reading it, a change, the count going down, the last change making it
// permanent, and a refusal once none is left.
TEST_F(ControlTest, RegionChangesCountDownAndEnd) {
    Use("dvdwriter", "dvd-rom");
    auto& region = drive_->Model().Control.Region.State;
    region.UserChanges = 2;

    EXPECT_EQ(device_->GetRegion(), 0);  // none set yet
    EXPECT_EQ(LastSent(), (Cdb12{0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x08, 0}));

    ASSERT_TRUE(device_->SetRegion(2));
    EXPECT_EQ(LastSent(), (Cdb12{0xA3, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x06, 0}));
    EXPECT_EQ(std::vector<uint8_t>(device_->WriteBuf.get(), device_->WriteBuf.get() + 8),
              (std::vector<uint8_t>{0x00, 0x06, 0x00, 0x00, 0xFD, 0x00, 0x00, 0x00}));
    EXPECT_EQ(device_->GetRegion(), 2);
    EXPECT_EQ(ParseRpcState(device_->LastAnswer(8))->UserChanges, 1);

    ASSERT_TRUE(device_->SetRegion(1));
    EXPECT_EQ(device_->GetRegion(), 1);
    const auto state = ParseRpcState(device_->LastAnswer(8));
    EXPECT_EQ(state->UserChanges, 0);
    EXPECT_EQ(state->TypeCode, 3);  // permanent

    EXPECT_FALSE(device_->SetRegion(3));
    EXPECT_TRUE(device_->SenseIs(0x05, 0x6F, 0x05));
    EXPECT_EQ(device_->GetRegion(), 1);

    drive_->ClearLog();
    EXPECT_FALSE(device_->SetRegion(0));
    EXPECT_FALSE(device_->SetRegion(9));
    EXPECT_TRUE(drive_->Log().empty());
}

TEST_F(ControlTest, RegionReadFailures) {
    Use("dvdwriter", "dvd-rom");
    drive_->Model().Control.RegionPlayback = false;
    EXPECT_EQ(device_->GetRegion(), -1);
    drive_->Model().Control.RegionPlayback = true;
    drive_->AddFault(SimFault::ShortAnswerAt(0xA4, 1, 5));  // no mask byte
    EXPECT_EQ(device_->GetRegion(), -1);
    drive_->Model().Control.Region.State.RegionMask = 0xFC;  // regions 1 and 2: the highest
    EXPECT_EQ(device_->GetRegion(), 2);
}

// Random answers of random length: every control query gives one of its own values and
// reads nothing outside what the drive moved.
TEST_F(ControlTest, GarbageAnswersStayInBounds) {
    Use("dvdwriter", "dvd+rw");
    drive_->AddFault(SimFault::GarbageTimes(1000000, 11));
    for (int i = 0; i < 100; ++i) {
        device_->SetWriteMode(i % 14, i % 3 == 0, 32, 150, i % 2 == 0);
        device_->IsTrayOpen();
        device_->IsTrayClosed();
        const int region = device_->GetRegion();
        EXPECT_GE(region, -1);
        EXPECT_LE(region, 8);
        device_->WaitNoUnitAttention();
    }
}

}  // namespace
}  // namespace velkor
