// The standard command builders: each sends the block its builder makes.
#include <algorithm>

#include "drive/AtapiDevice.h"

namespace velkor {

// The spec stores the direction as a plain number, cast here to TransferDirection; Length is the
// byte count ExecuteCommand moves.
bool AtapiDevice::SendCommand(const CommandSpec& spec) {
    return ExecuteCommand(spec.Block.Bytes, static_cast<TransferDirection>(spec.Direction), spec.Length);
}

// An absent spec gives false and nothing is sent, so every wrapper below that passes a builder's
// optional result fails the same way.
bool AtapiDevice::SendCommand(const std::optional<CommandSpec>& spec) { return spec && SendCommand(*spec); }

// The view covers the fewest bytes of three: what the caller asked for, what the last command
// moved, and the buffer's length. Example: asked 24, moved 20, with a longer buffer, gives 20
// bytes; with no read buffer the view is empty.
AnswerView AtapiDevice::LastAnswer(uint32_t asked) const {
    if (!ReadBuf) return AnswerView();
    return AnswerView(ReadBuf.get(), std::min({asked, LastCommand.Transferred, ReadLength}));
}

// Qualified with velkor:: so it calls the free function of that name; an unqualified call would
// find this member and call itself.
int32_t AtapiDevice::ReadCDSectorSize(uint32_t sectorType, uint32_t fields, uint32_t c2) {
    return velkor::ReadCDSectorSize(sectorType, fields, c2);
}

bool AtapiDevice::CloseTrackSession(uint32_t immed, uint32_t track, uint32_t session, uint32_t number,
                                    uint32_t control) {
    return SendCommand(cdb::CloseTrackSession(immed, track, session, number, control));
}

bool AtapiDevice::FormatUnit(uint32_t cmpList, uint32_t control, uint32_t length) {
    return SendCommand(cdb::FormatUnit(cmpList, control, length));
}

bool AtapiDevice::GetConfiguration(uint32_t rt, uint32_t feature, uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::GetConfiguration(rt, feature, alloc, control));
}

bool AtapiDevice::GetEventStatus(uint32_t polled, uint32_t classRequest, uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::GetEventStatus(polled, classRequest, alloc, control));
}

bool AtapiDevice::GetPerformance(uint32_t dataType, uint32_t lba, uint32_t maxDescriptors, uint32_t type,
                                 uint32_t control, uint32_t alloc) {
    return SendCommand(cdb::GetPerformance(dataType, lba, maxDescriptors, type, control, alloc));
}

bool AtapiDevice::Inquiry(uint32_t cmdDt, uint32_t evpd, uint32_t page, uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::Inquiry(cmdDt, evpd, page, alloc, control));
}

bool AtapiDevice::ModeSelect10(uint32_t sp, uint32_t length, uint32_t control) {
    return SendCommand(cdb::ModeSelect10(sp, length, control));
}

bool AtapiDevice::ModeSense10(uint32_t dbd, uint32_t pageControl, uint32_t page, uint32_t alloc,
                              uint32_t control) {
    return SendCommand(cdb::ModeSense10(dbd, pageControl, page, alloc, control));
}

bool AtapiDevice::Read10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control) {
    // The spec carries the transfer length the read buffer must hold; an absent spec returns false
    // before the buffer is touched.
    const auto spec = cdb::Read10(fua, lba, blocks, control);
    if (!spec) return false;
    // The buffer grows to what the read moves and never shrinks; a failed growth keeps the
    // old buffer and the read is not sent.
    if (ReadLength < spec->Length && !EnsureReadBuffer(spec->Length)) return false;
    return SendCommand(*spec);
}

// Its 8-byte answer is read back by ReadCapacityLba through LastAnswer(8).
bool AtapiDevice::ReadCapacity() { return SendCommand(cdb::ReadCapacity()); }

bool AtapiDevice::ReadCD(uint32_t sectorType, uint32_t lba, uint32_t blocks, uint32_t sync, uint32_t headers,
                         uint32_t userData, uint32_t edc, uint32_t c2, uint32_t subchannel, uint32_t control) {
    const auto spec = cdb::ReadCD(sectorType, lba, blocks, sync, headers, userData, edc, c2, subchannel, control);
    if (!spec) return false;
    // Same order as Read10: build, grow the read buffer only if the spec needs more, then send.
    if (ReadLength < spec->Length && !EnsureReadBuffer(spec->Length)) return false;
    return SendCommand(*spec);
}

// Callers read the answer through LastAnswer with the same allocation they passed here, as
// DiscInfo does.
bool AtapiDevice::ReadDiscInfo(uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::ReadDiscInfo(alloc, control));
}

bool AtapiDevice::ReadDVDStructure(uint32_t address, uint32_t layer, uint32_t format, uint32_t alloc,
                                   uint32_t agid, uint32_t control) {
    return SendCommand(cdb::ReadDVDStructure(address, layer, format, alloc, agid, control));
}

bool AtapiDevice::ReadFormatCapacities(uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::ReadFormatCapacities(alloc, control));
}

// Callers choose the format: this code passes 2 for the full TOC and 4 for the ATIP.
bool AtapiDevice::ReadTOC(uint32_t msf, uint32_t format, uint32_t track, uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::ReadTOC(msf, format, track, alloc, control));
}

// addressType decides how number is read; the capacity queries pass 1, a track number.
bool AtapiDevice::ReadTrackInfo(uint32_t addressType, uint32_t number, uint32_t alloc, uint32_t control) {
    return SendCommand(cdb::ReadTrackInfo(addressType, number, alloc, control));
}

bool AtapiDevice::ReportKey(uint32_t lba, uint32_t keyClass, uint32_t alloc, uint32_t agid, uint32_t keyFormat,
                            uint32_t control) {
    return SendCommand(cdb::ReportKey(lba, keyClass, alloc, agid, keyFormat, control));
}

bool AtapiDevice::Seek10(uint32_t lba, uint32_t control) { return SendCommand(cdb::Seek10(lba, control)); }

bool AtapiDevice::SendKey(uint32_t keyClass, uint32_t length, uint32_t agid, uint32_t keyFormat,
                          uint32_t control) {
    return SendCommand(cdb::SendKey(keyClass, length, agid, keyFormat, control));
}

bool AtapiDevice::SetCDSpeed(uint32_t rotation, uint32_t readSpeed, uint32_t writeSpeed, uint32_t control) {
    return SendCommand(cdb::SetCDSpeed(rotation, readSpeed, writeSpeed, control));
}

bool AtapiDevice::StartStopUnit(uint32_t immed, uint32_t powerCondition, uint32_t loej, uint32_t start) {
    return SendCommand(cdb::StartStopUnit(immed, powerCondition, loej, start));
}

bool AtapiDevice::SynchronizeCache(uint32_t immed, uint32_t lba, uint32_t blocks, uint32_t control) {
    return SendCommand(cdb::SynchronizeCache(immed, lba, blocks, control));
}

// Moves no data; its result and LastCommand's status and sense key are what WaitNoUnitAttention
// inspects.
bool AtapiDevice::TestUnitReady() { return SendCommand(cdb::TestUnitReady()); }

bool AtapiDevice::Write10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control, uint32_t blockSize) {
    const auto spec = cdb::Write10(fua, lba, blocks, control, blockSize);
    if (!spec) return false;
    // The write buffer, not the read one, must hold spec->Length bytes before the command goes
    // out; a failed growth refuses the write.
    if (WriteLength < spec->Length && !EnsureWriteBuffer(spec->Length)) return false;
    return SendCommand(*spec);
}

}  // namespace velkor
