// Finishing what was written on the simulated disc: CLOSE TRACK/SESSION with the state a real
// drive leaves behind (track and session closed, disc complete or open for the next session,
// next writable address), its refusals and its duration; test writes that record nothing; and
// the check of every written block against the address stamp it carries.
#include <algorithm>
#include <limits>

#include "drive/OpCodes.h"
#include "drive/WritePattern.h"
#include "platform/Clock.h"
#include "sim/SimHandlers.h"
#include "sim/SimReplies.h"

namespace velkor {

using namespace sim_reply;

namespace {

constexpr uint32_t kBlockSize = 2048;
constexpr double kCloseTrackSeconds = 0.6;
constexpr double kCdCloseSessionSeconds = 18.0;   // lead-in and lead-out
constexpr double kDvdCloseSessionSeconds = 35.0;  // lead-out or border zone
constexpr double kOverwriteCloseSeconds = 2.0;    // rewritable overwrite media: flush and stop
constexpr double kRefusalSeconds = 0.001;
constexpr uint32_t kCdTrackGap = 152;             // run-out and the next pre-gap
constexpr uint32_t kCdFirstSessionGap = 11400;    // lead-out, next lead-in and pre-gap
constexpr uint32_t kCdLaterSessionGap = 6900;
constexpr uint32_t kDvdSessionGap = 0x3000;       // border-out and border-in
const Msf kNoTime{0xFF, 0xFF, 0xFF};

DriveControlState& Control(SimDrive& drive) { return drive.Model().Control; }

SimAnswer Refuse(uint8_t key, uint8_t asc, uint8_t ascq) {
    SimAnswer a = SimAnswer::Check(key, asc, ascq);
    a.Seconds = kRefusalSeconds;
    return a;
}
SimAnswer SequenceError() { return Refuse(0x05, 0x2C, 0x00); }

bool LongWriteRunning(SimDrive& drive) { return CurrentClock().Ticks() < Control(drive).LongWriteDoneNs; }

// The write parameters page as MODE SELECT left it (from its page code on).
bool TestWriteOn(SimDrive& drive) { return Control(drive).WriteParameters[2] & 0x10; }
uint8_t MultiSession(SimDrive& drive) { return Control(drive).WriteParameters[3] >> 6; }

// Media written in place (no tracks to close): DVD+RW, DVD-RW in restricted overwrite, DVD-RAM.
bool Overwritable(const DiscModel& disc) {
    return disc.Kind == DiscKind::DvdPlusRw || disc.Kind == DiscKind::DvdRam ||
           (disc.Kind == DiscKind::DvdMinusRw && disc.Profile != profile::DvdMinusRwSequential);
}

TrackModel EmptyTrack(uint16_t number, uint16_t session, uint32_t start, uint32_t capacity) {
    TrackModel t;
    t.Number = number;
    t.Session = session;
    t.Start = start;
    t.Size = capacity > start ? capacity - start : 0;
    t.FreeBlocks = t.Size;
    t.Blank = true;
    t.NwaValid = t.Size > 0;
    t.NextWritable = start;
    return t;
}

// Ends a written, still open track where its writing ended.
void EndTrack(TrackModel& t) {
    t.Size = t.NextWritable - t.Start;
    t.FreeBlocks = 0;
    t.NwaValid = false;
}

SimAnswer CloseTrack(SimDrive& drive, uint32_t number) {
    DiscModel& disc = drive.Disc();
    auto it = std::find_if(disc.Tracks.begin(), disc.Tracks.end(),
                           [number](const TrackModel& t) { return t.Number == number; });
    if (it == disc.Tracks.end()) return InvalidField();
    if (it->Blank) return SequenceError();  // nothing was written to it
    if (!it->NwaValid) return SimAnswer::Good();  // closed already
    EndTrack(*it);
    // The rest of the session's space becomes the next (invisible) track.
    if (&*it == &disc.Tracks.back()) {
        const uint32_t start = it->Start + it->Size + (disc.IsCd() ? kCdTrackGap : 0);
        disc.Tracks.push_back(EmptyTrack(static_cast<uint16_t>(number + 1), it->Session, start, disc.Capacity));
    }
    SimAnswer a = SimAnswer::Good();
    a.Seconds = kCloseTrackSeconds;
    return a;
}

SimAnswer CloseSession(SimDrive& drive) {
    DiscModel& disc = drive.Disc();
    if (disc.Tracks.empty() || disc.LastSessionClosed) return SequenceError();
    const uint16_t session = disc.Tracks.back().Session;
    const bool written = std::any_of(disc.Tracks.begin(), disc.Tracks.end(),
                                     [session](const TrackModel& t) { return t.Session == session && !t.Blank; });
    if (!written) return SequenceError();
    // Open tracks are closed with the session; its empty ones go.
    for (TrackModel& t : disc.Tracks)
        if (t.Session == session && !t.Blank && t.NwaValid) EndTrack(t);
    std::erase_if(disc.Tracks, [session](const TrackModel& t) { return t.Session == session && t.Blank; });

    const TrackModel& last = disc.Tracks.back();
    const uint32_t gap = disc.IsDvd() ? kDvdSessionGap : session == 1 ? kCdFirstSessionGap : kCdLaterSessionGap;
    const uint32_t next = last.Start + last.Size + gap;
    if (MultiSession(drive) != 0 && next < disc.Capacity) {
        disc.Status = DiscStatus::Appendable;
        disc.LastSessionClosed = false;
        disc.Tracks.push_back(
            EmptyTrack(static_cast<uint16_t>(last.Number + 1), static_cast<uint16_t>(session + 1), next, disc.Capacity));
        if (disc.IsCd()) disc.LastSessionLeadIn = Msf::FromLba(static_cast<int>(next) - 4650);
    } else {
        disc.Status = DiscStatus::Complete;
        disc.LastSessionClosed = true;
        disc.LastSessionLeadIn = kNoTime;
    }
    SimAnswer a = SimAnswer::Good();
    a.Seconds = disc.IsDvd() ? kDvdCloseSessionSeconds : kCdCloseSessionSeconds;
    return a;
}

SimAnswer CloseTrackSession(SimDrive& drive, const ScsiRequest& request) {
    if (!HasDisc(drive)) return NoMedium(drive);
    DiscModel& disc = drive.Disc();
    if (!Writable(disc, drive.Model().Capabilities)) return IncompatibleMedium();
    if (CurrentClock().Ticks() < Control(drive).FormatDoneNs) return Refuse(0x02, 0x04, 0x04);
    const uint8_t function = request.Cdb[2] & 0x07;
    if (function != 1 && function != 2) return InvalidField();

    SimAnswer a;
    if (Overwritable(disc)) {
        a = SimAnswer::Good();
        a.Seconds = kOverwriteCloseSeconds;
    } else if (TestWriteOn(drive)) {
        a = SimAnswer::Good();  // a simulated recording leaves nothing to close
    } else {
        a = function == 1 ? CloseTrack(drive, Field16(request, 4)) : CloseSession(drive);
    }
    // With Immed the drive answers at once and goes on writing.
    if (a.Status == scsi_status::Good && (request.Cdb[1] & 0x01)) {
        Control(drive).LongWriteDoneNs = CurrentClock().Ticks() + static_cast<int64_t>(a.Seconds * 1e9);
        a.Seconds = kRefusalSeconds;
    }
    return a;
}

// Checks the stamps of the blocks a write put on the disc.
void CheckBlocks(DiscModel& disc, const ScsiRequest& request, uint32_t lba, uint32_t blocks) {
    WriteCheck& check = disc.Writes;
    for (uint32_t i = 0; i < blocks && (static_cast<size_t>(i) + 1) * kBlockSize <= request.Length; ++i) {
        const uint8_t* block = request.Data + static_cast<size_t>(i) * kBlockSize;
        const uint32_t at = lba + i;
        const uint32_t stamp = uint32_t{block[0]} << 24 | uint32_t{block[1]} << 16 | uint32_t{block[2]} << 8 | block[3];
        const uint16_t word = static_cast<uint16_t>(block[2046] | block[2047] << 8);
        const uint16_t expected = static_cast<uint16_t>(Checksum16(block + 4, 2042) + Checksum16(block, 4));
        const bool badStamp = stamp != at;
        const bool badWord = word != expected;
        check.BadStamps += badStamp;
        check.BadCheckWords += badWord;
        if ((badStamp || badWord) && !check.FirstBad) check.FirstBad = at;
        ++check.Blocks;
        check.FirstLba = std::min(check.FirstLba.value_or(at), at);
        check.LastLba = std::max(check.LastLba.value_or(at), at);
    }
}

// WRITE(10) as the write parameters say: a test write takes its time and moves the pickup
// but records nothing; a real one is checked block by block.
SimDrive::Handler RecordedWrite(SimDrive::Handler write) {
    return [write](SimDrive& drive, const ScsiRequest& request) -> SimAnswer {
        if (!write) return InvalidOpcode();
        DiscModel& disc = drive.Disc();
        const bool test = TestWriteOn(drive);
        const auto tracks = test ? disc.Tracks : std::vector<TrackModel>{};
        const uint32_t recordedEnd = disc.RecordedEnd;
        const DiscStatus status = disc.Status;
        // A test write goes on where the previous one ended as if that had been recorded.
        const uint32_t lba = Field32(request, 2);
        if (test && !disc.Tracks.empty() && disc.Tracks.back().NwaValid && lba >= disc.Tracks.back().NextWritable)
            disc.Tracks.back().NextWritable = lba;
        SimAnswer a = write(drive, request);
        if (test) {
            disc.Tracks = tracks;
            disc.RecordedEnd = recordedEnd;
            disc.Status = status;
        } else if (a.Status == scsi_status::Good && request.Data) {
            CheckBlocks(disc, request, lba, Field16(request, 7));
        }
        return a;
    };
}

// Commands that wait while a close started with Immed still writes.
SimDrive::Handler BusyWhileClosing(SimDrive::Handler next) {
    return [next](SimDrive& drive, const ScsiRequest& request) -> SimAnswer {
        if (LongWriteRunning(drive)) return Refuse(0x02, 0x04, 0x08);
        return next ? next(drive, request) : InvalidOpcode();
    };
}

}  // namespace

void InstallRecordingHandlers(SimDrive& drive) {
    drive.Handle(opcode::CloseTrackSession, BusyWhileClosing(CloseTrackSession));
    drive.Handle(opcode::Write10, BusyWhileClosing(RecordedWrite(drive.HandlerFor(opcode::Write10))));
    drive.Handle(opcode::SynchronizeCache, BusyWhileClosing(drive.HandlerFor(opcode::SynchronizeCache)));
    drive.Handle(opcode::TestUnitReady, BusyWhileClosing(drive.HandlerFor(opcode::TestUnitReady)));
}

}  // namespace velkor
