/*
 * Tests the Linux drive bus against a sysfs tree and /dev folder built in a temporary folder. The
 * fixture lays out block devices, their SCSI device links, type files and SATA link speeds, then
 * builds a bus rooted there. The tests check which nodes are listed as CD roots, the address and
 * bus type read for each, the 40-byte storage descriptor, the parsing of address names, and that
 * open and pass-through failures keep their errno.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/LinuxDriveBus.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Bytes 28 to 31 taken as a little-endian number, so bytes 7,0,0,0 give 7; the top byte is widened
// first so that shifting a value of 128 or more by 24 does not overflow an int.
uint32_t BusTypeOf(const std::array<uint8_t, 40>& d) {
    return d[28] | d[29] << 8 | d[30] << 16 | static_cast<uint32_t>(d[31]) << 24;
}

// A sysfs tree and a /dev folder in a temporary folder, laid out as the kernel lays them out.
class LinuxDriveBusSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so the string becomes the made folder's
        // path.
        std::string pattern = (fs::temp_directory_path() / "velkor-sysfs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "sys" / "class" / "block");
        fs::create_directories(root_ / "dev");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }

    // A block device `name` whose SCSI device lives at devices/<devicePath>.
    void AddBlock(const std::string& name, const std::string& devicePath, const char* type) {
        // With a null type no type file is written, which stands for a type that cannot be read.
        const fs::path device = Sys() / "devices" / devicePath;
        const fs::path block = device / "block" / name;
        fs::create_directories(block);
        if (type) Write(device / "type", type);
        Write(block / "removable", "1");
        // The link sits in devices/<path>/block/<name>, so "../../.." climbs to the device
        // folder's parent and the device's own name leads back down to it.
        fs::create_directory_symlink(fs::path("../../..") / device.filename(), block / "device");
        // The class entry is a relative link to the block folder, as the kernel makes it.
        fs::create_directory_symlink(fs::relative(block, Sys() / "class" / "block"),
                                     Sys() / "class" / "block" / name);
    }
    void SetSataSpeed(int link, const std::string& speed) {
        // The link number matches the ataN element of the device path, so link1 gives the speed of
        // ata1.
        Write(Sys() / "class" / "ata_link" / ("link" + std::to_string(link)) / "sata_spd", speed);
    }

    fs::path Sys() const { return root_ / "sys"; }
    fs::path Dev() const { return root_ / "dev"; }
    LinuxDriveBus Bus() const { return LinuxDriveBus(Sys().string(), Dev().string()); }

    fs::path root_;
};

TEST_F(LinuxDriveBusSysfs, FindsTheCdDrivesWithTheirAddressesAndBuses) {
    const std::string pci = "pci0000:00/0000:00:1f.2/";
    AddBlock("sr0", pci + "ata1/host0/target0:0:0/0:0:0:0", "5");
    SetSataSpeed(1, "1.5 Gbps");
    AddBlock("sr1", pci + "ata2/host1/target1:0:1/1:0:1:0", "5");
    SetSataSpeed(2, "<unknown>");  // parallel ATA
    AddBlock("sr2", pci + "0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0", "5");
    AddBlock("sr3", pci + "virtio1/host2/target2:0:3/2:0:3:1", "5");
    AddBlock("sr10", pci + "0000:05:00.0/fw1/fw1.0/host7/target7:0:0/7:0:0:0", "5");
    AddBlock("sr4", pci + "ata3/host3/target3:0:0/3:0:0:0", "0");  // not a CD/DVD device
    AddBlock("sda", pci + "ata4/host4/target4:0:0/4:0:0:0", "5");  // not an sr node
    AddBlock("sr5", pci + "ata5/host5/target5:0:0/5:0:0:0", nullptr);  // type unreadable

    LinuxDriveBus bus = Bus();
    const std::string dev = Dev().string();
    const std::vector<std::string> roots = bus.ListCdRoots();
    // The list follows the node's number, not its spelling, so sr10 comes after sr3. sr4 (type 0),
    // sda (not an sr node) and sr5 (no type file) are left out.
    ASSERT_EQ(roots, (std::vector<std::string>{dev + "/sr0", dev + "/sr1", dev + "/sr2", dev + "/sr3",
                                                dev + "/sr10"}));

    struct Expect {
        int host, channel, id, lun;
        uint32_t bus;
    } expected[] = {{0, 0, 0, 0, bus_type::Sata},  {1, 0, 1, 0, bus_type::Atapi}, {6, 0, 0, 0, bus_type::Usb},
                    {2, 0, 3, 1, bus_type::Scsi},  {7, 0, 0, 0, bus_type::Ieee1394}};
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SCOPED_TRACE(roots[i]);
        const std::optional<ScsiAddress> a = bus.QueryAddress(roots[i]);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Host, expected[i].host);
        EXPECT_EQ(a->Channel, expected[i].channel);
        EXPECT_EQ(a->Id, expected[i].id);
        EXPECT_EQ(a->Lun, expected[i].lun);
        const std::array<uint8_t, 40> d = bus.QueryStorageDescriptor(roots[i]);
        EXPECT_EQ(BusTypeOf(d), expected[i].bus);
        EXPECT_EQ(d[0], 40);  // version
        EXPECT_EQ(d[8], 5);   // CD/DVD device
        EXPECT_EQ(d[10], 1);  // removable
    }
}

TEST_F(LinuxDriveBusSysfs, UnreadableAddressAndMissingDevice) {
    // The device is still listed, but its last path element is no address, so none is returned.
    AddBlock("sr0", "platform/odd/notanaddress", "5");
    LinuxDriveBus bus = Bus();
    ASSERT_EQ(bus.ListCdRoots().size(), 1u);
    EXPECT_FALSE(bus.QueryAddress(Dev().string() + "/sr0"));
    EXPECT_FALSE(bus.QueryAddress(Dev().string() + "/sr9"));
    // A node that is not there gives an all-zero descriptor.
    EXPECT_EQ(bus.QueryStorageDescriptor(Dev().string() + "/sr9"), (std::array<uint8_t, 40>{}));
}

TEST_F(LinuxDriveBusSysfs, NoSysfsMeansNoDrives) {
    LinuxDriveBus bus((root_ / "nothing").string(), Dev().string());
    EXPECT_TRUE(bus.ListCdRoots().empty());
}

TEST(ScsiAddressName, ParsesOnlyFourNumbers) {
    EXPECT_TRUE(ParseScsiAddress("10:0:3:1"));
    for (const char* bad : {"", "1:2:3", "1:2:3:4:5", "a:0:0:0", "1:-2:3:4", "1::3:4", "99999999999:0:0:0"})
        EXPECT_FALSE(ParseScsiAddress(bad)) << bad;
}

TEST_F(LinuxDriveBusSysfs, OpeningAndPassThroughFailuresKeepTheirErrno) {
    LinuxDriveBus bus = Bus();
    int error = 0;
    // The fixture makes no device nodes, so the open fails with ENOENT, passed out through the
    // error pointer.
    EXPECT_EQ(bus.Open(Dev().string() + "/sr0", &error), nullptr);
    EXPECT_EQ(error, ENOENT);

    // A plain file opens, but it takes no SG_IO: the command must come back failed with the errno.
    const std::string file = Dev().string() + "/sr1";
    Write(file, "");
    std::unique_ptr<ScsiDevice> device = bus.Open(file, &error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(error, 0);
    uint8_t data[36];
    ScsiRequest inquiry;
    // An INQUIRY command asking for 36 bytes into the buffer.
    inquiry.Cdb = {0x12, 0, 0, 0, 36};
    inquiry.Direction = DataDirection::In;
    inquiry.Data = data;
    inquiry.Length = sizeof data;
    const ScsiOutcome outcome = device->Execute(inquiry);
    EXPECT_FALSE(outcome.Completed);
    EXPECT_NE(outcome.PlatformError, 0);

    if (geteuid() != 0) {  // root opens anything
        ASSERT_EQ(chmod(file.c_str(), 0), 0);
        EXPECT_EQ(bus.Open(file, &error), nullptr);
        EXPECT_EQ(error, EACCES);
    }
}

}  // namespace
}  // namespace velkor
