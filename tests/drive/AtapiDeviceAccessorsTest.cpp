/*
 * Checks AtapiDevice's accessors against drives a SimMachine provides. It covers lookups in the
 * drive table by index and by selection, the sense of the last command as code and as text, and
 * big-endian reads and writes kept inside the read and write buffers.
 */
#include <gtest/gtest.h>

#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"

namespace velkor {
namespace {

TEST(Accessors, DriveTableEntries) {
    SimMachine machine;
    machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    machine.AddDrive("/dev/sr1", ScsiAddress{1, 0, 0, 0});
    AtapiDevice device(InterfaceMode::PassThrough);
    // -1 means no drive is selected.
    device.CurrentDrive = -1;
    EXPECT_EQ(device.GetSelectedDrive(), nullptr);
    ASSERT_TRUE(device.SelectDrive(1));
    EXPECT_EQ(device.GetSelectedDrive(), &device.Drives[1]);
    EXPECT_EQ(device.GetDrive(0), &device.Drives[0]);
    // Index 2 is past the two drives found; 15, 16 and -1 test the bounds checks.
    for (int i : {2, 15, 16, -1}) EXPECT_EQ(device.GetDrive(i), nullptr) << i;
    device.Drives[0].Present = 0;
    // An entry not marked present is hidden.
    EXPECT_EQ(device.GetDrive(0), nullptr);
    EXPECT_STREQ(device.GetVendor(), "VELKOR  ");
    EXPECT_STREQ(device.GetRevision(), "1.00");
}

TEST(Accessors, SenseOfTheLastCommand) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{});
    AtapiDevice device(InterfaceMode::PassThrough);
    ASSERT_TRUE(device.SelectDrive(0));
    ASSERT_TRUE(device.ExecuteCommand(Cdb12{}, TransferDirection::None, 0));
    EXPECT_EQ(device.GetSenseText(), "000000 NO ADDITIONAL SENSE INFORMATION");
    // The first TEST UNIT READY (opcode 0x00) after this answers with sense 02/04/01.
    drive->AddFault(SimFault::SenseAt(0x00, 1, 0x02, 0x04, 0x01));
    EXPECT_FALSE(device.ExecuteCommand(Cdb12{}, TransferDirection::None, 0));
    EXPECT_EQ(device.GetSenseCode(), "020401");
    EXPECT_EQ(device.GetSenseText(), "020401 LOGICAL UNIT IS IN PROCESS OF BECOMING READY");
    EXPECT_TRUE(device.SenseIs(2, 4, 1));
    EXPECT_TRUE(device.SenseKeyAscIs(2, 4));
    EXPECT_TRUE(device.SenseKeyIs(2));
    EXPECT_FALSE(device.SenseIs(2, 4, 0));
    // An unknown ASC/ASCQ pair gives the code followed by a space and an empty text.
    EXPECT_EQ(AtapiDevice::FormatSense(0x05, 0xFF, 0x00), "05FF00 ");
}

TEST(Accessors, BigEndianValuesStayInsideTheBuffers) {
    SimMachine machine;
    AtapiDevice device(InterfaceMode::PassThrough);
    uint8_t* in = device.GetReadBuffer();
    in[4] = 0x12;
    in[5] = 0x34;
    in[6] = 0x56;
    in[7] = 0x78;
    EXPECT_EQ(device.GetBE32(4), 0x12345678u);
    EXPECT_EQ(device.GetBE24(5), 0x345678u);
    EXPECT_EQ(device.GetBE16(6), 0x5678u);
    // A 32-bit read starting at 98302 would run past the buffer, so it yields 0.
    EXPECT_EQ(device.GetBE32(98302), 0u);  // would cross the end
    device.PutBE32(0, 0xA1B2C3D4);
    // Only the low three bytes go out: E1, E2 and E3 at offsets 10 to 12.
    device.PutBE24(10, 0xFFE1E2E3);
    const uint8_t* out = device.GetWriteBuffer();
    EXPECT_EQ(out[0], 0xA1);
    EXPECT_EQ(out[3], 0xD4);
    EXPECT_EQ(out[10], 0xE1);
    EXPECT_EQ(out[12], 0xE3);
    // The write is skipped entirely, so byte 98302 stays 0.
    device.PutBE32(98302, 0xFFFFFFFF);  // nothing written past the end
    EXPECT_EQ(out[98302], 0);
}

}  // namespace
}  // namespace velkor
