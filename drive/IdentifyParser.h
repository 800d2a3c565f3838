// Reading the answers that tell what the drive and the disc are: INQUIRY, the capabilities
// page, GET CONFIGURATION, the DVD physical format and pre-recorded information, the ATIP and
// the lead-in times of the disc information; and the mappings from what they hold to the
// program's disc and drive type codes. Every reader takes a bounded view of the answer and
// gives nothing for a field the answer does not hold.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "drive/AnswerView.h"

namespace velkor {

// Disc type codes (DiscTypeCode) the identification produces.
namespace disc_type {
constexpr uint8_t NoMedium = 0;
constexpr uint8_t Unknown = 1;
constexpr uint8_t CdRom = 2;
constexpr uint8_t FirstCdR = 3;    // CD-R sub-types 0-7 are 3-10
constexpr uint8_t FirstCdRw = 11;  // CD-RW sub-types 0-3 are 11-14
constexpr uint8_t LastCd = 14;
constexpr uint8_t DvdRom = 15;
constexpr uint8_t DvdRam = 16;
constexpr uint8_t DvdMinusR = 17;
constexpr uint8_t DvdMinusRw = 18;
constexpr uint8_t DvdPlusRw = 19;
constexpr uint8_t DvdPlusR = 20;
constexpr uint8_t DvdPlusRDl = 21;
constexpr uint8_t Detect = 99;  // as an argument: detect the disc first

// The DVD family: every code from DVD-ROM on. Below it (no medium and unknown included) the
// program treats the disc as a CD.
constexpr bool IsDvd(int code) { return code >= DvdRom; }
}  // namespace disc_type

// Drive type codes (DriveTypeCode).
namespace drive_type {
constexpr uint8_t Unknown = 0;
constexpr uint8_t CdRom = 1;
constexpr uint8_t DvdRom = 2;
constexpr uint8_t CdRw = 3;
constexpr uint8_t Combo = 4;
constexpr uint8_t DvdMinusR = 5;
constexpr uint8_t DvdPlusR = 6;
constexpr uint8_t DvdMinusRw = 8;
constexpr uint8_t DvdPlus = 9;    // DVD+R/+RW
constexpr uint8_t DvdMinus = 10;  // DVD-R/-RW
constexpr uint8_t DvdDual = 11;
}  // namespace drive_type

// Book type (high nibble of physical format byte 4) to disc type; 1 for any other nibble.
uint8_t DiscTypeFromBookType(uint8_t nibble);
// A current profile to disc type; nothing for a profile outside the mapping.
std::optional<uint8_t> DiscTypeFromProfile(uint32_t profile);
// ATIP byte 6: CD-RW sub-types 0-3 to 11-14 (4-7 to 1), CD-R sub-types 0-7 to 3-10.
uint8_t DiscTypeFromAtip(uint8_t byte6);
// The profile-list sum (1 DVD-R, 2 DVD-RW, 4 DVD+R, 8 DVD+RW) to a drive type; 4 for sums
// without a type of their own.
uint8_t DriveTypeFromProfileSum(uint32_t sum);
// An ATIP time as the decimal number mm*10000 + ss*100 + ff.
uint32_t AtipTimeValue(uint8_t m, uint8_t s, uint8_t f);
// The time as the text "mm:ss:ff" grouped from the left of its decimal digits.
std::string AtipTimeText(uint32_t value);

// INQUIRY: byte 4 the additional length (the answer ends at byte 4 + 5).
namespace inquiry {
AnswerView Announced(AnswerView answer);
}  // namespace inquiry

// MODE SENSE(10) of the capabilities page 2Ah, the 8-byte header included.
namespace capabilities {
AnswerView Announced(AnswerView answer);     // bytes 0-1 count the bytes after them
std::optional<bool> ReadsDvd(AnswerView answer);   // byte 10 bit 3
std::optional<bool> WritesCdR(AnswerView answer);  // byte 11 bit 0
std::optional<bool> WritesCdRw(AnswerView answer); // byte 11 bit 1
}  // namespace capabilities

// GET CONFIGURATION.
namespace configuration {
AnswerView Announced(AnswerView answer);  // bytes 0-3 count the bytes after them
std::optional<uint32_t> CurrentProfile(AnswerView answer);  // bytes 6-7
// With RT 2 from feature 0: the writer kinds the profile list holds, summed as 1 for 11h
// (DVD-R), 2 for 13h (DVD-RW restricted overwrite), 4 for 1Bh (DVD+R), 8 for 1Ah (DVD+RW),
// over the descriptors that byte 11 announces and the answer holds.
uint32_t ProfileSum(AnswerView answer);
}  // namespace configuration

// The ids in the disc-specific area of a DVD+R/+RW, byte for byte as the disc holds them.
struct PlusMediaId {
    std::array<uint8_t, 8> Maker{};  // manufacturer id
    std::array<uint8_t, 3> Type{};   // media type id
    uint8_t Revision = 0;            // product revision

    bool operator==(const PlusMediaId&) const = default;
};

// READ DVD STRUCTURE formats 0 (physical format) and 0Eh (pre-recorded information).
namespace physical_format {
std::optional<uint8_t> BookType(AnswerView answer);          // byte 4 high nibble
std::optional<uint8_t> LayerCount(AnswerView answer);        // byte 6 bits 6-5, plus one
std::optional<uint8_t> DataAreaStartHigh(AnswerView answer); // byte 9 (3 for a DVD)
std::optional<PlusMediaId> PlusIds(AnswerView answer);       // bytes 23-30, 31-33 and 34
}  // namespace physical_format

// READ TOC/PMA/ATIP format 4.
namespace atip {
// The answer, as far as its length announces it, when it can be an ATIP; nothing otherwise,
// and every reader of the ATIP takes it through here, so that an answer that is none reads as
// no ATIP everywhere. An ATIP holds its descriptor at least up to the last possible lead-out
// start (byte 14), has the bits MMC fixes at one set (bit 7 of descriptor bytes 0 and 2:
// answer bytes 4 and 6), and its lead-in start (bytes 8-10) lies in the lead-in, whose
// minutes count up to 99 before the program area starts at 00:00:00 (minute 90 or above; 95
// to 97 on the discs we know). The bare header is no ATIP, nor is a table of contents, which
// a drive that reads the format from CDB byte 9 (the older ATAPI command set) answers.
AnswerView Checked(AnswerView answer);
std::optional<uint8_t> DiscTypeByte(AnswerView answer);  // byte 6
struct Times {
    uint32_t LeadIn = 0;   // decimal mmssff
    uint32_t LeadOut = 0;  // last possible start of the lead-out
};
// With MSF: bytes 8-10 and 12-14, when the data length is not 2 and the answer holds them.
std::optional<Times> MsfTimes(AnswerView answer);
}  // namespace atip

// READ DISC INFORMATION.
namespace disc_info_times {
// Bytes 17-19 (last session's lead-in) and 21-23 (last possible lead-out).
std::optional<atip::Times> Times(AnswerView answer);
}  // namespace disc_info_times

}  // namespace velkor
