#include "engines/HandOverQueue.h"

#include <algorithm>
#include <utility>

namespace velkor {

HandOverQueue::HandOverQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

bool HandOverQueue::Enqueue(const std::shared_ptr<Entry>& entry) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(entry);
        if (!wake_) return true;
        waking_.push_back(std::this_thread::get_id());
    }
    // Outside the lock: the wake may post into the owner's event loop, which may be busy
    // queueing work of its own. Close counts on waking_ to know when the last one returned, so
    // it is lowered however the wake ends.
    const WakeEnd end(*this);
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

HandOverQueue::WakeEnd::~WakeEnd() {
    {
        std::lock_guard lock(queue_.mutex_);
        auto& waking = queue_.waking_;
        waking.erase(std::find(waking.begin(), waking.end(), std::this_thread::get_id()));
    }
    queue_.woken_.notify_all();
}

bool HandOverQueue::Run(Task task) {
    auto entry = std::make_shared<Entry>();
    entry->Work = std::move(task);
    entry->Waited = true;
    try {
        if (!Enqueue(entry)) return false;
    } catch (...) {
        // The wake's failure reaches the worker once its task can no longer run.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return entry->Withdrawn || entry->Done || closed_; });
        throw;
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return entry->Done || closed_; });
    if (!entry->Done) return false;
    if (entry->Error) std::rethrow_exception(entry->Error);
    return true;
}

void HandOverQueue::Post(Task task) {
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
        }
        std::exception_ptr error;
        try {
            entry->Work();
        } catch (...) {
            // A waiting worker gets it back; a posted task has nobody to tell.
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            entry->Error = entry->Waited ? error : nullptr;
            entry->Done = true;
        }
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
        // A wake already running calls into the owner, which may be about to go. One that this
        // thread runs (Close called from inside it) ends after Close, in its caller's hands.
        const auto self = std::this_thread::get_id();
        woken_.wait(lock, [&] {
            return std::all_of(waking_.begin(), waking_.end(), [&](std::thread::id id) { return id == self; });
        });
    }
    // The tasks are destroyed here, outside the lock.
}

bool HandOverQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace velkor
