#include "drive/AddressUtils.h"

#include <algorithm>

namespace velkor {

namespace {
constexpr int kMaxFill = 255;
constexpr int kFramesPerSecond = 75;
constexpr int kFramesPerMinute = 4500;
constexpr int kLbaOffset = 150;
}  // namespace

std::string PadString(const std::string& text, int width, char fill, bool left) {
    const long missing = static_cast<long>(width) - static_cast<long>(text.size());
    if (missing <= 0) return text;
    const std::string pad(static_cast<size_t>(std::min<long>(missing, kMaxFill)), fill);
    return left ? pad + text : text + pad;
}

int MSFToLBA(int m, int s, int f) { return (m * 60 + s) * kFramesPerSecond + f - kLbaOffset; }

int LBAToFrames(int lba) { return (lba + kLbaOffset) % kFramesPerSecond; }

int LBAToSeconds(int lba) {
    const int a = lba + kLbaOffset;
    return ((a - LBAToFrames(lba)) / kFramesPerSecond) % 60;
}

int LBAToMinutes(int lba) {
    const int a = lba + kLbaOffset;
    return (a - LBAToFrames(lba) - LBAToSeconds(lba) * kFramesPerSecond) / kFramesPerMinute;
}

int IntAbs(int n) { return n < 0 ? -n : n; }

int BinToBCD(int n) {
    const int a = IntAbs(n);
    return (a / 10) * 16 + a % 10;
}

}  // namespace velkor
