// Reading the full TOC (READ TOC/PMA/ATIP format 2 with MSF addresses): 11-byte descriptors
// after a 4-byte header whose bytes 0-1 give the data length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "drive/AnswerView.h"

namespace velkor::full_toc {

constexpr size_t kHeaderLength = 4;
constexpr size_t kDescriptorLength = 11;

struct Descriptor {
    uint8_t Session = 0;
    uint8_t AdrControl = 0;
    uint8_t Tno = 0;
    uint8_t Point = 0;
    uint8_t Min = 0;
    uint8_t Sec = 0;
    uint8_t Frame = 0;
    uint8_t Zero = 0;
    uint8_t PMin = 0;
    uint8_t PSec = 0;
    uint8_t PFrame = 0;
};

// POINT values up to 99h name a track; B0h gives the start of the next possible program area.
constexpr uint8_t kLastTrackPoint = 0x99;
constexpr uint8_t kNextProgramAreaPoint = 0xB0;

// Descriptors that the data length announces and that the answer really holds.
size_t DescriptorCount(AnswerView answer);
Descriptor DescriptorAt(AnswerView answer, size_t index);  // index below DescriptorCount

// Start LBA of the first track entry of session n.
std::optional<int32_t> SessionStart(AnswerView answer, uint32_t session);
// Length of the last track of session n, from the B0h entry: the next program area's
// start less the last track's start, less the lead-out and the next lead-in (11250 blocks
// after the first session, 6750 after any later one). Nothing without a B0h entry or when
// that difference would go below zero.
std::optional<uint32_t> SessionLastTrackLength(AnswerView answer, uint32_t session);

}  // namespace velkor::full_toc

namespace velkor {
// The track total the disc information shows: (data length - 2) / 11 - 1 of a TOC answer.
// Nothing when the answer holds no descriptor (the difference would wrap).
std::optional<uint32_t> TrackCountFromTocLength(AnswerView answer);
}  // namespace velkor
