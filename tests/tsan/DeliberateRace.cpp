// A race between a worker and the window's event loop, left in on purpose: ThreadSanitizer must
// report it under the project's suppressions (tests/tsan-qt.supp), or a rule there hides what the
// tests labelled tsan are run to find. One global written by two functions of our own, one on a
// std::thread, one in a timer's lambda that Qt's event loop runs; nothing orders the two.
#include <QApplication>
#include <QTimer>

#include <thread>

namespace {

int figure = 0;

[[gnu::noinline]] void WriteFromWorker() { figure = 1; }

[[gnu::noinline]] void WriteFromEventLoop() { figure = 2; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::thread worker(WriteFromWorker);
    QTimer::singleShot(0, &app, [] {
        WriteFromEventLoop();
        QApplication::quit();
    });
    const int result = QApplication::exec();
    worker.join();
    // Read, so that the writes stay.
    return figure == 0 ? 1 : result;
}
