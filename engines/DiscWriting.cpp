/*
 * Readies a disc for writing, writes blocks with retries while the drive is busy, and closes the
 * last session. PrepareWrite chooses by disc type: DVD-R and DVD-RW get formatting when needed, a
 * next writable address and the DVD link-size preset; DVD+RW gets formatting when needed, address
 * 0 and its own write parameters; every other disc gets track at once from the next writable
 * address. Its three lambdas fill one WriteStart and return it by value.
 */
#include "engines/DiscWriting.h"

#include <algorithm>

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/Deadline.h"
#include "engines/DriveHelpers.h"
#include "platform/Clock.h"

namespace velkor {

namespace {

constexpr uint32_t kBlockSize = 2048;
constexpr uint32_t kPauseLength = 150;
constexpr uint32_t kPacketSize = 32;
constexpr int kTrackAtOncePreset = 7;   // track at once, mode 2 form 1
constexpr int kDvdMinusPreset = 12;     // packets of the DVD link size

// Only these two "in progress" sense codes keep the retry loop going; any other failure of a retry
// ends it with Failed.
bool Busy(const AtapiDevice& device) { return device.SenseIs(0x02, 0x04, 0x08) || device.SenseIs(0x02, 0x04, 0x07); }

}  // namespace

WriteOutcome WriteBlocks(AtapiDevice& device, uint32_t lba, uint32_t blocks, bool retryBusy,
                         const std::function<bool()>& stop) {
    if (device.Write10(0, lba, blocks, 0, kBlockSize)) return WriteOutcome::Written;
    if (!retryBusy) return WriteOutcome::Failed;
    // The limit starts only after the first write failed; with 20 ms pauses, 60 seconds allow at
    // most about 3000 retries.
    const Deadline busy(kBusyWriteSeconds);
    while (Busy(device)) {
        // The stop request is checked before the time limit, so a stop wins when both apply.
        if (stop && stop()) return WriteOutcome::Stopped;
        if (busy.Passed()) return WriteOutcome::Failed;
        CurrentClock().SleepMs(kBusyWritePauseMs);
        if (device.Write10(0, lba, blocks, 0, kBlockSize)) return WriteOutcome::Written;
    }
    return WriteOutcome::Failed;
}

WriteStart PrepareWrite(AtapiDevice& d, uint8_t discType, bool dvd, bool testWrite, const FormatHooks& hooks) {
    WriteStart start;
    // All three lambdas write into the same start, so Nwa and Formatted set before the outcome
    // survive into the returned value.
    const auto failed = [&](std::string cause) {
        start.Outcome = WriteStart::Result::Failed;
        start.Cause = std::move(cause);
        return start;
    };
    const auto ready = [&](bool modeSet) {
        if (!modeSet) return failed(CommandFailureText(d));
        start.Outcome = WriteStart::Result::Ready;
        return start;
    };
    const auto stopped = [&](std::string status) {
        start.Outcome = WriteStart::Result::Stopped;
        start.Cause = std::move(status);
        return start;
    };

    if (dvd && (discType == disc_type::DvdMinusR || discType == disc_type::DvdMinusRw)) {
        const bool rewritable = discType == disc_type::DvdMinusRw;
        // Formatted is set before the call, so it stays true even when the format is refused; a
        // refusal or a Ready result goes on to the address read.
        if (rewritable && !d.IsFormatted()) {
            // A refused format shows in the address check below.
            start.Formatted = true;
            const FormatResult formatted = FormatDVDMinusRW(d, hooks);
            if (formatted == FormatResult::Stopped) return stopped({});
            if (formatted == FormatResult::TimedOut) return failed(kFormatTimedOut);
        }
        start.Nwa = d.GetLastTrackNWA();
        // A DVD-RW still without an address gets a second quick format; a DVD-R with no address
        // fails at once.
        if (start.Nwa < 0 && rewritable) {
            start.Formatted = true;
            if (!d.QuickFormat()) return failed(CommandFailureText(d));
            start.Nwa = d.GetLastTrackNWA();
        }
        if (start.Nwa < 0) return failed(kNoWritableAddress);
        return ready(d.SetWriteMode(kDvdMinusPreset, testWrite, kPacketSize, kPauseLength, false));
    }
    if (dvd && discType == disc_type::DvdPlusRw) {
        if (!d.IsFormatted()) {
            start.Formatted = true;
            const FormatResult formatted = FormatDVDPlusRW(d, hooks);
            if (formatted == FormatResult::Stopped) return stopped(kUnformatted);
            // Every result other than Ready, including a refusal and a time-out, ends as
            // kUnformatted.
            if (formatted != FormatResult::Ready) return failed(kUnformatted);
        }
        start.Nwa = 0;
        return ready(SetDvdPlusRwWriteParameters(d, testWrite, kPacketSize));
    }
    // CDs, DVD+R and the rest: track at once from the next writable address.
    start.Nwa = d.GetLastTrackNWA();
    if (start.Nwa < 0) return failed(kNoWritableAddress);
    return ready(d.SetWriteMode(kTrackAtOncePreset, testWrite, kPacketSize, kPauseLength, false));
}

bool SetDvdPlusRwWriteParameters(AtapiDevice& device, bool testWrite, uint32_t packet) {
    // BUFE on, packet writing (type 0) in fixed packets, track mode 7, data block type 10,
    // session format 20h.
    return device.SetWriteParameters(1, 0, testWrite ? 1 : 0, 0, 0, 1, 0, 7, 10, 0, 0x20, packet, kPauseLength,
                                     false, nullptr);
}

std::string CloseLastSession(AtapiDevice& device, bool everyTrack) {
    std::string cause;
    const auto step = [&](bool ok) {
        // Only the first failure's text is kept; later failures leave it as it is.
        if (!ok && cause.empty()) cause = CommandFailureText(device);
    };
    const uint32_t last = device.GetLastSessionLastTrack();
    // The first track is raised to at least 1; for example first 0 and last 3 closes tracks 1, 2
    // and 3, then the session. When last is below first, no track is closed but the session close
    // is still sent.
    const uint32_t first = everyTrack ? std::max<uint32_t>(device.GetLastSessionFirstTrack(), 1) : last;
    for (uint32_t track = first; track <= last; ++track) step(device.CloseTrackSession(0, 1, 0, track, 0));
    step(device.CloseTrackSession(0, 0, 1, 0, 0));
    return cause;
}

}  // namespace velkor
