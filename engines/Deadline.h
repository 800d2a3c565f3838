// A time limit on the process clock for waits that depend on a drive: the wait ends when the
// limit has passed, however the drive answers.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace velkor {

class Deadline {
public:
    explicit Deadline(double seconds) : start_(CurrentClock().Ticks()), seconds_(seconds) {}

    double Elapsed() const {
        const Clock& clock = CurrentClock();
        // A clock without a counter still ticks in nanoseconds here.
        const double frequency = clock.Frequency() > 0 ? double(clock.Frequency()) : 1e9;
        return double(clock.Ticks() - start_) / frequency;
    }
    bool Passed() const { return Elapsed() >= seconds_; }

private:
    int64_t start_;
    double seconds_;
};

// Tells when a drive has stopped moving: Stalled is true once the place passed to it has not
// changed for the given time on the process clock.
template <typename Place>
class StallWatch {
public:
    explicit StallWatch(double seconds) : seconds_(seconds), since_(seconds) {}

    bool Stalled(const Place& place) {
        if (!seen_ || place_ != place) {
            seen_ = true;
            place_ = place;
            since_ = Deadline(seconds_);
            return false;
        }
        return since_.Passed();
    }

private:
    double seconds_;
    Deadline since_;
    bool seen_ = false;
    Place place_{};
};

}  // namespace velkor
