/*
 * Turns a drive's raw answer bytes into single fields, each reader taking an AnswerView and
 * returning an empty optional when the bytes it needs are absent. The readers are independent and
 * share no state, so they can be called in any order on the same view. Readers that combine fields
 * check each part before combining, and the subtractions refuse to wrap below zero.
 */
#include "drive/CapacityParser.h"

namespace velkor {

namespace {
// Joins two bytes that need not be adjacent. For example, byte 4 = 0x02 and byte 9 = 0x01 give
// 0x0102 = 258. The result is empty if either byte is missing.
std::optional<uint32_t> TwoBytes(AnswerView answer, size_t low, size_t high) {
    const auto lo = answer.U8(low);
    const auto hi = answer.U8(high);
    if (!lo || !hi) return std::nullopt;
    return (static_cast<uint32_t>(*hi) << 8) + *lo;
}
}  // namespace

namespace disc_info {
std::optional<uint8_t> DiscStatus(AnswerView answer) {
    return answer.Bits(2, 0, 2);
}

std::optional<bool> LastSessionComplete(AnswerView answer) {
    const auto state = answer.Bits(2, 2, 2);
    if (!state) return std::nullopt;
    // Only the field value 3, with both bits set, counts as complete; 0, 1 and 2 all give false.
    return *state == 3;
}

std::optional<uint32_t> SessionCount(AnswerView answer) { return TwoBytes(answer, 4, 9); }
std::optional<uint32_t> LastSessionFirstTrack(AnswerView answer) { return TwoBytes(answer, 5, 10); }
std::optional<uint32_t> LastSessionLastTrack(AnswerView answer) { return TwoBytes(answer, 6, 11); }
}  // namespace disc_info

namespace track_info {
std::optional<uint32_t> Start(AnswerView answer) { return answer.BE32(8); }

std::optional<int32_t> NextWritable(AnswerView answer) {
    // A missing flag byte is treated like a cleared flag, so a short answer gives no address
    // rather than an unchecked one.
    if (!NextWritableValid(answer).value_or(false)) return std::nullopt;
    const auto v = answer.BE32(12);
    if (!v) return std::nullopt;
    // Reinterpreted as signed, so 0xFFFFFFFF comes out as -1.
    return static_cast<int32_t>(*v);
}

std::optional<uint32_t> FreeBlocks(AnswerView answer) { return answer.BE32(16); }
std::optional<uint32_t> Size(AnswerView answer) { return answer.BE32(24); }
std::optional<bool> Blank(AnswerView answer) { return answer.Bit(6, 6); }
std::optional<bool> FixedPacket(AnswerView answer) { return answer.Bit(6, 4); }
std::optional<bool> NextWritableValid(AnswerView answer) { return answer.Bit(7, 0); }
}  // namespace track_info

namespace format_capacities {
AnswerView Announced(AnswerView answer) {
    const auto listLength = answer.U8(3);
    if (!listLength) return AnswerView();
    // The header's four bytes are added to the list length, so a list length of 16 keeps bytes
    // 0-19.
    return answer.Prefix(static_cast<size_t>(*listLength) + 4);
}

std::optional<uint32_t> CurrentBlocks(AnswerView answer) { return answer.BE32(4); }

std::optional<uint8_t> CurrentDescriptorType(AnswerView answer) {
    return answer.Bits(8, 0, 2);
}

std::optional<uint8_t> CurrentFormatType(AnswerView answer) {
    return answer.Bits(8, 2, 6);
}

std::optional<uint32_t> FormattedBlocks(AnswerView answer) {
    const auto current = CurrentBlocks(answer);
    const auto type = CurrentDescriptorType(answer);
    const auto listLength = answer.U8(3);
    if (!current || !type || !listLength) return std::nullopt;
    constexpr uint8_t kUnformattedMedia = 1;
    if (*type == kUnformattedMedia) return current;

    // The list length counts the current descriptor too; only descriptors that are really
    // present are searched.
    const size_t count = *listLength / 8;
    constexpr uint8_t kPreferred[] = {0x10, 0x15, 0x26, 0x00};
    // The preference order comes first: a 15h descriptor is taken only when no present descriptor
    // is of type 10h, even if the 15h one appears earlier.
    for (const uint8_t wanted : kPreferred) {
        // Has covers the whole 8-byte descriptor, so the dereference of its byte 8 + 8 * i below
        // is always of a present byte.
        for (size_t i = 1; i < count && answer.Has(4 + 8 * i, 8); ++i) {
            if ((*answer.U8(8 + 8 * i) >> 2) == wanted) return answer.BE32(4 + 8 * i);
        }
    }
    return current;
}
}  // namespace format_capacities

std::optional<uint32_t> ReadCapacityLastLba(AnswerView answer) { return answer.BE32(0); }

namespace dvd_structure {
std::optional<uint32_t> Layer0Size(AnswerView answer) {
    const auto start = answer.BE32(8);
    const auto endLayer0 = answer.BE32(16);
    // The end is inclusive, hence the + 1: a start of 0x30000 and an end of 0x30009 give 10. An
    // end below the start gives nothing instead of a wrapped value.
    if (!start || !endLayer0 || *endLayer0 < *start) return std::nullopt;
    return *endLayer0 - *start + 1;
}

std::optional<uint32_t> DataAreaSpan(AnswerView answer) {
    const auto start = answer.BE24(9);
    const auto end = answer.BE24(13);
    if (!start || !end || *end < *start) return std::nullopt;
    // Unlike Layer0Size there is no + 1, so equal start and end give 0.
    return *end - *start;
}
}  // namespace dvd_structure

namespace performance {
std::optional<uint32_t> FirstReadSpeed(AnswerView answer) { return answer.BE32(16); }
std::optional<uint32_t> FirstWriteSpeed(AnswerView answer) { return answer.BE32(20); }
}  // namespace performance

}  // namespace velkor
