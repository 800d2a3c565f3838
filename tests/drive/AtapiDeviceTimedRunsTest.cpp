/*
 * Measures AtapiDevice's timed runs and waits against simulated drives whose speed profiles,
 * faults and vendor memory are modelled. ReadRate and WriteRate send a SEEK, sometimes an extra
 * read, then a series of equal requests, and report a rate in kB/s that the tests compare with the
 * model's profile on the machine's virtual clock. WaitReady, GetLaserDecay, QuickFormat and
 * ReadIdentifyBlock are checked for their results, the commands they send and how long they wait.
 * Each test picks a named drive and disc through Use and reads the drive's command log to see what
 * arrived.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "drive/AspiLibrary.h"
#include "sim/models/IdentifyMemory.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

class TimedRunsTest : public SimDriveFixture {
protected:
    // The device is released first, while any ASPI backend override is still in place. The
    // override is then cleared so a later test does not inherit it.
    ~TimedRunsTest() override {
        device_.reset();
        OverrideAspiBackend(nullptr);
    }

    // The named drive, changed by adjust first.
    void Use(const char* driveName, const char* discName, InterfaceMode mode = InterfaceMode::PassThrough,
             void (*adjust)(DriveModel&) = nullptr) {
        DriveModel model = DriveNamed(driveName);
        if (adjust) adjust(model);
        // Calling Use again within a test replaces the drive and disc; several tests below switch
        // drives this way.
        SimDriveFixture::Use(std::move(model), DiscNamed(discName), mode);
    }
    // Keeps the logged commands whose first CDB byte is the opcode, in sending order; e.g.
    // Sent(0x28) lists every READ(10).
    std::vector<SimCommand> Sent(uint8_t opcode) const {
        std::vector<SimCommand> out;
        for (const SimCommand& c : drive_->Log())
            if (c.Cdb[0] == opcode) out.push_back(c);
        return out;
    }
    // Reads the big-endian LBA in CDB bytes 2 to 5; e.g. 0, 0, 0, 68 gives 68. The first byte is
    // widened to uint32_t before its 24-bit shift, so a top byte of 0x80 or more does not shift
    // into the sign bit of an int.
    static uint32_t Lba(const SimCommand& c) { return uint32_t{c.Cdb[2]} << 24 | c.Cdb[3] << 16 | c.Cdb[4] << 8 | c.Cdb[5]; }
};

// The rate a timed run measures is the drive's speed at that place, on CD and DVD, CAV and
// partial CAV, with and without a speed asked for.
TEST_F(TimedRunsTest, ReadRateGivesTheSpeedOfTheDrivesProfile) {
    struct Case {
        const char* drive;
        const char* disc;
        uint32_t lba, count, blocks;
        uint32_t askX;  // 0: maximum
    } cases[] = {
        {"dvdwriter", "cd-rom", 25, 30, 25, 0},       {"dvdwriter", "cd-rom", 150000, 30, 25, 0},
        {"dvdwriter", "cd-rom", 290000, 30, 25, 0},   {"dvdwriter", "cd-rom", 290000, 30, 25, 24},
        {"dvdwriter", "dvd-rom", 32, 60, 32, 0},      {"dvdwriter", "dvd-rom", 1200000, 60, 32, 0},
        {"dvdwriter", "dvd-rom", 2200000, 60, 32, 8}, {"cdrw", "cdr", 100000, 30, 25, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.disc) + " at " + std::to_string(c.lba));
        Use(c.drive, c.disc);
        const bool dvd = drive_->Disc().IsDvd();
        // askX of 0 asks for maximum speed; otherwise askX is passed as both speed figures.
        ASSERT_TRUE(device_->SetSpeed(c.askX == 0, dvd, c.askX, c.askX));
        const DriveControlState& control = drive_->Model().Control;
        // The expected rate is the model's profile at the start LBA. When a speed was asked for,
        // it is capped at askX times 1350 for DVD or 150 for CD; e.g. 24 on CD caps at 3600 and 8
        // on DVD at 10800.
        double expected = (dvd ? control.DvdRead : control.CdRead).SpeedAt(c.lba);
        if (c.askX) expected = std::min(expected, c.askX * (dvd ? 1350.0 : 150.0));
        const double rate = device_->ReadRate(c.lba, c.count, c.blocks);
        EXPECT_NEAR(rate, expected, expected * 0.01);
        EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Good);
    }
}

TEST_F(TimedRunsTest, PartialCavProfile) {
    Use("cdrom", "cd-rom", InterfaceMode::PassThrough, [](DriveModel& m) {
        m.Control.CdRead = sim::SpeedProfile::PartialCav(3000.0, 7800.0, 359849, 6000.0);
    });
    // The rate at the start must be the profile's 3000, and at 290000 its 6000 figure, each within
    // 1%.
    EXPECT_NEAR(device_->ReadRate(25, 30, 25), 3000.0, 30.0);
    EXPECT_NEAR(device_->ReadRate(290000, 30, 25), 6000.0, 60.0);
}

TEST_F(TimedRunsTest, ThirtyRequestsInHalfASecond) {
    Use("cdrom", "cd-rom", InterfaceMode::PassThrough,
        [](DriveModel& m) { m.Control.CdRead = sim::SpeedProfile::Clv(3000.0); });
    // 30 reads of 25 blocks (1500 KB) at 3000 kB/s take 0.5 s.
    EXPECT_NEAR(device_->ReadRate(25, 30, 25), 3000.0, 0.01);
}

// The reads at LBA 25 and 32 start with no extra read. The single read at 100 is preceded by one
// 32-block read at 68, which is 100 − 32.
TEST_F(TimedRunsTest, SeekAndRunInReadBeforeTheRun) {
    struct Case {
        uint32_t lba, count, blocks;
        bool runIn;
    } cases[] = {{25, 30, 25, false}, {32, 60, 32, false}, {100, 1, 32, true}};
    Use("dvdwriter", "dvd-rom");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lba);
        drive_->ClearLog();
        ASSERT_GT(device_->ReadRate(c.lba, c.count, c.blocks), 0.0);
        const auto log = drive_->Log();
        // The log holds one SEEK (0x2B), the extra read if any, then count requests; e.g. 1 + 1 +
        // 1 = 3 in the LBA 100 case.
        ASSERT_EQ(log.size(), 1 + (c.runIn ? 1 : 0) + c.count);
        EXPECT_EQ(log[0].Cdb[0], 0x2B);
        EXPECT_EQ(Lba(log[0]), c.lba);
        if (c.runIn) {
            EXPECT_EQ(log[1].Cdb, (Cdb12{0x28, 0, 0, 0, 0, 68, 0, 0, 32, 0, 0, 0}));
        }
        const auto reads = Sent(0x28);
        // The first timed read starts at the start LBA with blocks 2048-byte blocks. The last
        // starts at lba + (count − 1) × blocks, e.g. 25 + 29 × 25 = 750.
        const SimCommand& first = reads[c.runIn ? 1 : 0];
        EXPECT_EQ(Lba(first), c.lba);
        EXPECT_EQ(first.Cdb[8], c.blocks);
        EXPECT_EQ(first.Length, c.blocks * 2048);
        EXPECT_EQ(Lba(reads.back()), c.lba + (c.count - 1) * c.blocks);
    }
}

TEST_F(TimedRunsTest, AFailingRequestEndsTheRun) {
    Use("dvdwriter", "dvd-rom");
    // The third READ(10) fails with sense, so the run stops after three requests and reports 0,
    // with that sense kept in LastCommand.
    drive_->AddFault(SimFault::SenseAt(0x28, 3, 0x03, 0x11, 0x05));
    EXPECT_EQ(device_->ReadRate(25, 30, 25), 0.0);
    EXPECT_EQ(Sent(0x28).size(), 3u);
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::CheckCondition);
    EXPECT_TRUE(device_->SenseIs(0x03, 0x11, 0x05));

    // A platform error on the second read also ends the run, this time with status Failed.
    drive_->AddFault(SimFault::PlatformErrorAt(0x28, 2, 5));
    EXPECT_EQ(device_->ReadRate(25, 30, 25), 0.0);
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Failed);
}

// One drive answer, one record: a request of a timed run is recorded as the same command sent
// on its own would be, on both transports.
TEST_F(TimedRunsTest, ARunRecordsAFailedRequestAsACommandWould) {
    struct Case {
        const char* name;
        SimFault fault;
    } cases[] = {
        {"busy", SimFault::BusyTimes(SimFault::kForever, 0x28)},
        {"reservation conflict", SimFault::ReservationConflictTimes(SimFault::kForever, 0x28)},
        {"check without sense", SimFault::CheckWithoutSenseTimes(SimFault::kForever, 0x28)},
        {"sense", SimFault::SenseTimes(0x28, 1, SimFault::kForever, 0x03, 0x11, 0x00)},
    };
    // Each fault repeats for ever, so the single Read10 and every request of the run get the same
    // answer. The run's record must match the single command's status and sense on both SPTI and
    // ASPI.
    for (InterfaceMode mode : {InterfaceMode::PassThrough, InterfaceMode::AspiWhenAvailable}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == InterfaceMode::PassThrough ? " SPTI" : " ASPI"));
            Use("dvdwriter", "dvd-rom", mode);
            drive_->AddFault(c.fault);
            EXPECT_FALSE(device_->Read10(0, 100, 1, 0));
            // A copy, because the ReadRate call below overwrites LastCommand.
            const CommandRecord single = device_->LastCommand;
            EXPECT_EQ(device_->ReadRate(100, 30, 25), 0.0);
            EXPECT_EQ(device_->LastCommand.Status, single.Status);
            EXPECT_EQ(std::tie(device_->LastCommand.SenseKey, device_->LastCommand.Asc, device_->LastCommand.Ascq),
                      std::tie(single.SenseKey, single.Asc, single.Ascq));
        }
    }
}

// A count of 0, 0 blocks, 256 blocks and 49 blocks are each refused before any read or write is
// sent. 49 × 2048 = 100352 exceeds the 98304-byte buffer, which 48 blocks fill exactly.
TEST_F(TimedRunsTest, RunsThatCannotBeMadeSendNoRequest) {
    Use("dvdwriter", "dvd-rom");
    struct Case {
        uint32_t count, blocks;
    } cases[] = {{0, 25}, {30, 0}, {30, 256}, {1, 49}};  // 49 blocks do not fit 96 KB
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        drive_->ClearLog();
        EXPECT_EQ(device_->ReadRate(25, c.count, c.blocks), 0.0);
        EXPECT_EQ(device_->WriteRate(25, c.count, c.blocks, false, 0), 0.0);
        EXPECT_EQ(Sent(0x28).size(), 0u);
        EXPECT_EQ(Sent(0x2A).size(), 0u);
    }
    // With the drive closed, the run is refused without sending any command.
    device_->CloseDrive();
    drive_->ClearLog();
    EXPECT_EQ(device_->ReadRate(25, 30, 25), 0.0);
    EXPECT_TRUE(drive_->Log().empty());
}

TEST_F(TimedRunsTest, ReadRateOverAspi) {
    Use("dvdwriter", "dvd-rom", InterfaceMode::AspiWhenAvailable);
    ASSERT_EQ(device_->UseAspi, 1);
    const double expected = drive_->Model().Control.DvdRead.SpeedAt(500000);
    EXPECT_NEAR(device_->ReadRate(500000, 60, 32), expected, expected * 0.01);
    // 61 reads: the 60 timed requests plus one more READ(10).
    EXPECT_EQ(Sent(0x28).size(), 61u);

    // The second read fails, so the rate is 0 and the sense is kept, over the ASPI path as over
    // SPTI.
    drive_->AddFault(SimFault::SenseAt(0x28, 2, 0x03, 0x11, 0x00));
    EXPECT_EQ(device_->ReadRate(32, 60, 32), 0.0);
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::CheckCondition);
    EXPECT_TRUE(device_->SenseIs(0x03, 0x11, 0x00));
}

TEST_F(TimedRunsTest, WriteRateRestampsAndWaitsForABusyDrive) {
    Use("dvdwriter", "cdr-blank");
    // The returned sum goes to WriteRate. The check word in each block's last two bytes is built
    // from it, as the final checks show.
    const int32_t sum = device_->FillWritePattern(-1, 25, 0, true, true);
    // The second and third writes get a sense that WriteRate waits on. The request at LBA 25 is
    // therefore sent three times, and the run still reports the profile's speed.
    drive_->AddFault(SimFault::SenseAt(0x2A, 2, 0x02, 0x04, 0x08));
    drive_->AddFault(SimFault::SenseAt(0x2A, 3, 0x02, 0x04, 0x08));
    const double expected = drive_->Model().Control.CdWrite.SpeedAt(0);
    const double rate = device_->WriteRate(0, 30, 25, true, sum);
    EXPECT_NEAR(rate, expected, expected * 0.01);
    const auto writes = Sent(0x2A);
    // 30 requests plus the two repeats make 32 writes.
    ASSERT_EQ(writes.size(), 32u);
    EXPECT_EQ(Lba(writes[1]), 25u);
    EXPECT_EQ(Lba(writes[2]), 25u);  // the same request again
    EXPECT_EQ(Lba(writes[3]), 25u);
    EXPECT_EQ(Lba(writes[4]), 50u);
    // The buffer carries the last request's stamps, each with a valid check word.
    const uint8_t* last = device_->WriteBuf.get() + 24 * 2048;
    // The last request starts at 29 × 25 = 725. Its final block, at offset 24 × 2048 in the
    // buffer, is stamped big-endian with 749.
    EXPECT_EQ(uint32_t{last[0]} << 24 | last[1] << 16 | last[2] << 8 | last[3], 29u * 25 + 24);
    // The check word is stored little-endian in the block's last two bytes, as sum plus Checksum16
    // of the four-byte stamp.
    EXPECT_EQ(uint16_t(last[2046] | last[2047] << 8), uint16_t(sum + AtapiDevice::Checksum16(last, 4)));
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Good);
}

TEST_F(TimedRunsTest, WriteRateGivesUpOnADriveThatStaysBusy) {
    Use("dvdwriter", "cdr-blank");
    // The sense repeats a million times, more than any wait could use, so only WriteRate's own
    // limit ends the run.
    SimFault busy = SimFault::SenseAt(0x2A, 1, 0x02, 0x04, 0x07);
    busy.Times = 1000000;
    drive_->AddFault(busy);
    const int64_t start = machine_->Clock().Ticks();
    EXPECT_EQ(device_->WriteRate(0, 30, 25, false, 0), 0.0);
    // Clock ticks divided by 1e9 give seconds; the give-up must fall between 60 and 61 seconds.
    const double waited = double(machine_->Clock().Ticks() - start) / 1e9;
    EXPECT_GE(waited, 60.0);
    EXPECT_LT(waited, 61.0);
    EXPECT_TRUE(device_->SenseIs(0x02, 0x04, 0x07));
}

TEST_F(TimedRunsTest, WaitReady) {
    Use("dvdwriter", "open");
    // With no medium, WaitReady returns true at once, after two TEST UNIT READY commands.
    EXPECT_TRUE(device_->WaitReady(60));  // no medium: at once
    EXPECT_EQ(Sent(0x00).size(), 2u);

    Use("dvdwriter", "dvd-rom");
    // Every TEST UNIT READY gets this sense. With a 60-second limit, the wait fails after 60 to 61
    // seconds of virtual time.
    SimFault becoming = SimFault::SenseAt(0x00, 1, 0x02, 0x04, 0x01);
    becoming.Times = 1000000;
    drive_->AddFault(becoming);
    int64_t start = machine_->Clock().Ticks();
    EXPECT_FALSE(device_->WaitReady(60));
    double waited = double(machine_->Clock().Ticks() - start) / 1e9;
    EXPECT_GE(waited, 60.0);
    EXPECT_LT(waited, 61.0);

    // Without a limit it waits as long as the drive is becoming ready, but not for ever.
    drive_->ClearFaults();
    becoming.Times = 20;
    drive_->AddFault(becoming);
    EXPECT_TRUE(device_->WaitReady(0));
    becoming.Times = 1000000;
    drive_->AddFault(becoming);
    start = machine_->Clock().Ticks();
    EXPECT_FALSE(device_->WaitReady(0));
    waited = double(machine_->Clock().Ticks() - start) / 1e9;
    EXPECT_GE(waited, 900.0);
    EXPECT_LT(waited, 901.0);

    // A timer that reads 0 (no counter) still ends the wait.
    machine_->Clock().SetNoCounter(true);
    device_->TestTimer = HiTimer();
    start = machine_->Clock().Ticks();
    EXPECT_FALSE(device_->WaitReady(60));
    waited = double(machine_->Clock().Ticks() - start) / 1e9;
    EXPECT_GE(waited, 60.0);
    EXPECT_LT(waited, 61.0);
    machine_->Clock().SetNoCounter(false);
    device_->TestTimer = HiTimer();

    drive_->ClearFaults();
    // The second TEST UNIT READY meets a platform error, and WaitReady reports false rather than
    // ready.
    drive_->AddFault(SimFault::PlatformErrorAt(0x00, 2, 5));
    EXPECT_FALSE(device_->WaitReady(60));  // the last TEST UNIT READY did not reach the drive

    // Closed drive: WaitReady is refused and nothing is sent.
    device_->CloseDrive();
    drive_->ClearLog();
    EXPECT_FALSE(device_->WaitReady(60));
    EXPECT_TRUE(drive_->Log().empty());
}

TEST_F(TimedRunsTest, LaserDecay) {
    // The four laser readings the vendor command returns. The calls below expect 5 and 10 from
    // them, and -1, the failure value, once the first reading is 0.
    Use("dvdwriter", "dvd-rom", InterfaceMode::PassThrough,
        [](DriveModel& m) { m.VendorCommands.LaserPower = {1000, 950, 400, 440}; });
    EXPECT_DOUBLE_EQ(device_->GetLaserDecay(1, 3), 5.0);
    EXPECT_EQ(drive_->Log().back().Cdb[9], 0x01);
    EXPECT_DOUBLE_EQ(device_->GetLaserDecay(0, 0), 10.0);
    drive_->Model().VendorCommands.LaserPower[0] = 0;
    EXPECT_EQ(device_->GetLaserDecay(1, 0), -1.0);

    // A drive without the vendor commands gives the failure value too.
    Use("novendor", "dvd-rom");
    EXPECT_EQ(device_->GetLaserDecay(1, 0), -1.0);
}

TEST_F(TimedRunsTest, QuickFormatWaitsForTheFormat) {
    Use("dvdwriter", "dvd-rw-seq");
    // Filling with 0xEE first shows that bytes 12 and 13, past the 12-byte parameter list, are set
    // to 0 as well.
    std::memset(device_->WriteBuf.get(), 0xEE, device_->WriteLength);
    const int64_t start = machine_->Clock().Ticks();
    ASSERT_TRUE(device_->QuickFormat());
    // The last command sent is FORMAT UNIT (0x04) with byte 1 set to 0x11 and a 12-byte parameter
    // list.
    EXPECT_EQ(drive_->Log().back().Cdb, (Cdb12{0x04, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(drive_->Log().back().Length, 12u);
    EXPECT_EQ(std::vector<uint8_t>(device_->WriteBuf.get(), device_->WriteBuf.get() + 14),
              (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x08, 0, 0, 0, 0, 0x4C, 0x00, 0x00, 0x10, 0, 0}));
    // QuickFormat returns only after at least the model's format time has passed on the virtual
    // clock, and the last track then has NwaValid set.
    EXPECT_GE(double(machine_->Clock().Ticks() - start) / 1e9, drive_->Model().Control.QuickFormatSeconds);
    EXPECT_TRUE(drive_->Disc().Tracks.back().NwaValid);

    Use("dvdwriter", "dvd-rom");
    // On a DVD-ROM disc the format is refused.
    EXPECT_FALSE(device_->QuickFormat());
}

TEST_F(TimedRunsTest, IdentifyBlockFoundInDriveMemory) {
    Use("dvdwriter", "dvd-rom", InterfaceMode::PassThrough,
        [](DriveModel& m) {
            // The vendor memory is emptied and the identify block placed in bank 3 at offset
            // 0x1234, so the search must pass through banks 0 to 2 first.
            m.VendorCommands.Memory.clear();
            PlaceIdentifyBlock(m, 3, 0x1234);
        });
    // 0xEE in the first 1024 bytes shows what ReadIdentifyBlock writes: the 178-byte block, zeros
    // up to byte 511, and nothing from byte 512 on.
    std::memset(device_->ReadBuf.get(), 0xEE, 1024);
    ASSERT_TRUE(device_->ReadIdentifyBlock());
    // The read count checked below is 3 × 512 reads for banks 0 to 2, plus (0x1234 + 178 + 127) /
    // 128 = 4965 / 128 = 38 more at 128 bytes a read, 1574 in all.
    const auto expected = IdentifyPacketData(drive_->Model());
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 178, device_->ReadBuf.get()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(device_->ReadBuf.get()) + 46, 8), ".480    ");  // "4.08" as ATA keeps it
    EXPECT_EQ(device_->ReadBuf[178], 0);  // the rest of the first 512 bytes is cleared
    EXPECT_EQ(device_->ReadBuf[511], 0);
    EXPECT_EQ(device_->ReadBuf[512], 0xEE);
    // The dump ends with the chunk that completes the block: bank 3 up to 0x1234 + 178.
    EXPECT_EQ(Sent(0xDF).size(), 3u * 512 + (0x1234 + 178 + 127) / 128);
}

TEST_F(TimedRunsTest, TheDvdWriterProfileKeepsItsIdentifyBlock) {
    Use("dvdwriter", "none");
    ASSERT_TRUE(device_->ReadIdentifyBlock());
    // A dvdwriter drive with a built-in block gives back its first two bytes unchanged, even with
    // no disc.
    EXPECT_EQ(device_->ReadBuf[0], 0xC0);
    EXPECT_EQ(device_->ReadBuf[1], 0x85);
}

TEST_F(TimedRunsTest, IdentifyBlockSearchStopsAtTheFirstFailingRead) {
    Use("dvdwriter", "dvd-rom", InterfaceMode::PassThrough,
        [](DriveModel& m) {
            m.VendorCommands.Memory.clear();
            PlaceIdentifyBlock(m, 3, 0x1234);
        });
    // The 1536th vendor read, 512 × 3, is the first read of bank 3. Failing it ends the search
    // with nothing more sent.
    drive_->AddFault(SimFault::SenseAt(0xDF, 512 * 3, 0x05, 0x21, 0x00));  // bank 3 cannot be read
    EXPECT_FALSE(device_->ReadIdentifyBlock());
    EXPECT_EQ(Sent(0xDF).size(), 512u * 3);

    Use("novendor", "dvd-rom");
    // Without the vendor commands the first read fails, and it is the only one sent.
    EXPECT_FALSE(device_->ReadIdentifyBlock());
    EXPECT_EQ(Sent(0xDF).size(), 1u);
}

// Random answers of random length to the laser power and memory reads: a figure or its
// failure value, and nothing read outside what the drive moved.
TEST_F(TimedRunsTest, GarbageAnswersStayInBounds) {
    Use("dvdwriter", "dvd-rom");
    // Every vendor read answers garbage. Each laser figure must stay at or above -1, and
    // ReadIdentifyBlock must finish; its result is ignored.
    drive_->AddFault(SimFault::GarbageTimes(1000000, 5, 0xDF));
    for (int i = 0; i < 50; ++i) EXPECT_GE(device_->GetLaserDecay(i % 2, 0), -1.0);
    device_->ReadIdentifyBlock();
}

}  // namespace
}  // namespace velkor
