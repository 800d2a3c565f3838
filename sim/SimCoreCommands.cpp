// The commands every simulated drive answers: TEST UNIT READY, INQUIRY, REQUEST SENSE.
#include "drive/OpCodes.h"
#include "sim/SimDrive.h"
#include "sim/SimHandlers.h"

namespace velkor {

namespace {

// Without medium the ASCQ depends on whether the tray is open; a ready drive answers faster than
// the default modelled duration.
SimAnswer TestUnitReady(SimDrive& drive, const ScsiRequest&) {
    if (!drive.MediumPresent()) return SimAnswer::Check(0x02, 0x3A, drive.TrayOpen() ? 0x02 : 0x00);  // medium not present
    SimAnswer a = SimAnswer::Good();
    a.Seconds = 0.0002;
    return a;
}

SimAnswer Inquiry(SimDrive& drive, const ScsiRequest& request) {
    if (request.Cdb[1] & 0x03) return SimAnswer::Check(0x05, 0x24, 0x00);  // no vital product pages
    // The allocation length is CDB bytes 3-4, big-endian: 0x01, 0x00 gives 256. Reply further
    // clamps to the request's buffer.
    const uint32_t allocation = static_cast<uint32_t>(request.Cdb[3]) << 8 | request.Cdb[4];
    const std::vector<uint8_t> data = drive.Model().InquiryData();
    return SimAnswer::Good(SimDrive::Reply(request, data.data(), std::min<std::size_t>(allocation, data.size())));
}

SimAnswer RequestSense(SimDrive& drive, const ScsiRequest& request) {
    std::array<uint8_t, 18> sense = drive.PendingSense();
    // A zero first byte means no sense is pending, so a fixed-format block with key 0 is returned
    // instead of zeros.
    if (sense[0] == 0) sense = SimDrive::MakeSense(0, 0, 0);
    // Here the allocation length is the single byte 4.
    const uint32_t allocation = request.Cdb[4];
    return SimAnswer::Good(SimDrive::Reply(request, sense.data(), std::min<std::size_t>(allocation, sense.size())));
}

}  // namespace

// Registering through Handle means a later Handle on the same opcode replaces these.
void InstallCoreHandlers(SimDrive& drive) {
    drive.Handle(opcode::TestUnitReady, TestUnitReady);
    drive.Handle(opcode::Inquiry, Inquiry);
    drive.Handle(opcode::RequestSense, RequestSense);
}

}  // namespace velkor
