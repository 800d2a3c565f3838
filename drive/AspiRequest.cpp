#include "drive/AspiRequest.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velkor {

namespace {

using Steady = std::chrono::steady_clock;

// The bound is real time: it guards against a request that never finishes, which no
// virtual clock can speed up.
Steady::time_point Deadline(double timeoutSeconds) {
    double s = timeoutSeconds > 0 ? timeoutSeconds : 0.0;  // also NaN
    s = std::min(s, 1.0e9);
    return Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(s));
}

double MsUntil(Steady::time_point deadline) {
    return std::chrono::duration<double, std::milli>(deadline - Steady::now()).count();
}

}  // namespace

bool AspiRequestPending(const SRB_ExecSCSICmd& srb) {
    return __atomic_load_n(&srb.SRB_Status, __ATOMIC_ACQUIRE) == SS_PENDING;
}

bool AwaitAspiRequest(const SRB_ExecSCSICmd& srb, VelkorAspiEvent* event, double timeoutSeconds) {
    const Steady::time_point deadline = Deadline(timeoutSeconds);
    if (event) {
        while (AspiRequestPending(srb)) {
            const double ms = MsUntil(deadline);
            if (ms <= 0) break;
            if (VelkorAspiEventWait(event, ms)) break;
        }
    }
    // No event, or one signalled before the status was set: poll what is left of the time.
    while (AspiRequestPending(srb) && Steady::now() < deadline) std::this_thread::yield();
    return !AspiRequestPending(srb);
}

bool SendAspiRequest(SendASPI32CommandFn send, SRB_ExecSCSICmd& srb, double timeoutSeconds) {
    VelkorAspiEvent event;
    const bool haveEvent = VelkorAspiEventInit(&event) == 0;
    if (haveEvent) {
        srb.SRB_Flags |= SRB_EVENT_NOTIFY;
        srb.SRB_PostProc = &event;
    }
    send(&srb);
    const bool finished = AwaitAspiRequest(srb, haveEvent ? &event : nullptr, timeoutSeconds);
    if (haveEvent) {
        // The event lives on this stack frame: the request must not point at it any more.
        srb.SRB_PostProc = nullptr;
        VelkorAspiEventDestroy(&event);
    }
    return finished;
}

}  // namespace velkor
