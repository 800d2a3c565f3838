// The hand-over between a test's worker and the window's thread, run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engines/EngineThread.h"
#include "engines/HandOverQueue.h"

namespace velkor {
namespace {

// A window stand-in: its own thread drains the queue as an event loop would.
class QueueReporter : public EngineReporter {
public:
    explicit QueueReporter(HandOverQueue& queue) : queue_(queue) {}
    void Synchronize(const std::function<void()>& handOver) override { queue_.Run(handOver); }
    void SetLabel(std::string_view, const std::string& text) override { lastLabel_ = text; }
    void SetStatus(const std::string& text) override {
        queue_.Post([this, text] { lastStatus_ = text; });
    }
    void AddChartPoint(int, double, const std::string&, uint32_t) override {}
    void ThreadDone(const EngineResult& result) override {
        outcome_.store(static_cast<int>(result.Outcome));
        done_.store(true);
    }
    bool Done() const { return done_.load(); }
    EngineOutcome Outcome() const { return static_cast<EngineOutcome>(outcome_.load()); }

private:
    HandOverQueue& queue_;
    std::string lastLabel_;   // GUI thread only
    std::string lastStatus_;  // GUI thread only
    std::atomic<bool> done_{false};
    std::atomic<int> outcome_{-1};
};

// Hands its counter over again and again, as a scan hands over its figures.
class HandingThread : public EngineThread {
public:
    HandingThread(AtapiDevice* device, EngineReporter* reporter, std::atomic<int>& waiting)
        : EngineThread(device, reporter), waiting_(waiting) {}
    ~HandingThread() override { StopAndWait(); }
    int Figure = 0;  // changed by the hand-over on the window's thread while the worker waits

protected:
    void Execute() override {
        SetStatus("Scanning ...");
        while (!Terminated()) {
            ++Figure;
            waiting_.fetch_add(1);
            Synchronize([this] { SetLabel("lblCurC1", std::to_string(Figure++)); });
        }
        ShowFinalStatus();
    }

private:
    std::atomic<int>& waiting_;
};

TEST(HandOver, RunWaitsForTheOwnerAndPassesExceptionsBack) {
    HandOverQueue queue;
    std::atomic<bool> finished{false};
    bool ran = false;  // written on this thread by the task, read by the worker after Run
    bool ranSeenByWorker = false;
    bool threw = false;
    std::thread worker([&] {
        ranSeenByWorker = queue.Run([&] { ran = true; }) && ran;
        try {
            queue.Run([] { throw std::runtime_error("label gone"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        finished = true;
    });
    while (!finished) {
        queue.RunPending();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(ranSeenByWorker);
    EXPECT_TRUE(threw);
}

TEST(HandOver, CloseReleasesAWaitingWorkerWithoutRunningItsTask) {
    HandOverQueue queue;
    std::atomic<bool> queued{false};
    bool ran = false;
    bool result = true;
    std::thread worker([&] {
        queued = true;
        result = queue.Run([&] { ran = true; });
    });
    while (!queued) std::this_thread::yield();
    queue.Close();
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(queue.Run([&] { ran = true; }));  // later hand-overs return at once
    queue.Post([&] { ran = true; });
    queue.RunPending();
    EXPECT_FALSE(ran);
}

// A worker's wake calls into the owner (a window's event loop). Once Close returned the owner may
// go: a wake that was running when Close was called has returned, and no other starts. The owner
// here is freed right after Close, as a closing window is; the wake lingers to give the old race
// its chance (a use after free under the sanitizers, a lost write here).
TEST(HandOver, CloseReturnsOnlyAfterAWakeThatIsRunning) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "Run" : "Post");
        auto owner = std::make_unique<int>(0);
        int* ownerState = owner.get();
        std::atomic<bool> waking{false};
        std::atomic<int> wakes{0};
        HandOverQueue queue([&, ownerState] {
            waking = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ++*ownerState;
            ++wakes;
        });
        std::thread worker([&] {
            if (waiting)
                EXPECT_FALSE(queue.Run([] {}));  // released by Close, its task never run
            else
                queue.Post([] {});
        });
        while (!waking) std::this_thread::yield();
        queue.Close();
        EXPECT_EQ(*owner, 1) << "Close returned before the wake";
        owner.reset();
        worker.join();
        queue.Post([] {});
        EXPECT_FALSE(queue.Run([] {}));
        EXPECT_EQ(wakes.load(), 1) << "a wake after Close";
    }
}

// Waits for work running on a thread of its own. A minute is taken as for ever: the program ends
// there, failed, since the blocked thread would outlive what it uses.
void ExpectReturns(std::future<void>& done, const char* what) {
    if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready) return done.get();
    std::fprintf(stderr, "%s waits for ever\n", what);
    std::_Exit(1);
}

// The owner's event loop refuses the wake once (a full queue, no memory): the worker hears of it,
// its task is not left behind to run after the worker moved on, and the queue still closes.
TEST(HandOver, AWakeThatThrowsReachesTheWorkerAndCloseStillReturns) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "Run" : "Post");
        std::atomic<int> wakes{0};
        HandOverQueue queue([&] {
            if (wakes.fetch_add(1) == 0) throw std::runtime_error("event loop refused the call");
        });
        bool ran = false;
        bool heard = false;
        std::thread worker([&] {
            try {
                if (waiting) queue.Run([&] { ran = true; });
                else queue.Post([&] { ran = true; });
            } catch (const std::runtime_error&) {
                heard = true;
            }
        });
        worker.join();
        EXPECT_TRUE(heard);
        queue.RunPending();
        EXPECT_FALSE(ran) << "the task of a failed wake ran later";
        queue.Post([] {});  // the next wake works
        EXPECT_EQ(wakes.load(), 2);
        auto closed = std::async(std::launch::async, [&] { queue.Close(); });
        ExpectReturns(closed, "Close after a wake that threw");
    }
}

// The window closes from another thread while its thread runs a hand-over: the task may still
// write the figures its worker holds, so the worker is held until it returned, and its Run
// returns as for any task that ran (under the sanitizers, the old early return freed the
// figure before the task wrote it). Close returns after the task too. The task lingers once
// the queue is closed, to give an early return its chance.
TEST(HandOver, ACloseWhileTheOwnerRunsTheTaskWaitsForItAndRunReturnsAfterIt) {
    const struct {
        const char* name;
        bool taskThrows, wakeThrows;
        std::string outcome;  // of the Run: "ran", or the text of what it threw
    } cases[] = {
        {"the task returns", false, false, "ran"},
        {"the task throws", true, false, "task failed"},
        {"the wake throws after the owner took the task", false, true, "event loop refused the call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> begun{false}, taskEnded{false}, returned{false};
        HandOverQueue queue([&] {
            if (!c.wakeThrows) return;
            while (!begun) std::this_thread::yield();
            throw std::runtime_error("event loop refused the call");
        });
        std::string outcome;
        bool endedBeforeRun = false, endedBeforeClose = false;
        auto worker = std::async(std::launch::async, [&] {
            auto figure = std::make_unique<int>(0);  // the worker's, freed once Run returned
            try {
                outcome = queue.Run([&, held = figure.get()] {
                    begun = true;
                    while (!queue.Closed()) std::this_thread::yield();
                    for (int i = 0; i < 100 && !returned; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    *held = 1;
                    taskEnded = true;
                    if (c.taskThrows) throw std::runtime_error("task failed");
                }) ? "ran" : "not run";
            } catch (const std::runtime_error& e) {
                outcome = e.what();
            }
            endedBeforeRun = taskEnded;
            returned = true;
        });
        auto closer = std::async(std::launch::async, [&] {
            while (!begun) std::this_thread::yield();
            queue.Close();
            endedBeforeClose = taskEnded;
        });
        while (!taskEnded) {
            queue.RunPending();
            std::this_thread::yield();
        }
        ExpectReturns(worker, "A Run whose task ran while the queue closed");
        ExpectReturns(closer, "Close while the owner runs a task");
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_TRUE(endedBeforeRun) << "Run returned while its task ran";
        EXPECT_TRUE(endedBeforeClose) << "Close returned while a task ran";
    }
}

// The owner closes the queue from inside a task (its window going away while it shows a
// figure): Close cannot wait for that task's Run, which waits for this thread; that Run returns
// once the task did, as for any task that ran.
TEST(HandOver, CloseFromInsideATaskReturnsAndItsRunReturnsAfterTheTask) {
    HandOverQueue queue;
    std::atomic<bool> taskEnded{false};
    bool result = false, endedBeforeRun = false;
    auto worker = std::async(std::launch::async, [&] {
        result = queue.Run([&] {
            queue.Close();
            taskEnded = true;
        });
        endedBeforeRun = taskEnded;
    });
    auto owner = std::async(std::launch::async, [&] {
        while (!taskEnded) {
            queue.RunPending();
            std::this_thread::yield();
        }
    });
    ExpectReturns(owner, "Close from inside a task");
    ExpectReturns(worker, "The Run of a task that closed the queue");
    EXPECT_TRUE(result);
    EXPECT_TRUE(endedBeforeRun);
    EXPECT_FALSE(queue.Run([] {}));
}

// A wake may close the queue itself (its owner going away while told of work): Close then does
// not wait for the wake it is called from, but still for those of other threads.
TEST(HandOver, CloseFromInsideAWakeWaitsOnlyForTheOtherThreadsWakes) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "Run" : "Post");
        static thread_local bool closer = false;
        std::atomic<bool> otherWaking{false};
        std::atomic<bool> otherDone{false};
        bool otherDoneAtClose = false;
        HandOverQueue* self = nullptr;
        HandOverQueue queue([&] {
            if (!closer) {
                otherWaking = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                otherDone = true;
                return;
            }
            self->Close();
            otherDoneAtClose = otherDone;
        });
        self = &queue;
        std::thread other([&] { queue.Post([] {}); });
        while (!otherWaking) std::this_thread::yield();
        bool result = true;
        auto closing = std::async(std::launch::async, [&] {
            closer = true;
            if (waiting) result = queue.Run([] {});
            else queue.Post([] {});
        });
        ExpectReturns(closing, "Close from inside a wake");
        other.join();
        EXPECT_TRUE(otherDoneAtClose) << "Close returned before another thread's wake";
        EXPECT_TRUE(queue.Closed());
        if (waiting) {
            EXPECT_FALSE(result);  // the Run that closed the queue was released
        }
    }
}

// Two owners told of work at the same moment both go away from inside their wakes: neither
// Close waits for the other's wake, which is closing too.
TEST(HandOver, TwoWakesClosingTheQueueAtOnceBothReturn) {
    std::latch bothWaking(2);
    HandOverQueue* self = nullptr;
    HandOverQueue queue([&] {
        bothWaking.arrive_and_wait();
        self->Close();
    });
    self = &queue;
    bool result = true;
    auto posting = std::async(std::launch::async, [&] { queue.Post([] {}); });
    auto waiting = std::async(std::launch::async, [&] { result = queue.Run([] {}); });
    ExpectReturns(posting, "Close from a posting wake while another wake closes");
    ExpectReturns(waiting, "Close from a waiting wake while another wake closes");
    EXPECT_FALSE(result);
    EXPECT_TRUE(queue.Closed());
}

// The owner closes the queue from inside a worker's task while another worker's wake closes it
// too. The task's Close waits for that wake, so the wake's Close must not wait for the Run of the
// task: each Close returns, and that Run once its task did. The latch lets both reach Close only
// when both are inside: the task begun, the wake running.
TEST(HandOver, CloseFromInsideATaskAndFromInsideAnotherWakeAtOnceBothReturn) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "the waking worker runs" : "the waking worker posts");
        static thread_local bool closesInWake = false;
        std::latch bothInside(2);
        std::atomic<bool> taskBegun{false}, taskEnded{false};
        HandOverQueue* self = nullptr;
        HandOverQueue queue([&] {
            if (!closesInWake) return;
            bothInside.arrive_and_wait();
            self->Close();
        });
        self = &queue;
        bool ran = false, endedBeforeRun = false, wakerRan = true;
        auto worker = std::async(std::launch::async, [&] {
            ran = queue.Run([&] {
                taskBegun = true;
                bothInside.arrive_and_wait();
                queue.Close();
                taskEnded = true;
            });
            endedBeforeRun = taskEnded;
        });
        auto waker = std::async(std::launch::async, [&] {
            while (!taskBegun) std::this_thread::yield();
            closesInWake = true;
            if (waiting) wakerRan = queue.Run([] {});
            else queue.Post([] {});
        });
        auto owner = std::async(std::launch::async, [&] {
            while (!taskEnded) {
                queue.RunPending();
                std::this_thread::yield();
            }
        });
        ExpectReturns(waker, "Close from inside a wake while a task closes the queue");
        ExpectReturns(owner, "Close from inside a task while a wake closes the queue");
        ExpectReturns(worker, "The Run of a task that closed the queue beside a closing wake");
        EXPECT_TRUE(ran);
        EXPECT_TRUE(endedBeforeRun) << "Run returned while its task ran";
        if (waiting) {
            EXPECT_FALSE(wakerRan);  // queued behind the closing task, dropped
        }
        EXPECT_TRUE(queue.Closed());
    }
}

// Once Close returned, no thread touches the queue again: its owner frees it at once, with a
// worker released from a Run and another still in its wake (a use after free under the
// sanitizers). Repeated so that the wake ends before, during and after Close.
TEST(HandOver, AnOwnerMayFreeTheQueueAsSoonAsCloseReturns) {
    for (int round = 0; round < 300; ++round) {
        std::atomic<int> woken{0};
        auto queue = std::make_unique<HandOverQueue>([&woken, linger = round % 3] {
            woken.fetch_add(1);
            for (int i = 0; i < linger * 100; ++i) std::this_thread::yield();
        });
        HandOverQueue& q = *queue;
        std::thread waiting([&q] { EXPECT_FALSE(q.Run([] {})); });
        std::thread posting([&q] { q.Post([] {}); });
        while (woken.load() < 2) std::this_thread::yield();
        queue->Close();
        queue.reset();
        waiting.join();
        posting.join();
    }
}

// A stop while the worker waits in a hand-over, then the owner waits for it: as a window does
// when it closes during a scan. Repeated so that every interleaving gets its chance.
TEST(HandOver, StopWhileTheWorkerWaitsThenWaitForIt) {
    auto* someDrive = reinterpret_cast<AtapiDevice*>(alignof(std::max_align_t));
    for (int round = 0; round < 500; ++round) {
        HandOverQueue queue;
        QueueReporter reporter(queue);
        std::atomic<int> waiting{0};
        auto thread = std::make_unique<HandingThread>(someDrive, &reporter, waiting);
        thread->Start();
        const int handOvers = round % 4;  // let a few run first
        while (waiting.load() <= handOvers) {
            queue.RunPending();
            std::this_thread::yield();
        }
        thread->Terminate();
        queue.Close();
        thread->WaitFor();
        EXPECT_TRUE(reporter.Done());
        EXPECT_EQ(reporter.Outcome(), EngineOutcome::Cancelled);
        thread.reset();
    }
}

// The same stop on a window that stays open: the hand-over runs and the worker closes normally.
TEST(HandOver, StopWithTheWindowOpen) {
    auto* someDrive = reinterpret_cast<AtapiDevice*>(alignof(std::max_align_t));
    for (int round = 0; round < 100; ++round) {
        HandOverQueue queue;
        QueueReporter reporter(queue);
        std::atomic<int> waiting{0};
        HandingThread thread(someDrive, &reporter, waiting);
        thread.Start();
        while (waiting.load() == 0) std::this_thread::yield();
        thread.Terminate();
        while (!reporter.Done()) {
            queue.RunPending();
            std::this_thread::yield();
        }
        thread.WaitFor();
        queue.RunPending();
        EXPECT_EQ(reporter.Outcome(), EngineOutcome::Cancelled);
    }
}

// A test stuck in one drive command until the test says so.
class StuckThread : public EngineThread {
public:
    StuckThread(AtapiDevice* device, EngineReporter* reporter, std::shared_future<void> released)
        : EngineThread(device, reporter), released_(std::move(released)) {}
    ~StuckThread() override { StopAndWait(); }
    std::atomic<bool> Inside{false};

protected:
    void Execute() override {
        Inside = true;
        released_.wait();
        ShowFinalStatus();
    }

private:
    std::shared_future<void> released_;
};

TEST(HandOver, AWorkerLeftBehindFreesItselfAndWhatItUsesOnceItsCommandReturns) {
    auto* someDrive = reinterpret_cast<AtapiDevice*>(alignof(std::max_align_t));
    for (const bool endsFirst : {false, true}) {
        SCOPED_TRACE(endsFirst);
        HandOverQueue queue;
        // What the owner hands over: kept alive while the worker may use it.
        auto reporter = std::make_shared<QueueReporter>(queue);
        std::weak_ptr<QueueReporter> kept = reporter;
        std::promise<void> release;
        auto worker = std::make_unique<StuckThread>(someDrive, reporter.get(), release.get_future().share());
        worker->Start();
        while (!worker->Inside) std::this_thread::yield();
        if (endsFirst) {
            release.set_value();
            while (!reporter->Done()) std::this_thread::yield();
        }
        queue.Close();
        worker->Terminate();
        EngineThread::LeaveBehind(std::move(worker), std::move(reporter));
        if (endsFirst) {
            // Already ended: joined and freed at once.
            EXPECT_EQ(EngineThread::LeftBehind(), 0);
            EXPECT_TRUE(kept.expired());
            continue;
        }
        EXPECT_EQ(EngineThread::LeftBehind(), 1);
        EXPECT_FALSE(kept.expired()) << "the worker still holds what it uses";
        release.set_value();
        while (EngineThread::LeftBehind() != 0) std::this_thread::yield();
        EXPECT_TRUE(kept.expired());
    }
}

}  // namespace
}  // namespace velkor
