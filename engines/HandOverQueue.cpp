#include "engines/HandOverQueue.h"

#include <utility>

namespace velkor {

HandOverQueue::HandOverQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

bool HandOverQueue::Run(Task task) {
    auto entry = std::make_shared<Entry>();
    entry->Work = std::move(task);
    entry->Waited = true;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(entry);
    }
    if (wake_) wake_();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return entry->Done || closed_; });
    if (!entry->Done) return false;
    if (entry->Error) std::rethrow_exception(entry->Error);
    return true;
}

void HandOverQueue::Post(Task task) {
    auto entry = std::make_shared<Entry>();
    entry->Work = std::move(task);
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(entry));
    }
    if (wake_) wake_();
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
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    done_.notify_all();
    // The tasks are destroyed here, outside the lock.
}

bool HandOverQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace velkor
