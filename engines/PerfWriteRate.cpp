// The write transfer-rate tests: random test data written from the disc's next writable
// address (a DVD+RW from its start), the drive object timing a run of writes after every
// stretch of untimed ones, then the track(s) and session closed. Nothing is written or
// formatted unless the user confirmed it.
#include "drive/AtapiDevice.h"
#include "engines/DiscWriting.h"
#include "engines/DriveHelpers.h"
#include "engines/PerfThread.h"
#include "platform/MessagePump.h"

namespace velkor {

void PerfThread::WriteRateCD() { WriteRate(kCdWrite); }
void PerfThread::WriteRateDVD() { WriteRate(kDvdWrite); }

FormatHooks PerfThread::FormatSteps() {
    return {[this](const std::string& text) { SetStatus(text); }, [this] { return Terminated(); }};
}

void PerfThread::WriteFailed(const std::string& cause, bool written) {
    AtapiDevice& d = *Device();
    d.SynchronizeCache(0, 0, 0, 0);
    // Whatever was written is closed as after the measuring loop, so the disc stays readable.
    if (written) CloseLastSession(d, true);
    Refuse(cause);
}

void PerfThread::CloseWriting(std::string cause) {
    AtapiDevice& d = *Device();
    ShowTxEnd();
    SetStatus("Closing ...");
    if (!d.SynchronizeCache(0, 0, 0, 0) && cause.empty()) cause = CommandFailureText(d);
    const std::string closing = CloseLastSession(d, true);
    if (cause.empty()) cause = closing;
    if (cause.empty())
        ShowFinalStatus();
    else
        Refuse(cause);
}

void PerfThread::WriteRate(const TxGeometry& g) {
    ResetResults();
    if (!Prm.WriteConfirmed) return Refuse(kNotConfirmed);
    AtapiDevice& d = *Device();
    const auto speed = [&] { return d.SetCDSpeed(0, kMaximumSpeed, kMaximumSpeed, 0); };
    if (!speed()) return WriteFailed(CommandFailureText(d), false);
    const WriteStart start = PrepareWrite(d, DiscType, g.Dvd, Prm.TestWrite, FormatSteps());
    switch (start.Outcome) {
    case WriteStart::Result::Ready: break;
    case WriteStart::Result::Stopped:
        return ShowClosingStatus(EngineOutcome::Cancelled, start.Cause.empty() ? "Cancelled." : start.Cause);
    case WriteStart::Result::Failed: return Refuse(start.Cause);
    }
    if (start.Formatted) SetStatus("Testing ...");
    const int64_t nwa = start.Nwa;

    const int32_t checksum = d.FillWritePattern(-1, g.Blocks, static_cast<uint32_t>(nwa), true, true);
    uint32_t lba = static_cast<uint32_t>(nwa);
    if (!speed()) return WriteFailed(CommandFailureText(d), false);
    const auto stop = [this] { return Terminated(); };
    bool written = false;
    // A stop before the first block leaves the disc blank: nothing to flush or close (a blank
    // disc refuses a close, which would read as the drive's failure).
    const auto stopped = [&] { return written ? CloseWriting({}) : ShowFinalStatus(); };
    for (uint32_t j = 0; j < g.WarmUps; ++j) {
        if (Terminated()) return stopped();
        d.FillWritePattern(checksum, g.Blocks, lba, false, false);
        switch (WriteBlocks(d, lba, g.Blocks, g.Dvd, stop)) {
        case WriteOutcome::Written: break;
        case WriteOutcome::Stopped: return stopped();
        case WriteOutcome::Failed: return WriteFailed(CommandFailureText(d), written);
        }
        written = true;
        ProcessMessages();
        ShowProgressAt(lba);
        lba += g.Blocks;
    }
    if (!speed()) return WriteFailed(CommandFailureText(d), written);

    // The start point: a timed run right after the warm-up.
    const double startKBs = d.WriteRate(lba, g.TimedCount, g.Blocks, true, checksum);
    if (!(startKBs > 0)) return WriteFailed(CommandFailureText(d), written);
    CurX = TxStartX = static_cast<float>(startKBs / g.Unit);
    if (g.Dvd) DvdPosGB = static_cast<float>(double(nwa) * kGiBPerBlock);
    ShowTxStart();
    AddTxPoint();
    lba += g.Blocks * g.TimedCount;

    // Every counted point ends a whole number of points' sectors after the first address.
    uint32_t i = g.WarmUps + g.TimedCount;
    std::string cause;
    for (;;) {
        if (Terminated()) break;
        d.FillWritePattern(checksum, g.Blocks, lba, false, false);
        const WriteOutcome wrote = WriteBlocks(d, lba, g.Blocks, g.Dvd, stop);
        if (wrote == WriteOutcome::Stopped) break;
        if (wrote == WriteOutcome::Failed) {
            // The drive refusing to write beyond the disc is the normal end.
            if (!ReachedDiscEnd(d, false)) cause = CommandFailureText(d);
            break;
        }
        lba += g.Blocks;
        if (++i == g.PerPoint) {
            const double kBs = d.WriteRate(lba, g.TimedCount, g.Blocks, true, checksum);
            if (!(kBs > 0)) {
                if (!ReachedDiscEnd(d, false)) cause = CommandFailureText(d);
                break;
            }
            lba += g.Blocks * g.TimedCount;
            i = 0;
            AddCountedPoint(static_cast<float>(kBs / g.Unit), g, nwa);
        }
        ShowProgressAt(lba);
    }
    CloseWriting(cause);
}

}  // namespace velkor
