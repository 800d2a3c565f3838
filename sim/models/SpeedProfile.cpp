/*
 * Builds speed zones and answers per-LBA queries. The factories produce zone lists, SpeedAt finds
 * the zone holding an LBA, and SecondsFor turns the speed at a transfer's middle into a duration.
 */
#include "sim/models/SpeedProfile.h"

#include <algorithm>
#include <cmath>

namespace velkor::sim {

// One CLV zone ending at UINT32_MAX holds every LBA.
SpeedProfile SpeedProfile::Clv(double kBps) { return SpeedProfile({{0, UINT32_MAX, false, kBps, kBps}}); }

SpeedProfile SpeedProfile::Cav(double innerKBps, double outerKBps, uint32_t outerLba) {
    return SpeedProfile({{0, outerLba, true, innerKBps, outerKBps}});
}

SpeedProfile SpeedProfile::PartialCav(double innerKBps, double outerKBps, uint32_t outerLba, double capKBps) {
    if (capKBps >= outerKBps) return Cav(innerKBps, outerKBps, outerLba);
    if (capKBps <= innerKBps) return Clv(capKBps);
    // v^2 grows linearly with the LBA: find where it reaches the cap.
    const double share = (capKBps * capKBps - innerKBps * innerKBps) / (outerKBps * outerKBps - innerKBps * innerKBps);
    // With inner 1000, outer 2000, cap 1500 and outerLba 1000, share is 1250000/3000000, about
    // 0.417, so the knee falls at LBA 416.
    const auto knee = static_cast<uint32_t>(share * outerLba);
    return SpeedProfile({{0, knee, true, innerKBps, capKBps}, {knee, UINT32_MAX, false, capKBps, capKBps}});
}

SpeedProfile SpeedProfile::Zoned(const std::vector<Step>& steps) {
    std::vector<SpeedZone> zones;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Each step ends where the next begins; the last runs to UINT32_MAX.
        const uint32_t end = i + 1 < steps.size() ? steps[i + 1].StartLba : UINT32_MAX;
        zones.push_back({steps[i].StartLba, end, false, steps[i].KBps, steps[i].KBps});
    }
    return SpeedProfile(std::move(zones));
}

double SpeedProfile::SpeedAt(uint32_t lba) const {
    if (zones_.empty()) return 0.0;
    for (const SpeedZone& z : zones_) {
        if (lba < z.StartLba || lba >= z.EndLba) continue;
        // A zero-width zone gives its start speed rather than dividing by zero.
        if (!z.Cav || z.EndLba <= z.StartLba) return z.StartKBps;
        const double share = double(lba - z.StartLba) / double(z.EndLba - z.StartLba);
        return std::sqrt(z.StartKBps * z.StartKBps + (z.EndKBps * z.EndKBps - z.StartKBps * z.StartKBps) * share);
    }
    // An LBA in no zone takes the first zone's start speed when it lies before that zone.
    // Otherwise it takes the last zone's start speed, or that zone's end speed when the zone is
    // CAV and the LBA is past its end.
    const SpeedZone& last = lba < zones_.front().StartLba ? zones_.front() : zones_.back();
    return last.Cav && lba >= last.EndLba ? last.EndKBps : last.StartKBps;
}

double SpeedProfile::MaxSpeed() const {
    double top = 0.0;
    // A CLV zone's EndKBps is not counted, only its start speed.
    for (const SpeedZone& z : zones_) top = std::max({top, z.StartKBps, z.Cav ? z.EndKBps : 0.0});
    return top;
}

double SpeedProfile::SecondsFor(uint32_t lba, uint32_t blocks, double capKBps) const {
    if (blocks == 0) return 0.0;
    // The speed at the middle of the transfer stands for the whole of it.
    double speed = SpeedAt(lba + blocks / 2);
    if (capKBps > 0.0) speed = std::min(speed, capKBps);
    // Also catches a NaN speed.
    if (!(speed > 0.0)) return 0.0;
    // Speeds count 2 KB sectors, so 1000 blocks at 150 kB/s take 2000/150, about 13.3 s.
    return double(blocks) * 2.0 / speed;
}

}  // namespace velkor::sim
