// How fast a simulated drive reads or writes a disc at each LBA: zones of constant linear
// velocity (one speed over the zone) or constant angular velocity (the speed grows with the
// radius, that is with the square root of the LBA). Speeds count 2 KB sectors per second in
// kB/s, as the transfer-rate tests measure them (150 kB/s is 1x on a CD, 1350 on a DVD).
#pragma once

#include <cstdint>
#include <vector>

namespace velkor::sim {

struct SpeedZone {
    uint32_t StartLba = 0;
    uint32_t EndLba = 0;  // first LBA after the zone
    bool Cav = false;
    double StartKBps = 0.0;  // CLV: the zone's speed
    double EndKBps = 0.0;    // CAV: the speed reached at EndLba
};

class SpeedProfile {
public:
    SpeedProfile() = default;
    explicit SpeedProfile(std::vector<SpeedZone> zones) : zones_(std::move(zones)) {}

    // One speed over the whole disc.
    static SpeedProfile Clv(double kBps);
    // From innerKBps at LBA 0 to outerKBps at outerLba (a full disc), then on at that speed.
    static SpeedProfile Cav(double innerKBps, double outerKBps, uint32_t outerLba);
    // CAV until the speed reaches capKBps, CLV at the cap from there (partial CAV).
    static SpeedProfile PartialCav(double innerKBps, double outerKBps, uint32_t outerLba, double capKBps);
    // Zoned CLV: each step's speed from its LBA to the next step's (the last to the end).
    struct Step {
        uint32_t StartLba = 0;
        double KBps = 0.0;
    };
    static SpeedProfile Zoned(const std::vector<Step>& steps);

    bool Empty() const { return zones_.empty(); }
    const std::vector<SpeedZone>& Zones() const { return zones_; }
    // The speed at lba; beyond the last zone its final speed holds.
    double SpeedAt(uint32_t lba) const;
    double MaxSpeed() const;
    // Seconds to move `blocks` sectors from lba on, at most at capKBps (0: no cap).
    double SecondsFor(uint32_t lba, uint32_t blocks, double capKBps = 0.0) const;

private:
    std::vector<SpeedZone> zones_;
};

}  // namespace velkor::sim
