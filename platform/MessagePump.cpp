#include "platform/MessagePump.h"

#include <atomic>

namespace velkor {

namespace {
// Workers call ProcessMessages too, so the hook is read atomically.
std::atomic<MessagePumpHook> g_hook{nullptr};
}  // namespace

void ProcessMessages() {
    if (MessagePumpHook hook = g_hook.load()) hook();
}

MessagePumpHook InstallMessagePump(MessagePumpHook hook) { return g_hook.exchange(hook); }

}  // namespace velkor
