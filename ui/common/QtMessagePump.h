// The message pump of the windows: long drive work on the main thread lets Qt handle pending
// events (repaints, clicks) through platform/MessagePump.h.
#pragma once

namespace velkor::ui {

// Installs the hook once: on the main thread it processes Qt's pending events, elsewhere it
// does nothing. Safe to call again.
void InstallQtMessagePump();

}  // namespace velkor::ui
