// What a simulated drive keeps beyond its identity: how fast it reads and writes each medium,
// the speed last asked for, its write parameters page, its DVD region, and a format in progress.
#pragma once

#include <array>
#include <cstdint>

#include "sim/models/RegionModel.h"
#include "sim/models/SpeedProfile.h"

namespace velkor {

// Speeds in kB/s of 2 KB sectors (150 per x on a CD, 1350 per x on a DVD).
namespace sim_speed {
constexpr uint32_t kCd80Blocks = 359849;
constexpr uint32_t kDvd5Blocks = 2295104;
}  // namespace sim_speed

struct DriveControlState {
    // 52x CAV reading and 48x partial CAV writing of CDs; 16x CAV reading and 8x partial CAV
    // writing of DVDs.
    sim::SpeedProfile CdRead = sim::SpeedProfile::Cav(3225.0, 7800.0, sim_speed::kCd80Blocks);
    sim::SpeedProfile CdWrite = sim::SpeedProfile::PartialCav(3000.0, 7800.0, sim_speed::kCd80Blocks, 7200.0);
    sim::SpeedProfile DvdRead = sim::SpeedProfile::Cav(8775.0, 21600.0, sim_speed::kDvd5Blocks);
    sim::SpeedProfile DvdWrite = sim::SpeedProfile::PartialCav(4050.0, 21600.0, sim_speed::kDvd5Blocks, 10800.0);
    // The chipset's scan mode reads a DVD's ADIP at 2x at most, whatever faster speed SET SPEED
    // asked for (Max too); a CD's ATIP it reads at the speed asked.
    double DvdGrooveScanKBps = 2700.0;
    // SET CD SPEED: the speeds asked for, kB/s as the command carries them; FFFFh: maximum.
    uint16_t RequestedReadSpeed = 0xFFFF;
    uint16_t RequestedWriteSpeed = 0xFFFF;
    bool AnswersPerformance = true;  // GET PERFORMANCE

    // The write parameters page 05h from its page code on (MODE SELECT changes it).
    std::array<uint8_t, 52> WriteParameters = {0x05, 0x32, 0x01, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x96};

    bool RegionPlayback = true;  // answers the RPC state and takes a region (RPC-II)
    sim::RegionModel Region;

    bool Spinning = true;
    // How long a format takes; infinity: it never completes.
    double QuickFormatSeconds = 25.0;
    double FullFormatSeconds = 1200.0;
    int64_t FormatDoneNs = 0;   // a format started with Immed runs until then
    int64_t FormatStartNs = 0;
    // A CLOSE TRACK/SESSION started with Immed writes until then (long write in progress).
    int64_t LongWriteDoneNs = 0;
};

}  // namespace velkor
