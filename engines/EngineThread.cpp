#include "engines/EngineThread.h"

#include <exception>
#include <utility>

#include "platform/MessagePump.h"

namespace velkor {

namespace {
std::atomic<int> g_leftBehind{0};
}  // namespace

EngineThread::EngineThread(AtapiDevice* device, EngineReporter* reporter) : device_(device), reporter_(reporter) {}

EngineThread::~EngineThread() { StopAndWait(); }

void EngineThread::Start() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { Run(); });
}

void EngineThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void EngineThread::StopAndWait() {
    Terminate();
    WaitFor();
}

void EngineThread::Run() {
    if (device_) {
        try {
            Execute();
        } catch (const std::exception& e) {
            failure_ = e.what();
        } catch (...) {
            failure_ = "unexpected error";
        }
    } else {
        failure_ = "no drive";
    }
    // The last act of the worker: nothing of this object is touched after the hand-off, so
    // the owner may destroy it as soon as the completion arrives. A worker left behind owns
    // itself and what it used, and frees them here.
    EngineReporter* reporter = reporter_;
    const EngineResult result = Result();
    std::unique_ptr<EngineThread> self;
    std::shared_ptr<void> keep;
    {
        std::lock_guard lock(endMutex_);
        ended_ = true;
        self = std::move(self_);
        keep = std::move(keep_);
    }
    if (reporter) reporter->ThreadDone(result);
    if (self) {
        self.reset();  // before keep: it points into it
        keep.reset();
        g_leftBehind.fetch_sub(1);
    }
}

void EngineThread::LeaveBehind(std::unique_ptr<EngineThread> worker, std::shared_ptr<void> keep) {
    if (!worker) return;
    {
        EngineThread* w = worker.get();
        std::lock_guard lock(w->endMutex_);
        if (!w->ended_ && w->thread_.joinable()) {
            // The worker frees itself only after it took this lock, so w outlives the guard.
            w->thread_.detach();
            w->keep_ = std::move(keep);
            w->self_ = std::move(worker);
            g_leftBehind.fetch_add(1);
            return;
        }
    }
    worker.reset();  // ended: joins at once
}

int EngineThread::LeftBehind() { return g_leftBehind.load(); }

EngineResult EngineThread::Result() const {
    if (failure_) return {EngineOutcome::Failed, *failure_};
    if (closedAs_) return {*closedAs_, *closedAs_ == EngineOutcome::Cancelled ? closing_ : std::string()};
    return {Terminated() ? EngineOutcome::Cancelled : EngineOutcome::Finished, {}};
}

void EngineThread::SetStatus(const std::string& text) {
    closedAs_.reset();
    closing_.clear();
    try {
        if (reporter_) reporter_->SetStatus(text);
        ProcessMessages();
    } catch (...) {
        // A status text is never worth ending a test for.
    }
}

void EngineThread::Synchronize(const std::function<void()>& handOver) {
    if (reporter_) reporter_->Synchronize(handOver);
}

void EngineThread::SetLabel(std::string_view name, const std::string& text) {
    if (reporter_) reporter_->SetLabel(name, text);
}

void EngineThread::HandOverLabels(std::initializer_list<std::pair<std::string_view, std::string>> labels) {
    Synchronize([this, labels] {
        for (const auto& [name, text] : labels) SetLabel(name, text);
    });
}

void EngineThread::Fail(std::string cause) {
    if (!failure_) failure_ = std::move(cause);
}

void EngineThread::ShowClosingStatus(EngineOutcome outcome, const std::string& text) {
    SetStatus(text);
    closedAs_ = outcome;
    closing_ = text;
}

void EngineThread::ShowFinalStatus() {
    if (Terminated())
        ShowClosingStatus(EngineOutcome::Cancelled, "Cancelled.");
    else
        ShowClosingStatus(EngineOutcome::Finished, "Done.");
}

void EngineThread::ShowFinalStatus(const std::optional<std::string>& failure) {
    if (!failure) return ShowFinalStatus();
    SetStatus(*failure);
    Fail(*failure);
}

}  // namespace velkor
