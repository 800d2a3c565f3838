// The drive layer's exception: one byte, a sense key (1-15) or a transport failure code (237-255).
#pragma once

#include <cstdint>
#include <exception>

namespace velkor {

using DeviceErrorCode = uint8_t;

// Codes of failures that carry no sense key.
namespace device_error {
constexpr DeviceErrorCode BusyAfterRetries = 237;
constexpr DeviceErrorCode ReservationConflict = 238;
constexpr DeviceErrorCode RequestSenseFailed = 239;
constexpr DeviceErrorCode UnexpectedBusFree = 240;
constexpr DeviceErrorCode SelectionTimeout = 241;
constexpr DeviceErrorCode TransportFailed = 242;  // no drive open, request failed, other status
constexpr DeviceErrorCode DataOverUnderrun = 243;
constexpr DeviceErrorCode MessageReject = 245;
constexpr DeviceErrorCode BusReset = 246;
constexpr DeviceErrorCode ParityError = 247;
constexpr DeviceErrorCode PhaseError = 249;
constexpr DeviceErrorCode TimedOut = 250;
constexpr DeviceErrorCode NoSenseAfterRetries = 255;
}  // namespace device_error

class ErrCodeException : public std::exception {
public:
    explicit ErrCodeException(DeviceErrorCode code) : code_(code) {}
    DeviceErrorCode Code() const noexcept { return code_; }
    const char* what() const noexcept override { return "drive command failed"; }

private:
    DeviceErrorCode code_;
};

}  // namespace velkor
