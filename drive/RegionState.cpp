/*
 * Converts the drive's region state answer to RpcState and back, and a region number to its mask,
 * where a clear bit marks a playable region.
 */
#include "drive/RegionState.h"

namespace velkor {

std::optional<RpcState> ParseRpcState(AnswerView answer) {
    const auto b4 = answer.U8(4);
    const auto b5 = answer.U8(5);
    const auto b6 = answer.U8(6);
    if (!b4 || !b5 || !b6) return std::nullopt;
    RpcState s;
    // Byte 4 packs the type code in bits 7-6, vendor resets in 5-3, user changes in 2-0.
    s.TypeCode = static_cast<uint8_t>(*b4 >> 6);
    s.VendorResets = static_cast<uint8_t>((*b4 >> 3) & 7);
    s.UserChanges = static_cast<uint8_t>(*b4 & 7);
    s.RegionMask = *b5;
    s.RpcScheme = *b6;
    return s;
}

std::array<uint8_t, kRpcDataLength> EncodeRpcState(const RpcState& s) {
    // Each field is masked to its width so it cannot spill into its neighbour.
    return {0x00, 0x06, 0x00, 0x00,
            static_cast<uint8_t>(((s.TypeCode & 3) << 6) | ((s.VendorResets & 7) << 3) | (s.UserChanges & 7)),
            s.RegionMask, s.RpcScheme, 0x00};
}

int RegionFromMask(uint8_t mask) {
    if (mask == kNoRegionMask) return 0;
    // The highest playable bit wins: mask 0xFD leaves bit 1 playable, region 2; no clear bit gives
    // 0.
    const uint8_t playable = static_cast<uint8_t>(~mask);
    int region = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (playable & (1u << bit)) region = bit + 1;
    }
    return region;
}

uint8_t MaskForRegion(int region) {
    if (region < 1 || region > 8) return kNoRegionMask;
    // Region 3 clears bit 2: 0xFB.
    return static_cast<uint8_t>(0xFF & ~(1u << (region - 1)));
}

std::optional<std::array<uint8_t, kRpcDataLength>> RegionKeyData(int region) {
    if (region < 1 || region > 8) return std::nullopt;
    return std::array<uint8_t, kRpcDataLength>{0x00, 0x06, 0x00, 0x00, MaskForRegion(region), 0x00, 0x00, 0x00};
}

}  // namespace velkor
