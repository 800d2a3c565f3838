// Finding the drives, the drive table and selecting the current drive.
#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

#include "drive/AtapiDevice.h"

namespace velkor {

namespace {

bool FitsInt16(int v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

}  // namespace

void AtapiDevice::ScanDrives() {
    Drives.fill(DriveEntry{});
    DriveCount = 0;
    if (UseAspi)
        ScanASPI();
    else
        ScanSPTI();
    for (DriveEntry& entry : Drives) {
        if (!entry.Present) continue;
        ++DriveCount;
        entry.ViaAspi = UseAspi;
    }
    SortDrives();
    IdentifyDrives();
}

void AtapiDevice::ScanSPTI() {
    int index = 0;
    int madeUpCount = 0;
    for (const std::string& root : CurrentDriveBus()->ListCdRoots()) {
        if (index >= kMaxDrives) break;  // the table holds 16 drives; further ones are ignored
        DriveEntry& entry = Drives[index++];
        // A path that does not fit the entry could not be opened again later.
        if (root.empty() || root.size() >= sizeof entry.RootPath) continue;
        std::memcpy(entry.RootPath, root.c_str(), root.size() + 1);
        entry.ViaAspi = 0;
        GetScsiAddress(entry, madeUpCount);
        if (entry.Present) QueryStorageDescriptor(entry);
    }
}

void AtapiDevice::GetScsiAddress(DriveEntry& entry, int& madeUpCount) {
    const std::shared_ptr<DriveBus> bus = CurrentDriveBus();
    int error = 0;
    std::unique_ptr<ScsiDevice> device = bus->Open(entry.RootPath, &error);
    if (!device) {
        LastError = static_cast<uint32_t>(error);
        return;
    }
    std::optional<ScsiAddress> address = bus->QueryAddress(entry.RootPath);
    entry.Present = 1;
    if (address && FitsInt16(address->Host) && FitsInt16(address->Channel) &&
        FitsInt16(address->Id) && FitsInt16(address->Lun)) {
        entry.HostAdapter = static_cast<int16_t>(address->Host);
        entry.PathId = static_cast<int16_t>(address->Channel);
        entry.Target = static_cast<int16_t>(address->Id);
        entry.Lun = static_cast<int16_t>(address->Lun);
    } else {
        entry.HostAdapter = static_cast<int16_t>(2 + madeUpCount++);
        entry.PathId = entry.Target = entry.Lun = 0;
    }
}

void AtapiDevice::QueryStorageDescriptor(DriveEntry& entry) {
    entry.StorageDescriptor = CurrentDriveBus()->QueryStorageDescriptor(entry.RootPath);
}

void AtapiDevice::SortDrives() {
    // Compared field by field: a packed key would let large Linux numbers collide.
    auto key = [](const DriveEntry& e) { return std::tuple(e.HostAdapter, e.PathId, e.Target, e.Lun); };
    std::array<DriveEntry, kMaxDrives> sorted{};
    auto end = std::copy_if(Drives.begin(), Drives.end(), sorted.begin(),
                            [](const DriveEntry& e) { return e.Present != 0; });
    std::stable_sort(sorted.begin(), end,
                     [&](const DriveEntry& a, const DriveEntry& b) { return key(a) < key(b); });
    Drives = sorted;
}

bool AtapiDevice::IsDrivePresent(int i) const {
    return i >= 0 && i < kMaxDrives && Drives[i].Present;
}

bool AtapiDevice::SelectDrive(int16_t i) {
    if (!IsDrivePresent(i)) return false;
    const DriveEntry& entry = Drives[i];

    // The previous drive is closed whatever happens next: a window whose list shows the new
    // drive must never go on talking to the old one.
    CloseDrive();
    std::unique_ptr<ScsiDevice> device;
    if (OsInfo.IsNT() && !entry.ViaAspi) {
        int error = 0;
        device = CurrentDriveBus()->Open(entry.RootPath, &error);
        if (!device) {
            // No current drive, no identity of one: nothing half-changed.
            CurrentDrive = -1;
            std::memset(Vendor, 0, sizeof Vendor);
            std::memset(Product, 0, sizeof Product);
            std::memset(Revision, 0, sizeof Revision);
            std::memset(VendorSpecific, 0, sizeof VendorSpecific);
            LastError = static_cast<uint32_t>(error);
            return false;
        }
    }

    UseAspi = entry.ViaAspi;
    CurrentDrive = i;
    HostAdapter = entry.HostAdapter;
    Target = entry.Target;
    Lun = entry.Lun;
    PathId = entry.PathId;
    std::memcpy(Vendor, entry.VendorId, sizeof Vendor);
    std::memcpy(Product, entry.ProductId, sizeof Product);
    std::memcpy(Revision, entry.Revision, sizeof Revision);
    std::memcpy(VendorSpecific, entry.VendorSpecific, sizeof VendorSpecific);
    DeviceHandle = std::move(device);

    GetDriveType();  // not kept: it clears a pending unit attention and reads the capabilities once
    return true;
}

void AtapiDevice::CloseDrive() {
    DeviceHandle.reset();
    HostAdapter = Target = Lun = PathId = -1;
}

}  // namespace velkor
