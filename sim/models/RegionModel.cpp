/*
 * Applies a SEND KEY region change to the RPC state: a valid mask costs one user change, and the
 * count left picks the new type code.
 */
#include "sim/models/RegionModel.h"

#include <bit>

namespace velkor::sim {

RegionModel::Change RegionModel::SetRegionMask(uint8_t mask) {
    // The ~ operator promotes to int, so the cast keeps just the eight mask bits. 0xFE (one bit
    // cleared) passes; 0xFC or 0xFF fails.
    if (std::popcount(static_cast<uint8_t>(~mask)) != 1) return Change::InvalidMask;
    if (State.UserChanges == 0 || State.TypeCode == region_type::Permanent) return Change::NoneLeft;
    State.RegionMask = mask;
    --State.UserChanges;
    if (State.UserChanges == 0)
        State.TypeCode = region_type::Permanent;
    else if (State.UserChanges == 1)
        State.TypeCode = region_type::LastChange;
    else
        State.TypeCode = region_type::Set;
    return Change::Made;
}

}  // namespace velkor::sim
