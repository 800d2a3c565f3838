// What the three test workers share: a thread the owner holds, the test run inside a catch-all,
// an atomic stop flag the test's loops read between drive commands, and the completion handed
// to the reporter after the test returned.
//
// Thread rules: Start, Terminate, WaitFor, LeaveBehind and the destructor belong to the owner's
// thread. The owner destroys the object only after its completion arrived or after WaitFor; a
// derived class's destructor calls StopAndWait first, so its test never runs on a half-destroyed
// object. One path differs: an owner that goes while the test is stuck inside a drive command
// hands the worker over to itself (LeaveBehind), and the worker deletes itself, with what it was
// left, once the command returns.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "engines/EngineReporter.h"

namespace velkor {

class AtapiDevice;

class EngineThread {
public:
    // A scan whose drive reports no new place for this long ends with kPickupStopped.
    static constexpr double kStallSeconds = 30.0;
    static constexpr const char* kPickupStopped = "The drive stopped moving through the disc.";

    EngineThread(AtapiDevice* device, EngineReporter* reporter);
    virtual ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Starts the worker (once). The reporter, given at construction, gets ThreadDone exactly
    // once, after the test returned, also when there is no drive and nothing runs.
    void Start();
    // The stop request: the test ends at its next check and sends its closing commands.
    void Terminate() { stop_.store(true); }
    bool Terminated() const { return stop_.load(); }
    // Waits until the worker's thread has ended (at once when it never started).
    void WaitFor();
    // Terminate, then WaitFor.
    void StopAndWait();

    // The owner goes away while the test may still be inside a drive command that does not
    // return (joining would hang the program). keep holds what the test still uses and the owner
    // would destroy (the drive object, the lists, the reporter): the worker keeps it and itself,
    // and frees both on its own thread once its test has returned. A worker that already ended
    // is joined and freed here. Call Terminate first, and close the reporter's hand-overs.
    static void LeaveBehind(std::unique_ptr<EngineThread> worker, std::shared_ptr<void> keep);
    // Workers left behind whose test has not returned yet.
    static int LeftBehind();

protected:
    // The test body on the worker thread; it is not called without a drive object.
    virtual void Execute() = 0;

    // Status panel 0, without waiting; an exception inside is swallowed. A text after a closing
    // text (below) means the test went on: only the last text shown can close it.
    void SetStatus(const std::string& text);
    // The text the test closes with, and how it ended. It goes with the completion, so that the
    // window keeps it after a stop: a seek test's "Cancelled", a stopped format's "Disc is
    // unformatted!".
    void ShowClosingStatus(EngineOutcome outcome, const std::string& text);
    // Runs handOver on the window's thread while the worker waits.
    void Synchronize(const std::function<void()>& handOver);
    // For hand-overs: the text of a label of the page.
    void SetLabel(std::string_view name, const std::string& text);
    // One hand-over that writes these labels, in order. The texts are made on the worker, so
    // the window's thread only sets them.
    void HandOverLabels(std::initializer_list<std::pair<std::string_view, std::string>> labels);
    // The test failed for cause: its completion is Failed whatever else happens.
    void Fail(std::string cause);
    // The closing text of a test: "Cancelled." after a stop request, else "Done.".
    void ShowFinalStatus();
    // The same, unless the test failed: then the cause is the closing text and the completion
    // is Failed.
    void ShowFinalStatus(const std::optional<std::string>& failure);

    AtapiDevice* Device() const { return device_; }
    EngineReporter& Reporter() const { return *reporter_; }

private:
    void Run();
    EngineResult Result() const;

    AtapiDevice* device_;
    EngineReporter* reporter_;
    std::atomic<bool> stop_{false};
    std::optional<std::string> failure_;
    std::optional<EngineOutcome> closedAs_;
    std::string closing_;  // the closing text shown with closedAs_
    std::thread thread_;
    // Guards the end of Run against LeaveBehind.
    std::mutex endMutex_;
    bool ended_ = false;
    std::unique_ptr<EngineThread> self_;  // set when left behind
    std::shared_ptr<void> keep_;
};

}  // namespace velkor
