// The ATIP/ADIP error scan's parameter record and its sample record.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor {

class AtapiDevice;
class EngineReporter;

struct AtipSample {
    int32_t LBA = 0;         // CD: LBA of the ATIP time; DVD: the ADIP address; writing: next address
    int32_t Errors = 0;      // ATIP (ATER) or ADIP (ADER) errors in the sample
    int32_t ContErrors = 0;  // continuous errors in the sample
    int32_t Frames = 0;      // ATIP frames (75) or ADIP units the drive reported (may be 0)
};

using AtipSampleList = std::vector<AtipSample>;

// Filled by the window before each start; the worker copies it. The list belongs to the
// window: the worker appends to it, the window reads it from the completion on. A window that
// closes while the worker is stuck in a drive command hands it to the worker, which frees it
// with itself.
struct AtipParam {
    AtapiDevice* Device = nullptr;  // null: the worker does nothing
    uint8_t IsDVD = 0;              // for the window only
    uint8_t RealTime = 0;           // add each sample to the chart series while the scan runs
    uint8_t WriteMode = 0;          // scan while writing random data instead of reading
    uint32_t StartLBA = 0;
    uint32_t EndLBA = 0;
    float Speed = 0.0f;                  // X; 0 asks for the drive's maximum
    EngineReporter* Reporter = nullptr;  // labels, status panel 0 and chart series 1 and 2
    AtipSampleList* List = nullptr;
    uint32_t Color1 = 0;  // colour of the points of series 1 (error percentage)
    uint32_t Color2 = 0;  // colour of the points of series 2 (continuous errors)
    uint32_t ErrorColor = 0;  // for the window
    // The user agreed that the write scan writes to (and may format) the disc, destroying what
    // it holds. Without it the write scan sends nothing that changes the disc.
    bool WriteConfirmed = false;
};

}  // namespace velkor
