// Finding the drive's ATA IDENTIFY data in a dump of its memory. The drive keeps the block
// with every 16-bit word byte-swapped, so its firmware revision field (IDENTIFY bytes 46-53)
// holds the INQUIRY revision's characters in the order 1, 0, 3, 2 and then four blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velkor {

constexpr size_t kIdentifyDumpSize = 0x100000;   // 16 banks of 64 KB
constexpr size_t kIdentifyRevisionOffset = 46;   // of the revision field inside the block
constexpr size_t kIdentifyCopyLength = 178;      // IDENTIFY words 0-88

// revision: the 4 INQUIRY revision characters.
std::array<uint8_t, 8> IdentifySignature(const char* revision);

// Offset of the block (the match less 46): the first match in the first `read` bytes of the
// dump, searching positions from 46 while the 178-byte block stays inside the dump.
std::optional<size_t> FindIdentifyBlock(std::span<const uint8_t> dump, size_t read,
                                        const std::array<uint8_t, 8>& signature);

}  // namespace velkor
