#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace velkor {

namespace {

std::mutex g_mutex;
MessageBoxHandler g_handler;

void WriteToStderr(const MessageBoxRequest& box) {
    std::fprintf(stderr, "%s: %s\n", box.Caption.c_str(), box.Text.c_str());
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    // Called outside the lock: a modal box may run for as long as the user likes.
    const MessageBoxRequest box{text, caption, icon};
    if (handler)
        handler(box);
    else
        WriteToStderr(box);
}

MessageBoxHandler InstallMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

}  // namespace velkor
