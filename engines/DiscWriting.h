// Steps the tests that write to a disc share: a write repeated while the drive is still busy
// with an earlier one, the DVD+RW write parameters, closing the last session, and the texts of
// a write that cannot start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engines/DiscFormat.h"

namespace velkor {

class AtapiDevice;

inline constexpr const char* kNotConfirmed = "Writing was not confirmed: nothing was written to the disc.";
inline constexpr const char* kNoWritableAddress = "The disc has no writable address: it is closed or full.";
inline constexpr const char* kFormatTimedOut = "The drive did not finish formatting the disc.";
inline constexpr const char* kUnformatted = "Disc is unformatted!";

enum class WriteOutcome { Written, Failed, Stopped };

// How long a write is repeated while the drive answers "long write in progress" (02/04/08) or
// "operation in progress" (02/04/07), and the pause between two tries.
inline constexpr double kBusyWriteSeconds = 60.0;
inline constexpr double kBusyWritePauseMs = 20.0;

// WRITE(10) of `blocks` 2 KB blocks at lba from the write buffer. With retryBusy, a drive still
// busy gets the same write again after a pause, until stop() says so or kBusyWriteSeconds passed.
WriteOutcome WriteBlocks(AtapiDevice& device, uint32_t lba, uint32_t blocks, bool retryBusy,
                         const std::function<bool()>& stop);

// Where writing starts, and why it cannot.
struct WriteStart {
    enum class Result { Ready, Failed, Stopped };
    Result Outcome = Result::Failed;
    int64_t Nwa = -1;
    std::string Cause;       // Failed: why; Stopped: the status to show (empty: "Cancelled.")
    bool Formatted = false;  // a format ran and showed its own status
};

// Readies a disc for packets of 32 blocks: a rewritable DVD that needs it is formatted first (a
// DVD+RW, and a DVD-RW that is unformatted or has no address left); the write mode or the DVD+RW
// write parameters are set with the test-write bit as given; the first address is the next
// writable one (0 on a DVD+RW, written in place from its start), read here, from the disc in
// the drive now: the disc may have been changed since the user was asked. Destroys what a
// rewritable disc holds: call only after the user confirmed the write.
WriteStart PrepareWrite(AtapiDevice& device, uint8_t discType, bool dvd, bool testWrite, const FormatHooks& hooks);

// Fixed packets of `packet` blocks written in place (preset 0's values), the test-write bit as
// given.
bool SetDvdPlusRwWriteParameters(AtapiDevice& device, bool testWrite, uint32_t packet);

// CLOSE TRACK for every track of the last session in rising order (or only for its last track),
// then CLOSE SESSION; every step is sent even after one failed. The cause of the first failed
// step, empty when all succeeded.
std::string CloseLastSession(AtapiDevice& device, bool everyTrack);

}  // namespace velkor
