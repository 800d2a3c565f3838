// Formatting a rewritable DVD before a test writes to it: the DVD+RW format (type 26h) and the
// DVD-RW quick format (type 15h), each started in the background and waited for. The ATIP/ADIP
// write scan and the write transfer-rate test both use them; each passes its own status setter
// and stop flag.
//
// They destroy what the disc holds: call them only after the user confirmed the write.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace velkor {

class AtapiDevice;

enum class FormatResult {
    Ready,          // the drive is ready again or reports something other than "becoming ready"
    CommandFailed,  // the drive refused a command (LastCommand says why)
    Stopped,        // a stop request ended the wait; the format may still be running
    TimedOut,       // the drive was still formatting after kFormatWaitSeconds
};

struct FormatHooks {
    std::function<void(const std::string&)> SetStatus;  // status panel 0
    std::function<bool()> StopRequested;
};

// How long the wait for a format lasts at most.
inline constexpr double kFormatWaitSeconds = 1800.0;

// The 12-byte FORMAT UNIT parameter lists: FOV and Immed, descriptor length 8, 0 blocks, then
// the format type shifted left by 2 and its 24-bit parameter.
inline constexpr std::array<uint8_t, 12> kDvdPlusRwFormatList = {0x00, 0x82, 0x00, 0x08, 0x00, 0x00,
                                                                 0x00, 0x00, 0x26 << 2, 0x00, 0x00, 0x00};
inline constexpr std::array<uint8_t, 12> kDvdMinusRwQuickFormatList = {0x00, 0x82, 0x00, 0x08, 0x00, 0x00,
                                                                       0x00, 0x00, 0x15 << 2, 0x00, 0x00, 0x10};

// Sets the write parameters for formatting, sends the 26h format and waits for it.
FormatResult FormatDVDPlusRW(AtapiDevice& device, const FormatHooks& hooks);
// Sends the 15h quick format and waits for it.
FormatResult FormatDVDMinusRW(AtapiDevice& device, const FormatHooks& hooks);

}  // namespace velkor
