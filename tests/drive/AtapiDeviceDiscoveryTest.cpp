/*
 * Checks how AtapiDevice finds, identifies and sorts drives on a simulated machine when it is
 * constructed, and how SelectDrive and CloseDrive then move the single open handle between drives.
 * Each test adds drives at /dev/srN roots to a SimMachine, with optional SCSI addresses, models
 * and faults, before it builds the device, because discovery happens in the constructor. Results
 * are read back from the Drives table, the current-drive fields, LastError, and the simulated
 * drives' open counts and command logs.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <tuple>

#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"

namespace velkor {
namespace {

// Builds the root for index n, e.g. Root(3) is "/dev/sr3". Roots are added in index order, so
// index order is discovery order.
std::string Root(int n) { return "/dev/sr" + std::to_string(n); }

// Every field but the product is the same for each drive, so tests tell drives apart by product
// alone. The fields come back padded: vendor to 8 characters and product to 16.
DriveModel Model(const std::string& product) {
    DriveModel m;
    m.Vendor = "VENDOR";
    m.Product = product;
    m.Revision = "1.0A";
    m.VendorSpecific = "SPECIFIC";
    return m;
}

// One discovered drive as the tests compare it: its root and its four address parts.
struct Found {
    std::string Root;
    int Host, Path, Target, Lun;
};

// Copies only the first GetDriveCount entries of Drives, in table order. Comparing the result
// therefore checks both which drives were kept and how they were sorted.
std::vector<Found> Table(const AtapiDevice& d) {
    std::vector<Found> rows;
    for (int i = 0; i < d.GetDriveCount(); ++i) {
        const DriveEntry& e = d.Drives[i];
        rows.push_back({e.RootPath, e.HostAdapter, e.PathId, e.Target, e.Lun});
    }
    return rows;
}

// Equality and printing let EXPECT_EQ compare whole vectors of Found and show a failing row as,
// e.g., "/dev/sr1 0-0-0-0".
bool operator==(const Found& a, const Found& b) {
    return a.Root == b.Root && a.Host == b.Host && a.Path == b.Path && a.Target == b.Target && a.Lun == b.Lun;
}
std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << f.Root << " " << f.Host << "-" << f.Path << "-" << f.Target << "-" << f.Lun;
}

TEST(Discovery, SortsByAddressFieldByField) {
    // Each case lists its drives in discovery order, with nullopt for a drive that reports no
    // address, and gives the rows expected after sorting by host, then path, target and lun. In
    // every case here, drives without a usable address get made-up hosts numbered from 2 in
    // discovery order.
    struct Case {
        const char* name;
        std::vector<std::optional<ScsiAddress>> addresses;  // in discovery order, at sr0, sr1, ...
        std::vector<Found> expected;
    } cases[] = {
        {"first root is found", {ScsiAddress{1, 0, 0, 0}}, {{Root(0), 1, 0, 0, 0}}},
        {"equal addresses keep their order",
         {ScsiAddress{1, 0, 0, 0}, ScsiAddress{0, 0, 0, 0}, ScsiAddress{1, 0, 0, 0}},
         {{Root(1), 0, 0, 0, 0}, {Root(0), 1, 0, 0, 0}, {Root(2), 1, 0, 0, 0}}},
        {"made-up addresses 2 and 3 after ports 0 and 1",
         {std::nullopt, ScsiAddress{1, 0, 0, 0}, std::nullopt, ScsiAddress{0, 0, 1, 0}},
         {{Root(3), 0, 0, 1, 0}, {Root(1), 1, 0, 0, 0}, {Root(0), 2, 0, 0, 0}, {Root(2), 3, 0, 0, 0}}},
        // A packed key (host*4096 + path*256 + target*16 + lun) would tie these pairs.
        {"large numbers do not collide",
         {ScsiAddress{0, 1, 0, 0}, ScsiAddress{0, 0, 16, 0}, ScsiAddress{0, 0, 1, 0}, ScsiAddress{0, 0, 0, 16}},
         {{Root(3), 0, 0, 0, 16}, {Root(2), 0, 0, 1, 0}, {Root(1), 0, 0, 16, 0}, {Root(0), 0, 1, 0, 0}}},
        {"host numbers beyond 16 bits get a made-up address",
         {ScsiAddress{70000, 0, 0, 0}, ScsiAddress{0, 0, 0, 0}},
         {{Root(1), 0, 0, 0, 0}, {Root(0), 2, 0, 0, 0}}},
    };
    // Worked example for the large-numbers case: field by field, (0,0,0,16) < (0,0,1,0) <
    // (0,0,16,0) < (0,1,0,0), so the order is sr3, sr2, sr1, sr0. The packed key would give sr0 to
    // sr3 the values 256, 256, 16 and 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so drives from one case never show up in the next.
        SimMachine machine;
        for (std::size_t i = 0; i < c.addresses.size(); ++i) machine.AddDrive(Root(i), c.addresses[i]);
        AtapiDevice device(InterfaceMode::PassThrough);
        EXPECT_EQ(device.GetDriveCount(), c.expected.size());
        EXPECT_EQ(Table(device), c.expected);
        // Slots past the count must read as empty up to kMaxDrives, so no stale entry is left
        // behind the sorted rows.
        for (int i = device.GetDriveCount(); i < AtapiDevice::kMaxDrives; ++i) EXPECT_FALSE(device.IsDrivePresent(i));
    }
}

// Seventeen drives get targets 16 down to 0. Only the first sixteen in discovery order are kept,
// so sr16 is absent even though its target 0 would sort first, and sr15 with target 1 heads the
// table.
TEST(Discovery, SeventeenthDriveIsIgnored) {
    SimMachine machine;
    for (int i = 0; i < 17; ++i) machine.AddDrive(Root(i), ScsiAddress{0, 0, 16 - i, 0});
    AtapiDevice device(InterfaceMode::PassThrough);
    ASSERT_EQ(device.GetDriveCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_NE(std::string(device.Drives[i].RootPath), Root(16));
    EXPECT_EQ(std::string(device.Drives[0].RootPath), Root(15));  // target 1 sorts first
    // An empty log on sr16 shows the ignored drive was not sent even an INQUIRY.
    EXPECT_EQ(machine.Bus().DriveAt(Root(16))->Log().size(), 0u);
}

TEST(Discovery, DriveThatCannotBeOpenedIsLeftOut) {
    SimMachine machine;
    machine.AddDrive(Root(0), ScsiAddress{0, 0, 0, 0});
    machine.AddDrive(Root(1), ScsiAddress{0, 0, 1, 0});
    machine.AddDrive(Root(2), std::nullopt);
    // sr0 fails to open with EACCES and is dropped. sr1 keeps its real address, and sr2, which
    // reports none, gets made-up host 2.
    machine.Bus().SetOpenError(Root(0), EACCES);
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_EQ(Table(device), (std::vector<Found>{{Root(1), 0, 0, 1, 0}, {Root(2), 2, 0, 0, 0}}));
    EXPECT_EQ(device.LastError, static_cast<uint32_t>(EACCES));  // why a drive is missing
}

TEST(Discovery, IdentifiesEveryDriveAndLeavesNoneOpen) {
    SimMachine machine;
    // The USB drive is added through the bus so its bus type can be given. Its host 5 sorts it
    // after the ATA drive at host 1, making it index 1.
    auto usb = machine.Bus().AddDrive(Root(0), ScsiAddress{5, 0, 0, 0}, Model("USB WRITER"), bus_type::Usb);
    auto ata = machine.AddDrive(Root(1), ScsiAddress{1, 0, 0, 0}, Model("ATA WRITER"));
    AtapiDevice device(InterfaceMode::PassThrough);
    ASSERT_EQ(device.GetDriveCount(), 2);

    const DriveEntry& first = device.Drives[0];
    // Vendor and product are space-padded to 8 and 16 characters. VendorProduct holds those 24
    // characters followed by 8 zero bytes, filling its 32.
    EXPECT_STREQ(first.VendorId, "VENDOR  ");
    EXPECT_STREQ(first.ProductId, "ATA WRITER      ");
    EXPECT_STREQ(first.Revision, "1.0A");
    EXPECT_STREQ(first.VendorSpecific, "SPECIFIC");
    EXPECT_EQ(std::string(first.VendorProduct, 32), std::string("VENDOR  ATA WRITER      ") + std::string(8, '\0'));
    EXPECT_EQ(first.ViaAspi, 0);
    // Byte 28 of the stored storage descriptor carries the bus type, which is ATAPI for the drive
    // added without one.
    EXPECT_EQ(first.StorageDescriptor[28], bus_type::Atapi);
    EXPECT_EQ(device.Drives[1].StorageDescriptor[28], bus_type::Usb);
    EXPECT_STREQ(device.Drives[1].ProductId, "USB WRITER      ");

    // No drive open; the current index and identity name the last drive examined.
    EXPECT_EQ(device.DeviceHandle, nullptr);
    EXPECT_EQ(device.HostAdapter, -1);
    EXPECT_EQ(device.Target, -1);
    EXPECT_EQ(device.Lun, -1);
    EXPECT_EQ(device.PathId, -1);
    EXPECT_EQ(device.CurrentDrive, 1);
    EXPECT_STREQ(device.Product, "USB WRITER      ");
    // Zero open devices summed over both drives means every handle opened during discovery was
    // closed again.
    EXPECT_EQ(usb->OpenDevices() + ata->OpenDevices(), 0);
}

// INQUIRY fails on tries 1 to failures. With 3 failures the fourth try succeeds; with 10, all ten
// tries fail, the product stays empty, and the drive still counts.
TEST(Discovery, InquiryIsTriedTenTimes) {
    for (int failures : {3, 10}) {
        SCOPED_TRACE(failures);
        SimMachine machine;
        auto drive = machine.AddDrive(Root(0), ScsiAddress{}, Model("SLOW"));
        for (int i = 1; i <= failures; ++i) drive->AddFault(SimFault::SenseAt(0x12, i, 0x02, 0x04, 0x01));
        AtapiDevice device(InterfaceMode::PassThrough);
        // std::min caps the expected count at ten tries: 3 failures give 4 sends, and 10 give
        // min(11, 10) = 10.
        EXPECT_EQ(drive->CountOf(0x12), std::min(failures + 1, 10));
        EXPECT_STREQ(device.Drives[0].ProductId, failures < 10 ? "SLOW            " : "");
        EXPECT_EQ(device.GetDriveCount(), 1);  // found, if not identified
    }
}

TEST(Discovery, ShortInquiryLeavesNoStaleBytes) {
    SimMachine machine;
    auto drive = machine.AddDrive(Root(0), ScsiAddress{}, Model("LONG NAME"));
    // The first INQUIRY answers only 20 bytes. In the standard INQUIRY layout that covers the
    // vendor field (bytes 8 to 15) and the first four product bytes (16 to 19), so nothing after
    // "LONG" may come from elsewhere.
    drive->AddFault(SimFault::ShortAnswerAt(0x12, 1, 20));
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_STREQ(device.Drives[0].VendorId, "VENDOR  ");
    EXPECT_EQ(std::string(device.Drives[0].ProductId, 4), "LONG");
    EXPECT_STREQ(device.Drives[0].ProductId + 4, "");
    EXPECT_STREQ(device.Drives[0].Revision, "");
}

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        // Hosts 0, 1 and 2 in order, so after sorting, index i is the drive at host i, named Di.
        for (int i = 0; i < 3; ++i) drives_.push_back(machine_.AddDrive(Root(i), ScsiAddress{i, 0, 0, 0}, Model("D" + std::to_string(i))));
        device_ = std::make_unique<AtapiDevice>(InterfaceMode::PassThrough);
    }
    SimMachine machine_;
    std::vector<std::shared_ptr<SimDrive>> drives_;
    std::unique_ptr<AtapiDevice> device_;
};

TEST_F(Selection, SelectingMakesTheDriveCurrentAndOpen) {
    // Selecting index 1 opens that drive and copies its address and padded product into the
    // current fields.
    ASSERT_TRUE(device_->SelectDrive(1));
    EXPECT_EQ(device_->CurrentDrive, 1);
    EXPECT_EQ(device_->HostAdapter, 1);
    EXPECT_EQ(device_->Target, 0);
    EXPECT_STREQ(device_->Product, "D1              ");
    EXPECT_EQ(drives_[1]->OpenDevices(), 1);
    ASSERT_TRUE(device_->SelectDrive(2));
    EXPECT_EQ(drives_[1]->OpenDevices(), 0);  // one handle: the current drive's
    EXPECT_EQ(drives_[2]->OpenDevices(), 1);
    // CloseDrive releases the handle and resets the address to -1, but CurrentDrive stays at 2.
    device_->CloseDrive();
    EXPECT_EQ(drives_[2]->OpenDevices(), 0);
    EXPECT_EQ(device_->CurrentDrive, 2);
    EXPECT_EQ(device_->HostAdapter, -1);
}

TEST_F(Selection, AnIndexWithoutADriveChangesNothing) {
    ASSERT_TRUE(device_->SelectDrive(1));
    // 5 is past the three drives, -1 is negative, and 16 is one past the sixteen slots filled in
    // the seventeen-drive test. Each must be refused while drive 1 stays open and usable.
    for (int16_t index : {int16_t{5}, int16_t{-1}, int16_t{16}}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(device_->SelectDrive(index));
        EXPECT_EQ(device_->CurrentDrive, 1);
        EXPECT_EQ(device_->HostAdapter, 1);
        EXPECT_STREQ(device_->Product, "D1              ");
        EXPECT_EQ(drives_[1]->OpenDevices(), 1);
        // A command still succeeds, proving the refused selection left the open handle in place.
        EXPECT_TRUE(device_->ExecuteCommand(Cdb12{}, TransferDirection::None, 0));
    }
}

// A drive that does not open leaves no drive current: the old one is closed, not kept, so a
// window that lists the new drive never talks to the old one.
TEST_F(Selection, ADriveThatDoesNotOpenLeavesNoCurrentDrive) {
    ASSERT_TRUE(device_->SelectDrive(1));
    machine_.Bus().SetOpenError(Root(2), EACCES);
    // Every log is cleared first, so the check below can prove the refused command reached no
    // drive at all.
    for (auto& drive : drives_) drive->ClearLog();

    EXPECT_FALSE(device_->SelectDrive(2));
    // After the failed open, the index, address, handle, selected drive and product are all
    // cleared, and LastError holds the open's errno.
    EXPECT_EQ(device_->CurrentDrive, -1);
    EXPECT_EQ(std::tie(device_->HostAdapter, device_->PathId, device_->Target, device_->Lun),
              std::make_tuple(int16_t{-1}, int16_t{-1}, int16_t{-1}, int16_t{-1}));
    EXPECT_EQ(device_->DeviceHandle, nullptr);
    EXPECT_EQ(device_->GetSelectedDrive(), nullptr);
    EXPECT_STREQ(device_->Product, "");
    EXPECT_EQ(device_->LastError, static_cast<uint32_t>(EACCES));
    EXPECT_EQ(drives_[1]->OpenDevices(), 0);

    // With no current drive, ExecuteCommand is refused before anything is sent, and LastError is
    // left at EACCES.
    EXPECT_FALSE(device_->ExecuteCommand(Cdb12{}, TransferDirection::None, 0));
    for (auto& drive : drives_) EXPECT_TRUE(drive->Log().empty());
    EXPECT_EQ(device_->LastError, static_cast<uint32_t>(EACCES));
}

// The defaults of a device built on an empty machine: 98304-byte read and write buffers in use at
// full size, a 108000-second time-out, a log limit of 4096 with logging off, throwing off, ASPI
// off and no current drive.
TEST(DriveObject, StartValues) {
    SimMachine machine;
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_EQ(device.GetDriveCount(), 0);
    EXPECT_EQ(device.GetReadLength(), 98304u);
    EXPECT_EQ(device.GetWriteLength(), 98304u);
    EXPECT_EQ(device.ReadBufSize, 98304u);
    EXPECT_EQ(device.WriteBufSize, 98304u);
    EXPECT_FLOAT_EQ(device.Timeout, 108000.0f);
    EXPECT_EQ(device.LogLimit, 4096u);
    EXPECT_EQ(device.LogEnabled, 0);
    EXPECT_EQ(device.SaveThrowFlag, 1);
    EXPECT_EQ(device.ThrowOnError, 0);
    EXPECT_EQ(device.UseAspi, 0);
    EXPECT_EQ(device.CurrentDrive, -1);
    EXPECT_EQ(device.Mode, InterfaceMode::PassThrough);
}

}  // namespace
}  // namespace velkor
