// Reading the capacity-related answers of a drive: disc and track information, format
// capacities, READ CAPACITY, the DVD physical format and the write speed descriptors.
// Every reader takes the answer as a bounded view and gives nothing for a field the answer
// does not hold, and nothing for a difference that would go below zero.
#pragma once

#include <cstdint>
#include <optional>

#include "drive/AnswerView.h"

namespace velkor {

// READ DISC INFORMATION.
namespace disc_info {
// Byte 2 bits 1-0: 0 empty, 1 incomplete (appendable), 2 complete.
std::optional<uint8_t> DiscStatus(AnswerView answer);
// Byte 2 bits 3-2 both set: the last session is complete.
std::optional<bool> LastSessionComplete(AnswerView answer);
// Bytes 4 and 9: number of sessions, low and high byte.
std::optional<uint32_t> SessionCount(AnswerView answer);
// Bytes 5 and 10: first track in the last session.
std::optional<uint32_t> LastSessionFirstTrack(AnswerView answer);
// Bytes 6 and 11: last track in the last session.
std::optional<uint32_t> LastSessionLastTrack(AnswerView answer);
}  // namespace disc_info

// READ TRACK INFORMATION with address type 1 (track number).
namespace track_info {
std::optional<uint32_t> Start(AnswerView answer);         // bytes 8-11
// Bytes 12-15, signed; none unless NWA_V (byte 7 bit 0) says they hold an address: a track
// written to the disc's end and never closed, or one a burn cut short left damaged, has none.
std::optional<int32_t> NextWritable(AnswerView answer);
std::optional<uint32_t> FreeBlocks(AnswerView answer);    // bytes 16-19
std::optional<uint32_t> Size(AnswerView answer);          // bytes 24-27
std::optional<bool> Blank(AnswerView answer);             // byte 6 bit 6
std::optional<bool> FixedPacket(AnswerView answer);       // byte 6 bit 4
std::optional<bool> NextWritableValid(AnswerView answer); // byte 7 bit 0
}  // namespace track_info

// READ FORMAT CAPACITIES: a 4-byte header whose byte 3 is the list length, then 8-byte
// descriptors, the first being the current capacity.
namespace format_capacities {
// Trims the answer to the list its header announces.
AnswerView Announced(AnswerView answer);
std::optional<uint32_t> CurrentBlocks(AnswerView answer);     // bytes 4-7
std::optional<uint8_t> CurrentDescriptorType(AnswerView answer);  // byte 8 bits 1-0
std::optional<uint8_t> CurrentFormatType(AnswerView answer);  // byte 8 bits 7-2
// The capacity a formatted disc offers: the current one for unformatted media, else the
// first formattable descriptor of type 10h, then 15h, 26h, 00h; else the current one.
std::optional<uint32_t> FormattedBlocks(AnswerView answer);
}  // namespace format_capacities

// READ CAPACITY: bytes 0-3 the last logical block address.
std::optional<uint32_t> ReadCapacityLastLba(AnswerView answer);

// READ DVD STRUCTURE format 0 (physical format information).
namespace dvd_structure {
// (end of layer 0 at bytes 16-19) - (start of the data area at bytes 8-11) + 1.
std::optional<uint32_t> Layer0Size(AnswerView answer);
// (end of the data area at bytes 13-15) - (its start at bytes 9-11).
std::optional<uint32_t> DataAreaSpan(AnswerView answer);
}  // namespace dvd_structure

// GET PERFORMANCE type 3: the first write speed descriptor, speeds in kB/s.
namespace performance {
std::optional<uint32_t> FirstReadSpeed(AnswerView answer);   // bytes 16-19
std::optional<uint32_t> FirstWriteSpeed(AnswerView answer);  // bytes 20-23
}  // namespace performance

}  // namespace velkor
