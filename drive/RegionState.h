// The DVD region of a drive: the RPC state that REPORT KEY (key format 08h) returns, and
// the RPC structure that SEND KEY (key format 06h) sends to set it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "drive/AnswerView.h"

namespace velkor {

struct RpcState {
    uint8_t TypeCode = 0;      // byte 4 bits 7-6: 0 none set, 1 set, 2 last change made, 3 permanent
    uint8_t VendorResets = 0;  // byte 4 bits 5-3
    uint8_t UserChanges = 0;   // byte 4 bits 2-0
    uint8_t RegionMask = 0xFF; // byte 5: a cleared bit n means region n + 1 is playable
    uint8_t RpcScheme = 0;     // byte 6

    bool operator==(const RpcState&) const = default;
};

constexpr size_t kRpcDataLength = 8;
constexpr uint8_t kNoRegionMask = 0xFF;

std::optional<RpcState> ParseRpcState(AnswerView answer);
// The 8-byte RPC state answer for a state (the simulated drive answers with it).
std::array<uint8_t, kRpcDataLength> EncodeRpcState(const RpcState& state);

// 0 for FFh (no region); otherwise the highest cleared bit counted from 1: a single
// region gives that region, several give the highest of them.
int RegionFromMask(uint8_t mask);
// FFh with only the bit of region (1-8) cleared; FFh (no region) for any other number.
uint8_t MaskForRegion(int region);
// The SEND KEY data for region 1-8: 00 06 00 00 mask 00 00 00; nothing outside 1-8.
std::optional<std::array<uint8_t, kRpcDataLength>> RegionKeyData(int region);

}  // namespace velkor
