// How a running test reaches the window. The engines have no Qt: where a test writes a label,
// the status bar or a chart, it calls this interface, which the main window implements (and
// tests implement with a recorder, tests/support/RecordingReporter.h).
//
// Implementing it in a window:
//  - Synchronize is called on the worker thread. Run the hand-over on the GUI thread and return
//    only after it ran, so the worker waits as a hand-over requires. While it waits, the hand-over
//    may read and change the worker's figures. When the window is closing, return at once
//    without running it (the worker's stop flag is already set). engines/HandOverQueue.h does
//    both: post to it from here, drain it on the GUI thread, close it when closing.
//  - SetLabel is called only from inside a hand-over, so on the GUI thread: set the text of the
//    running page's label of that name ("lblCurC1" stands for the BLER page's lblCurC10 ...).
//  - SetStatus and AddChartPoint are called on the worker thread and must not wait: queue them
//    to the GUI thread (status panel 0; series 1 or 2 of the running page's charts).
//  - ThreadDone is the worker's last act, on the worker thread, after its test returned: queue
//    the completion to the GUI thread; there the owner may destroy the thread object (its
//    destructor joins the finished thread).
// Sample lists and the two counters are not reported here: the record points at the window's
// containers; the worker appends to the lists, which the window reads only from ThreadDone on,
// and the counters are atomics.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velkor {

// How a test ended.
enum class EngineOutcome {
    Finished,   // ran to its end ("Done.")
    Cancelled,  // a stop request ended it
    Failed,     // the drive or the program failed; Cause says why
};

struct EngineResult {
    EngineOutcome Outcome = EngineOutcome::Finished;
    // Failed: why. Cancelled: the text the test closed with, empty when it showed none (a stop
    // during the drive's start-up). Finished: empty.
    std::string Cause;
};

class EngineReporter {
public:
    virtual ~EngineReporter() = default;
    // Worker thread: runs handOver on the GUI thread and returns once it ran (or at once,
    // without running it, while the window closes). An exception thrown by the hand-over
    // comes back out of this call.
    virtual void Synchronize(const std::function<void()>& handOver) = 0;
    // GUI thread, inside a hand-over: the text of the label named name.
    virtual void SetLabel(std::string_view name, const std::string& text) = 0;
    // Worker thread, no wait: the text of status panel 0.
    virtual void SetStatus(const std::string& text) = 0;
    // Worker thread, no wait: a point (value, axis text, colour 0xRRGGBB) for chart series 1 or 2.
    virtual void AddChartPoint(int series, double value, const std::string& label, uint32_t color) = 0;
    // Worker thread, once, after the test returned: deliver the completion to the GUI thread.
    virtual void ThreadDone(const EngineResult& result) = 0;
};

// Names of the labels a test page shows; the engines write them through SetLabel.
namespace label {
inline constexpr std::string_view CurC1 = "lblCurC1";
inline constexpr std::string_view CurC2 = "lblCurC2";
inline constexpr std::string_view AvgC1 = "lblAvgC1";
inline constexpr std::string_view AvgC2 = "lblAvgC2";
inline constexpr std::string_view TotC1 = "lblTotC1";
inline constexpr std::string_view TotC2 = "lblTotC2";
inline constexpr std::string_view CurPos = "lblCurPos";
inline constexpr std::string_view CurSpeedX = "lblCurSpeedX";
inline constexpr std::string_view Progress = "lblProgress";
inline constexpr std::string_view Sampling = "lblSampling";
inline constexpr std::string_view Errors = "lblErrors";
}  // namespace label

}  // namespace velkor
