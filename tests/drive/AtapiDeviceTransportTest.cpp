#include <gtest/gtest.h>

#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"

namespace velkor {
namespace {

const Cdb12 kTestUnitReady{};
const Cdb12 kInquiry{0x12, 0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 0};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive_ = machine_.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
        device_ = std::make_unique<AtapiDevice>(InterfaceMode::PassThrough);
        ASSERT_TRUE(device_->SelectDrive(0));
        drive_->ClearLog();
    }
    SimMachine machine_;
    std::shared_ptr<SimDrive> drive_;
    std::unique_ptr<AtapiDevice> device_;
};

TEST_F(TransportTest, GoodCommandReportsBytesMovedAndDuration) {
    ASSERT_TRUE(device_->ExecuteCommand(kInquiry, TransferDirection::In, 96));
    const CommandRecord& r = device_->LastCommand;
    EXPECT_EQ(r.Status, CommandStatus::Good);
    EXPECT_EQ(r.Transferred, 96u);
    EXPECT_EQ(r.Cdb, kInquiry);
    EXPECT_DOUBLE_EQ(r.Seconds, 0.0005);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(device_->ReadBuf.get()) + 8, 6), "VELKOR");
}

}  // namespace
}  // namespace velkor
