// The ATIP/ADIP scans while writing: random test data from the next writable address on, 32
// blocks at a time, the drive's pre-groove counters read as the writing moves on, then the
// track(s) and the session closed. Nothing is written, formatted or closed unless the user
// confirmed it, and nothing is closed unless something was written.

#include "drive/AddressUtils.h"
#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/AtipThread.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"

namespace velkor {

namespace {

constexpr uint32_t kBlocksPerWrite = 32;

// Sample spacing, the window a sample must fall in and the end margin, by disc family.
struct WriteGeometry {
    int64_t Step;
    int64_t Window;
    int64_t EndMargin;
};
constexpr WriteGeometry kCdWrite{75, 750, 75};
constexpr WriteGeometry kDvdWrite{16, 160, 32};

}  // namespace

FormatHooks AtipThread::Hooks() {
    return {[this](const std::string& text) { SetStatus(text); }, [this] { return Terminated(); }};
}

void AtipThread::ScanCDWrite() {
    ResetCounters();
    if (!Prm.WriteConfirmed) return EndWith(kNotConfirmed);
    SetStatus("Starting up drive ...");
    AtapiDevice& d = Drive();
    d.WaitNoUnitAttention();
    if (!d.GetReadBuffer()) return EndWith(kNoReadBuffer);
    if (!d.StartUnit() || !SetScanSpeed(d, Prm.Speed, false)) return PreparationFailed();
    const WriteStart start = PrepareWrite(d, DiscType, false, false, Hooks());
    if (Started(start)) WriteAndSample(start.Nwa, false);
}

bool AtipThread::Started(const WriteStart& start) {
    switch (start.Outcome) {
    case WriteStart::Result::Ready: return true;
    case WriteStart::Result::Stopped:
        if (start.Cause.empty())
            ShowFinalStatus();
        else
            ShowClosingStatus(EngineOutcome::Cancelled, start.Cause);
        return false;
    case WriteStart::Result::Failed: EndWith(start.Cause); return false;
    }
    return false;
}

void AtipThread::ScanDVDWrite() {
    ResetCounters();
    if (!Prm.WriteConfirmed) return EndWith(kNotConfirmed);
    SetStatus("Starting up drive ...");
    AtapiDevice& d = Drive();
    d.WaitNoUnitAttention();
    if (!d.StartUnit() || !SetScanSpeed(d, Prm.Speed, true)) return PreparationFailed();

    const WriteStart start = PrepareWrite(d, DiscType, true, false, Hooks());
    if (!Started(start)) return;
    if (!SetScanSpeed(d, Prm.Speed, true)) return PreparationFailed();
    WriteAndSample(start.Nwa, true);
}

void AtipThread::WriteAndSample(int64_t nwa, bool dvd) {
    AtapiDevice& d = Drive();
    const WriteGeometry g = dvd ? kDvdWrite : kCdWrite;
    const int32_t checksum = d.FillWritePattern(-1, kBlocksPerWrite, static_cast<uint32_t>(nwa), true, true);
    bool written = false;
    const auto loop = [&]() -> Exit {
        if (!d.VendorDF98(0x01)) return CommandFailed();
        if (!d.GetReadBuffer()) {
            cause_ = kNoReadBuffer;
            return Exit::Failed;
        }
        int64_t last = nwa;
        int64_t ref = nwa;
        SetStatus("Scanning ...");
        HiTimer timer;
        timer.Start(true);
        for (int64_t lba = nwa;; lba += kBlocksPerWrite) {
            if (Terminated()) return Exit::Stop;
            d.FillWritePattern(checksum, kBlocksPerWrite, static_cast<uint32_t>(lba), false, false);
            // On DVD a write is repeated while the drive is busy with an earlier one.
            if (WriteBlocks(d, static_cast<uint32_t>(lba), kBlocksPerWrite, dvd, [this] { return Terminated(); }) !=
                WriteOutcome::Written)
                return Terminated() ? Exit::Stop : CommandFailed();
            written = true;
            LBA = static_cast<int32_t>(lba + kBlocksPerWrite);
            if (!dvd) {
                Minute = LBAToMinutes(LBA);
                Second = LBAToSeconds(LBA);
                Frame = LBAToFrames(LBA);
            }
            if (LBA < last + g.Step || LBA > last + g.Window) continue;

            MeasureSpeed(ref, timer);
            if (!ReadCounters(dvd)) return CommandFailed();
            if (!d.VendorDF98(0x01)) return CommandFailed();
            AddSample(PointLabel(dvd));
            if (static_cast<uint32_t>(LBA + g.EndMargin) >= Prm.EndLBA) return Exit::End;
            last = LBA;
        }
    };
    const Exit exit = loop();
    Closing(exit, written, dvd);
}

AtipThread::Exit AtipThread::Closing(Exit exit, bool written, bool dvd) {
    AtapiDevice& d = Drive();
    // Stopped before the first block: the disc is as it was, with nothing to flush or close.
    if (exit == Exit::Stop && !written) {
        FinalStatus(exit);
        return exit;
    }
    SetStatus("Closing ...");
    // The first failure is the one the status names.
    const auto check = [&](bool ok) {
        if (!ok && exit != Exit::Failed) exit = CommandFailed();
    };
    check(d.SynchronizeCache(0, 0, 0, 0));
    // Closing a track or session that holds nothing would make the drive write an empty one
    // (or refuse): only what was written is closed.
    if (written) {
        // Every track of a DVD's last session; on CD its last track.
        const std::string closing = CloseLastSession(d, dvd);
        if (!closing.empty() && exit != Exit::Failed) {
            cause_ = closing;
            exit = Exit::Failed;
        }
    }
    FinalStatus(exit);
    return exit;
}

}  // namespace velkor
