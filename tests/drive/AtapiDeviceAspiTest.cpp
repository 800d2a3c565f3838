// The drive object on the ASPI transport: the real manager library, loaded with dlopen from
// the test's folder, runs over the simulated drives.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "drive/AspiLibrary.h"
#include "drive/AtapiDevice.h"
#include "platform/ExecutableFolder.h"
#include "platform/MessageBox.h"
#include "sim/SimMachine.h"

namespace velkor {
namespace {

// An all-zero CDB is opcode 0x00, TEST UNIT READY.
const Cdb12 kTestUnitReady{};
// INQUIRY (0x12) asking for 96 bytes in its allocation length byte.
const Cdb12 kInquiry{0x12, 0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 0};

// The load-failure cases point the library path at files in the test program's own folder.
std::string BesideTest(const std::string& file) { return ExecutableFolder() + file; }

// Every box shown, with whether the manager library was still loaded at that moment.
struct BoxRecorder {
    struct Box {
        std::string Text, Caption;
        MessageBoxIcon Icon;
        bool LibraryLoaded;
    };
    std::vector<Box> boxes;
    ScopedMessageBoxHandler scope{[this](const MessageBoxRequest& b) {
        // RTLD_NOLOAD only reports whether the library is already loaded. The handle it returns
        // holds a reference, which dlclose gives back so the check changes nothing.
        void* still = dlopen(AspiLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (still) dlclose(still);
        boxes.push_back({b.Text, b.Caption, b.Icon, still != nullptr});
    }};
};

class AspiTest : public ::testing::Test {
protected:
    // The library path and the backend override are process-wide; resetting them keeps one test's
    // settings out of the next.
    ~AspiTest() override {
        SetAspiLibraryPath({});
        OverrideAspiBackend(nullptr);
    }

    std::unique_ptr<AtapiDevice> Build() {
        // AspiWhenAvailable takes the manager whenever it loads, unlike PassThrough.
        auto device = std::make_unique<AtapiDevice>(InterfaceMode::AspiWhenAvailable);
        return device;
    }
    // One drive at 1:0:2:0, selected, its log cleared.
    std::unique_ptr<AtapiDevice> OneDrive() {
        // The second address field is the channel (see the discovery test), so this is host
        // adapter 1, target 2, LUN 0.
        drive_ = machine_.AddDrive("/dev/sr0", ScsiAddress{1, 0, 2, 0});
        auto device = Build();
        EXPECT_EQ(device->UseAspi, 1);
        EXPECT_TRUE(device->SelectDrive(0));
        // Discovery and selection send commands of their own; clearing the log leaves only the
        // test's.
        drive_->ClearLog();
        return device;
    }
    std::vector<int64_t> Gaps() const {
        std::vector<int64_t> gaps;
        const auto log = drive_->Log();
        // Gaps in nanoseconds between successive commands, taken from the drive log's timestamps.
        for (size_t i = 1; i < log.size(); ++i) gaps.push_back(log[i].TimeNs - log[i - 1].TimeNs);
        return gaps;
    }

    // Declared first, so its handler is installed before the machine exists and stays until after
    // the machine is gone.
    BoxRecorder boxes_;
    SimMachine machine_;
    std::shared_ptr<SimDrive> drive_;
};

TEST_F(AspiTest, DiscoveryFindsTheDrivesTheScanCanReachInAddressOrder) {
    machine_.AddDrive("/dev/sr0", ScsiAddress{1, 0, 0, 0});
    machine_.AddDrive("/dev/sr1", ScsiAddress{0, 0, 3, 0});
    machine_.AddDrive("/dev/sr2", ScsiAddress{0, 0, 0, 7});
    machine_.AddDrive("/dev/sr3", ScsiAddress{0, 1, 0, 0});  // channel 1: no ASPI address
    machine_.AddDrive("/dev/sr4", ScsiAddress{0, 0, 16, 0});  // beyond the 16 targets scanned
    machine_.AddDrive("/dev/sr5", ScsiAddress{0, 0, 0, 8});   // beyond the 8 units scanned
    machine_.AddDrive("/dev/sr6", std::nullopt);              // no address at all
    machine_.AddDrive("/dev/sr7", ScsiAddress{3, 0, 15, 0});

    // Discovery goes through the manager and lists only drives on channel 0 within 16 targets and
    // 8 LUNs.
    auto device = Build();
    EXPECT_EQ(device->AspiAvailable, 1);
    EXPECT_EQ(device->UseAspi, 1);
    struct Expect {
        int16_t ha, target, lun;
    } expected[] = {{0, 0, 7}, {0, 3, 0}, {1, 0, 0}, {3, 15, 0}};
    ASSERT_EQ(device->GetDriveCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DriveEntry& e = device->Drives[i];
        EXPECT_EQ(e.Present, 1) << i;
        EXPECT_EQ(e.ViaAspi, 1) << i;
        EXPECT_EQ(e.HostAdapter, expected[i].ha) << i;
        EXPECT_EQ(e.Target, expected[i].target) << i;
        EXPECT_EQ(e.Lun, expected[i].lun) << i;
        EXPECT_EQ(e.PathId, 0) << i;
        // Drives reached through the manager have no device path.
        EXPECT_STREQ(e.RootPath, "") << i;
        // The vendor comes from an INQUIRY sent through the manager.
        EXPECT_STREQ(e.VendorId, "VELKOR  ") << i;  // identified through the manager
    }
    // A manager that loads cleanly shows no box.
    EXPECT_TRUE(boxes_.boxes.empty());

    // Selected, commands reach the drive at that address and no other.
    ASSERT_TRUE(device->SelectDrive(3));
    // Index 3 is 3:15:0, the drive at /dev/sr7.
    auto sr7 = machine_.Bus().DriveAt("/dev/sr7");
    sr7->ClearLog();
    EXPECT_TRUE(device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    // Exactly one command went out, and it reached this drive.
    EXPECT_EQ(sr7->Log().size(), 1u);
}

// A drive the user may not open is listed by neither transport, and the errno stays with the
// drive object; a command the kernel refuses keeps its errno on both transports alike.
TEST_F(AspiTest, PermissionErrorsReachLastErrorOnBothTransports) {
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    auto open = machine_.AddDrive("/dev/sr1", ScsiAddress{1, 0, 0, 0});
    // sr0 cannot be opened, so only sr1 (host adapter 1) is listed, and EACCES stays in LastError
    // after construction.
    machine_.Bus().SetOpenError("/dev/sr0", EACCES);
    for (InterfaceMode mode : {InterfaceMode::PassThrough, InterfaceMode::AspiWhenAvailable}) {
        SCOPED_TRACE(static_cast<int>(mode));
        AtapiDevice device(mode);
        ASSERT_EQ(device.GetDriveCount(), 1);
        EXPECT_EQ(device.Drives[0].HostAdapter, 1);
        EXPECT_EQ(device.LastError, static_cast<uint32_t>(EACCES));

        ASSERT_TRUE(device.SelectDrive(0));
        // The first command with opcode 0xDF fails in the platform with EPERM.
        open->AddFault(SimFault::PlatformErrorAt(0xDF, 1, EPERM));
        EXPECT_FALSE(device.VendorDF01(0));
        EXPECT_EQ(device.LastError, static_cast<uint32_t>(EPERM));
        // The fault covered one command only, so the next one succeeds.
        EXPECT_TRUE(device.TestUnitReady());
    }
}

TEST_F(AspiTest, PassThroughModeStillTestsTheManagerButDoesNotUseIt) {
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    AtapiDevice device(InterfaceMode::PassThrough);
    // The manager's availability is still probed, but the manager is not kept loaded and the drive
    // goes through pass-through.
    EXPECT_EQ(device.AspiAvailable, 1);
    EXPECT_EQ(device.UseAspi, 0);
    EXPECT_EQ(device.AspiModule, nullptr);
    EXPECT_EQ(device.Drives[0].ViaAspi, 0);
}

TEST_F(AspiTest, SeventeenthDriveIsIgnored) {
    // Seventeen drives, eight targets per host adapter. Index 15 is 1:7, the sixteenth drive, and
    // the seventeenth at 2:0 finds no room in the table.
    for (int i = 0; i < 17; ++i)
        machine_.AddDrive("/dev/sr" + std::to_string(i), ScsiAddress{i / 8, 0, i % 8, 0});
    auto device = Build();
    ASSERT_EQ(device->GetDriveCount(), 16);
    EXPECT_EQ(device->Drives[15].HostAdapter, 1);
    EXPECT_EQ(device->Drives[15].Target, 7);
    EXPECT_FALSE(device->IsDrivePresent(16));
}

TEST_F(AspiTest, OutcomeOfOneCommand) {
    struct Case {
        const char* name;
        std::optional<SimFault> fault;
        bool result;
        CommandStatus status;
        uint32_t transferred;
        uint8_t key, asc, ascq;
        uint8_t timedOut;
        size_t sent;
    } cases[] = {
        {"good", std::nullopt, true, CommandStatus::Good, 96, 0, 0, 0, 0, 1},
        {"short answer counts as the length asked", SimFault::ShortAnswerAt(0x12, 1, 36), true,
         CommandStatus::Good, 96, 0, 0, 0, 0, 1},
        {"sense", SimFault::SenseAt(0x12, 1, 5, 0x24, 0x01), false, CommandStatus::CheckCondition, 0, 5,
         0x24, 0x01, 0, 1},
        {"reservation conflict", SimFault::ReservationConflictTimes(1), false, CommandStatus::Failed, 0,
         0, 0, 0, 0, 1},
        {"time-out", SimFault::TimeOutAt(0x12, 1), false, CommandStatus::Failed, 0, 0, 0, 0, 1, 1},
    };
    // One device serves every case. Faults and log are reset each time, and every case sends
    // exactly one command with no retry.
    auto device = OneDrive();
    for (const auto& c : cases) {
        drive_->ClearFaults();
        drive_->ClearLog();
        if (c.fault) drive_->AddFault(*c.fault);
        EXPECT_EQ(device->ExecuteCommand(kInquiry, TransferDirection::In, 96), c.result) << c.name;
        // A short answer still reports the 96 bytes asked for; a reservation conflict or a
        // time-out fails without sense.
        const CommandRecord& r = device->LastCommand;
        EXPECT_EQ(r.Status, c.status) << c.name;
        EXPECT_EQ(r.Transferred, c.transferred) << c.name;
        EXPECT_EQ(r.SenseKey, c.key) << c.name;
        EXPECT_EQ(r.Asc, c.asc) << c.name;
        EXPECT_EQ(r.Ascq, c.ascq) << c.name;
        EXPECT_EQ(r.TimedOut, c.timedOut) << c.name;
        EXPECT_EQ(r.Cdb, kInquiry) << c.name;
        EXPECT_EQ(drive_->Log().size(), c.sent) << c.name;
    }
    // The time-out flag goes with the next command.
    drive_->ClearFaults();
    // The next command clears the time-out flag, and a command without data reports 0 bytes
    // transferred.
    EXPECT_TRUE(device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    EXPECT_EQ(device->LastCommand.TimedOut, 0);
    EXPECT_EQ(device->LastCommand.Transferred, 0u);
}

TEST_F(AspiTest, DataReachesTheBuffersBothWays) {
    auto device = OneDrive();
    ASSERT_TRUE(device->ExecuteCommand(kInquiry, TransferDirection::In, 96));
    // The INQUIRY data from byte 8 on begins with the vendor.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(device->ReadBuf.get()) + 8, 6), "VELKOR");

    std::vector<uint8_t> got;
    // The handler for MODE SELECT(10), opcode 0x55, keeps the bytes the drive received.
    drive_->Handle(0x55, [&](SimDrive&, const ScsiRequest& r) {
        got.assign(r.Data, r.Data + r.Length);
        return SimAnswer::Good(r.Length);
    });
    for (int i = 0; i < 8; ++i) device->WriteBuf[i] = static_cast<uint8_t>(0xC0 + i);
    // Byte 8 gives the parameter list length, 8 bytes here; 0x10 in byte 1 is the page format bit.
    const Cdb12 modeSelect{0x55, 0x10, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    ASSERT_TRUE(device->ExecuteCommand(modeSelect, TransferDirection::Out, 8));
    EXPECT_EQ(got, (std::vector<uint8_t>{0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7}));
    const auto log = drive_->Log();
    // An out transfer is logged as such.
    EXPECT_EQ(log.back().Direction, DataDirection::Out);

    // Direction in with length 0 goes without a buffer.
    ASSERT_TRUE(device->ExecuteCommand(kInquiry, TransferDirection::In, 0));
    // Direction in with length 0 sends no data buffer.
    EXPECT_FALSE(drive_->Log().back().HadData);
}

TEST_F(AspiTest, RetriesOfCheckConditionWithoutSenseAndOfBusy) {
    struct Case {
        const char* name;
        SimFault fault;
        bool result;
        CommandStatus status;
        size_t sent;
        int64_t pauseMs;
    } cases[] = {
        {"check without sense, gives up", SimFault::CheckWithoutSenseTimes(100), false,
         CommandStatus::CheckCondition, 6, 10},
        {"check without sense, then good", SimFault::CheckWithoutSenseTimes(5), true, CommandStatus::Good, 6,
         10},
        {"busy, gives up", SimFault::BusyTimes(100), false, CommandStatus::Failed, 6, 1000},
        {"busy, then good", SimFault::BusyTimes(5), true, CommandStatus::Good, 6, 1000},
        {"busy twice", SimFault::BusyTimes(2), true, CommandStatus::Good, 3, 1000},
    };
    // Each fault kind has its own pause: 10 ms between retries of a check without sense, 1000 ms
    // between busy retries. At most five retries follow the first send, six sends in all, and
    // "busy twice" succeeds on the third.
    auto device = OneDrive();
    for (const auto& c : cases) {
        drive_->ClearFaults();
        drive_->ClearLog();
        drive_->AddFault(c.fault);
        EXPECT_EQ(device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0), c.result) << c.name;
        EXPECT_EQ(device->LastCommand.Status, c.status) << c.name;
        EXPECT_EQ(drive_->Log().size(), c.sent) << c.name;
        // Each gap is the pause plus the drive's own (sub-millisecond) time.
        for (int64_t gap : Gaps()) {
            // Each gap is at least the pause and less than one millisecond over it.
            EXPECT_GE(gap, c.pauseMs * 1'000'000) << c.name;
            EXPECT_LT(gap, (c.pauseMs + 1) * 1'000'000) << c.name;
        }
    }
}

TEST_F(AspiTest, BusyAndCheckRetriesAreCountedApart) {
    auto device = OneDrive();
    SimFault check = SimFault::CheckWithoutSenseTimes(5);
    SimFault busy = SimFault::BusyTimes(5);
    // The busy answers start at the sixth send, once the five checks are used up.
    busy.At = 6;  // after the five checks
    drive_->AddFault(check);
    drive_->AddFault(busy);
    EXPECT_TRUE(device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    // Five checks, five busy answers and the good answer make eleven sends. So each kind has its
    // own budget of five retries rather than one shared count.
    EXPECT_EQ(drive_->Log().size(), 11u);
}

TEST_F(AspiTest, SetTimeoutTellsEveryAdapterInHalfSeconds) {
    auto device = OneDrive();
    // The manager keeps the timeout in half-seconds, so 10 s becomes 20.
    device->SetTimeout(10.0f);
    EXPECT_FLOAT_EQ(device->Timeout, 10.0f);
    // Adapter 0, adapter 1 and ASPI_ALL each report the same value.
    for (uint8_t ha : {uint8_t{0}, uint8_t{1}, uint8_t{ASPI_ALL}}) {
        SRB_GetSetTimeouts get{};
        get.SRB_Cmd = SC_GETSET_TIMEOUTS;
        get.SRB_HaId = ha;
        get.SRB_Flags = SRB_DIR_IN;
        get.SRB_Target = 2;
        get.SRB_Lun = 0;
        // Asks the manager directly through its send entry point.
        device->SendCommandEntry(&get);
        EXPECT_EQ(get.SRB_Status, SS_COMP);
        EXPECT_EQ(uint32_t{get.SRB_Timeout}, 20u) << int(ha);
    }
    // The drive gets it with each command.
    std::optional<uint32_t> seen;
    drive_->Handle(0x00, [&](SimDrive&, const ScsiRequest& r) {
        seen = r.TimeoutSeconds;
        return SimAnswer::Good();
    });
    ASSERT_TRUE(device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    // The drive receives the timeout as 10 seconds.
    EXPECT_EQ(seen, 10u);
}

// A manager that takes every request and never finishes it.
uint32_t NeverFinishes(void*) { return SS_PENDING; }

TEST_F(AspiTest, ARequestThatNeverFinishesTimesOutInsteadOfHanging) {
    auto device = OneDrive();
    // Kept to restore the working manager afterwards.
    auto send = device->SendCommandEntry;
    device->SendCommandEntry = NeverFinishes;
    // A short wait bounds how long ExecuteCommand waits on a request the manager leaves pending.
    device->Timeout = 0.05f;  // real time: the wait guards against a manager that never answers
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->ExecuteCommand(kInquiry, TransferDirection::In, 96));
    // A generous bound: the point is only that the call returns.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(device->LastCommand.Status, CommandStatus::Failed);
    EXPECT_EQ(device->LastCommand.TimedOut, 1);
    EXPECT_EQ(device->LastCommand.Transferred, 0u);

    device->SendCommandEntry = send;
    // With both restored, the next command succeeds and clears the time-out flag.
    device->Timeout = AtapiDevice::kDefaultTimeout;
    EXPECT_TRUE(device->ExecuteCommand(kInquiry, TransferDirection::In, 96));
    EXPECT_EQ(device->LastCommand.TimedOut, 0);
}

TEST_F(AspiTest, NoDriveSelectedLeavesTheRecordAlone) {
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    // Build selects no drive, unlike OneDrive.
    auto device = Build();
    device->LastCommand.SenseKey = 9;
    EXPECT_FALSE(device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    // Without a selected drive, the failure does not touch LastCommand.
    EXPECT_EQ(device->LastCommand.SenseKey, 9);
    // In throw mode, the same failure raises TransportFailed instead.
    device->ThrowOnError = 1;
    try {
        device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ErrCodeException& e) {
        EXPECT_EQ(e.Code(), device_error::TransportFailed);
    }
}

TEST_F(AspiTest, ThrowModeRaisesTheCodeOfTheFailure) {
    struct Case {
        const char* name;
        SimFault fault;
        DeviceErrorCode code;
    } cases[] = {
        {"sense key", SimFault::SenseAt(0x00, 1, 3, 0x11, 0), 3},
        {"busy", SimFault::BusyTimes(100), device_error::BusyAfterRetries},
        {"check without sense", SimFault::CheckWithoutSenseTimes(100), device_error::NoSenseAfterRetries},
        {"reservation conflict", SimFault::ReservationConflictTimes(1), device_error::ReservationConflict},
        {"time-out", SimFault::TimeOutAt(0x00, 1), device_error::TimedOut},
    };
    // A sense failure throws its sense key as the code (3 here). Busy and check-without-sense
    // throw only once their retries run out.
    auto device = OneDrive();
    device->ThrowOnError = 1;
    for (const auto& c : cases) {
        drive_->ClearFaults();
        drive_->AddFault(c.fault);
        try {
            device->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ErrCodeException& e) {
            EXPECT_EQ(e.Code(), c.code) << c.name;
        }
    }
}

TEST_F(AspiTest, LoadFailuresShowTheirBoxAndLeaveNothingLoaded) {
    struct Case {
        const char* name;
        std::string library;
        std::optional<uint8_t> supportStatus;
        const char* text;
        const char* caption;
        bool loadedDuringBox;
    } cases[] = {
        {"library missing", BesideTest("libwnaspi32-missing.so"), std::nullopt,
         "LoadLibrary:\nWNASPI32.DLL not found.", "Error FS 002", false},
        {"support info missing", BesideTest("libwnaspi32-without-support-info.so"), std::nullopt,
         "GetProcAddress:\nGetASPI32SupportInfo not fount.", "Error FS 003", false},
        {"send missing", BesideTest("libwnaspi32-without-send.so"), std::nullopt,
         "GetProcAddress:\npfnSendASPI32Command not found.", "Error FS 004", false},
        {"old manager", {}, SS_OLD_MANAGER, "Old ASPI manager.", "GetASPISupportInfo:", true},
        {"real mode", {}, SS_ILLEGAL_MODE, "ASPI for Windows does not support real mode.",
         "GetASPISupportInfo:", true},
        {"no manager", {}, SS_NO_ASPI, "Could not find the ASPI manager.", "GetASPISupportInfo:", true},
        {"other status", {}, SS_ERR, "Error initializing ASPI.", "GetASPISupportInfo:", true},
        {"pending status", {}, SS_PENDING, "Error initializing ASPI.", "GetASPISupportInfo:", true},
    };
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    AtapiDevice device(InterfaceMode::PassThrough);
    // The first three cases point the path at a missing library or at libraries lacking an entry
    // point. The rest keep the default library and override only the support status it reports.
    for (const auto& c : cases) {
        SetAspiLibraryPath(c.library);
        // Static, because the support-status lambda captures nothing.
        static uint8_t status;
        VelkorAspiBackend backend{};
        if (c.supportStatus) {
            status = *c.supportStatus;
            backend.SupportStatus = [](void*) { return status; };
            OverrideAspiBackend(&backend);
        } else {
            OverrideAspiBackend(nullptr);
        }
        boxes_.boxes.clear();
        // Testing for the manager is silent; only LoadASPI shows a box.
        EXPECT_FALSE(device.IsASPIAvailable()) << c.name;
        EXPECT_TRUE(boxes_.boxes.empty()) << c.name << ": the test is silent";
        EXPECT_FALSE(device.LoadASPI()) << c.name;
        // Each failure shows exactly one box.
        ASSERT_EQ(boxes_.boxes.size(), 1u) << c.name;
        const auto& box = boxes_.boxes[0];
        EXPECT_EQ(box.Text, c.text) << c.name;
        EXPECT_EQ(box.Caption, c.caption) << c.name;
        EXPECT_EQ(box.Icon, MessageBoxIcon::Error) << c.name;
        // Status failures show the box while the library is still loaded; load and lookup failures
        // have nothing loaded by then.
        EXPECT_EQ(box.LibraryLoaded, c.loadedDuringBox) << c.name;
        // Every failure leaves the module and both entry points null.
        EXPECT_EQ(device.AspiModule, nullptr) << c.name;
        EXPECT_EQ(device.GetSupportInfoEntry, nullptr) << c.name;
        EXPECT_EQ(device.SendCommandEntry, nullptr) << c.name;
    }
}

TEST_F(AspiTest, WithoutTheManagerThereAreNoDrivesAndCommandsFailCleanly) {
    // A platform that must use ASPI whatever the mode, and the library is gone.
    ScopedPlatformNT notNt(false);
    // Not NT forces ASPI even in pass-through mode, and the library path points at a missing file.
    SetAspiLibraryPath(BesideTest("libwnaspi32-missing.so"));
    machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    AtapiDevice device(InterfaceMode::PassThrough);
    // ASPI is chosen though unavailable, so one FS 002 box shows and no drives are listed.
    EXPECT_EQ(device.UseAspi, 1);
    EXPECT_EQ(device.AspiAvailable, 0);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "Error FS 002");
    EXPECT_EQ(device.GetDriveCount(), 0);

    // Even with an address put in by hand, nothing calls into the missing manager.
    device.HostAdapter = device.Target = device.Lun = 0;
    // The command fails as Failed without calling into the absent manager.
    EXPECT_FALSE(device.ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    EXPECT_EQ(device.LastCommand.Status, CommandStatus::Failed);
    // SetTimeout still records the value even with no manager to tell.
    device.SetTimeout(5.0f);
    EXPECT_FLOAT_EQ(device.Timeout, 5.0f);
}

TEST_F(AspiTest, TheManagerIsLoadedOnlyFromAPathNeverByASearchedName) {
    // The default is the file beside the program.
    EXPECT_EQ(AspiLibraryPath(), BesideTest("libwnaspi32.so"));
    // Keep the real library loaded: a bare name would then be found by its soname, as it
    // would be found in LD_LIBRARY_PATH or the system's folders.
    void* real = dlopen(BesideTest("libwnaspi32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // The real library, loaded by path, stays loaded until the end of the test.
    ASSERT_NE(real, nullptr);
    // With the library loaded, the bare name resolves through its soname.
    ASSERT_NE(dlopen("libwnaspi32.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    dlclose(real);  // the one extra reference of the check above

    // A bare name is refused even though the dynamic loader could find it.
    SetAspiLibraryPath("libwnaspi32.so");
    EXPECT_EQ(OpenAspiLibrary(), nullptr);
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_FALSE(device.IsASPIAvailable());
    EXPECT_FALSE(device.LoadASPI());
    // The refusal shows the missing-library box.
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "Error FS 002");
    // Drops the test's own load of the library.
    dlclose(real);
}

TEST_F(AspiTest, NotNtUsesTheManagerEvenInPassThroughMode) {
    ScopedPlatformNT notNt(false);
    // On a non-NT platform the manager is used in pass-through mode too, and its drive at host
    // adapter 2 answers INQUIRY without any box.
    machine_.AddDrive("/dev/sr0", ScsiAddress{2, 0, 1, 0});
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_EQ(device.UseAspi, 1);
    ASSERT_EQ(device.GetDriveCount(), 1);
    EXPECT_EQ(device.Drives[0].HostAdapter, 2);
    ASSERT_TRUE(device.SelectDrive(0));
    EXPECT_TRUE(device.ExecuteCommand(kInquiry, TransferDirection::In, 96));
    EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace velkor
