// The performance page's parameter record, the choice of tests and the names of its labels.
#pragma once

#include <cstdint>
#include <string_view>

namespace velkor {

class AtapiDevice;
class EngineReporter;

// Which tests a run performs (the page's buttons set it); any other value runs none.
enum PerfTestKind : int32_t {
    ptStartTest = 0,  // transfer rate, spin-up, full stroke, one-third stroke, random
    pt13Seek = 2,
    ptRandSeek = 4,
    ptFullSeek = 6,
    ptLTLSeek = 8,    // layer jump
    ptTxRate = 9,
    ptSeekTest = 11,  // full stroke, one-third stroke, random, layer jump
};

// Filled by the window before each start; the worker keeps a copy and never writes it.
struct PerfParam {
    AtapiDevice* Device = nullptr;  // null: the worker does nothing
    uint8_t IsDVD = 0;              // for the window only
    uint8_t WriteMode = 0;          // the transfer-rate test writes (and the spin-up is skipped)
    uint8_t TestWrite = 0;          // the write tests set the drive's test-write bit
    int32_t TestKind = ptStartTest;
    uint32_t StartLBA = 0;  // fixed end of the stroke seeks, lowest random target
    uint32_t EndLBA = 0;    // seek target on a DVD+RW; 100 % of the transfer-rate progress
    EngineReporter* Reporter = nullptr;  // labels, the rate curve (series 1) and status panel 0
    uint32_t Color = 0;                  // colour of the rate points, 0xRRGGBB
    // The user agreed that the write test may write to (and format) the disc in the drive.
    // Without it a write test sends nothing to the drive.
    bool WriteConfirmed = false;
};

// The labels of the performance page.
namespace label {
inline constexpr std::string_view TxStart = "lblTxStart";
inline constexpr std::string_view TxCur = "lblTxCur";
inline constexpr std::string_view TxEnd = "lblTxEnd";
inline constexpr std::string_view TxAvg = "lblTxAvg";
inline constexpr std::string_view RandMax = "lblRandMax";
inline constexpr std::string_view RandAvg = "lblRandAvg";
inline constexpr std::string_view Max13 = "lbl13Max";
inline constexpr std::string_view Avg13 = "lbl13Avg";
inline constexpr std::string_view FullMax = "lblFullMax";
inline constexpr std::string_view FullAvg = "lblFullAvg";
inline constexpr std::string_view LTLMax = "lblLTLMax";
inline constexpr std::string_view LTLAvg = "lblLTLAvg";
}  // namespace label

}  // namespace velkor
