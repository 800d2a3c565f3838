// A drive's answer seen through a bounded window. The bytes come from outside: a field that
// lies beyond what the drive actually returned reads as missing, never as stale buffer bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velkor {

class AnswerView {
public:
    AnswerView() = default;
    AnswerView(const uint8_t* data, size_t size) : data_(size ? data : nullptr), size_(data ? size : 0) {}
    explicit AnswerView(std::span<const uint8_t> bytes) : AnswerView(bytes.data(), bytes.size()) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    // True when n bytes from pos lie inside the answer.
    bool Has(size_t pos, size_t n) const { return pos <= size_ && n <= size_ - pos; }

    std::optional<uint8_t> U8(size_t pos) const {
        if (!Has(pos, 1)) return std::nullopt;
        return data_[pos];
    }
    std::optional<uint32_t> BE16(size_t pos) const { return BigEndian(pos, 2); }
    std::optional<uint32_t> BE24(size_t pos) const { return BigEndian(pos, 3); }
    std::optional<uint32_t> BE32(size_t pos) const { return BigEndian(pos, 4); }
    // Bit `bit` (0 the lowest) of the byte at pos.
    std::optional<bool> Bit(size_t pos, int bit) const {
        if (!Has(pos, 1)) return std::nullopt;
        return ((data_[pos] >> bit) & 1) != 0;
    }

    // The field of `width` bits starting at bit `shift` of byte pos.
    std::optional<uint8_t> Bits(size_t pos, int shift, int width) const {
        if (!Has(pos, 1)) return std::nullopt;
        return static_cast<uint8_t>((data_[pos] >> shift) & ((1u << width) - 1));
    }

    // The first n bytes (or all of them when the answer is shorter).
    AnswerView Prefix(size_t n) const { return AnswerView(data_, n < size_ ? n : size_); }
    // Narrowed to what a leading 16-bit length field announces: the field counts the bytes
    // after itself, so the answer ends at field + 2. A missing field leaves nothing.
    AnswerView Announced16() const {
        const auto length = BE16(0);
        if (!length) return AnswerView();
        return Prefix(static_cast<size_t>(*length) + 2);
    }
    // The same for a leading 32-bit length field (GET CONFIGURATION, GET PERFORMANCE).
    AnswerView Announced32() const {
        const auto length = BE32(0);
        if (!length) return AnswerView();
        return Prefix(static_cast<size_t>(*length) + 4);
    }

private:
    std::optional<uint32_t> BigEndian(size_t pos, size_t n) const {
        if (!Has(pos, n)) return std::nullopt;
        uint32_t value = 0;
        for (size_t i = 0; i < n; ++i) value = (value << 8) | data_[pos + i];
        return value;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace velkor
