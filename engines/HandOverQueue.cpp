#include "engines/HandOverQueue.h"

#include <algorithm>
#include <utility>

namespace velkor {

HandOverQueue::HandOverQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

HandOverQueue::Call::Call(HandOverQueue& queue) : queue_(queue) {
    std::lock_guard lock(queue_.mutex_);
    queue_.calling_.push_back(std::this_thread::get_id());
}

HandOverQueue::Call::~Call() {
    // The last touch of the queue: Close may return, and its owner free the queue, as soon as
    // the lock is released, so the notification goes out while it is held.
    std::lock_guard lock(queue_.mutex_);
    auto& calling = queue_.calling_;
    calling.erase(std::find(calling.begin(), calling.end(), std::this_thread::get_id()));
    queue_.left_.notify_all();
}

bool HandOverQueue::Enqueue(const std::shared_ptr<Entry>& entry) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(entry);
        if (!wake_) return true;
    }
    // Outside the lock: the wake may post into the owner's event loop, which may be busy
    // queueing work of its own.
    try {
        wake_();
    } catch (...) {
        // The owner may never hear of the task: it is taken back, unless the owner took it first.
        std::lock_guard lock(mutex_);
        entry->Withdrawn = std::erase(queue_, entry) != 0;
        throw;
    }
    return true;
}

bool HandOverQueue::Run(Task task) {
    const Call call(*this);
    auto entry = std::make_shared<Entry>();
    entry->Work = std::move(task);
    entry->Waiter = std::this_thread::get_id();
    // A task the owner took runs to its end, closed queue or not: it may write what this thread
    // holds, so only one it never took lets the wait end early.
    const auto dropped = [&] { return closed_ && entry->Runner == std::thread::id{}; };
    try {
        if (!Enqueue(entry)) return false;
    } catch (...) {
        // The wake's failure reaches the worker once its task can no longer run.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return entry->Withdrawn || entry->Done || dropped(); });
        throw;
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return entry->Done || dropped(); });
    if (!entry->Done) return false;
    if (entry->Error) std::rethrow_exception(entry->Error);
    return true;
}

void HandOverQueue::Post(Task task) {
    const Call call(*this);
    auto entry = std::make_shared<Entry>();
    entry->Work = std::move(task);
    Enqueue(std::move(entry));
}

void HandOverQueue::RunPending() {
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(mutex_);
            if (closed_ || queue_.empty()) return;
            entry = std::move(queue_.front());
            queue_.pop_front();
            entry->Runner = std::this_thread::get_id();
            running_.push_back(entry.get());
        }
        std::exception_ptr error;
        try {
            entry->Work();
        } catch (...) {
            // A waiting worker gets it back; a posted task has nobody to tell.
            error = std::current_exception();
        }
        entry->Work = nullptr;  // what the task holds goes here, on the owner's thread
        std::lock_guard lock(mutex_);
        running_.erase(std::find(running_.begin(), running_.end(), entry.get()));
        if (entry->Waiter != std::thread::id{}) entry->Error = std::move(error);
        entry->Done = true;
        // Let go under the lock: the waiting Run then holds the entry last, and the exception it
        // hands back is freed on the worker's thread once the worker is done with it, never here
        // through a count kept in the C++ library, which ThreadSanitizer cannot see.
        entry.reset();
        done_.notify_all();
    }
}

void HandOverQueue::Close() {
    std::deque<std::shared_ptr<Entry>> dropped;
    {
        std::unique_lock lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
        done_.notify_all();
        const auto self = std::this_thread::get_id();
        const auto has = [](const std::vector<std::thread::id>& ids, std::thread::id id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        // Whether thread runner is running a task that the Run of thread waiter waits for.
        const auto runsTaskOf = [&](std::thread::id runner, std::thread::id waiter) {
            return std::any_of(running_.begin(), running_.end(),
                               [&](const Entry* e) { return e->Runner == runner && e->Waiter == waiter; });
        };
        // Inside a wake, this thread's own call ends after Close, in its caller's hands; so do
        // the calls of other wakes that close the queue too, whose Close would wait for this one.
        const bool inWake = has(calling_, self);
        // Inside a task, so does the Run waiting for it (or, in a nested loop, for one beneath):
        // it waits for this thread. A task running on the owner's thread while another thread
        // closes is waited for with its Run.
        const bool inTask =
            std::any_of(running_.begin(), running_.end(), [&](const Entry* e) { return e->Runner == self; });
        if (inWake || inTask) {
            closing_.push_back(self);
            left_.notify_all();
        }
        // A wake does not wait for the Run of a task that closes the queue either: that task's
        // Close waits for the wake.
        const auto waitsForCloser = [&](std::thread::id id) {
            return std::any_of(closing_.begin(), closing_.end(),
                               [&](std::thread::id closer) { return runsTaskOf(closer, id); });
        };
        left_.wait(lock, [&] {
            return std::all_of(calling_.begin(), calling_.end(), [&](std::thread::id id) {
                return id == self || runsTaskOf(self, id) ||
                       (inWake && (has(closing_, id) || waitsForCloser(id)));
            });
        });
        if (inWake || inTask) closing_.erase(std::find(closing_.begin(), closing_.end(), self));
    }
    // The tasks are destroyed here, outside the lock.
}

bool HandOverQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace velkor
