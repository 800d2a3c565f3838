// Plain system message boxes (the few the drive layer shows itself, such as a failed load
// of the ASPI manager). The drive layer knows no Qt: the program installs a handler that
// shows a real box, tests install one that records; until then the text goes to stderr.
#pragma once

#include <functional>
#include <string>

namespace velkor {

enum class MessageBoxIcon { Error, Warning, Information };

struct MessageBoxRequest {
    std::string Text;     // "\n" breaks a line
    std::string Caption;
    MessageBoxIcon Icon = MessageBoxIcon::Error;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Shows the box through the installed handler and returns when it was acknowledged.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon);

// Installs handler (an empty one restores the default) and returns the previous one.
MessageBoxHandler InstallMessageBoxHandler(MessageBoxHandler handler);

// Installs a handler for the life of the guard.
class ScopedMessageBoxHandler {
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler)
        : previous_(InstallMessageBoxHandler(std::move(handler))) {}
    ~ScopedMessageBoxHandler() { InstallMessageBoxHandler(std::move(previous_)); }
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler previous_;
};

}  // namespace velkor
