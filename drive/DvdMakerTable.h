// Makers of recordable DVDs by the manufacturer id recorded on the disc.
#pragma once

#include <span>
#include <string_view>

namespace velkor {

struct DvdMakerRow {
    std::string_view Mid;   // manufacturer id, at most 8 characters
    std::string_view Type;  // media type id; empty in every row, not used by the searches
    const char* Name;       // at most 47 characters
};

constexpr int DvdMakerRowCount = 48;

// The rows in search order: the first row that matches wins.
std::span<const DvdMakerRow> DvdMakerTable();

// The id is taken up to its first NUL, as it comes from a fixed buffer.
// Null when no row matches.

// DVD-R/-RW: the first row whose id occurs anywhere in the upper-cased id.
const char* FindDvdMakerContainedIn(std::string_view id);

// DVD+R/+RW: the first row whose id equals the id exactly, else as FindDvdMakerContainedIn.
const char* FindDvdMakerExactOrContainedIn(std::string_view id);

}  // namespace velkor
