// The ASPI manager library from the inside: request-block checks, status mapping, time-outs,
// the sysfs scan over a made-up tree and the SG_IO marshalling, all without a device.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <unistd.h>

#include "platform/aspi/AspiManager.h"
#include "platform/aspi/AspiResult.h"
#include "platform/aspi/LinuxScsi.h"

namespace velkor::aspi {
namespace {

namespace fs = std::filesystem;

// A backend with one host of two adapters' worth of devices, scripted answers.
struct FakeBackend {
    // HostCount answers this, so adapters 0 and 1 exist and HaId 2 or more is out of range.
    int hosts = 2;
    int openError = 0;  // errno of a device that does not open
    uint8_t supportStatus = SS_COMP;
    // Keyed by (host, target, lun): 1:3:0 is type 5 and 0:0:0 is type 0. DeviceType answers -1 for
    // any other address.
    std::map<std::tuple<int, int, int>, int> types{{{1, 3, 0}, 5}, {{0, 0, 0}, 0}};
    // Execute copies this status into every result. answerData supplies the bytes an inbound
    // command reads.
    VelkorAspiResult answer{};
    std::vector<uint8_t> answerData;
    // Counts Execute calls, so a test can show a refused block never reached the backend. last and
    // lastCdb keep the most recent command.
    int calls = 0;
    VelkorAspiCommand last{};
    std::vector<uint8_t> lastCdb;

    // Captureless lambdas convert to the table's plain function pointers. Context carries this
    // back into each one, so the fake must outlive the table.
    VelkorAspiBackend Table() {
        VelkorAspiBackend b{};
        b.Context = this;
        b.SupportStatus = [](void* c) { return static_cast<FakeBackend*>(c)->supportStatus; };
        b.HostCount = [](void* c) { return static_cast<FakeBackend*>(c)->hosts; };
        // An unknown address gives -1 with error 0. A known address gives its type, or -1 with
        // openError when that is set.
        b.DeviceType = [](void* c, int h, int t, int l, int* error) {
            auto& self = *static_cast<FakeBackend*>(c);
            auto it = self.types.find({h, t, l});
            *error = it == self.types.end() ? 0 : self.openError;
            return it == self.types.end() || self.openError ? -1 : it->second;
        };
        // For direction 1 it copies min(Length, answerData.size()) bytes: an 8-byte buffer with 4
        // answer bytes gets 4 and keeps its other 4.
        b.Execute = [](void* c, int, int, int, const VelkorAspiCommand* cmd, VelkorAspiResult* r) {
            auto& self = *static_cast<FakeBackend*>(c);
            ++self.calls;
            self.last = *cmd;
            // Copies the command bytes out, because cmd points into the caller's block.
            self.lastCdb.assign(cmd->Cdb, cmd->Cdb + cmd->CdbLength);
            *r = self.answer;
            if (cmd->Data && cmd->Direction == 1)
                std::memcpy(cmd->Data, self.answerData.data(),
                            std::min<size_t>(cmd->Length, self.answerData.size()));
        };
        return b;
    }
};

class AspiManagerTest : public ::testing::Test {
protected:
    // Attach gets the address of the member table. Members are destroyed in reverse order, so
    // manager goes before table and fake.
    AspiManagerTest() {
        table = fake.Table();
        manager.Attach(&table);
    }

    // Builds an execute block for 1:3:0, the address the fake knows as type 5. It has a 12-byte
    // command starting with 0x12 and asks for 14 sense bytes; each test varies the flags, length
    // and buffer.
    SRB_ExecSCSICmd Exec(uint8_t flags, uint32_t len, uint8_t* buf) {
        SRB_ExecSCSICmd srb{};
        srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        srb.SRB_HaId = 1;
        srb.SRB_Target = 3;
        srb.SRB_Flags = flags;
        srb.SRB_BufLen = len;
        srb.SRB_BufPointer = buf;
        srb.SRB_SenseLen = 14;
        srb.SRB_CDBLen = 12;
        srb.CDBByte[0] = 0x12;
        return srb;
    }

    FakeBackend fake;
    VelkorAspiBackend table{};
    Manager manager;
};

TEST_F(AspiManagerTest, SupportInfoCarriesStatusAndAdapterCount) {
    // The status sits above the adapter count: SS_COMP with two hosts reads 0x0102.
    EXPECT_EQ(manager.SupportInfo(), 0x0102u);
    fake.supportStatus = SS_NO_ASPI;
    EXPECT_EQ(manager.SupportInfo() >> 8, uint32_t{SS_NO_ASPI});
}

TEST_F(AspiManagerTest, HostAdapterInquiryAndDeviceType) {
    SRB_HAInquiry ha{};
    ha.SRB_Cmd = SC_HA_INQUIRY;
    ha.SRB_HaId = 1;
    EXPECT_EQ(manager.Send(&ha), uint32_t{SS_COMP});
    EXPECT_EQ(ha.SRB_Status, SS_COMP);
    // Read by raw offset, the same offset OffsetsOfTheFieldsTheDriveLayerWrites pins.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&ha)[8], 2);  // adapter count at byte 8
    ha.SRB_HaId = 2;
    // Only adapters 0 and 1 exist.
    EXPECT_EQ(manager.Send(&ha), uint32_t{SS_INVALID_HA});

    struct Case {
        uint8_t ha, target, lun, status, type;
    } cases[] = {
        {1, 3, 0, SS_COMP, 5}, {0, 0, 0, SS_COMP, 0}, {1, 3, 1, SS_NO_DEVICE, 0}, {2, 3, 0, SS_INVALID_HA, 0},
    };
    // 1:3:1 is absent from the fake's map, so the status is SS_NO_DEVICE. Adapter 2 is out of
    // range, so it is SS_INVALID_HA. Both leave the type byte at zero.
    for (const auto& c : cases) {
        SRB_GDEVBlock dev{};
        dev.SRB_Cmd = SC_GET_DEV_TYPE;
        dev.SRB_HaId = c.ha;
        dev.SRB_Target = c.target;
        dev.SRB_Lun = c.lun;
        manager.Send(&dev);
        EXPECT_EQ(dev.SRB_Status, c.status) << int(c.ha) << ":" << int(c.target) << ":" << int(c.lun);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&dev)[10], c.type);  // device type at byte 10
    }
}

TEST_F(AspiManagerTest, ExecuteMovesDataAndSignalsTheEvent) {
    fake.answer.Completed = 1;
    fake.answer.Transferred = 4;
    fake.answerData = {'V', 'E', 'L', 'K'};
    uint8_t buf[8] = {};
    VelkorAspiEvent event;
    ASSERT_EQ(VelkorAspiEventInit(&event), 0);
    // The event travels in SRB_PostProc; SRB_EVENT_NOTIFY makes Send signal it.
    auto srb = Exec(SRB_DIR_IN | SRB_EVENT_NOTIFY, sizeof buf, buf);
    srb.SRB_PostProc = &event;
    EXPECT_EQ(manager.Send(&srb), uint32_t{SS_COMP});
    EXPECT_EQ(srb.SRB_Status, SS_COMP);
    // A zero-length wait must already find the event set when Send returns.
    EXPECT_EQ(VelkorAspiEventWait(&event, 0), 1);
    EXPECT_EQ(std::memcmp(buf, "VELK", 4), 0);
    EXPECT_EQ(fake.last.Direction, 1);
    // The buffer's full length goes down, not the 4 bytes answered.
    EXPECT_EQ(fake.last.Length, 8u);
    EXPECT_EQ(fake.lastCdb.size(), 12u);
    EXPECT_EQ(fake.lastCdb[0], 0x12);
    VelkorAspiEventDestroy(&event);
}

TEST_F(AspiManagerTest, UntrustedBlocksAreRefusedBeforeTheDrive) {
    uint8_t buf[16];
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t len;
        bool buffer;
        uint8_t cdbLen;
        uint8_t status;
    } cases[] = {
        {"posting routine", SRB_DIR_IN | SRB_POSTING, 16, true, 12, SS_INVALID_SRB},
        {"both directions", SRB_DIR_IN | SRB_DIR_OUT, 16, true, 12, SS_INVALID_SRB},
        {"no command bytes", SRB_DIR_IN, 16, true, 0, SS_INVALID_SRB},
        {"command too long", SRB_DIR_IN, 16, true, 17, SS_INVALID_SRB},
        {"length without buffer", SRB_DIR_OUT, 16, false, 12, SS_INVALID_SRB},
        {"more than SG_IO moves", SRB_DIR_IN, kMaxTransfer + 1, true, 12, SS_BUFFER_TO_BIG},
        {"event flag without event", SRB_DIR_IN | SRB_EVENT_NOTIFY, 16, true, 12, SS_INVALID_SRB},
    };
    for (const auto& c : cases) {
        // SRB_CDBLen is overwritten after Exec has set it to 12, so each case can test a command
        // length.
        auto srb = Exec(c.flags, c.len, c.buffer ? buf : nullptr);
        srb.SRB_CDBLen = c.cdbLen;
        EXPECT_EQ(manager.Send(&srb), uint32_t{c.status}) << c.name;
        EXPECT_EQ(srb.SRB_Status, c.status) << c.name;
    }
    // Every case was refused inside the manager.
    EXPECT_EQ(fake.calls, 0);

    // Flags 0 with no buffer: 1:3:1 gives SS_NO_DEVICE, then adapter 9 gives SS_INVALID_HA.
    auto absent = Exec(0, 0, nullptr);
    absent.SRB_Lun = 1;
    EXPECT_EQ(manager.Send(&absent), uint32_t{SS_NO_DEVICE});
    absent.SRB_HaId = 9;
    EXPECT_EQ(manager.Send(&absent), uint32_t{SS_INVALID_HA});

    // A raw block whose command byte 0x05 names no request; its status is still written at byte 1.
    uint8_t unknown[64] = {0x05};
    EXPECT_EQ(manager.Send(unknown), uint32_t{SS_INVALID_CMD});
    EXPECT_EQ(unknown[1], SS_INVALID_CMD);
    // A null block is refused before anything is read.
    EXPECT_EQ(manager.Send(nullptr), uint32_t{SS_INVALID_SRB});
    EXPECT_EQ(fake.calls, 0);
}

TEST_F(AspiManagerTest, NoDataDirectionSendsNoBufferWhateverTheLength) {
    fake.answer.Completed = 1;
    uint8_t buf[4];
    auto srb = Exec(0, sizeof buf, buf);
    EXPECT_EQ(manager.Send(&srb), uint32_t{SS_COMP});
    // With neither direction flag set, the 4-byte buffer is dropped: direction 2, length 0, no
    // data pointer.
    EXPECT_EQ(fake.last.Direction, 2);
    EXPECT_EQ(fake.last.Length, 0u);
    EXPECT_EQ(fake.last.Data, nullptr);
}

TEST_F(AspiManagerTest, SenseIsCopiedUpToTheAskedLengthAndNeverPastTheArea) {
    fake.answer.Completed = 1;
    fake.answer.ScsiStatus = STATUS_CHKCOND;
    fake.answer.SenseLength = 32;
    for (int i = 0; i < 32; ++i) fake.answer.Sense[i] = static_cast<uint8_t>(0xA0 + i);

    auto srb = Exec(0, 0, nullptr);
    srb.SRB_SenseLen = 14;
    // A check condition gives SS_ERR, and the target status carries it through.
    EXPECT_EQ(manager.Send(&srb), uint32_t{SS_ERR});
    EXPECT_EQ(srb.SRB_TargStat, STATUS_CHKCOND);
    // Only SRB_SenseLen bytes are copied: 14 bytes, 0xA0 to 0xAD.
    EXPECT_EQ(srb.SenseArea[13], 0xAD);
    EXPECT_EQ(srb.SenseArea[14], 0);  // not asked for

    // A sense length beyond the area: the bytes after the block stay untouched.
    struct {
        SRB_ExecSCSICmd srb;
        uint8_t guard[64];
    } padded;
    // The block and its guard are filled with 0x5A first. Any byte written past the block shows up
    // as a changed guard byte.
    std::memset(&padded, 0x5A, sizeof padded);
    padded.srb = Exec(0, 0, nullptr);
    padded.srb.SRB_SenseLen = 255;
    manager.Send(&padded.srb);
    // The copy stops at the area's last byte, even though 255 bytes were asked for.
    EXPECT_EQ(padded.srb.SenseArea[ASPI_SENSE_AREA - 1], 0xA0 + ASPI_SENSE_AREA - 1);
    for (uint8_t g : padded.guard) ASSERT_EQ(g, 0x5A);
}

TEST(AspiResultMapping, PassThroughResultsInAspiTerms) {
    struct Case {
        const char* name;
        VelkorAspiResult result;
        uint32_t requested;
        uint8_t status, haStat, targStat;
    };
    auto r = [](int completed, int timedOut, uint8_t scsi, uint8_t host, uint8_t driver,
                uint32_t moved) {
        VelkorAspiResult x{};
        x.Completed = completed;
        x.TimedOut = timedOut;
        x.ScsiStatus = scsi;
        x.HostStatus = host;
        x.DriverStatus = driver;
        x.Transferred = moved;
        return x;
    };
    // A short transfer is still SS_COMP. More bytes than requested (65 of 64) is an over-run. Host
    // codes 0x01 and 0x04 both become a selection time-out. Driver 0x08 alone does not spoil a
    // good result. A command that neither completed nor timed out is SS_ERR with zero statuses.
    const Case cases[] = {
        {"good", r(1, 0, 0, 0, 0, 64), 64, SS_COMP, 0, 0},
        {"short answer is still good", r(1, 0, 0, 0, 0, 36), 96, SS_COMP, 0, 0},
        {"good with sense flag", r(1, 0, 0, 0, 0x08, 0), 0, SS_COMP, 0, 0},
        {"check condition", r(1, 0, 2, 0, 0x08, 0), 64, SS_ERR, 0, 2},
        {"busy", r(1, 0, 8, 0, 0, 0), 64, SS_ERR, 0, 8},
        {"reservation conflict", r(1, 0, 0x18, 0, 0, 0), 64, SS_ERR, 0, 0x18},
        {"timed out", r(0, 1, 0, 0, 0, 0), 64, SS_ERR, HASTAT_TIMEOUT, 0},
        {"host time-out code", r(1, 0, 0, 0x03, 0, 0), 64, SS_ERR, HASTAT_TIMEOUT, 0},
        {"driver time-out code", r(1, 0, 0, 0, 0x06, 0), 64, SS_ERR, HASTAT_TIMEOUT, 0},
        {"no connection", r(1, 0, 0, 0x01, 0, 0), 64, SS_ERR, HASTAT_SEL_TO, 0},
        {"bad target", r(1, 0, 0, 0x04, 0, 0), 64, SS_ERR, HASTAT_SEL_TO, 0},
        {"parity", r(1, 0, 0, 0x06, 0, 0), 64, SS_ERR, HASTAT_PARITY_ERROR, 0},
        {"bus reset", r(1, 0, 0, 0x08, 0, 0), 64, SS_ERR, HASTAT_BUS_RESET, 0},
        {"other host error", r(1, 0, 0, 0x07, 0, 0), 64, SS_ERR, 0, 0},
        {"driver error", r(1, 0, 0, 0, 0x04, 0), 64, SS_ERR, 0, 0},
        {"over-run", r(1, 0, 0, 0, 0, 65), 64, SS_ERR, HASTAT_DO_DU, 0},
        {"never reached the drive", r(0, 0, 0, 0, 0, 0), 64, SS_ERR, 0, 0},
    };
    for (const auto& c : cases) {
        const SrbOutcome o = MapResult(c.result, c.requested);
        EXPECT_EQ(o.Status, c.status) << c.name;
        EXPECT_EQ(o.HaStat, c.haStat) << c.name;
        EXPECT_EQ(o.TargStat, c.targStat) << c.name;
    }
}

TEST_F(AspiManagerTest, TimeoutsAreStoredPerAddressAndReachTheDrive) {
    fake.answer.Completed = 1;
    auto timeoutOfNextCommand = [&] {
        auto srb = Exec(0, 0, nullptr);
        manager.Send(&srb);
        return fake.last.TimeoutMs;
    };
    // The default time-out reaches the drive as 108,000,000 ms.
    EXPECT_EQ(timeoutOfNextCommand(), 108000u * 1000u);

    SRB_GetSetTimeouts set{};
    set.SRB_Cmd = SC_GETSET_TIMEOUTS;
    set.SRB_HaId = set.SRB_Target = set.SRB_Lun = ASPI_ALL;
    set.SRB_Flags = SRB_DIR_OUT;
    set.SRB_Timeout = 20;
    EXPECT_EQ(manager.Send(&set), uint32_t{SS_COMP});
    // Time-outs are counted in half seconds: 20 becomes 10,000 ms here and 3 becomes 1,500 ms
    // below.
    EXPECT_EQ(timeoutOfNextCommand(), 10000u);

    // One unit's own time-out, then every unit again.
    set.SRB_HaId = 1;
    set.SRB_Target = 3;
    set.SRB_Lun = 0;
    set.SRB_Timeout = 3;
    manager.Send(&set);
    EXPECT_EQ(timeoutOfNextCommand(), 1500u);
    // 1:4:0 has no time-out of its own, so the read gives back the every-unit value of 20.
    SRB_GetSetTimeouts get = set;
    get.SRB_Flags = SRB_DIR_IN;
    get.SRB_Target = 4;
    get.SRB_Timeout = 0;
    EXPECT_EQ(manager.Send(&get), uint32_t{SS_COMP});
    EXPECT_EQ(uint32_t{get.SRB_Timeout}, 20u);
    // Setting every unit also replaces the value 1:3:0 had of its own. 0xFFFFFFFF half seconds
    // would overflow 32 bits of milliseconds.
    set.SRB_HaId = set.SRB_Target = set.SRB_Lun = ASPI_ALL;
    set.SRB_Timeout = 0xFFFFFFFF;
    manager.Send(&set);
    EXPECT_EQ(timeoutOfNextCommand(), UINT32_MAX);  // saturates instead of wrapping

    // Flags 0 says neither read nor write, so the block is invalid. Adapter 7 is out of range.
    set.SRB_Flags = 0;
    EXPECT_EQ(manager.Send(&set), uint32_t{SS_INVALID_SRB});
    set.SRB_Flags = SRB_DIR_OUT;
    set.SRB_HaId = 7;
    EXPECT_EQ(manager.Send(&set), uint32_t{SS_INVALID_HA});
}

// The drive layer writes these blocks by raw offset, so their sizes and field offsets are fixed.
TEST(AspiRequestBlocks, OffsetsOfTheFieldsTheDriveLayerWrites) {
    EXPECT_EQ(sizeof(SRB_HAInquiry), 60u);
    EXPECT_EQ(offsetof(SRB_HAInquiry, HA_Count), 8u);
    EXPECT_EQ(sizeof(SRB_GDEVBlock), 12u);
    EXPECT_EQ(offsetof(SRB_GDEVBlock, SRB_DeviceType), 10u);
    EXPECT_EQ(sizeof(SRB_GetSetTimeouts), 14u);
    EXPECT_EQ(offsetof(SRB_GetSetTimeouts, SRB_Timeout), 10u);
    EXPECT_EQ(offsetof(SRB_ExecSCSICmd, SRB_BufLen), 12u);
    EXPECT_EQ(offsetof(SRB_ExecSCSICmd, SRB_BufPointer), 16u);
    // The execute block holds pointers, so its total size is checked only where they take 4 bytes.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(SRB_ExecSCSICmd), 80u);
    }
}

class FakeSysfs : public ::testing::Test {
protected:
    FakeSysfs() {
        // The folder is named by process id and emptied before and after each test.
        root = fs::path(::testing::TempDir()) / ("sysfs-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    ~FakeSysfs() override { fs::remove_all(root); }

    // Lays out class/scsi_device/<name>/device with a type file, and adds scsi_generic/<sg> and
    // block/<block> folders only when those names are given.
    void Device(const std::string& name, const std::string& type, const std::string& sg,
                const std::string& block) {
        const fs::path dev = root / "class" / "scsi_device" / name / "device";
        fs::create_directories(dev);
        std::ofstream(dev / "type") << type << "\n";
        if (!sg.empty()) fs::create_directories(dev / "scsi_generic" / sg);
        if (!block.empty()) fs::create_directories(dev / "block" / block);
    }
    void Host(const std::string& name) { fs::create_directories(root / "class" / "scsi_host" / name); }

    fs::path root;
};

TEST_F(FakeSysfs, DevicesTheirTypesNodesAndWhichAreAddressable) {
    Device("0:0:0:0", "0", "sg0", "sda");
    Device("3:0:1:0", "5", "sg2", "sr0");
    Device("3:0:0:0", "5", "", "sr1");  // sg driver not loaded: only the block node
    Device("4:1:0:0", "5", "sg4", "");  // channel 1
    Device("5:0:16:0", "5", "sg5", "");
    Device("6:0:0:9", "5", "sg6", "");
    Device("7:0:0:0", "junk", "", "");
    Device("not:an:address", "5", "sg9", "");
    Host("host0");
    Host("host12");
    Host("hostile");

    // The result is ordered by host, channel, id and lun, so 3:0:0:0 comes before 3:0:1:0 although
    // it was made later. "not:an:address" is left out. A type of "junk" becomes -1. The sg node is
    // listed before the block node.
    const auto devices = ScanSysfsDevices(root.string(), "/dev");
    struct Expect {
        int host, channel, id, lun, type;
        std::vector<std::string> nodes;
        bool addressable;
    } expected[] = {
        {0, 0, 0, 0, 0, {"/dev/sg0", "/dev/sda"}, true},
        {3, 0, 0, 0, 5, {"/dev/sr1"}, true},
        {3, 0, 1, 0, 5, {"/dev/sg2", "/dev/sr0"}, true},
        {4, 1, 0, 0, 5, {"/dev/sg4"}, false},
        {5, 0, 16, 0, 5, {"/dev/sg5"}, true},
        {6, 0, 0, 9, 5, {"/dev/sg6"}, true},
        {7, 0, 0, 0, -1, {}, true},
    };
    // Channel 1 and host 255 are not addressable; target 16 and lun 9 still are.
    ASSERT_EQ(devices.size(), std::size(expected));
    for (size_t i = 0; i < devices.size(); ++i) {
        const auto& d = devices[i];
        const auto& e = expected[i];
        EXPECT_EQ(std::tie(d.Host, d.Channel, d.Id, d.Lun, d.Type),
                  std::tie(e.host, e.channel, e.id, e.lun, e.type)) << i;
        EXPECT_EQ(d.Nodes(), e.nodes) << i;
        EXPECT_EQ(Addressable(d), e.addressable) << i;
    }
    // The scsi_host folders win over the devices' own highest host, 7. "hostile" carries no number
    // and is skipped. A missing tree gives -1 and no devices.
    EXPECT_EQ(HighestSysfsHost(root.string(), devices), 12);
    EXPECT_EQ(HighestSysfsHost((root / "none").string(), {}), -1);
    EXPECT_TRUE(ScanSysfsDevices((root / "none").string(), "/dev").empty());

    SysfsDevice far;
    far.Host = 255;
    EXPECT_FALSE(Addressable(far));
}

TEST(SgIoMarshalling, AnExecuteRequestKeepsItsBlockLengthAndMilliseconds) {
    uint8_t cdb[16] = {0xA8, 0, 0, 0, 0x10, 0};
    uint8_t data[2048];
    uint8_t sense[32];
    struct Case {
        uint8_t direction;
        uint32_t length;
        uint8_t* data;
        int sgDirection;
        unsigned sgLength;
    } cases[] = {
        {1, 2048, data, SG_DXFER_FROM_DEV, 2048},
        {0, 2048, data, SG_DXFER_TO_DEV, 2048},
        {2, 2048, data, SG_DXFER_NONE, 0},
        {1, 0, data, SG_DXFER_NONE, 0},
        {1, 2048, nullptr, SG_DXFER_NONE, 0},
        {9, 2048, data, SG_DXFER_NONE, 0},  // no such direction: nothing moves
    };
    // Directions 1, 0 and 2 map to from-device, to-device and none. A zero length, a null buffer
    // or an unknown direction also moves nothing: no length and no pointer. The time-out passes
    // through in milliseconds.
    for (const auto& c : cases) {
        VelkorAspiCommand command{cdb, 16, c.direction, c.data, c.length, 7000};
        sg_io_hdr_t hdr;
        FillSgIoHeader(SgIoCommandFor(command), hdr, sense, sizeof sense);
        EXPECT_EQ(hdr.cmdp, cdb);
        EXPECT_EQ(hdr.cmd_len, 16);
        EXPECT_EQ(hdr.dxfer_direction, c.sgDirection) << int{c.direction};
        EXPECT_EQ(hdr.dxfer_len, c.sgLength);
        EXPECT_EQ(hdr.dxferp, c.sgLength ? data : nullptr);
        EXPECT_EQ(hdr.timeout, 7000u);
    }
}

// The kernel's answer read by the one outcome reader, then put in the execute block's terms.
TEST(SgIoMarshalling, KernelAnswersInAspiTerms) {
    const uint8_t sense[32] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x01};
    auto header = [](uint8_t status, uint8_t host, uint8_t driver, int resid, uint8_t senseLength) {
        sg_io_hdr_t h{};
        h.dxfer_direction = SG_DXFER_FROM_DEV;
        h.dxfer_len = 2048;
        h.mx_sb_len = 32;
        h.status = status;
        h.host_status = host;
        h.driver_status = driver;
        h.resid = resid;
        h.sb_len_wr = senseLength;
        return h;
    };
    struct Case {
        const char* name;
        sg_io_hdr_t header;
        uint32_t moved;
        uint8_t status, haStat, targStat, senseLength;
    } cases[] = {
        {"good, short answer", header(0, 0, 0, 48, 0), 2000, SS_COMP, HASTAT_OK, 0, 0},
        {"check condition with sense", header(2, 0, 0x08, 2048, 18), 0, SS_ERR, HASTAT_OK, 2, 18},
        {"driver time-out", header(0, 0, 0x06, 0, 0), 2048, SS_ERR, HASTAT_TIMEOUT, 0, 0},
        {"host time-out", header(0, 0x03, 0, 0, 0), 2048, SS_ERR, HASTAT_TIMEOUT, 0, 0},
        {"bus reset", header(0, 0x08, 0, 0, 0), 2048, SS_ERR, HASTAT_BUS_RESET, 0, 0},
        {"residue beyond the request", header(0, 0, 0, 4096, 0), 0, SS_COMP, HASTAT_OK, 0, 0},
        {"negative residue", header(0, 0, 0, -4, 0), 2048, SS_COMP, HASTAT_OK, 0, 0},
    };
    // The bytes moved are dxfer_len minus resid: 2048 - 48 = 2000. A resid above 2048 gives 0, and
    // a negative resid gives the full 2048.
    for (const Case& c : cases) {
        const VelkorAspiResult r = AspiResultFrom(ReadSgIoOutcome(c.header, sense));
        const SrbOutcome o = MapResult(r, 2048);
        EXPECT_EQ(r.Transferred, c.moved) << c.name;
        EXPECT_EQ(r.SenseLength, c.senseLength) << c.name;
        EXPECT_EQ(r.Error, 0) << c.name;
        EXPECT_EQ(std::tie(o.Status, o.HaStat, o.TargStat), std::tie(c.status, c.haStat, c.targStat))
            << c.name;
    }
    // A call the kernel refused never reached the drive, and the errno stays with it.
    const VelkorAspiResult refused = AspiResultFrom(SgIoCallFailed(EPERM));
    EXPECT_EQ(refused.Error, EPERM);
    EXPECT_EQ(MapResult(refused, 16).Status, SS_ERR);
}

TEST_F(AspiManagerTest, ADeviceThatDoesNotOpenIsNotListedAndSaysWhy) {
    fake.openError = EACCES;
    SRB_GDEVBlock type{};
    type.SRB_Cmd = SC_GET_DEV_TYPE;
    type.SRB_HaId = 1;
    type.SRB_Target = 3;
    // The open error makes the unit absent, and VelkorAspiLastError reports the errno.
    EXPECT_EQ(manager.Send(&type), SS_NO_DEVICE);
    EXPECT_EQ(VelkorAspiLastError(), EACCES);

    // A later success resets the last error to 0.
    fake.openError = 0;
    EXPECT_EQ(manager.Send(&type), SS_COMP);
    EXPECT_EQ(VelkorAspiLastError(), 0);

    // An Error in the backend's answer turns a completed command into SS_ERR and becomes the last
    // error.
    fake.answer.Error = EPERM;  // the kernel refused the command itself
    auto srb = Exec(0, 0, nullptr);
    EXPECT_EQ(manager.Send(&srb), SS_ERR);
    EXPECT_EQ(VelkorAspiLastError(), EPERM);
}

}  // namespace
}  // namespace velkor::aspi
