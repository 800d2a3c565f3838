// The pass-through seam: how one 12-byte command block reaches a drive and what comes back.
// Linux implements it with SG_IO (platform/linux), the simulated drive in software (sim/).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Values match the drive object's transfer direction (0 out, 1 in, 2 none).
enum class DataDirection : uint8_t { Out = 0, In = 1, None = 2 };

// SCSI status bytes the drive layer tells apart.
namespace scsi_status {
constexpr uint8_t Good = 0x00;
constexpr uint8_t CheckCondition = 0x02;
constexpr uint8_t Busy = 0x08;
constexpr uint8_t ReservationConflict = 0x18;
}  // namespace scsi_status

struct ScsiRequest {
    std::array<uint8_t, 12> Cdb{};
    DataDirection Direction = DataDirection::None;
    uint8_t* Data = nullptr;  // in: filled by the drive; out: sent to it
    uint32_t Length = 0;
    uint32_t TimeoutSeconds = 0;
};

struct ScsiOutcome {
    // False when the request never completed at the drive: the pass-through call failed,
    // the host adapter or driver reported an error, or the command timed out.
    bool Completed = false;
    bool TimedOut = false;
    int PlatformError = 0;  // errno of a failed pass-through call, 0 otherwise
    uint8_t Status = 0;      // SCSI status byte (scsi_status)
    uint8_t HostStatus = 0;
    uint8_t DriverStatus = 0;
    std::array<uint8_t, 32> Sense{};
    uint8_t SenseLength = 0;  // valid sense bytes
    uint32_t Transferred = 0;
};

// One opened drive. Closing is the destructor's job.
class ScsiDevice {
public:
    virtual ~ScsiDevice() = default;
    virtual ScsiOutcome Execute(const ScsiRequest& request) = 0;
};

struct ScsiAddress {
    int Host = 0;
    int Channel = 0;
    int Id = 0;
    int Lun = 0;
};

// Bus types of the storage device descriptor, in the Windows numbering.
namespace bus_type {
constexpr uint32_t Unknown = 0;
constexpr uint32_t Scsi = 1;
constexpr uint32_t Atapi = 2;
constexpr uint32_t Ata = 3;
constexpr uint32_t Ieee1394 = 4;
constexpr uint32_t Usb = 7;
constexpr uint32_t Sata = 11;
}  // namespace bus_type

// The 40-byte storage device descriptor of a CD/DVD drive on the given bus: version and size
// 40, device type 5, removable, no identification strings, bus type at byte 28 (little-endian).
std::array<uint8_t, 40> MakeStorageDescriptor(uint32_t busType);

// Where the drives of the machine are found: the root paths of the CD/DVD drives
// (/dev/srN on Linux), their addresses and bus types, and opening one.
class DriveBus {
public:
    virtual ~DriveBus() = default;
    // The root paths of the CD/DVD drives (SCSI device type 5), in the machine's order.
    virtual std::vector<std::string> ListCdRoots() = 0;
    // Nullptr when the device cannot be opened; errorOut then holds the reason (errno, such as
    // EACCES when the user may not use the drive).
    virtual std::unique_ptr<ScsiDevice> Open(const std::string& root, int* errorOut) = 0;
    // Empty when the address cannot be read.
    virtual std::optional<ScsiAddress> QueryAddress(const std::string& root) = 0;
    // The 40-byte storage device descriptor, bus type (Windows numbering) at byte 28.
    virtual std::array<uint8_t, 40> QueryStorageDescriptor(const std::string& root) = 0;
    // True for the machine's own drives, which the ASPI library reaches by itself; any other
    // bus (the simulated drives) is handed to the library as its backend.
    virtual bool IsMachine() const { return false; }
};

// The bus the drive layer uses: the machine's unless a simulated one was installed. Callers
// hold the pointer for as long as they use the bus, so a bus installed meanwhile by another
// thread never frees one that is still in use.
std::shared_ptr<DriveBus> CurrentDriveBus();
void InstallDriveBus(std::shared_ptr<DriveBus> bus);  // nullptr restores the machine's

}  // namespace velkor
