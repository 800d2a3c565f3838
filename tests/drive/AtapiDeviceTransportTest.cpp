/*
 * Pins down what ExecuteCommand records and returns for each kind of drive answer, with and
 * without throwing on errors, and how it refuses commands it cannot send. A command goes through
 * the device's read or write buffer to a simulated drive. LastCommand holds the outcome, LastError
 * an error code, and the drive's log shows what actually arrived. Buffer growth under a failing
 * allocator, the bounded command log, WaitNoUnitAttention and the saved throw flag are checked as
 * well.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "drive/AtapiDevice.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

// TEST UNIT READY is all zeros. INQUIRY asks for 96 bytes in byte 4, and READ(10) of LBA 0 asks
// for 64 blocks in bytes 7 and 8.
const Cdb12 kTestUnitReady{};
const Cdb12 kInquiry{0x12, 0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 0};
const Cdb12 kRead10Of64{0x28, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0};

class Transport : public SimDriveFixture {
protected:
    void SetUp() override { Use(DriveModel{}); }
};

TEST_F(Transport, GoodCommandReportsBytesMovedAndDuration) {
    ASSERT_TRUE(device_->ExecuteCommand(kInquiry, TransferDirection::In, 96));
    const CommandRecord& r = device_->LastCommand;
    EXPECT_EQ(r.Status, CommandStatus::Good);
    EXPECT_EQ(r.Transferred, 96u);
    EXPECT_EQ(r.Cdb, kInquiry);
    EXPECT_EQ(r.TimedOut, 0);
    EXPECT_DOUBLE_EQ(r.Seconds, 0.0005);  // the drive's modelled duration on the virtual clock
    // Bytes 8 to 13 of the INQUIRY answer are the start of the default model's vendor field.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(device_->ReadBuf.get()) + 8, 6), "VELKOR");
    // The time-out sent to the drive is the default 108000 seconds.
    EXPECT_EQ(drive_->Log().back().TimeoutSeconds, 108000u);
}

// Each case plants one fault on the INQUIRY and checks the status, sense, bytes moved, time-out
// flag and LastError, plus the exception code when ThrowOnError is set.
TEST_F(Transport, OutcomeRules) {
    struct Case {
        const char* name;
        SimFault fault;
        CommandStatus status;
        uint8_t key, asc, ascq;
        uint32_t transferred;
        uint8_t timedOut;
        uint32_t lastError;
        DeviceErrorCode thrown;
    } cases[] = {
        {"sense key 5", SimFault::SenseAt(0x12, 1, 0x05, 0x24, 0x00), CommandStatus::CheckCondition, 5, 0x24, 0, 0, 0, 0, 5},
        {"unit attention", SimFault::SenseAt(0x12, 1, 0x06, 0x29, 0x00), CommandStatus::CheckCondition, 6, 0x29, 0, 0, 0, 0, 6},
        {"check condition without sense", SimFault::CheckWithoutSenseTimes(1), CommandStatus::CheckCondition, 0, 0, 0, 0, 0, 0, 255},
        {"busy", SimFault::BusyTimes(1), CommandStatus::Failed, 0, 0, 0, 0, 0, 0, 237},
        {"reservation conflict", SimFault::ReservationConflictTimes(1), CommandStatus::Failed, 0, 0, 0, 0, 0, 0, 238},
        {"time-out", SimFault::TimeOutAt(0x12, 1), CommandStatus::Failed, 0, 0, 0, 0, 1, 121, 250},
        {"no permission", SimFault::PlatformErrorAt(0x12, 1, EPERM), CommandStatus::Failed, 0, 0, 0, 0, 0, EPERM, 242},
        {"short answer", SimFault::ShortAnswerAt(0x12, 1, 36), CommandStatus::Good, 0, 0, 0, 36, 0, 0, 0},
    };
    for (bool throwing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throwing ? " (throw mode)" : ""));
            device_->ThrowOnError = throwing;
            drive_->ClearLog();
            drive_->AddFault(c.fault);
            bool ok = false;
            int thrown = 0;
            try {
                ok = device_->ExecuteCommand(kInquiry, TransferDirection::In, 96);
            } catch (const ErrCodeException& e) {
                thrown = e.Code();
            }
            const CommandRecord& r = device_->LastCommand;
            // The call returns true only for status Good. In throw mode a failure throws instead,
            // so ok stays false.
            EXPECT_EQ(ok, c.status == CommandStatus::Good && !thrown);
            EXPECT_EQ(thrown, throwing ? c.thrown : 0);
            EXPECT_EQ(r.Status, c.status);
            EXPECT_EQ(r.SenseKey, c.key);
            EXPECT_EQ(r.Asc, c.asc);
            EXPECT_EQ(r.Ascq, c.ascq);
            EXPECT_EQ(r.Transferred, c.transferred);
            EXPECT_EQ(r.TimedOut, c.timedOut);
            EXPECT_EQ(r.Cdb, kInquiry);
            // The short answer is Good with only 36 of 96 bytes moved, so LastError is compared
            // only for failed cases.
            if (c.status != CommandStatus::Good) {
                EXPECT_EQ(device_->LastError, c.lastError);
            }
            EXPECT_EQ(drive_->Log().size(), 1u);  // never retried
        }
    }
}

TEST_F(Transport, TimeOutFlagIsClearedByTheNextCommand) {
    // 30.9 seconds becomes 30, both in the time-out sent and in the time waited; the fraction is
    // dropped.
    device_->SetTimeout(30.9f);
    drive_->AddFault(SimFault::TimeOutAt(0x00, 1));
    EXPECT_FALSE(device_->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    EXPECT_EQ(device_->LastCommand.TimedOut, 1);
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Failed);
    EXPECT_DOUBLE_EQ(device_->LastCommand.Seconds, 30.0);  // waited the whole time-out
    EXPECT_EQ(device_->LastError, 121u);
    EXPECT_TRUE(device_->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    EXPECT_EQ(device_->LastCommand.TimedOut, 0);
    EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Good);
    EXPECT_EQ(drive_->Log().back().TimeoutSeconds, 30u);
}

TEST_F(Transport, DataInWithoutLengthSendsNoBuffer) {
    // A data-in command of length 0 goes out without a buffer and reports 0 bytes moved.
    ASSERT_TRUE(device_->ExecuteCommand(kTestUnitReady, TransferDirection::In, 0));
    const SimCommand sent = drive_->Log().back();
    EXPECT_FALSE(sent.HadData);
    EXPECT_EQ(sent.Length, 0u);
    EXPECT_EQ(device_->LastCommand.Transferred, 0u);
}

TEST_F(Transport, LengthBeyondTheBufferIsRefused) {
    for (TransferDirection direction : {TransferDirection::In, TransferDirection::Out}) {
        // Setting Good first shows that the Failed status comes from this refusal.
        device_->LastCommand.Status = CommandStatus::Good;
        // 98305 is one byte past the 98304-byte buffer, so the command is refused in both
        // directions before reaching the drive. The record still holds its CDB.
        EXPECT_FALSE(device_->ExecuteCommand(kRead10Of64, direction, 98305));
        EXPECT_EQ(device_->LastCommand.Status, CommandStatus::Failed);
        EXPECT_EQ(device_->LastCommand.Cdb, kRead10Of64);
        EXPECT_EQ(device_->LastCommand.Transferred, 0u);
    }
    EXPECT_TRUE(drive_->Log().empty());
    EXPECT_TRUE(device_->ExecuteCommand(kInquiry, TransferDirection::In, 98304));  // exactly fits
}

// An allocator that returns null for every size, so any buffer growth fails.
std::unique_ptr<uint8_t[]> NoMemory(uint32_t) { return nullptr; }

TEST_F(Transport, BufferGrowth) {
    uint8_t* original = device_->ReadBuf.get();
    // InstallBufferAllocator returns the previous allocator, so it can be put back right after the
    // failing calls.
    const BufferAllocator previous = InstallBufferAllocator(NoMemory);
    EXPECT_FALSE(device_->EnsureReadBuffer(131072));
    EXPECT_FALSE(device_->EnsureWriteBuffer(131072));
    InstallBufferAllocator(previous);
    // The old buffers stay, and the command that needed more is not sent.
    EXPECT_EQ(device_->ReadBuf.get(), original);
    EXPECT_EQ(device_->GetReadLength(), 98304u);
    EXPECT_EQ(device_->ReadBufSize, 98304u);
    EXPECT_EQ(device_->GetWriteLength(), 98304u);
    // A 131072-byte transfer needs the larger buffer that could not be made, so it is refused and
    // nothing is sent.
    EXPECT_FALSE(device_->ExecuteCommand(kRead10Of64, TransferDirection::In, 131072));
    EXPECT_TRUE(drive_->Log().empty());

    EXPECT_TRUE(device_->EnsureReadBuffer(131072));
    EXPECT_EQ(device_->GetReadLength(), 131072u);
    EXPECT_EQ(device_->ReadBufSize, 131072u);
    EXPECT_TRUE(device_->EnsureReadBuffer(65536));  // never shrinks, but the length in use follows
    EXPECT_EQ(device_->GetReadLength(), 65536u);
    EXPECT_EQ(device_->ReadBufSize, 131072u);
    EXPECT_TRUE(device_->EnsureReadBuffer(131072));
    EXPECT_EQ(device_->GetReadLength(), 131072u);
}

TEST(TransportWithoutMemory, NoBuffersMeansNoDataCommands) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{});
    // Only the constructor runs under the failing allocator, so the device starts with no buffers
    // at all.
    const BufferAllocator previous = InstallBufferAllocator(NoMemory);
    AtapiDevice device(InterfaceMode::PassThrough);
    InstallBufferAllocator(previous);
    EXPECT_EQ(device.GetReadLength(), 0u);
    EXPECT_EQ(device.WriteBufSize, 0u);
    // The drive is still found, but no INQUIRY is sent. Once selected, a command without data
    // still works.
    EXPECT_EQ(device.GetDriveCount(), 1);
    EXPECT_EQ(drive->CountOf(0x12), 0);  // INQUIRY refused, not sent into a missing buffer
    ASSERT_TRUE(device.SelectDrive(0));
    EXPECT_TRUE(device.ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
}

TEST(TransportNoDrive, RefusedWithoutTouchingTheRecord) {
    SimMachine machine;
    machine.AddDrive("/dev/sr0", ScsiAddress{});
    AtapiDevice device(InterfaceMode::PassThrough);  // found, not selected
    // A unit attention is planted in the record to show that a refused command leaves the record
    // untouched.
    device.LastCommand.Status = CommandStatus::CheckCondition;
    device.LastCommand.SenseKey = 6;
    EXPECT_FALSE(device.ExecuteCommand(kTestUnitReady, TransferDirection::None, 0));
    EXPECT_EQ(device.LastCommand.Status, CommandStatus::CheckCondition);
    EXPECT_EQ(device.LastCommand.SenseKey, 6);
    device.WaitNoUnitAttention();  // must not loop on the stale unit attention
    // With ThrowOnError set, the same refusal throws code 242 instead.
    device.ThrowOnError = 1;
    try {
        device.ExecuteCommand(kTestUnitReady, TransferDirection::None, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ErrCodeException& e) {
        EXPECT_EQ(e.Code(), 242);
    }
}

TEST_F(Transport, CommandLogIsBounded) {
    for (int i = 0; i < 3; ++i) device_->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0);
    EXPECT_TRUE(device_->CommandLog.empty());  // off unless asked for
    device_->LogEnabled = 1;
    // Logging records failures too: the INQUIRY with sense key 5 becomes the first entry.
    drive_->AddFault(SimFault::SenseAt(0x12, 1, 5, 0x24, 0));
    device_->ExecuteCommand(kInquiry, TransferDirection::In, 96);
    ASSERT_EQ(device_->CommandLog.size(), 1u);
    EXPECT_EQ(device_->CommandLog[0].Status, CommandStatus::CheckCondition);
    // After 4200 more commands the log holds 4097 entries. The INQUIRY has been pushed out of the
    // front, leaving only TEST UNIT READY entries.
    for (int i = 0; i < 4200; ++i) device_->ExecuteCommand(kTestUnitReady, TransferDirection::None, 0);
    EXPECT_EQ(device_->CommandLog.size(), 4097u);
    EXPECT_EQ(device_->CommandLog.front().Cdb, kTestUnitReady);
}

TEST_F(Transport, WaitNoUnitAttentionRepeatsUntilTheAttentionClears) {
    // Three unit-attention answers, then success, so WaitNoUnitAttention sends four TEST UNIT
    // READY commands.
    for (int i = 1; i <= 3; ++i) drive_->AddFault(SimFault::SenseAt(0x00, i, 0x06, 0x28, 0x00));
    device_->WaitNoUnitAttention();
    EXPECT_EQ(drive_->CountOf(0x00), 4);
    drive_->ClearLog();
    drive_->SetMediumPresent(false);  // not ready: one try
    device_->WaitNoUnitAttention();
    EXPECT_EQ(drive_->CountOf(0x00), 1);
}

TEST(ThrowFlag, SavedAndRestored) {
    KStack stack;
    // Popping an empty KStack gives 0, and pushed values come back last in, first out.
    EXPECT_EQ(stack.Pop(), 0);
    stack.Push(7);
    stack.Push(9);
    EXPECT_EQ(stack.Pop(), 9);
    EXPECT_EQ(stack.Pop(), 7);
    EXPECT_EQ(stack.Pop(), 0);

    SimMachine machine;
    AtapiDevice device(InterfaceMode::PassThrough);
    device.ThrowOnError = 1;
    // SuspendExceptions saves the flag on the stack and clears it. Each RestoreExceptions pops one
    // value, and one with nothing saved pops 0.
    device.SuspendExceptions();
    EXPECT_EQ(device.ThrowOnError, 0);
    device.RestoreExceptions();
    EXPECT_EQ(device.ThrowOnError, 1);
    device.RestoreExceptions();  // nothing saved
    EXPECT_EQ(device.ThrowOnError, 0);

    device.SaveThrowFlag = 0;  // as the main window leaves it: both do nothing
    device.ThrowOnError = 1;
    device.SuspendExceptions();
    // With SaveThrowFlag at 0, SuspendExceptions leaves ThrowOnError set.
    EXPECT_EQ(device.ThrowOnError, 1);
}

}  // namespace
}  // namespace velkor
