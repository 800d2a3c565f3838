/*
 * Formats a rewritable DVD by placing a 12-byte FORMAT UNIT parameter list in the drive's write
 * buffer, sending it, and then polling until the drive stops reporting that it is becoming ready.
 * Format sets the write parameters first only on the DVD+RW path, then runs SendFormat and
 * WaitForFormat in that order. The two public functions differ only in the list they pass and that
 * flag.
 */
#include "engines/DiscFormat.h"

#include <cstring>

#include "drive/AtapiDevice.h"
#include "engines/Deadline.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"

namespace velkor {

namespace {

constexpr double kReadyPollMs = 300.0;

FormatResult SendFormat(AtapiDevice& d, const std::array<uint8_t, 12>& list) {
    // A missing or too-small write buffer fails before anything is sent; the whole buffer is
    // zeroed so bytes past the list hold nothing from an earlier command.
    if (!d.GetWriteBuffer() || d.GetWriteLength() < list.size()) return FormatResult::CommandFailed;
    std::memset(d.GetWriteBuffer(), 0, d.GetWriteLength());
    std::memcpy(d.GetWriteBuffer(), list.data(), list.size());
    return d.FormatUnit(0, 0, static_cast<uint32_t>(list.size())) ? FormatResult::Ready : FormatResult::CommandFailed;
}

// Waits while the drive reports that it is becoming ready; bounded by the clock (and by the
// count of pauses, for a clock that does not move) and by the stop flag.
FormatResult WaitForFormat(AtapiDevice& d, const FormatHooks& hooks) {
    const Deadline deadline(kFormatWaitSeconds);
    // The pause count bounds the wait even if the clock never moves: 6000 pauses of 300 ms reach
    // 1,800,000 ms, the 1800-second limit.
    for (int pauses = 0;; ++pauses) {
        if (hooks.StopRequested && hooks.StopRequested()) return FormatResult::Stopped;
        if (d.TestUnitReady()) return FormatResult::Ready;
        // Any answer other than sense key 02 with ASC 04 ends the wait as Ready, including other
        // errors.
        if (!d.SenseKeyAscIs(0x02, 0x04)) return FormatResult::Ready;  // no longer busy
        if (deadline.Passed() || pauses * kReadyPollMs >= kFormatWaitSeconds * 1000.0) return FormatResult::TimedOut;
        CurrentClock().SleepMs(kReadyPollMs);
        ProcessMessages();
    }
}

FormatResult Format(AtapiDevice& d, const FormatHooks& hooks, const std::array<uint8_t, 12>& list, bool plus) {
    if (hooks.SetStatus) hooks.SetStatus("Formatting ...");
    // A refusal of the write parameters returns CommandFailed before any format is sent.
    if (plus && !d.SetWriteParameters(1, 0, 0, 1, 3, 0, 0, 4, 8, 0, 0, 0, 150, false, nullptr))
        return FormatResult::CommandFailed;
    const FormatResult sent = SendFormat(d, list);
    if (sent != FormatResult::Ready) return sent;
    return WaitForFormat(d, hooks);
}

}  // namespace

FormatResult FormatDVDPlusRW(AtapiDevice& device, const FormatHooks& hooks) {
    return Format(device, hooks, kDvdPlusRwFormatList, true);
}

FormatResult FormatDVDMinusRW(AtapiDevice& device, const FormatHooks& hooks) {
    return Format(device, hooks, kDvdMinusRwQuickFormatList, false);
}

}  // namespace velkor
