// The ATA IDENTIFY PACKET DEVICE data a simulated drive keeps in its memory, where the chipset's
// memory read can reach it. The block is stored as ATA sends it: word w at bytes 2w (low) and
// 2w + 1 (high), each text pair with its first character in the high byte.
#pragma once

#include <array>
#include <cstdint>

#include "sim/models/DriveModel.h"

namespace velkor {

constexpr size_t kIdentifyBlockLength = 512;

// The block for the drive's INQUIRY identity (model from vendor and product, firmware
// revision from the revision).
std::array<uint8_t, kIdentifyBlockLength> IdentifyPacketData(const DriveModel& model);

// Puts that block into the drive's memory at bank * 64 KB + offset, growing it as needed.
void PlaceIdentifyBlock(DriveModel& model, uint32_t bank, uint32_t offset);

}  // namespace velkor
