// The seek tests: a hundred timed seeks between the start and the end of the disc's first track
// (or a third of it), to random places in between, or back and forth between the two layers of
// a dual-layer disc. Each seek's time is the drive object's own record of the command.
#include <algorithm>
#include <optional>

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/PerfThread.h"

namespace velkor {

namespace {

constexpr int kUntimedSeeks = 10;
constexpr int kTimedSeeks = 100;
constexpr const char* kEmptyRange = "The seek range is empty.";

// Lowered to a multiple of 32 (a negative value stays negative).
int64_t Lowered(int64_t lba) { return lba & ~int64_t{31}; }

}  // namespace

std::optional<int64_t> PerfThread::FirstTrackEnd() {
    AtapiDevice& device = *Device();
    const auto answered = [&] { return device.LastCommand.Status == CommandStatus::Good; };
    const uint32_t start = device.GetTrackStart(1);
    if (!answered()) return std::nullopt;
    const uint32_t size = device.GetTrackSize(1);
    if (!answered()) return std::nullopt;
    return int64_t{start} + size;
}

std::optional<int64_t> PerfThread::SeekEnd(bool third) {
    ResetResults();
    AtapiDevice& device = *Device();
    int64_t end = Prm.EndLBA;
    if (DiscType != disc_type::DvdPlusRw) {
        // The last block of the first track: its start plus its size would lie one block past
        // it, where the drive refuses the seek whenever the size is a multiple of 32.
        const auto trackEnd = FirstTrackEnd();
        if (!trackEnd) return std::nullopt;
        end = *trackEnd - 1;
        if (device.GetLayerCount() > 1) {
            const int64_t layer0 = device.GetLayer0Size(true);
            if (layer0 > 0) end = std::min(end, layer0 - 1);
        }
    }
    if (third) end /= 3;
    return Lowered(end);
}

int64_t PerfThread::StrokeTarget(int i, bool) { return i % 2 ? seekTo_ : seekFrom_; }

int64_t PerfThread::RandomTarget(int, bool) {
    SeekTarget = static_cast<int32_t>(random_.Below(seekTo_) + seekFrom_);
    return static_cast<uint32_t>(SeekTarget);
}

int64_t PerfThread::LayerTarget(int i, bool timed) {
    // Timed seeks alternate: odd ones to layer 0, even ones to layer 1.
    if (timed && i % 2 == 0) return random_.Below(layer1Range_) + layer1From_;
    return random_.Below(layer0Range_) + layer0From_;
}

PerfThread::Ended PerfThread::TimedSeeks(int64_t (PerfThread::*target)(int i, bool timed), float& avgMs,
                                         float& maxMs) {
    AtapiDevice& device = *Device();
    const auto seek = [&](int64_t lba) { return device.Seek10(static_cast<uint32_t>(lba), 0); };
    if (!seek(Prm.StartLBA)) {
        ShowCommandFailure();
        return Ended::Failed;
    }
    random_.SeedFromClock();
    double sum = 0, max = 0;
    for (int i = 0; i < kUntimedSeeks + kTimedSeeks; ++i) {
        if (Terminated()) {
            ShowClosingStatus(EngineOutcome::Cancelled, "Cancelled");
            return Ended::Cancelled;
        }
        const bool timed = i >= kUntimedSeeks;
        if (!seek((this->*target)(timed ? i - kUntimedSeeks : i, timed))) {
            ShowCommandFailure();
            return Ended::Failed;
        }
        if (!timed) continue;
        Progress = static_cast<float>(i - kUntimedSeeks + 1);
        ShowProgress();
        const double seconds = device.LastCommand.Seconds;
        sum += seconds;
        max = std::max(max, seconds);
    }
    avgMs = static_cast<float>(sum * 1000 * 0.01);
    maxMs = static_cast<float>(max * 1000);
    return Ended::Done;
}

void PerfThread::RunSeekTest(SeekKind kind) {
    const auto end = SeekEnd(kind == SeekKind::Third);
    if (!end) return ShowCommandFailure();
    seekFrom_ = Prm.StartLBA;
    // A stroke runs between its fixed start and the target in either direction; only one of no
    // length (or a target below the disc's first block) has nothing to seek between. The random
    // targets are drawn above the start, so there the range must rise.
    const bool empty = kind == SeekKind::Random ? *end <= seekFrom_ : *end < 0 || *end == seekFrom_;
    if (empty) return Refuse(kEmptyRange);
    seekTo_ = kind == SeekKind::Random ? *end - seekFrom_ : *end;  // random: the range above the start

    float avg = 0, max = 0;
    const auto target = kind == SeekKind::Random ? &PerfThread::RandomTarget : &PerfThread::StrokeTarget;
    if (TimedSeeks(target, avg, max) != Ended::Done) return;
    switch (kind) {
    case SeekKind::Full:
        AvgFullMs = avg;
        MaxFullMs = max;
        ShowFull();
        break;
    case SeekKind::Third:
        Avg13Ms = avg;
        Max13Ms = max;
        Show13();
        break;
    case SeekKind::Random:
        AvgRandMs = avg;
        MaxRandMs = max;
        ShowRand();
        break;
    }
    ShowClosingStatus(EngineOutcome::Finished, "Done.");
}

void PerfThread::TestFullSeek() { RunSeekTest(SeekKind::Full); }
void PerfThread::Test13Seek() { RunSeekTest(SeekKind::Third); }
void PerfThread::TestRandSeek() { RunSeekTest(SeekKind::Random); }

void PerfThread::TestLTLSeek() {
    ResetResults();
    AtapiDevice& device = *Device();
    if (device.GetLayerCount() < 2) return;  // nothing to jump between: the test does not apply
    const auto capacity = DiscType == disc_type::DvdPlusRw ? std::optional<int64_t>{Prm.EndLBA} : FirstTrackEnd();
    if (!capacity) return ShowCommandFailure();
    const int64_t layer0 = device.GetLayer0Size(true);
    layer0From_ = Prm.StartLBA;
    layer0Range_ = Lowered(layer0 - 1) - layer0From_;
    layer1From_ = layer0;
    layer1Range_ = Lowered(*capacity) - layer0;
    if (layer0Range_ <= 0 || layer1Range_ <= 0) return Refuse(kEmptyRange);

    if (TimedSeeks(&PerfThread::LayerTarget, AvgRandMs, MaxRandMs) != Ended::Done) return;
    ShowLTL();
    ShowClosingStatus(EngineOutcome::Finished, "Done.");
}

}  // namespace velkor
