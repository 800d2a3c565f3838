// Big-endian values inside a drive's answer or a command's data. Every access is bounded by
// the buffer: a drive's answer may be shorter than asked for, and nothing is read or written
// past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velkor {

// True when bytes pos .. pos + count - 1 lie inside a buffer of size bytes.
constexpr bool FitsInBuffer(std::size_t size, std::size_t pos, std::size_t count) {
    return pos <= size && size - pos >= count;
}

// The unsigned value of 4, 3 or 2 bytes starting at pos; 0 when they do not all lie in buf.
constexpr uint32_t GetBE32(std::span<const uint8_t> buf, std::size_t pos) {
    if (!FitsInBuffer(buf.size(), pos, 4)) return 0;
    return uint32_t{buf[pos]} << 24 | uint32_t{buf[pos + 1]} << 16 | uint32_t{buf[pos + 2]} << 8 |
           buf[pos + 3];
}

constexpr uint32_t GetBE24(std::span<const uint8_t> buf, std::size_t pos) {
    if (!FitsInBuffer(buf.size(), pos, 3)) return 0;
    return uint32_t{buf[pos]} << 16 | uint32_t{buf[pos + 1]} << 8 | buf[pos + 2];
}

constexpr uint16_t GetBE16(std::span<const uint8_t> buf, std::size_t pos) {
    if (!FitsInBuffer(buf.size(), pos, 2)) return 0;
    return static_cast<uint16_t>(buf[pos] << 8 | buf[pos + 1]);
}

// Store the low 32 or 24 bits of value at pos. False, and nothing written, when the bytes
// do not all lie in buf.
constexpr bool PutBE32(std::span<uint8_t> buf, std::size_t pos, uint32_t value) {
    if (!FitsInBuffer(buf.size(), pos, 4)) return false;
    buf[pos] = static_cast<uint8_t>(value >> 24);
    buf[pos + 1] = static_cast<uint8_t>(value >> 16);
    buf[pos + 2] = static_cast<uint8_t>(value >> 8);
    buf[pos + 3] = static_cast<uint8_t>(value);
    return true;
}

constexpr bool PutBE24(std::span<uint8_t> buf, std::size_t pos, uint32_t value) {
    if (!FitsInBuffer(buf.size(), pos, 3)) return false;
    buf[pos] = static_cast<uint8_t>(value >> 16);
    buf[pos + 1] = static_cast<uint8_t>(value >> 8);
    buf[pos + 2] = static_cast<uint8_t>(value);
    return true;
}

}  // namespace velkor
