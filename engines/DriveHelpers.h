// Drive-facing helpers the three workers share: the scan speed and the text of a failed command.
#pragma once

#include <cstdint>
#include <string>

namespace velkor {

class AtapiDevice;

// SET CD SPEED for a test: the maximum when speed is 0 (or not a positive number), else the
// speed truncated to whole X, for reading and writing, at the CD or the DVD rate.
bool SetScanSpeed(AtapiDevice& device, float speed, bool dvd);

// What went wrong with the drive's last command, for status panel 0: for a command the system
// refused for lack of permission, which permission is missing and both ways to grant it; the
// sense text when the drive answered with one; else the transport failure.
std::string CommandFailureText(const AtapiDevice& device);

// True when the last command moved at least bytes: a shorter answer to a poll is a failed poll.
bool AnsweredAtLeast(const AtapiDevice& device, uint32_t bytes);

// The status text of a poll whose answer was cut short.
inline constexpr const char* kShortAnswerText = "The drive's answer to a position poll was cut short.";

// The status text of a test whose drive object has no read buffer to receive answers in.
inline constexpr const char* kNoReadBuffer = "The drive object has no read buffer.";

// True when the last command failed without the drive answering with sense data: a transport
// error, a refusal by the system, a time-out.
bool FailedWithoutSense(const AtapiDevice& device);

}  // namespace velkor
