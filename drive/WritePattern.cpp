/*
 * Builds the test-write sectors: PatternRandom supplies payload bytes and is re-seeded before each
 * sector, while FillWritePattern stamps each sector's LBA and writes a check word from Checksum16
 * of the payload plus Checksum16 of the stamp.
 */
#include "drive/WritePattern.h"

#include <algorithm>
#include <cstring>

#include "platform/Clock.h"

namespace velkor {

namespace {
constexpr size_t kPayloadStart = 4;
constexpr size_t kPayloadLength = 2042;
constexpr size_t kCheckWord = 2046;

uint32_t ClockSecondSeed() {
    const Clock& clock = CurrentClock();
    const int64_t frequency = clock.Frequency();
    // A zero or negative frequency yields seed 0 instead of dividing by it.
    return frequency > 0 ? static_cast<uint32_t>(clock.Ticks() / frequency) : 0;
}
}  // namespace

uint16_t Checksum16(const uint8_t* data, size_t n) {
    uint32_t sum = 0;
    // An odd trailing byte is ignored; n below 2 gives 0.
    for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(data[i]) | (static_cast<uint32_t>(data[i + 1]) << 8);
    return static_cast<uint16_t>(sum);
}

PatternRandom::PatternRandom() : PatternRandom(ClockSecondSeed) {}

PatternRandom::PatternRandom(SeedSource seed) : seed_(std::move(seed)) { Reseed(); }

void PatternRandom::Reseed() { generator_.seed(seed_ ? seed_() : 0u); }

// The minstd_rand output reduced to its low 8 bits.
uint8_t PatternRandom::NextByte() { return static_cast<uint8_t>(generator_() % 256); }

int32_t FillWritePattern(std::span<uint8_t> buffer, int32_t checksum, uint32_t count, uint32_t lba,
                         bool random, bool reuse, PatternRandom& rng) {
    const size_t sectors = std::min<size_t>(count, buffer.size() / kPatternSectorSize);
    int32_t payloadSum = checksum;
    for (size_t i = 0; i < sectors; ++i) {
        uint8_t* sector = buffer.data() + i * kPatternSectorSize;
        if (random) {
            rng.Reseed();
            // With reuse, all 2048 bytes of sector 0 are copied, stamp and check word included;
            // both are overwritten below, and payloadSum keeps sector 0's value.
            if (i > 0 && reuse) {
                std::memcpy(sector, buffer.data(), kPatternSectorSize);
            } else {
                for (size_t b = 0; b < kPatternSectorSize; ++b) sector[b] = rng.NextByte();
                payloadSum = Checksum16(sector + kPayloadStart, kPayloadLength);
            }
        }
        const uint32_t stamp = lba + static_cast<uint32_t>(i);
        sector[0] = static_cast<uint8_t>(stamp >> 24);
        sector[1] = static_cast<uint8_t>(stamp >> 16);
        sector[2] = static_cast<uint8_t>(stamp >> 8);
        sector[3] = static_cast<uint8_t>(stamp);
        // E.g. LBA 0x102 gives stamp bytes 00 00 01 02 and Checksum16 0x0201, which is added to
        // payloadSum and truncated to 16 bits.
        const uint16_t word = static_cast<uint16_t>(payloadSum + Checksum16(sector, 4));
        sector[kCheckWord] = static_cast<uint8_t>(word);
        sector[kCheckWord + 1] = static_cast<uint8_t>(word >> 8);
    }
    return payloadSum;
}

}  // namespace velkor
