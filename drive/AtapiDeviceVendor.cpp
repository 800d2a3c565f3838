// The chipset's vendor commands (DF, F3) and READ BUFFER in its vendor mode.
#include <algorithm>

#include "drive/AtapiDevice.h"

namespace velkor {

namespace {
constexpr uint8_t kIllegalRequest = 0x05;
}

bool AtapiDevice::VendorReadMediaID() { return SendCommand(cdb::VendorReadMediaID()); }

bool AtapiDevice::ReadFlashID() {
    const CommandSpec spec = cdb::ReadFlashID();
    if (!SendCommand(spec)) return false;
    // Only the bytes the drive moved count: an answer of zeros carries no ids.
    const AnswerView answer = LastAnswer(spec.Length);
    return std::any_of(answer.Data(), answer.Data() + answer.Size(), [](uint8_t b) { return b != 0; });
}

bool AtapiDevice::ReadBuffer(uint32_t offset, uint32_t length) { return SendCommand(cdb::ReadBuffer(offset, length)); }

bool AtapiDevice::ReadLaserPower(uint32_t p1, uint32_t p2) { return SendCommand(cdb::ReadLaserPower(p1, p2)); }

bool AtapiDevice::VendorReadMemory(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    return SendCommand(cdb::VendorReadMemory(p1, p2, p3, p4));
}

bool AtapiDevice::VendorDF90(uint32_t p1, uint32_t p2) { return SendCommand(cdb::VendorDF90(p1, p2)); }

bool AtapiDevice::VendorSeek(uint32_t p1, uint32_t p2, uint32_t p3) { return SendCommand(cdb::VendorSeek(p1, p2, p3)); }

bool AtapiDevice::VendorDF07(uint32_t p1) { return SendCommand(cdb::VendorDF07(p1)); }

bool AtapiDevice::VendorDF01(uint32_t p1) { return SendCommand(cdb::VendorDF01(p1)); }

bool AtapiDevice::VendorDF97(uint32_t p1, uint32_t p2) { return SendCommand(cdb::VendorDF97(p1, p2)); }

bool AtapiDevice::VendorDF98(uint32_t p1) { return SendCommand(cdb::VendorDF98(p1)); }

bool AtapiDevice::VendorDF82(uint32_t p1) { return SendCommand(cdb::VendorDF82(p1)); }

bool AtapiDevice::ReadScanCounters() { return SendCommand(cdb::ReadScanCounters()); }

bool AtapiDevice::ReadScanPosition() { return SendCommand(cdb::ReadScanPosition()); }

bool AtapiDevice::VendorF30E(uint32_t p1) { return SendCommand(cdb::VendorF30E(p1)); }

bool AtapiDevice::SetBookType(uint32_t p1, uint32_t p2) { return SendCommand(cdb::SetBookType(p1, p2)); }

bool AtapiDevice::GetBookType() { return SendCommand(cdb::GetBookType()); }

bool AtapiDevice::ProbeBookType() {
    if (SendCommand(cdb::ProbeBookType())) return false;
    // Only a drive that answered the command can have rejected it; a refused or failed
    // transport leaves no sense of this command to go by.
    return LastCommand.Status == CommandStatus::CheckCondition && LastCommand.SenseKey == kIllegalRequest;
}

bool AtapiDevice::ReadMediaList(uint32_t p1, uint32_t p2) { return SendCommand(cdb::ReadMediaList(p1, p2)); }

}  // namespace velkor
