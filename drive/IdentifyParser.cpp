/*
 * Decodes the drive's identification answers through AnswerView readers, which give nothing for
 * bytes an answer lacks, and maps what they hold to the disc and drive type codes. The Announced
 * helpers cut an answer to the length its header announces, and atip::Checked turns an answer that
 * cannot be an ATIP into an empty view before its fields are read. Times are the decimal mmssff of
 * AtipTimeValue.
 */
#include "drive/IdentifyParser.h"

#include <algorithm>
#include <cstdio>

namespace velkor {

namespace {

// The ATIP's last byte that a reader needs (the last possible lead-out start's frame) and the
// minutes of the lead-in.
constexpr size_t kLastDescriptorByte = 14;
constexpr uint8_t kFirstLeadInMinute = 90;
constexpr uint8_t kLastMinute = 99;

// A time of three bytes M, S, F at pos.
std::optional<uint32_t> TimeAt(AnswerView answer, size_t pos) {
    // Nothing unless all three bytes are there, so a short answer never gives part of a time.
    if (!answer.Has(pos, 3)) return std::nullopt;
    return AtipTimeValue(*answer.U8(pos), *answer.U8(pos + 1), *answer.U8(pos + 2));
}

}  // namespace

uint8_t DiscTypeFromBookType(uint8_t nibble) {
    switch (nibble) {
    case 0: return disc_type::DvdRom;
    case 1: return disc_type::DvdRam;
    case 2: return disc_type::DvdMinusR;
    case 3: return disc_type::DvdMinusRw;
    case 9: return disc_type::DvdPlusRw;
    case 10: return disc_type::DvdPlusR;
    case 14: return disc_type::DvdPlusRDl;
    default: return disc_type::Unknown;
    }
}

std::optional<uint8_t> DiscTypeFromProfile(uint32_t profile) {
    switch (profile) {
    case 0x0008: return disc_type::CdRom;
    case 0x0009: return static_cast<uint8_t>(5);  // CD-R
    case 0x000A: return disc_type::FirstCdRw;
    case 0x0010: return disc_type::DvdRom;
    case 0x0011: return disc_type::DvdMinusR;
    case 0x0012: return disc_type::DvdRam;
    case 0x0013:
    case 0x0014: return disc_type::DvdMinusRw;
    case 0x001A: return disc_type::DvdPlusRw;
    case 0x001B: return disc_type::DvdPlusR;
    case 0x002B: return disc_type::DvdPlusRDl;
    default: return std::nullopt;
    }
}

uint8_t DiscTypeFromAtip(uint8_t byte6) {
    // Bit 6 marks CD-RW and bits 5-3 hold the sub-type: 0x50 is CD-RW sub-type 2, code 13, while
    // 0x10 is CD-R sub-type 2, code 5.
    const uint8_t subType = (byte6 >> 3) & 7;
    if (byte6 & 0x40) return subType <= 3 ? static_cast<uint8_t>(disc_type::FirstCdRw + subType) : disc_type::Unknown;
    return static_cast<uint8_t>(disc_type::FirstCdR + subType);
}

uint8_t DriveTypeFromProfileSum(uint32_t sum) {
    // Each writer kind adds its own bit, so a sum names one combination: 3 is DVD-R with DVD-RW,
    // 12 DVD+R with DVD+RW, 15 all four; others, such as 5 or 0, give Combo.
    switch (sum) {
    case 1: return drive_type::DvdMinusR;
    case 2: return drive_type::DvdMinusRw;
    case 3: return drive_type::DvdMinus;
    case 4: return drive_type::DvdPlusR;
    case 12: return drive_type::DvdPlus;
    case 15: return drive_type::DvdDual;
    default: return drive_type::Combo;
    }
}

uint32_t AtipTimeValue(uint8_t m, uint8_t s, uint8_t f) {
    return static_cast<uint32_t>(m) * 10000 + static_cast<uint32_t>(s) * 100 + f;
}

std::string AtipTimeText(uint32_t value) {
    // The decimal digits are cut into three pairs from the left, whatever their number:
    // 972650 gives 97:26:50, 0 gives "0::".
    char digits[16] = {};
    std::snprintf(digits, sizeof digits, "%u", value);
    char text[16] = {};
    std::snprintf(text, sizeof text, "%.2s:%.2s:%.2s", digits, digits + 2, digits + 4);
    return text;
}

namespace inquiry {
AnswerView Announced(AnswerView answer) {
    const auto additional = answer.U8(4);
    if (!additional) return answer;  // too short to announce anything: what came is all there is
    // The five bytes up to and including the length byte come on top of its count: a length of 31
    // keeps 36 bytes.
    return answer.Prefix(static_cast<size_t>(*additional) + 5);
}
}  // namespace inquiry

namespace capabilities {
AnswerView Announced(AnswerView answer) { return answer.Announced16(); }
std::optional<bool> ReadsDvd(AnswerView answer) { return answer.Bit(10, 3); }
std::optional<bool> WritesCdR(AnswerView answer) { return answer.Bit(11, 0); }
std::optional<bool> WritesCdRw(AnswerView answer) { return answer.Bit(11, 1); }
}  // namespace capabilities

namespace configuration {
AnswerView Announced(AnswerView answer) { return answer.Announced32(); }

std::optional<uint32_t> CurrentProfile(AnswerView answer) { return answer.BE16(6); }

uint32_t ProfileSum(AnswerView answer) {
    uint32_t sum = 0;
    const auto additional = answer.U8(11);
    if (!additional) return 0;
    // Byte 11 counts the bytes of the 4-byte profile descriptors that start at byte 12, so the low
    // byte of each profile number sits at 13, 17, 21 and so on; the loop stops where the answer
    // ends.
    for (size_t i = 0; i < *additional; i += 4) {
        const auto low = answer.U8(13 + i);
        if (!low) break;
        switch (*low) {
        case 0x11: sum += 1; break;
        case 0x13: sum += 2; break;
        case 0x1B: sum += 4; break;
        case 0x1A: sum += 8; break;
        default: break;
        }
    }
    return sum;
}
}  // namespace configuration

namespace physical_format {
std::optional<uint8_t> BookType(AnswerView answer) {
    return answer.Bits(4, 4, 4);
}

std::optional<uint8_t> LayerCount(AnswerView answer) {
    // The field holds the layer count less one: 0 gives 1 layer, 1 gives 2.
    const auto layers = answer.Bits(6, 5, 2);
    if (!layers) return std::nullopt;
    return static_cast<uint8_t>(*layers + 1);
}

std::optional<uint8_t> DataAreaStartHigh(AnswerView answer) { return answer.U8(9); }

std::optional<PlusMediaId> PlusIds(AnswerView answer) {
    constexpr size_t kFirst = 23;
    PlusMediaId id;
    // The ids need 8 + 3 + 1 = 12 bytes, bytes 23-34; one missing byte gives no id at all rather
    // than a partial one.
    if (!answer.Has(kFirst, id.Maker.size() + id.Type.size() + 1)) return std::nullopt;
    const uint8_t* bytes = answer.Data() + kFirst;
    std::copy_n(bytes, id.Maker.size(), id.Maker.begin());
    std::copy_n(bytes + id.Maker.size(), id.Type.size(), id.Type.begin());
    id.Revision = bytes[id.Maker.size() + id.Type.size()];
    return id;
}
}  // namespace physical_format

namespace atip {
AnswerView Checked(AnswerView answer) {
    const AnswerView announced = answer.Announced16();
    // Bytes 0-14 must lie within the announced length, which also turns away the bare 4-byte
    // header.
    if (!announced.Has(0, kLastDescriptorByte + 1)) return AnswerView();
    // The check above covers bytes 4, 6 and 8, so these readers cannot come back empty.
    const bool fixedBitsSet = *announced.Bit(4, 7) && *announced.Bit(6, 7);
    const uint8_t leadInMinute = *announced.U8(8);
    if (!fixedBitsSet || leadInMinute < kFirstLeadInMinute || leadInMinute > kLastMinute) return AnswerView();
    return announced;
}

std::optional<uint8_t> DiscTypeByte(AnswerView answer) { return answer.U8(6); }

std::optional<Times> MsfTimes(AnswerView answer) {
    const auto length = answer.BE16(0);
    // A data length of 2 announces only the header, with no descriptor to read times from.
    if (!length || *length == 2) return std::nullopt;
    const auto leadIn = TimeAt(answer, 8);
    const auto leadOut = TimeAt(answer, 12);
    if (!leadIn || !leadOut) return std::nullopt;
    return Times{*leadIn, *leadOut};
}
}  // namespace atip

namespace disc_info_times {
std::optional<atip::Times> Times(AnswerView answer) {
    const auto leadIn = TimeAt(answer, 17);
    const auto leadOut = TimeAt(answer, 21);
    if (!leadIn || !leadOut) return std::nullopt;
    return atip::Times{*leadIn, *leadOut};
}
}  // namespace disc_info_times

}  // namespace velkor
