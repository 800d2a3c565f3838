// The last command's sense, the lookup tables and the accessors of the drive table and buffers.
#include <span>
#include <utility>

#include "drive/AtapiDevice.h"
#include "drive/BigEndian.h"
#include "drive/CdrMakerTable.h"
#include "drive/DiscTypeNames.h"
#include "drive/DriveTypeNames.h"
#include "drive/FlashChipTable.h"
#include "drive/SenseTextTable.h"

namespace velkor {

// All three codes must match LastCommand exactly, so a caller that wants any ASCQ uses
// SenseKeyAscIs instead.
bool AtapiDevice::SenseIs(uint8_t key, uint8_t asc, uint8_t ascq) const {
    return LastCommand.SenseKey == key && LastCommand.Asc == asc && LastCommand.Ascq == ascq;
}

bool AtapiDevice::SenseKeyAscIs(uint8_t key, uint8_t asc) const {
    return LastCommand.SenseKey == key && LastCommand.Asc == asc;
}

bool AtapiDevice::SenseKeyIs(uint8_t key) const { return LastCommand.SenseKey == key; }

// FormatSenseCode writes the three codes as two-digit hex, e.g. key 5, ASC 24h, ASCQ 0 give
// "052400".
std::string AtapiDevice::GetSenseCode() const {
    return FormatSenseCode(LastCommand.SenseKey, LastCommand.Asc, LastCommand.Ascq);
}

std::string AtapiDevice::GetSenseText() const {
    return FormatSense(LastCommand.SenseKey, LastCommand.Asc, LastCommand.Ascq);
}

std::string AtapiDevice::FormatSense(uint8_t key, uint8_t asc, uint8_t ascq) {
    return ::velkor::FormatSense(key, asc, ascq);
}

const char* AtapiDevice::DriveTypeName(uint8_t code) { return ::velkor::DriveTypeName(code); }

const char* AtapiDevice::DiscTypeName(uint8_t code) { return ::velkor::DiscTypeName(code); }

const char* AtapiDevice::FindCDRManufacturer(uint32_t leadInStart) {
    return ::velkor::FindCDRManufacturer(leadInStart);
}

const char* AtapiDevice::FindFlashChip(uint8_t makerId, uint8_t deviceId) {
    return ::velkor::FindFlashChip(makerId, deviceId);
}

// Reuses the const overload's checks through std::as_const; the const_cast only removes the const
// that this call added.
DriveEntry* AtapiDevice::GetSelectedDrive() {
    return const_cast<DriveEntry*>(std::as_const(*this).GetSelectedDrive());
}

const DriveEntry* AtapiDevice::GetSelectedDrive() const {
    // CurrentDrive -1 means no selection; the index is checked against DriveCount rather than the
    // table size, and an entry that is not present also gives null.
    if (CurrentDrive < 0 || CurrentDrive >= DriveCount || !Drives[CurrentDrive].Present) return nullptr;
    return &Drives[CurrentDrive];
}

DriveEntry* AtapiDevice::GetDrive(int i) {
    // Casting to unsigned turns a negative i into a huge value (-1 becomes 4294967295), so one
    // comparison rejects both negative and too-large indices.
    if (static_cast<unsigned>(i) >= DriveCount || !Drives[i].Present) return nullptr;
    return &Drives[i];
}

namespace {
// A buffer that was never allocated gives an empty span, so the big-endian helpers read 0 and
// write nothing instead of touching a null pointer.
std::span<const uint8_t> View(const std::unique_ptr<uint8_t[]>& buffer, uint32_t size) {
    return buffer ? std::span<const uint8_t>(buffer.get(), size) : std::span<const uint8_t>();
}
std::span<uint8_t> Span(std::unique_ptr<uint8_t[]>& buffer, uint32_t size) {
    return buffer ? std::span<uint8_t>(buffer.get(), size) : std::span<uint8_t>();
}
}  // namespace

// Bounds come from the allocated size (ReadBufSize), not ReadLength, so bytes past the length in
// use but inside the allocation are still read.
uint32_t AtapiDevice::GetBE32(uint32_t pos) const { return ::velkor::GetBE32(View(ReadBuf, ReadBufSize), pos); }
uint32_t AtapiDevice::GetBE24(uint32_t pos) const { return ::velkor::GetBE24(View(ReadBuf, ReadBufSize), pos); }
uint16_t AtapiDevice::GetBE16(uint32_t pos) const { return ::velkor::GetBE16(View(ReadBuf, ReadBufSize), pos); }
void AtapiDevice::PutBE32(uint32_t pos, uint32_t value) { ::velkor::PutBE32(Span(WriteBuf, WriteBufSize), pos, value); }
void AtapiDevice::PutBE24(uint32_t pos, uint32_t value) { ::velkor::PutBE24(Span(WriteBuf, WriteBufSize), pos, value); }

}  // namespace velkor
