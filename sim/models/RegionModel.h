// The DVD region state of a simulated RPC-II drive: what REPORT KEY reports and how SEND KEY
// changes it. Each change of the region costs one of the user's changes; the last one makes
// the region permanent, and a drive with none left refuses the change.
#pragma once

#include <cstdint>

#include "drive/RegionState.h"

namespace velkor::sim {

// RPC state type codes.
namespace region_type {
constexpr uint8_t NoneSet = 0;
constexpr uint8_t Set = 1;
constexpr uint8_t LastChange = 2;  // set, and one change is left
constexpr uint8_t Permanent = 3;
}  // namespace region_type

struct RegionModel {
    RpcState State{region_type::NoneSet, 4, 5, kNoRegionMask, 1};

    enum class Change { Made, NoneLeft, InvalidMask };
    // SEND KEY with an RPC structure whose preferred region mask is `mask`: exactly one
    // region's bit must be cleared.
    Change SetRegionMask(uint8_t mask);
};

}  // namespace velkor::sim
