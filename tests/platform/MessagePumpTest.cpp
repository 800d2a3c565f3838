/*
 * Checks that ProcessMessages calls nothing without a hook and the hook once per call, and that
 * each install returns the hook it replaces.
 */
#include "platform/MessagePump.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

int g_calls = 0;
void Count() { ++g_calls; }

TEST(MessagePump, DoesNothingUntilAHookIsInstalled) {
    g_calls = 0;
    MessagePumpHook before = InstallMessagePump(nullptr);
    ProcessMessages();
    EXPECT_EQ(InstallMessagePump(&Count), nullptr);
    ProcessMessages();
    ProcessMessages();
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(InstallMessagePump(before), &Count);
}

}  // namespace
}  // namespace velkor
