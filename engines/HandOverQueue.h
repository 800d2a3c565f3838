// A queue of work for one thread (the GUI thread) fed by others (a test's worker). Run waits
// until the owner ran the task; Post does not wait. Close, for a window that is closing, drops
// what is queued and lets every waiting and later Run return at once, its task never run, so a
// worker blocked in a hand-over can never keep the program from ending. A task the owner has
// begun is never cut loose: it may still write what its worker holds, so Close waits until it
// returned and its Run returns after it, as for any task that ran. Once Close returned, no Run or
// Post made before it touches the queue or runs a wake or a task again, so the owner may free the
// queue and what the wake uses (a Run or Post made later still needs the queue). A Close called
// from inside a wake or a task is the exception: its own call, those of other wakes closing the
// queue at the same moment, the Run waiting for the task it is called from and, from a wake, the
// Run of a task closing the queue at the same moment end after it returned (see Close).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velkor {

class HandOverQueue {
public:
    using Task = std::function<void()>;

    // wake is called (on the posting thread, outside the lock) after each task was queued, so
    // the owner can schedule RunPending (a queued call into its event loop). It must not wait
    // for the owner's thread: Close waits for the calls of other threads to end. A wake that
    // throws passes its exception to the Run or Post that called it, whose task is then taken
    // back (or, when the owner took it first, has run) before the exception arrives.
    explicit HandOverQueue(std::function<void()> wake = {});
    HandOverQueue(const HandOverQueue&) = delete;
    HandOverQueue& operator=(const HandOverQueue&) = delete;

    // Queues task and waits until the owner ran it: true, with an exception from the task
    // thrown here, also when the queue was closed while the task ran. False only for a task that
    // never runs: the queue was closed before the owner began it.
    bool Run(Task task);
    // Queues task without waiting; dropped when the queue is closed.
    void Post(Task task);
    // On the owner's thread: runs the queued tasks in order, those queued meanwhile included.
    void RunPending();
    // Drops the queued tasks and releases the Runs waiting for them; later Run and Post do
    // nothing. Returns once the Run and Post calls of other threads have left the queue, their
    // wakes included, and so after a task the owner is running for one of them. Called from inside
    // a wake, it waits neither for that wake's own call nor for the calls of other threads whose
    // wakes are closing the queue too, nor for the Run of a task that is closing it (each would
    // wait for the other); called from inside a task, not for the Run waiting for that task, which
    // returns once the task did. Those calls end in their callers' hands.
    void Close();
    bool Closed() const;

private:
    struct Entry {
        Task Work;
        bool Done = false;
        std::thread::id Waiter;  // the thread whose Run waits for it; none for a Post
        std::thread::id Runner;  // the owner's thread, once it took the task: it runs to its end
        bool Withdrawn = false;  // taken back after its wake threw
        std::exception_ptr Error;
    };
    // One Run or Post of the calling thread, from its first touch of the queue to its last.
    class Call {
    public:
        explicit Call(HandOverQueue& queue);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        HandOverQueue& queue_;
    };
    // Queues entry (false when closed) and wakes the owner.
    bool Enqueue(const std::shared_ptr<Entry>& entry);

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::condition_variable left_;  // a call ended, or a thread inside one began to close
    std::deque<std::shared_ptr<Entry>> queue_;
    std::vector<const Entry*> running_;  // taken by the owner and not done yet (nested loops: more)
    bool closed_ = false;
    std::vector<std::thread::id> calling_;  // the threads inside a Run or Post, one entry per call
    std::vector<std::thread::id> closing_;  // the threads in a Close called from inside a call or a task
};

}  // namespace velkor
