/*
 * Checks SimDrive's answers to SCSI commands, its command log, its scripted faults, and the SimBus
 * that lists and opens drives. Each test builds a SimMachine, whose virtual clock times the
 * commands, and adds drives from DriveModel and DiscModel profiles. Requests go through Send,
 * which wraps Execute. Answers are checked against fields the standard fixes, against QEMU's ATAPI
 * answers, and against limits such as the allocation length and the parameter-list length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

// One command's outcome, together with the buffer the drive wrote into.
struct Sent {
    ScsiOutcome Outcome;
    std::vector<uint8_t> Data;
};

// Prefills the buffer with 0xEE so bytes the drive leaves untouched stand out. A zero length sends
// no buffer and the None direction. The timeout, in seconds, defaults to 30.
Sent Send(SimDrive& drive, std::array<uint8_t, 12> cdb, uint32_t length = 0, uint32_t timeout = 30) {
    Sent sent;
    sent.Data.assign(length, 0xEE);
    ScsiRequest r;
    r.Cdb = cdb;
    r.Direction = length ? DataDirection::In : DataDirection::None;
    r.Data = length ? sent.Data.data() : nullptr;
    r.Length = length;
    r.TimeoutSeconds = timeout;
    sent.Outcome = drive.Execute(r);
    return sent;
}

// An all-zero CDB is TEST UNIT READY. The INQUIRY and REQUEST SENSE CDBs carry allocation lengths
// of 96 and 18 in byte 4.
const std::array<uint8_t, 12> kTur{};
const std::array<uint8_t, 12> kInquiry{0x12, 0, 0, 0, 96};
const std::array<uint8_t, 12> kRequestSense{0x03, 0, 0, 0, 18};

// Fields the standard reserves or fixes, on every disc: the current capacity descriptor's byte 4
// keeps bits 7-2 clear, and a complete disc has no last possible lead-out (FF:FF:FF).
TEST(SimDrive, EveryDiscAnswersWithinTheStandard) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{}, *DriveProfile("dvdwriter"));
    for (const std::string& name : DiscProfileNames()) {
        SCOPED_TRACE(name);
        drive->LoadDisc(*DiscProfile(name));
        // READ FORMAT CAPACITIES with a 252-byte allocation length. The descriptor follows a
        // 4-byte header, so its byte 4 is data byte 8, checked only when the whole 8-byte
        // descriptor came back.
        Sent formats = Send(*drive, {0x23, 0, 0, 0, 0, 0, 0, 0, 252}, 252);
        if (formats.Outcome.Transferred >= 12) {
            EXPECT_EQ(formats.Data[8] & 0xFC, 0);
        }
        // READ DISC INFORMATION: disc status 2 in the low bits of byte 2 means complete, and bytes
        // 21 to 23 hold the last possible lead-out.
        Sent info = Send(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34}, 34);
        if (info.Outcome.Transferred >= 24 && (info.Data[2] & 3) == 2) {
            EXPECT_EQ((std::array{info.Data[21], info.Data[22], info.Data[23]}), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
        }
    }
}

TEST(SimDrive, AnswersTheCoreCommands) {
    SimMachine machine;
    DriveModel plextor;
    plextor.Vendor = "PLEXTOR";
    plextor.Product = "DVDR   PX-716A";
    plextor.Revision = "1.11";
    plextor.VendorSpecific = "07/05/04";
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{1, 0, 0, 0}, plextor);
    Sent tur = Send(*drive, kTur);
    EXPECT_TRUE(tur.Outcome.Completed);
    EXPECT_EQ(tur.Outcome.Status, scsi_status::Good);

    Sent inq = Send(*drive, kInquiry, 96);
    EXPECT_EQ(inq.Outcome.Transferred, 96u);
    EXPECT_EQ(inq.Data[0], 5);
    // Vendor, product and revision fill bytes 8 to 35 as 8, 16 and 4 characters padded with
    // spaces: PLEXTOR plus one space, then the product plus two.
    EXPECT_EQ(std::string(inq.Data.begin() + 8, inq.Data.begin() + 36), "PLEXTOR DVDR   PX-716A  1.11");
    // Read as a C string, so the drive must write a zero after the vendor-specific text; an
    // untouched byte would still be 0xEE.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inq.Data.data()) + 36), "07/05/04");

    // The allocation length bounds the answer.
    Sent shortInq = Send(*drive, {0x12, 0, 0, 0, 36}, 96);
    EXPECT_EQ(shortInq.Outcome.Transferred, 36u);

    // Without a medium, TEST UNIT READY fails with 18 bytes of sense whose key and code stand for
    // the missing medium.
    drive->SetMediumPresent(false);
    Sent empty = Send(*drive, kTur);
    EXPECT_EQ(empty.Outcome.Status, scsi_status::CheckCondition);
    EXPECT_EQ(empty.Outcome.SenseLength, 18);
    EXPECT_EQ(empty.Outcome.Sense[2], 0x02);
    EXPECT_EQ(empty.Outcome.Sense[12], 0x3A);

    // REQUEST SENSE reports the sense of the command before it, then nothing.
    Sent sense = Send(*drive, kRequestSense, 18);
    EXPECT_EQ(sense.Outcome.Status, scsi_status::Good);
    EXPECT_EQ(sense.Data[2], 0x02);
    EXPECT_EQ(sense.Data[12], 0x3A);
    // A command in between clears the pending sense, so the next REQUEST SENSE reports key 0.
    Send(*drive, kInquiry, 96);
    EXPECT_EQ(Send(*drive, kRequestSense, 18).Data[2], 0x00);

    // An opcode the drive does not handle gives sense key 5 with code 0x20.
    Sent unknown = Send(*drive, {0xF1}, 0);
    EXPECT_EQ(unknown.Outcome.Sense[2], 0x05);
    EXPECT_EQ(unknown.Outcome.Sense[12], 0x20);
}

// A drive that reads READ TOC's format from byte 9 answers the ATIP request (format 4 in byte
// 2) with its table of contents, byte for byte what QEMU's ATAPI drive sends for a data CD of
// 153945 blocks (but for the lead-out's control nibble, which QEMU sets to 6).
TEST(SimDrive, ATocFormatInByte9AnswersTheAtipRequestWithTheToc) {
    SimMachine machine;
    DriveModel model = *DriveProfile("dvdrom");
    model.TocFormatInByte9 = true;
    // Capacity, recorded end and the only track are all set to 153945 blocks to match the QEMU
    // answer.
    DiscModel disc = *DiscProfile("cd-rom");
    disc.Capacity = disc.RecordedEnd = disc.Tracks[0].Size = 153945;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{}, model, disc);
    const Sent atip = Send(*drive, {0x43, 0, 0x04, 0, 0, 0, 0, 0, 24}, 24);
    EXPECT_EQ(atip.Outcome.Status, scsi_status::Good);
    ASSERT_EQ(atip.Outcome.Transferred, 20u);
    // The header 0x0012 counts the 18 bytes after the length field, and first and last track are
    // both 1. Then come descriptors for track 1 at block 0 and for the lead-out 0xAA at 0x025959,
    // which is 153945.
    EXPECT_EQ(std::vector<uint8_t>(atip.Data.begin(), atip.Data.begin() + 20),
              (std::vector<uint8_t>{0, 0x12, 1, 1, 0, 0x14, 1, 0, 0, 0, 0, 0, 0, 0x14, 0xAA, 0, 0, 2, 0x59, 0x59}));
    // Byte 9 bits 7-6 choose: 2 is the full TOC, whatever byte 2 says.
    const Sent full = Send(*drive, {0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 0xFF, 0x80}, 0xFF);
    // Four 11-byte full-TOC entries follow the 4-byte header.
    EXPECT_EQ(full.Outcome.Transferred, 4u + 4 * 11);
}

// Each logged command carries the virtual time it started. Here the INQUIRY starts 200000 ns after
// TEST UNIT READY and the clock ends at 700000 ns, so the INQUIRY took 0.5 ms.
TEST(SimDrive, LogsEveryCommandWithItsVirtualTime) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{});
    const int64_t start = machine.Clock().Ticks();
    Send(*drive, kTur);
    Send(*drive, kInquiry, 96);
    const std::vector<SimCommand> log = drive->Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].TimeNs, start);
    EXPECT_EQ(log[1].TimeNs, start + 200'000);  // TEST UNIT READY takes 0.2 ms
    EXPECT_EQ(log[1].Cdb, kInquiry);
    EXPECT_EQ(log[1].Length, 96u);
    EXPECT_TRUE(log[1].HadData);
    EXPECT_FALSE(log[0].HadData);
    EXPECT_EQ(machine.Clock().Ticks(), start + 700'000);
    EXPECT_EQ(drive->CountOf(0x12), 1);
}

// Each fault strikes one of five INQUIRYs, and every other INQUIRY must come back good with all 96
// bytes. A fault given -1 for the opcode strikes whichever command comes, here INQUIRY and, in the
// next test, TEST UNIT READY.
TEST(SimDrive, ScriptedFaults) {
    struct Case {
        const char* name;
        SimFault fault;
        int hitAt;  // which of five INQUIRYs is hit (1-based), 0 for each of the first n
        bool completed;
        uint8_t status;
        uint8_t senseKey;
        uint32_t transferred;
    } cases[] = {
        {"sense at the 3rd", SimFault::SenseAt(0x12, 3, 0x03, 0x11, 0x00), 3, true, 0x02, 0x03, 0},
        {"busy", SimFault::BusyTimes(1), 1, true, scsi_status::Busy, 0, 0},
        {"check without sense", SimFault::CheckWithoutSenseTimes(1), 1, true, 0x02, 0, 0},
        {"reservation conflict", SimFault::ReservationConflictTimes(1), 1, true, 0x18, 0, 0},
        {"short answer", SimFault::ShortAnswerAt(0x12, 2, 10), 2, true, 0x00, 0, 10},
        {"time-out", SimFault::TimeOutAt(0x12, 4), 4, false, 0x00, 0, 0},
        {"platform error", SimFault::PlatformErrorAt(-1, 1, EPERM), 1, false, 0x00, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimMachine machine;
        auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{});
        drive->AddFault(c.fault);
        for (int i = 1; i <= 5; ++i) {
            Sent s = Send(*drive, kInquiry, 96);
            if (i != c.hitAt) {
                EXPECT_EQ(s.Outcome.Status, scsi_status::Good) << i;
                EXPECT_EQ(s.Outcome.Transferred, 96u) << i;
                continue;
            }
            EXPECT_EQ(s.Outcome.Completed, c.completed);
            EXPECT_EQ(s.Outcome.Status, c.status);
            // The sense key is the low four bits of byte 2.
            EXPECT_EQ(s.Outcome.Sense[2] & 0x0F, c.senseKey);
            EXPECT_EQ(s.Outcome.Transferred, c.transferred);
        }
    }
}

TEST(SimDrive, FaultsRepeatAndTimeOutsTakeTheirTime) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{});
    // A fault given a count repeats for that many commands, after which the drive answers
    // normally.
    drive->AddFault(SimFault::BusyTimes(3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Send(*drive, kTur).Outcome.Status, scsi_status::Busy);
    EXPECT_EQ(Send(*drive, kTur).Outcome.Status, scsi_status::Good);

    drive->AddFault(SimFault::TimeOutAt(-1, 1));
    const int64_t before = machine.Clock().Ticks();
    // A time-out costs the request's full 7-second timeout in virtual time. It reports host status
    // 0x03, the value ReadSgIoOutcome reads as a time-out.
    Sent s = Send(*drive, kTur, 0, 7);
    EXPECT_TRUE(s.Outcome.TimedOut);
    EXPECT_EQ(s.Outcome.HostStatus, 0x03);
    EXPECT_EQ(machine.Clock().Ticks() - before, 7'000'000'000);
    EXPECT_TRUE(drive->Log().back().TimedOut);

    // The eject strikes the next TEST UNIT READY, which already sees no medium, and the medium
    // stays gone afterwards.
    drive->AddFault(SimFault::EjectAt(0x00, 1));
    EXPECT_EQ(Send(*drive, kTur).Outcome.Sense[12], 0x3A);
    EXPECT_FALSE(drive->MediumPresent());
}

TEST(SimBus, ListsOpensAndDescribesItsDrives) {
    SimMachine machine;
    machine.AddDrive("/dev/sr0", ScsiAddress{1, 0, 0, 0});
    DriveModel disk;
    disk.DeviceType = 0;
    machine.Bus().AddDrive("/dev/sg5", ScsiAddress{1, 0, 1, 0}, disk);
    machine.Bus().AddDrive("/dev/sr1", std::nullopt, DriveModel{}, bus_type::Usb);
    SimBus& bus = machine.Bus();
    // ListCdRoots leaves out the drive whose DeviceType is 0, and a drive added without an address
    // answers no address query. Byte 28 of the storage descriptor holds the bus type, which is
    // Atapi unless one is given.
    EXPECT_EQ(bus.ListCdRoots(), (std::vector<std::string>{"/dev/sr0", "/dev/sr1"}));
    EXPECT_EQ(bus.QueryAddress("/dev/sr0")->Host, 1);
    EXPECT_FALSE(bus.QueryAddress("/dev/sr1"));
    EXPECT_EQ(bus.QueryStorageDescriptor("/dev/sr1")[28], bus_type::Usb);
    EXPECT_EQ(bus.QueryStorageDescriptor("/dev/sr0")[28], bus_type::Atapi);

    int error = -1;
    {
        // An open device counts against its drive until it is destroyed at the end of this scope.
        std::unique_ptr<ScsiDevice> device = bus.Open("/dev/sr0", &error);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(bus.DriveAt("/dev/sr0")->OpenDevices(), 1);
    }
    EXPECT_EQ(bus.DriveAt("/dev/sr0")->OpenDevices(), 0);
    // SetOpenError makes later opens fail with the given errno, and a path with no drive fails
    // with ENOENT.
    bus.SetOpenError("/dev/sr0", EACCES);
    EXPECT_EQ(bus.Open("/dev/sr0", &error), nullptr);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(bus.Open("/dev/sr7", &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    // Building a SimMachine installs its bus as the current drive bus.
    EXPECT_EQ(CurrentDriveBus().get(), &bus);
}

// MODE SELECT reads only what its parameter list holds: a list cut before the write type is
// a parameter list error, never a read past it.
TEST(SimDrive, ModeSelectStaysInsideItsParameterList) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    const std::vector<uint8_t> header(8, 0);
    struct Case {
        std::vector<uint8_t> page;  // after the 8-byte header
        bool accepted;
    } cases[] = {
        {{}, false},
        {{0x05}, false},
        {{0x05, 0x32}, false},
        {{0x05, 0x32, 0x41}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.size());
        std::vector<uint8_t> list = header;
        list.insert(list.end(), c.page.begin(), c.page.end());
        // Exactly the list: a read past it is out of bounds.
        const auto data = std::make_unique<uint8_t[]>(list.size());
        std::copy(list.begin(), list.end(), data.get());
        ScsiRequest r;
        // MODE SELECT(10), with the parameter list length in byte 8 set to exactly the list's
        // size.
        r.Cdb = {0x55, 0x10, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(list.size()), 0, 0, 0};
        r.Direction = DataDirection::Out;
        r.Data = data.get();
        r.Length = static_cast<uint32_t>(list.size());
        const ScsiOutcome outcome = drive->Execute(r);
        // The page must hold at least three bytes after the header. The third is stored as byte 2
        // of the model's write parameters.
        if (c.accepted) {
            EXPECT_EQ(outcome.Status, scsi_status::Good);
            EXPECT_EQ(drive->Model().Control.WriteParameters[2], 0x41);
        } else {
            EXPECT_EQ(outcome.Status, scsi_status::CheckCondition);
            EXPECT_EQ(outcome.Sense[12], 0x26);  // invalid field in parameter list
        }
    }
}

}  // namespace
}  // namespace velkor
