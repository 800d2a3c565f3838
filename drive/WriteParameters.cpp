#include "drive/WriteParameters.h"

namespace velkor {

namespace {
struct ModeRow {
    int WriteType, MultiSession, FixedPacket, Copy, TrackMode, DataBlockType, LinkSize, LinkSizeValid,
        SessionFormat;
};

// Data block types: 0 raw, 8 mode 1, 9 mode 2, 10 mode 2 form 1, 12 form 2, 13 mixed form.
// Track modes: 0 audio, 4 data uninterrupted, 5 data incremental, 7 incremental with copy.
constexpr ModeRow kModes[kWriteModeCount] = {
    {0, 0, 1, 0, 7, 10, 0, 0, 0x20},  // 0  packet, CD-ROM XA
    {1, 3, 0, 0, 4, 8, 0, 0, 0},      // 1  track at once, mode 1
    {1, 3, 0, 0, 4, 8, 0, 0, 0},      // 2
    {1, 3, 0, 0, 4, 9, 0, 0, 0},      // 3  mode 2
    {1, 3, 0, 0, 4, 10, 0, 0, 0},     // 4  mode 2 form 1
    {1, 3, 0, 0, 4, 12, 0, 0, 0},     // 5  mode 2 form 2
    {1, 3, 0, 0, 4, 13, 0, 0, 0},     // 6  mode 2 mixed form
    {1, 3, 0, 0, 4, 10, 0, 0, 0},     // 7
    {1, 3, 0, 0, 0, 0, 7, 1, 0},      // 8  audio, raw, CD link size
    {2, 0, 0, 0, 4, 8, 0, 0, 0},      // 9  session at once
    {2, 0, 0, 0, 4, 8, 0, 0, 0},      // 10
    {2, 3, 0, 0, 4, 8, 0, 0, 0},      // 11
    {0, 3, 0, 0, 5, 8, 16, 1, 0},     // 12 packet, DVD link size
    {1, 3, 0, 0, 4, 8, 16, 1, 0},     // 13
};
}  // namespace

std::optional<WriteParameters> WriteModePreset(int mode, bool testWrite, uint32_t packetSize,
                                               uint32_t pauseLength) {
    if (mode < 0 || mode >= kWriteModeCount) return std::nullopt;
    const ModeRow& r = kModes[mode];
    WriteParameters p;
    p.Bufe = 1;
    p.LinkSizeValid = r.LinkSizeValid;
    p.TestWrite = testWrite ? 1 : 0;
    p.WriteType = r.WriteType;
    p.MultiSession = r.MultiSession;
    p.FixedPacket = r.FixedPacket;
    p.Copy = r.Copy;
    p.TrackMode = r.TrackMode;
    p.DataBlockType = r.DataBlockType;
    p.LinkSize = r.LinkSize;
    p.SessionFormat = r.SessionFormat;
    p.PacketSize = packetSize;
    p.PauseLength = pauseLength;
    return p;
}

namespace {
// The low `bits` bits of a field, so that no value spills into its neighbours.
unsigned Field(int value, int bits) { return static_cast<unsigned>(value) & ((1u << bits) - 1); }
}  // namespace

void ApplyWriteParameters(std::span<uint8_t, kWriteParametersLength> page, const WriteParameters& p,
                          const uint8_t* subHeader) {
    page[10] = static_cast<uint8_t>(Field(p.Bufe, 1) << 6 | Field(p.LinkSizeValid, 1) << 5 |
                                    Field(p.TestWrite, 1) << 4 | Field(p.WriteType, 4));
    page[11] = static_cast<uint8_t>(Field(p.MultiSession, 2) << 6 | Field(p.FixedPacket, 1) << 5 |
                                    Field(p.Copy, 1) << 4 | Field(p.TrackMode, 4));
    page[12] = static_cast<uint8_t>(Field(p.DataBlockType, 4));
    page[13] = static_cast<uint8_t>(Field(p.LinkSize, 8));
    page[16] = static_cast<uint8_t>(Field(p.SessionFormat, 8));
    page[18] = static_cast<uint8_t>(p.PacketSize >> 24);
    page[19] = static_cast<uint8_t>(p.PacketSize >> 16);
    page[20] = static_cast<uint8_t>(p.PacketSize >> 8);
    page[21] = static_cast<uint8_t>(p.PacketSize);
    page[22] = static_cast<uint8_t>(p.PauseLength >> 8);
    page[23] = static_cast<uint8_t>(p.PauseLength);
    if (subHeader) {
        for (int i = 0; i < 4; ++i) page[56 + i] = subHeader[i];
    }
}

}  // namespace velkor
