// Qt's code copying memory that is our code's, left in on purpose: a worker copies into a plain
// buffer of ours, or frees a block of ours, and the event loop then reads the buffer, or hands the
// freed block to Qt to copy; nothing orders the two. Qt's side is a memcpy inside its library.
// tests/CMakeLists.txt runs each under ThreadSanitizer: without the project's suppressions it is
// reported, with them it is not (tests/tsan-qt.supp says why).
//
//   qt_copy_race into-buffer   QIODevice::read on the worker into our buffer, which the loop reads
//   qt_copy_race freed-block   the worker frees our block, the loop copies it into a QByteArray
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

char buffer[64];
char* block = nullptr;  // freed by the worker; only its address is kept
// Relaxed, so that it tells the loop when to look without ordering anything for ThreadSanitizer.
std::atomic<bool> done{false};

[[gnu::noinline]] void ReadIntoOurBufferOnWorker() {
    QByteArray data(sizeof buffer, 'V');
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    device.read(buffer, sizeof buffer);
    done.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] int ReadOurBufferOnEventLoop() {
    int sum = 0;
    for (const char c : buffer) sum += c;
    return sum;
}

[[gnu::noinline]] void FreeOurBlockOnWorker() {
    std::unique_ptr<char[]> owned(block);
    done.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] int CopyOurFreedBlockOnEventLoop() {
    const QByteArray copy(block, 64);
    return copy.size();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool freed = argc > 1 && std::strcmp(argv[1], "freed-block") == 0;
    if (freed) {
        block = std::make_unique<char[]>(64).release();
        std::memset(block, 'V', 64);
    }
    std::thread worker(freed ? FreeOurBlockOnWorker : ReadIntoOurBufferOnWorker);
    int result = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!done.load(std::memory_order_relaxed)) return;
        result = freed ? CopyOurFreedBlockOnEventLoop() : ReadOurBufferOnEventLoop();
        QApplication::quit();
    });
    poll.start(1);
    const int status = QApplication::exec();
    worker.join();
    return result == 0 ? 1 : status;
}
