// The pickup of a simulated drive during the chipset's scans: placed by a seek or a read, it
// moves on at the scan speed from the first position poll, as the process clock runs. A scan
// of the pre-groove (ATIP/ADIP) follows the groove to the lead-out; a disc-quality scan
// follows the recorded data and stops where it ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

namespace velkor {

struct SimScanState {
    uint32_t Anchor = 0;     // LBA where the pickup was placed or last measured
    int64_t AnchorNs = 0;    // process clock at that moment
    bool Moving = false;     // reading on since the first poll after it was placed
    double SectorsPerSecond = 0.0;
    uint32_t End = 0;        // where reading stops (the end of the recorded area or of the groove)
    bool Running = false;    // between DF 01 00 and DF 01 01
    bool Groove = false;     // DF 07 01 chose the pre-groove, DF 07 00 the recorded data
    uint16_t First = 0;      // C1 or PI at the last reported place
    uint16_t Second = 0;     // C2 or PI failures
    // Positions the next polls report, one each, in place of where the pickup is: backward and
    // forward jumps, the same place again, the lead-in (below 0), past the end. The pickup
    // reads on from each; once the script is used up it moves on as usual.
    std::deque<int64_t> Script;

    void Place(uint32_t lba) {
        Anchor = lba;
        Moving = false;
    }

    uint32_t Position(int64_t nowNs) const {
        if (!Moving || nowNs <= AnchorNs) return Anchor;
        const double moved = static_cast<double>(nowNs - AnchorNs) * 1e-9 * SectorsPerSecond;
        const double at = static_cast<double>(Anchor) + moved;
        return static_cast<uint32_t>(std::min<double>(at, std::max(End, Anchor)));
    }

    // Starts reading on from where the pickup is, unless it already does.
    void StartMoving(int64_t nowNs, double sectorsPerSecond, uint32_t end) {
        if (Moving) return;
        Moving = true;
        AnchorNs = nowNs;
        SectorsPerSecond = sectorsPerSecond;
        End = end;
    }
};

}  // namespace velkor
