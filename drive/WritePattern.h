// The sectors the write tests write: each 2048-byte sector carries its LBA (big-endian) in
// bytes 0-3, a payload in bytes 4-2045 and a little-endian check word in bytes 2046-2047
// that is the payload checksum plus the checksum of the LBA stamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <span>

namespace velkor {

constexpr size_t kPatternSectorSize = 2048;

// Sum of the n/2 little-endian 16-bit words at data, modulo 65536.
uint16_t Checksum16(const uint8_t* data, size_t n);

// The random payload source. It is re-seeded before every sector; by default the seed is the
// current second of the process clock, so sectors filled within one second get the same
// bytes and a run on the virtual clock is reproducible. Tests may give their own seed.
class PatternRandom {
public:
    using SeedSource = std::function<uint32_t()>;
    PatternRandom();
    explicit PatternRandom(SeedSource seed);
    void Reseed();
    uint8_t NextByte();

private:
    SeedSource seed_;
    std::minstd_rand generator_;
};

// Fills count sectors of buffer (only those that fit): with random a new payload (sector 0's
// copied into the others when reuse is set), else the payload is left as it is and checksum
// is taken as its checksum. Every sector is stamped with lba + i and its check word.
// Returns the payload checksum used: the last one computed, or the argument when not random.
int32_t FillWritePattern(std::span<uint8_t> buffer, int32_t checksum, uint32_t count, uint32_t lba,
                         bool random, bool reuse, PatternRandom& rng);

}  // namespace velkor
