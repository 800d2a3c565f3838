// Texts of the sense codes a drive reports, after the error-condition table of the MMC
// standard, and the "052400 INVALID FIELD IN CDB" form in which the program shows them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velkor {

struct SenseTextRow {
    // Six upper-case hex digits: sense key, ASC, ASCQ. Rows with "NN" in place of the ASCQ
    // stand for a whole range in the standard and never match a reported sense.
    std::string_view Key;
    std::string_view Text;  // at most 71 characters
};

constexpr int SenseTextRowCount = 333;

// The rows in their fixed order, ordered by ASC and ASCQ.
std::span<const SenseTextRow> SenseTextTable();

// "%.2X%.2X%.2X" of the three bytes, e.g. "052400".
std::string FormatSenseCode(uint8_t key, uint8_t asc, uint8_t ascq);

// The text of that combination under that sense key; empty when the table has no row.
std::string_view FindSenseText(uint8_t key, uint8_t asc, uint8_t ascq);

// The six digits, one blank and the text: "023A00 MEDIUM NOT PRESENT";
// an unlisted combination gives the digits and the blank alone ("05FF00 ").
std::string FormatSense(uint8_t key, uint8_t asc, uint8_t ascq);

}  // namespace velkor
