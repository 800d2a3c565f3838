// Waiting for an ASPI request: on its event or by polling, never past the time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "drive/AspiRequest.h"

namespace velkor {
namespace {

// Finishes the request from another thread after a short while, as an asynchronous manager.
void FinishLater(SRB_ExecSCSICmd& srb, VelkorAspiEvent* event) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The status is stored with release order before the event is signalled, so a waiter woken by
    // the event or by polling finds SS_COMP.
    __atomic_store_n(&srb.SRB_Status, uint8_t{SS_COMP}, __ATOMIC_RELEASE);
    if (event) VelkorAspiEventSignal(event);
}

TEST(AspiRequestWait, FinishedLaterOnEventOrPolled) {
    // Covers both ways of waiting: on the event, and by polling with a null event.
    for (bool withEvent : {true, false}) {
        SRB_ExecSCSICmd srb{};
        VelkorAspiEvent event;
        ASSERT_EQ(VelkorAspiEventInit(&event), 0);
        // std::ref makes the thread write the test's own srb instead of a copy.
        std::thread manager(FinishLater, std::ref(srb), withEvent ? &event : nullptr);
        EXPECT_TRUE(AwaitAspiRequest(srb, withEvent ? &event : nullptr, 60.0)) << withEvent;
        manager.join();
        VelkorAspiEventDestroy(&event);
    }
}

TEST(AspiRequestWait, NeverFinishedGivesUpAtTheTimeOut) {
    struct Case {
        bool withEvent;
        double timeout;
    } cases[] = {{true, 0.02}, {false, 0.02}, {true, 0.0}, {false, -1.0}, {true, std::nan("")}};
    for (const auto& c : cases) {
        SRB_ExecSCSICmd srb{};
        VelkorAspiEvent event;
        ASSERT_EQ(VelkorAspiEventInit(&event), 0);
        EXPECT_FALSE(AwaitAspiRequest(srb, c.withEvent ? &event : nullptr, c.timeout));
        // Giving up leaves the request pending.
        EXPECT_TRUE(AspiRequestPending(srb));
        VelkorAspiEventDestroy(&event);
    }
}

TEST(AspiRequestWait, SendingPostsTheEventAndDropsItAfterwards) {
    // The lambda captures nothing, so it reports what it saw through statics.
    static void* posted;
    static uint8_t flags;
    auto send = [](void* p) -> uint32_t {
        auto* srb = static_cast<SRB_ExecSCSICmd*>(p);
        posted = srb->SRB_PostProc;
        flags = srb->SRB_Flags;
        srb->SRB_Status = SS_ERR;
        VelkorAspiEventSignal(static_cast<VelkorAspiEvent*>(srb->SRB_PostProc));
        return SS_ERR;
    };
    SRB_ExecSCSICmd srb{};
    srb.SRB_Flags = SRB_DIR_IN;
    // Expected to return true although the fake manager answers SS_ERR.
    EXPECT_TRUE(SendAspiRequest(send, srb, 1.0));
    EXPECT_NE(posted, nullptr);
    // The event flag is added to the caller's own flags, and the event is handed over in
    // SRB_PostProc.
    EXPECT_EQ(flags, SRB_DIR_IN | SRB_EVENT_NOTIFY);
    // Afterwards the request no longer points at the event.
    EXPECT_EQ(srb.SRB_PostProc, nullptr);
}

}  // namespace
}  // namespace velkor
