// The ATIP/ADIP scans while writing, and the DVD format routines they share with the write
// transfer-rate test.
#include <gtest/gtest.h>

#include <limits>

#include "drive/AddressUtils.h"
#include "engines/EngineFormat.h"
#include "support/AtipFixture.h"

namespace velkor {
namespace {

class AtipWriteScan : public AtipFixture {
protected:
    void UseDisc(const char* driveName, const char* discName) {
        Use(driveName, discName);
        Prm.WriteMode = 1;
        Prm.WriteConfirmed = true;
    }
    // The opcodes of these kinds in the order the drive got them.
    std::vector<uint8_t> Sequence(std::initializer_list<uint8_t> kinds) const {
        std::vector<uint8_t> out;
        for (const SimCommand& c : drive_->Log())
            if (std::find(kinds.begin(), kinds.end(), c.Cdb[0]) != kinds.end()) out.push_back(c.Cdb[0]);
        return out;
    }
    // The parameter lists of the FORMAT UNIT commands the drive got.
    std::shared_ptr<std::vector<std::vector<uint8_t>>> CaptureFormatLists() {
        auto lists = std::make_shared<std::vector<std::vector<uint8_t>>>();
        Intercept(0x04, [lists](SimDrive&, const ScsiRequest& r) -> std::optional<SimAnswer> {
            if (r.Data) lists->emplace_back(r.Data, r.Data + std::min<uint32_t>(r.Length, 12));
            return std::nullopt;
        });
        return lists;
    }
    // CLOSE TRACK (track number) and CLOSE SESSION (-1) as the drive got them.
    std::vector<int> Closes() const {
        std::vector<int> out;
        for (const Cdb12& c : Sent(0x5B)) out.push_back(c[2] == 2 ? -1 : (c[4] << 8 | c[5]));
        return out;
    }
    int WritesAt(uint32_t lba) const {
        const auto writes = Sent(0x2A);
        return int(std::count_if(writes.begin(), writes.end(), [lba](const Cdb12& c) { return LbaOf(c) == lba; }));
    }
    double VirtualSeconds() const { return double(machine_->Clock().Ticks()) / 1e9; }
};

TEST_F(AtipWriteScan, BlankCdRIsWrittenFromItsAddressSampledAndClosed) {
    UseDisc("cdrw", "cdr-blank");
    Run(0, 3000);
    const auto writes = Sent(0x2A);
    ASSERT_GE(writes.size(), 90u);
    for (size_t n = 0; n < writes.size(); ++n) {
        EXPECT_EQ(LbaOf(writes[n]), 32 * n);
        EXPECT_EQ(writes[n][7] << 8 | writes[n][8], 32);
    }
    ASSERT_FALSE(list_.empty());
    EXPECT_EQ(list_[0].LBA, 96);  // after the third block: the first position at least 75 on
    EXPECT_EQ(list_[0].Frames, 75);
    EXPECT_GE(list_.back().LBA + 75, 3000);
    EXPECT_EQ(reporter_->LastOf(label::CurPos), CdPositionText(list_.back().LBA));

    const auto tail = Sequence({0x2A, 0x35, 0x5B});
    EXPECT_EQ(std::vector<uint8_t>(tail.end() - 4, tail.end()), (std::vector<uint8_t>{0x2A, 0x35, 0x5B, 0x5B}));
    EXPECT_EQ(Closes(), (std::vector<int>{1, -1}));
    // The session written is closed; the write mode leaves the disc open for another one.
    const DiscModel& disc = drive_->Disc();
    EXPECT_FALSE(disc.Tracks.front().NwaValid);
    EXPECT_EQ(disc.Tracks.front().Size, 32 * writes.size());
    EXPECT_EQ(disc.Tracks.back().Session, 2);
    // Every block carries its own address.
    EXPECT_EQ(disc.Writes.Blocks, 32 * writes.size());
    EXPECT_EQ(disc.Writes.BadStamps, 0u);
    EXPECT_EQ(disc.Writes.BadCheckWords, 0u);
    // The writing moves the pickup: no vendor positioning.
    for (uint8_t sub : {0x90, 0xA0, 0x07, 0x01}) EXPECT_TRUE(Sent(0xDF, sub).empty()) << int(sub);
    EXPECT_EQ(reporter_->Statuses,
              (std::vector<std::string>{"Starting up drive ...", "Scanning ...", "Closing ...", "Done."}));
    EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Finished);
}

TEST_F(AtipWriteScan, DvdSamplesAfterTheFirstBlockAndClosesEveryTrackOfTheLastSession) {
    UseDisc("dvdwriter", "dvd+r-blank");
    // A first track written and closed before: the session now holds tracks 1 and 2.
    ASSERT_TRUE(device_->SetWriteMode(7, false, 32, 150, false));
    device_->FillWritePattern(-1, 32, 0, true, true);
    ASSERT_TRUE(device_->Write10(0, 0, 32, 0, 2048));
    ASSERT_TRUE(device_->CloseTrackSession(0, 1, 0, 1, 0));
    drive_->ClearLog();

    Run(0, 0x800);
    ASSERT_FALSE(list_.empty());
    EXPECT_EQ(LbaOf(Sent(0x2A).front()), 32u);
    EXPECT_EQ(list_[0].LBA, 64);  // after the first block
    EXPECT_EQ(list_[0].Frames, 64);
    EXPECT_EQ(reporter_->LastOf(label::CurPos), Format("%Xh", unsigned(list_.back().LBA)));
    EXPECT_EQ(Closes(), (std::vector<int>{1, 2, -1}));
    EXPECT_EQ(reporter_->LastStatus(), "Done.");
    EXPECT_EQ(drive_->Disc().Writes.BadStamps, 0u);
}

TEST_F(AtipWriteScan, FormatListsAreByteExact) {
    struct Case {
        const char* Disc;
        std::vector<uint8_t> List;
    };
    const Case cases[] = {
        {"dvd+rw-blank", {0x00, 0x82, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x98, 0x00, 0x00, 0x00}},
        {"dvd-rw-seq", {0x00, 0x82, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Disc);
        UseDisc("dvdwriter", c.Disc);
        // The drive cannot read the physical format: the DVD+RW counts as not formatted.
        drive_->AddFault(SimFault::SenseTimes(0xAD, 1, SimFault::kForever, 0x05, 0x30, 0x02));
        const auto lists = CaptureFormatLists();
        Run(0, 0x400);
        ASSERT_EQ(lists->size(), 1u);
        EXPECT_EQ(lists->front(), c.List);
        const Cdb12 format = Sent(0x04).front();
        EXPECT_EQ(format[1], 0x11);  // format data, no complete list, format code 1
        EXPECT_EQ(format[5], 0x00);
        EXPECT_TRUE(reporter_->SawStatus("Formatting ..."));
        EXPECT_EQ(LbaOf(Sent(0x2A).front()), 0u);
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
    }
}

// A stop before the first block leaves the disc blank and sends it nothing to flush or close; a
// stop after it closes what was written. Both end "Cancelled.".
TEST_F(AtipWriteScan, AStopBeforeTheFirstBlockClosesNothingAndOneAfterItClosesWhatWasWritten) {
    struct Case {
        const char* Name;
        const char* Drive;
        const char* Disc;
        uint8_t StopIn;  // the stop is asked while the drive runs this command
        bool Written;
    } cases[] = {
        {"ATER, while the write mode is set", "cdrw", "cdr-blank", 0x55, false},
        {"ATER, during the first write", "cdrw", "cdr-blank", 0x2A, true},
        {"ADER, while the write mode is set", "dvdwriter", "dvd+r-blank", 0x55, false},
        {"ADER, during the first write", "dvdwriter", "dvd+r-blank", 0x2A, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UseDisc(c.Drive, c.Disc);
        drive_->AddHook({{c.StopIn}, 1, [this] { thread_->Terminate(); }});
        Run(0, 30000);
        EXPECT_EQ(reporter_->LastStatus(), "Cancelled.");
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Cancelled);
        const auto order = Sequence({0x2A, 0x35, 0x5B});
        EXPECT_TRUE(order.empty() || order.front() == 0x2A);  // nothing closed before the first write
        if (c.Written) {
            EXPECT_EQ(Sent(0x2A).size(), 1u);
            EXPECT_EQ(Closes().back(), -1);
            EXPECT_FALSE(drive_->Disc().Tracks.front().Blank);
        } else {
            EXPECT_TRUE(order.empty());
            EXPECT_TRUE(device_->IsDiscBlank());
        }
    }
}

TEST_F(AtipWriteScan, AStopWhileWritingClosesAndShowsCancelled) {
    UseDisc("cdrw", "cdr-blank");
    Run(0, 30000, [this](AtipThread& thread) { reporter_->OnHandOver = [&thread] { thread.Terminate(); }; });
    EXPECT_EQ(list_.size(), 1u);
    EXPECT_EQ(Closes(), (std::vector<int>{1, -1}));
    EXPECT_EQ(reporter_->LastStatus(), "Cancelled.");
    EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Cancelled);
}

TEST_F(AtipWriteScan, BusyAnswersRepeatTheWrite) {
    for (uint8_t ascq : {0x08, 0x07}) {
        UseDisc("dvdwriter", "dvd+r-blank");
        drive_->AddFault(SimFault::SenseTimes(0x2A, 3, 5, 0x02, 0x04, ascq));
        Run(0, 0x200);
        EXPECT_EQ(WritesAt(64), 6) << int(ascq);  // five busy answers, then the write went through
        EXPECT_EQ(WritesAt(96), 1);
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
        EXPECT_EQ(drive_->Disc().Writes.BadStamps, 0u);
    }
}

TEST_F(AtipWriteScan, NothingIsWrittenFormattedOrClosedWithoutConfirmation) {
    for (const char* disc : {"dvd+rw", "dvd-rw-closed", "dvd-rw", "dvd-rw-seq", "cdr-blank", "cdrw-blank"}) {
        SCOPED_TRACE(disc);
        UseDisc("dvdwriter", disc);
        Prm.WriteConfirmed = false;
        Run(0, 0x1000);
        for (uint8_t op : {0x04, 0x2A, 0x5B, 0x35, 0x55}) EXPECT_EQ(drive_->CountOf(op), 0) << int(op);
        EXPECT_EQ(reporter_->LastStatus(), kNotConfirmed);
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
    }
}

TEST_F(AtipWriteScan, WhatAConfirmedScanDoesToEachDisc) {
    struct Case {
        const char* Disc;
        std::vector<uint8_t> FormatTypes;  // FORMAT UNIT lists sent, by format type
        int FirstWrite;                    // -1: nothing written
        std::string Status;
    };
    const Case cases[] = {
        {"dvd-r", {}, -1, kNoWritableAddress},  // closed: no address to write at
        {"dvd-rw-closed", {0x15}, 0, "Done."},              // not formatted: quick format first
        {"dvd-rw", {0x13}, 0, "Done."},                     // formatted but full: the drive's quick format
        {"dvd+rw", {}, 0, "Done."},                          // written in place from its start
        {"dvd+r-closed", {}, -1, kNoWritableAddress},
        // Open, but the drive gives no address: never written at LBA 0.
        {"dvd+r-damaged", {}, -1, kNoWritableAddress},
        {"cdr-full-open", {}, -1, kNoWritableAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Disc);
        UseDisc("dvdwriter", c.Disc);
        const auto lists = CaptureFormatLists();
        Run(0, 0x400);
        std::vector<uint8_t> types;
        for (const auto& list : *lists) types.push_back(list[8] >> 2);
        EXPECT_EQ(types, c.FormatTypes);
        const auto writes = Sent(0x2A);
        if (c.FirstWrite < 0) {
            EXPECT_TRUE(writes.empty());
            EXPECT_TRUE(Sent(0x5B).empty());
        } else {
            ASSERT_FALSE(writes.empty());
            EXPECT_EQ(LbaOf(writes.front()), uint32_t(c.FirstWrite));
        }
        EXPECT_EQ(reporter_->LastStatus(), c.Status);
    }
}

TEST_F(AtipWriteScan, OnlyASuccessfulWriteIsClosed) {
    UseDisc("cdrw", "cdr-blank");
    drive_->AddFault(SimFault::SenseAt(0x2A, 1, 0x05, 0x21, 0x02));
    Run(0, 3000);
    EXPECT_EQ(drive_->CountOf(0x2A), 1);
    EXPECT_EQ(drive_->CountOf(0x35), 1);
    EXPECT_TRUE(Sent(0x5B).empty());
    EXPECT_EQ(reporter_->LastStatus(), AtapiDevice::FormatSense(0x05, 0x21, 0x02));
    EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
    EXPECT_TRUE(device_->IsDiscBlank());
}

TEST_F(AtipWriteScan, AWriterThatStaysBusyEndsTheScanByTheClockOrAStop) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "time limit");
        UseDisc("dvdwriter", "dvd+r-blank");
        // The first block goes through, then the drive stays busy.
        auto writes = std::make_shared<int>(0);
        Intercept(0x2A, [this, writes, stop](SimDrive&, const ScsiRequest&) -> std::optional<SimAnswer> {
            if (++*writes == 1) return std::nullopt;
            if (stop && *writes == 50) thread_->Terminate();
            return SimAnswer::Check(0x02, 0x04, 0x08);
        });
        const double before = VirtualSeconds();
        Run(0, 0x400);
        EXPECT_EQ(Closes(), (std::vector<int>{1, -1}));  // the first block went through
        if (stop) {
            EXPECT_EQ(reporter_->LastStatus(), "Cancelled.");
        } else {
            EXPECT_EQ(reporter_->LastStatus(), AtapiDevice::FormatSense(0x02, 0x04, 0x08));
            EXPECT_GE(VirtualSeconds() - before, kBusyWriteSeconds);
            EXPECT_LT(VirtualSeconds() - before, kBusyWriteSeconds + 60);  // closing included
        }
    }
}

TEST_F(AtipWriteScan, FormatWaitsEndByTheClockOrAStop) {
    struct Case {
        const char* Disc;
        bool Stop;
        const char* Status;
    };
    const Case cases[] = {
        {"dvd-rw-seq", false, kFormatTimedOut},
        {"dvd-rw-seq", true, "Cancelled."},  // ends without going on to write or close
        {"dvd+rw-blank", false, "Disc is unformatted!"},
        {"dvd+rw-blank", true, "Disc is unformatted!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Disc) + (c.Stop ? " stop" : " time limit"));
        UseDisc("dvdwriter", c.Disc);
        drive_->AddFault(SimFault::SenseTimes(0xAD, 1, SimFault::kForever, 0x05, 0x30, 0x02));
        drive_->Model().Control.QuickFormatSeconds = std::numeric_limits<double>::infinity();
        const double before = VirtualSeconds();
        Run(0, 0x400, [this, &c](AtipThread& thread) {
            if (c.Stop)
                reporter_->OnStatus = [&thread](const std::string& s) {
                    if (s == "Formatting ...") thread.Terminate();
                };
        });
        for (uint8_t op : {0x2A, 0x5B, 0x35}) EXPECT_EQ(drive_->CountOf(op), 0) << int(op);
        EXPECT_EQ(drive_->CountOf(0x04), 1);
        EXPECT_EQ(reporter_->LastStatus(), c.Status);
        EXPECT_EQ(reporter_->Done->Outcome, c.Stop ? EngineOutcome::Cancelled : EngineOutcome::Failed);
        if (!c.Stop) {
            EXPECT_GE(VirtualSeconds() - before, kFormatWaitSeconds);
        }
    }
}

// The format routines as the write transfer-rate test calls them too.
TEST_F(AtipWriteScan, FormatRoutinesReportHowTheyEnded) {
    std::vector<std::string> statuses;
    const FormatHooks hooks{[&statuses](const std::string& s) { statuses.push_back(s); }, [] { return false; }};

    Use("dvdwriter", "dvd+rw-blank");
    const double before = VirtualSeconds();
    EXPECT_EQ(FormatDVDPlusRW(*device_, hooks), FormatResult::Ready);
    EXPECT_GE(VirtualSeconds() - before, drive_->Model().Control.QuickFormatSeconds);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Formatting ..."}));
    EXPECT_EQ(drive_->Model().Control.WriteParameters[2] & 0x0F, 1);  // write type set for formatting
    EXPECT_TRUE(device_->TestUnitReady());

    Use("dvdwriter", "cdr-blank");  // nothing to format
    EXPECT_EQ(FormatDVDMinusRW(*device_, hooks), FormatResult::CommandFailed);

    Use("dvdwriter", "dvd-rw-seq");
    const FormatHooks stopped{hooks.SetStatus, [] { return true; }};
    EXPECT_EQ(FormatDVDMinusRW(*device_, stopped), FormatResult::Stopped);
}

}  // namespace
}  // namespace velkor
