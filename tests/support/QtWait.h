// Lets the test's event loop run until a condition holds (network replies, timers), bounded so
// that a broken test fails instead of hanging.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace velkor::test {

inline bool WaitUntil(const std::function<bool()>& done, int maxMs = 10000) {
    QDeadlineTimer deadline(maxMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the event loop for ms milliseconds (lets queued work settle).
inline void Settle(int ms = 50) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace velkor::test
