#include "drive/AddressUtils.h"

#include <algorithm>
#include <cstdint>

namespace velkor {

namespace {
constexpr int kMaxFill = 255;
constexpr int kFramesPerSecond = 75;
constexpr int kFramesPerMinute = 4500;
constexpr int kLbaOffset = 150;

// Sums and products wrap at 32 bits, as the drive's own arithmetic does: an address taken
// from a drive's answer may be anything, and must not overflow into undefined behaviour.
int Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The frame count of an LBA: lba + 150.
int FrameCount(int lba) { return Wrap(int64_t{lba} + kLbaOffset); }
}  // namespace

std::string PadString(const std::string& text, int width, char fill, bool left) {
    const long missing = static_cast<long>(width) - static_cast<long>(text.size());
    if (missing <= 0) return text;
    const std::string pad(static_cast<size_t>(std::min<long>(missing, kMaxFill)), fill);
    return left ? pad + text : text + pad;
}

int MSFToLBA(int m, int s, int f) {
    const int seconds = Wrap(int64_t{m} * 60 + s);
    return Wrap(int64_t{seconds} * kFramesPerSecond + f - kLbaOffset);
}

int LBAToFrames(int lba) { return FrameCount(lba) % kFramesPerSecond; }

int LBAToSeconds(int lba) {
    const int a = FrameCount(lba);
    return ((a - LBAToFrames(lba)) / kFramesPerSecond) % 60;
}

int LBAToMinutes(int lba) {
    const int a = FrameCount(lba);
    return (a - LBAToFrames(lba) - LBAToSeconds(lba) * kFramesPerSecond) / kFramesPerMinute;
}

// |INT_MIN| does not exist in 32 bits: it stays INT_MIN, as a 32-bit negation gives.
int IntAbs(int n) { return n < 0 ? Wrap(-int64_t{n}) : n; }

int BinToBCD(int n) {
    const int a = IntAbs(n);
    return Wrap(int64_t{a / 10} * 16 + a % 10);
}

}  // namespace velkor
