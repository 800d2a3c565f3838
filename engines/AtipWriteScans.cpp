// The ATIP/ADIP scans while writing: random test data from the next writable address on, 32
// blocks at a time, the drive's pre-groove counters read as the writing moves on, then the
// track(s) and the session closed. Nothing is written, formatted or closed unless the user
// confirmed it, and nothing is closed unless something was written.
#include <algorithm>

#include "drive/AddressUtils.h"
#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/AtipThread.h"
#include "engines/Deadline.h"
#include "engines/DriveHelpers.h"
#include "engines/EngineFormat.h"
#include "platform/Clock.h"

namespace velkor {

namespace {

constexpr uint32_t kBlocksPerWrite = 32;
constexpr uint32_t kBlockSize = 2048;
constexpr int kCdWritePreset = 7;   // track at once, mode 2 form 1
constexpr int kDvdMinusWritePreset = 12;  // packets of the DVD link size
constexpr uint32_t kPauseLength = 150;
constexpr const char* kUnformatted = "Disc is unformatted!";

// Sample spacing, the window a sample must fall in and the end margin, by disc family.
struct WriteGeometry {
    int64_t Step;
    int64_t Window;
    int64_t EndMargin;
};
constexpr WriteGeometry kCdWrite{75, 750, 75};
constexpr WriteGeometry kDvdWrite{16, 160, 32};

}  // namespace

FormatResult AtipThread::FormatDVDPlusRW() { return velkor::FormatDVDPlusRW(Drive(), Hooks()); }

FormatResult AtipThread::FormatDVDMinusRW() { return velkor::FormatDVDMinusRW(Drive(), Hooks()); }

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
    const int32_t nwa = d.GetLastTrackNWA();
    if (nwa < 0) return EndWith(kNoWritableAddress);
    if (!d.SetWriteMode(kCdWritePreset, false, kBlocksPerWrite, kPauseLength, false)) return PreparationFailed();
    WriteAndSample(nwa, false);
}

void AtipThread::ScanDVDWrite() {
    ResetCounters();
    if (!Prm.WriteConfirmed) return EndWith(kNotConfirmed);
    SetStatus("Starting up drive ...");
    AtapiDevice& d = Drive();
    d.WaitNoUnitAttention();
    if (!d.StartUnit() || !SetScanSpeed(d, Prm.Speed, true)) return PreparationFailed();

    int32_t nwa = -1;
    if (DiscType == disc_type::DvdMinusR || DiscType == disc_type::DvdMinusRw) {
        const bool rewritable = DiscType == disc_type::DvdMinusRw;
        if (rewritable && !d.IsFormatted()) {
            // A refused format is left to the address check below.
            const FormatResult formatted = FormatDVDMinusRW();
            if (formatted == FormatResult::Stopped) return ShowFinalStatus();
            if (formatted == FormatResult::TimedOut) return EndWith(kFormatTimedOut);
        }
        nwa = d.GetLastTrackNWA();
        if (nwa < 0 && rewritable) {
            if (!d.QuickFormat()) return PreparationFailed();
            nwa = d.GetLastTrackNWA();
        }
        if (nwa < 0) return EndWith(kNoWritableAddress);
        if (!d.SetWriteMode(kDvdMinusWritePreset, false, kBlocksPerWrite, kPauseLength, false))
            return PreparationFailed();
    } else if (DiscType == disc_type::DvdPlusRw) {
        if (!d.IsFormatted() && FormatDVDPlusRW() != FormatResult::Ready) {
            SetStatus(kUnformatted);
            if (!Terminated()) Fail(kUnformatted);
            return;
        }
        // Fixed packets of 32 blocks, written in place from the start of the disc.
        if (!d.SetWriteParameters(1, 0, 0, 0, 0, 1, 0, 7, 10, 0, 0x20, kBlocksPerWrite, kPauseLength, false, nullptr))
            return PreparationFailed();
        nwa = 0;
    } else {
        nwa = d.GetLastTrackNWA();
        if (nwa < 0) return EndWith(kNoWritableAddress);
        if (!d.SetWriteMode(kCdWritePreset, false, kBlocksPerWrite, kPauseLength, false)) return PreparationFailed();
    }
    if (!SetScanSpeed(d, Prm.Speed, true)) return PreparationFailed();
    WriteAndSample(nwa, true);
}

bool AtipThread::WriteBlock(uint32_t lba, bool dvd) {
    AtapiDevice& d = Drive();
    if (d.Write10(0, lba, kBlocksPerWrite, 0, kBlockSize)) return true;
    if (!dvd) return false;
    // A DVD writer still busy with an earlier write gets the same write again, for a while.
    const Deadline busy(kBusyWriteSeconds);
    while (d.SenseIs(0x02, 0x04, 0x08) || d.SenseIs(0x02, 0x04, 0x07)) {
        if (Terminated() || busy.Passed()) return false;
        CurrentClock().SleepMs(kBusyWritePauseMs);
        if (d.Write10(0, lba, kBlocksPerWrite, 0, kBlockSize)) return true;
    }
    return false;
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
            if (!WriteBlock(static_cast<uint32_t>(lba), dvd)) return Terminated() ? Exit::Stop : CommandFailed();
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
    SetStatus("Closing ...");
    // The first failure is the one the status names.
    const auto check = [&](bool ok) {
        if (!ok && exit != Exit::Failed) exit = CommandFailed();
    };
    check(d.SynchronizeCache(0, 0, 0, 0));
    // Closing a track or session that holds nothing would make the drive write an empty one
    // (or refuse): only what was written is closed.
    if (written) {
        if (dvd) {
            const uint32_t first = std::max<uint32_t>(d.GetLastSessionFirstTrack(), 1);
            const uint32_t lastTrack = d.GetLastSessionLastTrack();
            for (uint32_t track = first; track <= lastTrack; ++track) check(d.CloseTrackSession(0, 1, 0, track, 0));
        } else {
            check(d.CloseTrackSession(0, 1, 0, d.GetLastTrackNumber(), 0));
        }
        check(d.CloseTrackSession(0, 0, 1, 0, 0));
    }
    FinalStatus(exit);
    return exit;
}

}  // namespace velkor
