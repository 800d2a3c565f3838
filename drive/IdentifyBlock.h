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

// The same search run while the dump grows: each position is looked at once, as soon as what
// was read covers it, so the dump can stop once the first match's whole block is read (reading
// on would not change the block found). Finds what FindIdentifyBlock finds on the same bytes.
class IdentifyBlockSearch {
public:
    explicit IdentifyBlockSearch(const std::array<uint8_t, 8>& signature) : signature_(signature) {}
    // Searches the positions that `read` bytes of the dump newly cover; true once the first
    // match is found and its whole block lies within them.
    bool Advance(std::span<const uint8_t> dump, size_t read);
    // Offset of the block found so far.
    std::optional<size_t> Block() const { return block_; }

private:
    std::array<uint8_t, 8> signature_;
    size_t next_ = kIdentifyRevisionOffset;
    std::optional<size_t> block_;
};

}  // namespace velkor
