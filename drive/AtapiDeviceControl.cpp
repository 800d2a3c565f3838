// Unit control: readiness waits, speed, write parameters, tray and spindle.
#include <algorithm>
#include <span>

#include "drive/AtapiDevice.h"
#include "drive/CdbTemplates.h"
#include "drive/MediaEvent.h"
#include "drive/WriteParameters.h"
#include "platform/MessagePump.h"

namespace velkor {

bool AtapiDevice::WaitNoUnitAttention() {
    // A drive clears a unit attention by reporting it; one that reports it without end is
    // broken, and must not hold the program forever.
    constexpr int kMaxTries = 1000;
    for (int i = 0; i < kMaxTries; ++i) {
        // With no drive open the record would still hold an earlier unit attention.
        if (NoDriveOpen()) return false;
        if (TestUnitReady()) return true;
        if (LastCommand.Status != CommandStatus::CheckCondition || LastCommand.SenseKey != 6) return true;
        ProcessMessages();
    }
    return false;
}


namespace {
constexpr uint32_t kCdSpeedUnit = 176;    // kB/s per CD speed factor
constexpr uint32_t kDvdSpeedUnit = 1385;  // kB/s per DVD speed factor
constexpr uint32_t kMaximumSpeed = 0xFFFF;
constexpr uint32_t kMediaEventAllocation = 8;
constexpr uint8_t kMediaEventClass = 0x10;
}  // namespace

bool AtapiDevice::SetSpeed(bool max, bool dvd, uint32_t readX, uint32_t writeX) {
    const uint32_t unit = dvd ? kDvdSpeedUnit : kCdSpeedUnit;
    // Each speed field holds 16 bits; a product beyond them keeps its low bits.
    const uint32_t readSpeed = max ? kMaximumSpeed : (readX * unit) & 0xFFFF;
    const uint32_t writeSpeed = max ? kMaximumSpeed : (writeX * unit) & 0xFFFF;
    return SetCDSpeed(0, readSpeed, writeSpeed, 0);
}

bool AtapiDevice::SetWriteParameters(int bufe, int lsv, int testWrite, int writeType, int multiSession,
                                     int fp, int copy, int trackMode, int dataBlockType, int linkSize,
                                     int sessionFormat, uint32_t packetSize, uint32_t pauseLength,
                                     bool keepBufe, const uint8_t* subHeader) {
    if (!ModeSense10(0, 0, kWriteParametersPage, kWriteParametersLength, 0))
        return false;
    if (!WriteBuf || WriteLength < kWriteParametersLength) return false;

    // The page goes back as the drive reported it; what a short answer did not cover is 0.
    const AnswerView sensed = LastAnswer(kWriteParametersLength);
    std::span<uint8_t, kWriteParametersLength> page(WriteBuf.get(), kWriteParametersLength);
    std::fill(page.begin(), page.end(), uint8_t{0});
    std::copy(sensed.Data(), sensed.Data() + sensed.Size(), page.begin());

    WriteParameters p;
    // Keeping BUFE keeps the drive's current setting, as sensed.
    p.Bufe = keepBufe ? ((page[10] >> 6) & 1) : bufe;
    p.LinkSizeValid = lsv;
    p.TestWrite = testWrite;
    p.WriteType = writeType;
    p.MultiSession = multiSession;
    p.FixedPacket = fp;
    p.Copy = copy;
    p.TrackMode = trackMode;
    p.DataBlockType = dataBlockType;
    p.LinkSize = linkSize;
    p.SessionFormat = sessionFormat;
    p.PacketSize = packetSize;
    p.PauseLength = pauseLength;
    ApplyWriteParameters(page, p, subHeader);
    return ModeSelect10(0, kWriteParametersLength, 0);
}

bool AtapiDevice::SetWriteMode(int mode, bool testWrite, uint32_t packetSize, uint32_t pauseLength,
                               bool keepBufe) {
    const auto p = WriteModePreset(mode, testWrite, packetSize, pauseLength);
    if (!p) return false;
    return SetWriteParameters(p->Bufe, p->LinkSizeValid, p->TestWrite, p->WriteType, p->MultiSession,
                              p->FixedPacket, p->Copy, p->TrackMode, p->DataBlockType, p->LinkSize,
                              p->SessionFormat, p->PacketSize, p->PauseLength, keepBufe, nullptr);
}

bool AtapiDevice::IsTrayOpen() {
    if (!GetEventStatus(1, kMediaEventClass, kMediaEventAllocation, 0))
        return false;
    return ParseTrayOpen(LastAnswer(kMediaEventAllocation).Announced16()).value_or(false);
}

bool AtapiDevice::IsTrayClosed() {
    if (!GetEventStatus(1, kMediaEventClass, kMediaEventAllocation, 0))
        return false;
    const auto open = ParseTrayOpen(LastAnswer(kMediaEventAllocation).Announced16());
    return open.has_value() && !*open;
}

bool AtapiDevice::LoadTray() { return StartStopUnit(0, 0, 1, 1); }
bool AtapiDevice::EjectTray() { return StartStopUnit(0, 0, 1, 0); }
bool AtapiDevice::StopUnit() { return StartStopUnit(0, 0, 0, 0); }
bool AtapiDevice::StartUnit() { return StartStopUnit(0, 0, 0, 1); }

}  // namespace velkor
