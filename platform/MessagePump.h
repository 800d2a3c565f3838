// Long work on the main thread lets the window system handle its pending events through this
// hook. The UI installs a function that does so on the main thread; until then, and on any
// other thread the installed function chooses to ignore, pumping does nothing.
#pragma once

namespace velkor {

using MessagePumpHook = void (*)();

// Handles the pending events once (or nothing when no hook is installed).
void ProcessMessages();

// Installs hook (nullptr removes it) and returns the one installed before.
MessagePumpHook InstallMessagePump(MessagePumpHook hook);

}  // namespace velkor
