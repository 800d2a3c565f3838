// A race whose one side is Qt's own code, left in on purpose: a worker appends to a string the
// event loop reads, nothing ordering the two. The append runs inside Qt's library (it copies the
// characters with memcpy), the read in our code. tests/CMakeLists.txt runs it twice under
// ThreadSanitizer: without the project's suppressions the race is reported, with them it is not
// (tests/tsan-qt.supp says why).
#include <QApplication>
#include <QString>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

QString shared;
// Relaxed, so that it tells the loop when to look without ordering anything for ThreadSanitizer.
std::atomic<bool> appended{false};

[[gnu::noinline]] void AppendOnWorker() {
    shared.append(QStringLiteral("worker"));
    appended.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] int ReadOnEventLoop() {
    int sum = 0;
    for (const QChar c : std::as_const(shared)) sum += c.unicode();
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Room to append in place: the worker's characters land in the buffer the loop reads.
    shared = QStringLiteral("loop");
    shared.reserve(64);
    std::thread worker(AppendOnWorker);
    int sum = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!appended.load(std::memory_order_relaxed)) return;
        sum = ReadOnEventLoop();
        QApplication::quit();
    });
    poll.start(1);
    const int result = QApplication::exec();
    worker.join();
    return sum == 0 ? 1 : result;
}
