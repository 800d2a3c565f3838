// The write parameters mode page (05h) as it lies in the 60 bytes of a MODE SENSE(10) /
// MODE SELECT(10) exchange, and the recording modes the write tests choose from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velkor {

constexpr size_t kWriteParametersLength = 60;  // 8-byte mode header + the page
constexpr uint8_t kWriteParametersPage = 0x05;
constexpr int kWriteModeCount = 14;            // modes 0-13

struct WriteParameters {
    int Bufe = 1;
    int LinkSizeValid = 0;
    int TestWrite = 0;
    int WriteType = 0;  // 0 packet, 1 track at once, 2 session at once
    int MultiSession = 0;
    int FixedPacket = 0;
    int Copy = 0;
    int TrackMode = 0;
    int DataBlockType = 0;
    int LinkSize = 0;
    int SessionFormat = 0;
    uint32_t PacketSize = 0;
    uint32_t PauseLength = 0;
};

// The row of a recording mode (0-13) with BUFE on and the caller's test write, packet size
// and pause length; nothing for mode 14 and above.
std::optional<WriteParameters> WriteModePreset(int mode, bool testWrite, uint32_t packetSize,
                                               uint32_t pauseLength);

// Writes the fields into the sensed page, each cut to its width in the page (BUFE, LS_V, test
// write, FP and copy 1 bit, multi-session 2, write type, track mode and data block type 4);
// every other byte keeps the drive's value.
// subHeader, when given, holds 4 bytes for bytes 56-59.
void ApplyWriteParameters(std::span<uint8_t, kWriteParametersLength> page, const WriteParameters& p,
                          const uint8_t* subHeader);

}  // namespace velkor
