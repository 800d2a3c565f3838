// The disc-quality scan's parameter record and its sample records.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace velkor {

class AtapiDevice;
class EngineReporter;

// A count of this value marks a place whose counters could not be read.
inline constexpr int32_t kUnreadableCount = 0x7FFFFFFF;

struct BlerSample {
    int32_t LBA = 0;
    int32_t Count1 = 0;  // C1 (CD) or summed PI (DVD)
    int32_t Count2 = 0;  // C2 or summed PIF
};

struct BlerSingleSample {
    int32_t LBA = 0;
    int32_t Count = 0;  // summed PI or summed PIF
};

using BlerSampleList = std::vector<BlerSample>;
using BlerSingleSampleList = std::vector<BlerSingleSample>;

// A sum as a record's count: never negative, and never the unreadable marker by accident.
inline int32_t RecordCount(int64_t sum) {
    if (sum < 0) return 0;
    return sum >= kUnreadableCount ? kUnreadableCount - 1 : static_cast<int32_t>(sum);
}

// Filled by the window before each start; the worker copies it. The containers and counters it
// points at belong to the window: the worker appends to the lists (the window reads them from
// the completion on) and counts atomically. A window that closes while the worker is stuck in a
// drive command hands them to the worker, which frees them with itself.
struct BlerParam {
    AtapiDevice* Device = nullptr;  // null: the worker does nothing
    uint8_t IsDVD = 0;              // for the window only
    uint8_t RealTime = 0;           // always 0: the charts are drawn from the lists at the end
    uint32_t StartLBA = 0;
    uint32_t EndLBA = 0;
    std::atomic<int32_t>* SampleCount = nullptr;
    std::atomic<int32_t>* ErrorCount = nullptr;
    float Speed = 0.0f;  // X; 0 asks for the drive's maximum
    int16_t PIPOSum = 1;  // ECC blocks per combined PI/PIF sample
    int16_t PISum = 1;    // ECC blocks per PI sample
    int16_t POSum = 1;    // ECC blocks per PIF sample
    uint8_t SameSums = 0;  // not read by the worker
    EngineReporter* Reporter = nullptr;  // labels and status panel 0 of the BLER page
    BlerSampleList* CDList = nullptr;
    BlerSampleList* PIPOList = nullptr;  // DVD, when PISum equals POSum
    BlerSingleSampleList* PIList = nullptr;  // DVD, when the sums differ
    BlerSingleSampleList* POList = nullptr;
    uint32_t Color1 = 0;  // series colours, for the window
    uint32_t Color2 = 0;
    uint32_t ErrorColor = 0;
};

}  // namespace velkor
