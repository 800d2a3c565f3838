#include "engines/HandOverQueue.h"

#include <utility>

namespace velkor {

HandOverQueue::HandOverQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

bool HandOverQueue::Enqueue(std::shared_ptr<Entry> entry) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(entry));
        if (!wake_) return true;
        ++waking_;
    }
    // Outside the lock: the wake may post into the owner's event loop, which may be busy
    // queueing work of its own. Close counts on waking_ to know when the last one returned.
    wake_();
    {
        std::lock_guard lock(mutex_);
        --waking_;
    }
    woken_.notify_all();
    return true;
}

bool HandOverQueue::Run(Task task) {
    auto entry = std::make_shared<Entry>();
    entry->Work = std::move(task);
    entry->Waited = true;
    if (!Enqueue(entry)) return false;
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
        // A wake already running calls into the owner, which may be about to go.
        woken_.wait(lock, [this] { return waking_ == 0; });
    }
    // The tasks are destroyed here, outside the lock.
}

bool HandOverQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace velkor
