/*
 * Tests the performance worker's seek tests on a simulated drive: full and one-third strokes,
 * random seeks, layer jumps, and the kinds that chain several tests. Each case picks a drive and
 * disc model with Use, runs one worker to its end with the fixture's Run, then checks the SEEK
 * commands the drive logged against the seek model and the reporter's labels, statuses and
 * outcome. Run gives each run a fresh reporter, so a case sees only its own reports. LastSeekMs
 * recomputes the modelled time of each logged seek from the previous target, so the worker's
 * averages and maxima can be checked against the model. Failure cases inject sense faults,
 * platform errors or stop requests and check whether the remaining tests still run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "engines/EngineFormat.h"
#include "engines/PerfFixture.h"

namespace velkor {
namespace {

// SEEK(10); LbasOf takes its target from CDB bytes 2-5.
constexpr uint8_t kSeek = 0x2B;
// Boundary used by the layer-jump checks: targets at or above it count as layer 1, targets below
// it as layer 0.
constexpr uint32_t kDvd9Layer0 = 2084960;  // the "dvd-rom" profile

class PerfSeeks : public PerfFixture {
protected:
    // The modelled seek times of the last n seeks the drive got, in ms.
    std::vector<double> LastSeekMs(size_t n) const {
        // Each time is measured from the previous logged target, so n must be smaller than the
        // number of logged seeks. With 111 seeks and n = 100, i runs from 11 to 110 and the first
        // pair is lbas[10] to lbas[11].
        const std::vector<uint32_t> lbas = LbasOf(kSeek);
        std::vector<double> ms;
        for (size_t i = lbas.size() - n; i < lbas.size(); ++i)
            ms.push_back(drive_->Model().Seek.Seconds(drive_->Disc(), lbas[i - 1], lbas[i]) * 1000);
        return ms;
    }
    // Callers pass the non-empty result of LastSeekMs.
    static double Mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }
    static double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
};

TEST_F(PerfSeeks, StrokeSeeksAlternateBetweenTheStartAndTheirEnd) {
    struct Case {
        const char* Name;
        DiscModel Disc;
        int32_t Kind;
        uint32_t Start, End;
    } cases[] = {
        {"full, 1000 blocks", PressedDisc(1000), ptFullSeek, 0, 992},
        {"third, 1000 blocks", PressedDisc(1000), pt13Seek, 0, 320},
        {"full from 64", PressedDisc(1000), ptFullSeek, 64, 992},
        // The start is the stroke's fixed end, wherever it lies: above the target too.
        {"full from 999 down to 992", PressedDisc(1000), ptFullSeek, 999, 992},
        {"third from 640 down to 320", PressedDisc(1000), pt13Seek, 640, 320},
        // The last block is 1023: the end stays on the disc.
        {"full, 1024 blocks", PressedDisc(1024), ptFullSeek, 0, 992},
        // Track 1 runs on into layer 1: the stroke stays on layer 0.
        {"full, dual layer", *DiscProfile("dvd-rom"), ptFullSeek, 0, 2084928},
        {"third, dual layer", *DiscProfile("dvd-rom"), pt13Seek, 0, 694976},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*DriveProfile("dvdwriter"), c.Disc);
        PerfParam p = Kind(c.Kind);
        p.StartLBA = c.Start;
        auto t = Run(p);

        // 111 seeks: index 0 goes to the start, then odd indices return to the start and even ones
        // go to the end. For "full, 1000 blocks" that gives 0, 0, 992, 0, 992, and so on.
        std::vector<uint32_t> expected(111, c.Start);
        for (size_t i = 2; i < expected.size(); i += 2) expected[i] = c.End;  // odd seeks after the first
        EXPECT_EQ(LbasOf(kSeek), expected);

        // Every timed seek covers the same stroke, so the average and the maximum both equal this
        // one modelled time.
        const double ms = drive_->Model().Seek.Seconds(drive_->Disc(), c.Start, c.End) * 1000;
        const bool full = c.Kind == ptFullSeek;
        EXPECT_NEAR(full ? t->AvgFullMs : t->Avg13Ms, ms, 0.1);
        EXPECT_NEAR(full ? t->MaxFullMs : t->Max13Ms, ms, 0.1);
        // The label text uses the same formatting as the worker, 3 digits with 1 decimal.
        EXPECT_EQ(reporter_->LastOf(full ? label::FullAvg : label::Avg13), FloatToStrF(ms, ffFixed, 3, 1));
        EXPECT_EQ(reporter_->LastOf(full ? label::FullMax : label::Max13), FloatToStrF(ms, ffFixed, 3, 1));
        EXPECT_EQ(reporter_->TextsOf(label::Progress).back(), "100.0");
        EXPECT_EQ(reporter_->LastStatus(), "Done.");
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Finished);
    }
}

TEST_F(PerfSeeks, RandomSeeksStayInRangeRepeatAndAverageTheModelledTimes) {
    for (const DiscModel& disc : {PressedDisc(1000), *DiscProfile("dvd-rom")}) {
        SCOPED_TRACE(disc.Name);
        // Random targets stay below the same end that the full stroke reaches on each disc, as in
        // the stroke table.
        const uint32_t end = disc.Layers > 1 ? 2084928 : 992;
        PerfParam p = Kind(ptRandSeek);
        p.StartLBA = 100;
        std::vector<uint32_t> first;
        // Both runs call Use before Run and compare their full seek lists, including the untimed
        // ones.
        for (int run = 0; run < 2; ++run) {
            Use(*DriveProfile("dvdwriter"), disc);
            auto t = Run(p);
            const std::vector<uint32_t> lbas = LbasOf(kSeek);
            ASSERT_EQ(lbas.size(), 111u);
            EXPECT_EQ(lbas[0], 100u);
            for (size_t i = 1; i < lbas.size(); ++i) {
                EXPECT_GE(lbas[i], 100u);
                EXPECT_LT(lbas[i], end);
            }
            // SeekTarget keeps the last target the worker chose.
            EXPECT_EQ(static_cast<uint32_t>(t->SeekTarget), lbas.back());
            // The first 11 seeks (the start plus 10 untimed ones) are left out. The 100 timed ones
            // are compared.
            const std::vector<double> ms = LastSeekMs(100);
            EXPECT_NEAR(t->AvgRandMs, Mean(ms), 0.1);
            EXPECT_NEAR(t->MaxRandMs, Max(ms), 0.1);
            EXPECT_EQ(reporter_->LastStatus(), "Done.");
            // The generator is seeded from the clock: on a virtual clock a run repeats.
            if (run == 0) {
                first = lbas;
            } else {
                EXPECT_EQ(lbas, first);
            }
        }
    }
}

TEST_F(PerfSeeks, LayerJumpSeeksAlternateLayers) {
    Use("dvdwriter", "dvd-rom");
    auto t = Run(Kind(ptLTLSeek));
    const std::vector<uint32_t> lbas = LbasOf(kSeek);
    ASSERT_EQ(lbas.size(), 111u);
    for (size_t i = 1; i <= 10; ++i) EXPECT_LT(lbas[i], kDvd9Layer0) << i;  // untimed: on layer 0
    for (size_t i = 11; i < lbas.size(); ++i) {
        // Timed seeks begin at index 11 on layer 1 and then alternate: 11, 13, 15 and so on on
        // layer 1, and 12, 14 and so on back on layer 0.
        const bool layer1 = (i - 11) % 2 == 0;
        if (layer1) {
            EXPECT_GE(lbas[i], kDvd9Layer0) << i;
            EXPECT_LT(lbas[i], 4148992u) << i;
        } else {
            EXPECT_LT(lbas[i], 2084928u) << i;
        }
    }
    const std::vector<double> ms = LastSeekMs(100);
    // A mean above 50 ms is only reached if the seeks really cross layers.
    EXPECT_GT(Mean(ms), 50.0);  // every timed seek changes layers
    EXPECT_NEAR(t->AvgRandMs, Mean(ms), 0.1);
    EXPECT_NEAR(t->MaxRandMs, Max(ms), 0.1);
    EXPECT_EQ(reporter_->LastOf(label::LTLAvg), FloatToStrF(t->AvgRandMs, ffFixed, 3, 1));
    // The layer jump reports under its own labels and leaves the random-seek labels untouched.
    EXPECT_EQ(reporter_->TextsOf(label::RandAvg).size(), 0u);  // its own labels only
    EXPECT_EQ(reporter_->LastStatus(), "Done.");
}

TEST_F(PerfSeeks, EachKindRunsItsTestsInOrder) {
    // Kinds that run no seek test still report these two warm-up statuses. In write mode, kind 5
    // skips the startup status.
    const std::vector<std::string> kWarm = {"Startup drive ...", "Testing ..."};
    const auto with = [&](std::initializer_list<const char*> more) {
        std::vector<std::string> v = kWarm;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    struct Case {
        int32_t Kind;
        bool Write;
        std::vector<std::string> Statuses;
        int Seeks;
        std::vector<std::string_view> Results;  // labels that got a measured value
    } cases[] = {
        {5, false, kWarm, 0, {}},
        {5, true, {"Testing ..."}, 0, {}},
        {-1, false, kWarm, 0, {}},
        {12, false, kWarm, 0, {}},
        {ptLTLSeek, false, kWarm, 0, {}},  // a single-layer disc has no layer to jump to
        {ptFullSeek, false, with({"Done."}), 111, {label::FullAvg, label::FullMax}},
        {ptSeekTest, false, with({"Done.", "Done.", "Done."}), 333,
         {label::FullAvg, label::Avg13, label::RandAvg}},
        {ptStartTest, false, with({"Done.", "Done.", "Done.", "Done."}), 333 + 5,
         {label::TxStart, label::TxEnd, label::FullAvg, label::Avg13, label::RandAvg}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        // Each case gets a fresh drive and disc, so the seek counts start from zero.
        Use(*DriveProfile("cdrw"), PressedDisc(20000));
        PerfParam p = Kind(c.Kind);
        p.WriteMode = c.Write;
        // 19968 is the largest multiple of 32 below the 20000-block capacity.
        p.EndLBA = 19968;
        Run(p);
        EXPECT_EQ(reporter_->Statuses, c.Statuses);
        EXPECT_EQ(static_cast<int>(LbasOf(kSeek).size()), c.Seeks);  // the transfer-rate runs seek too
        // "0.0" is the zeroed value shown at a test's start, so any other text means a value was
        // measured.
        for (std::string_view name : c.Results) EXPECT_NE(reporter_->LastOf(name), "0.0") << name;
        if (c.Kind == ptLTLSeek) {
            EXPECT_EQ(reporter_->TextsOf(label::LTLAvg), std::vector<std::string>{"0.0"});
            EXPECT_EQ(reporter_->TextsOf(label::LTLMax), std::vector<std::string>{"0.0"});
        }
        // Exactly one completion is reported per run, even when a kind chains several tests.
        EXPECT_EQ(reporter_->DoneCount, 1);
    }
}

TEST_F(PerfSeeks, AFailedSeekShowsItsCauseAndNoResultsAndTheSetGoesOn) {
    struct Case {
        const char* Name;
        SimFault Fault;
        std::string Status;
    } cases[] = {
        {"first seek", SimFault::SenseAt(kSeek, 1, 0x03, 0x02, 0x00), "030200 NO SEEK COMPLETE"},
        {"a timed seek", SimFault::SenseAt(kSeek, 60, 0x04, 0x09, 0x00), "040900"},
        {"no permission", SimFault::PlatformErrorAt(kSeek, 30, EACCES), "CAP_SYS_RAWIO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use("dvdwriter", "dvd-rom");
        drive_->AddFault(c.Fault);
        Run(Kind(ptSeekTest));
        // 2 warm-up statuses plus 4 tests on this dual-layer disc. Every fault lands within the
        // first 111 seeks, so it hits the full-stroke test, whose status is Statuses[2].
        ASSERT_EQ(reporter_->Statuses.size(), 6u);
        const std::string& failed = reporter_->Statuses[2];
        EXPECT_NE(failed, "Done.");
        EXPECT_NE(failed.find(c.Status), std::string::npos) << failed;
        // Only the zeroed labels of the start; the other three tests still ran.
        EXPECT_EQ(reporter_->TextsOf(label::FullAvg), std::vector<std::string>{"0.0"});
        EXPECT_EQ(reporter_->TextsOf(label::FullMax), std::vector<std::string>{"0.0"});
        EXPECT_EQ(std::vector<std::string>(reporter_->Statuses.begin() + 3, reporter_->Statuses.end()),
                  (std::vector<std::string>{"Done.", "Done.", "Done."}));
        // A single failed test makes the whole set fail, and the set reports that test's status as
        // its cause.
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
        EXPECT_EQ(reporter_->Done->Cause, failed);
    }
}

TEST_F(PerfSeeks, AnEmptyRangeEndsTheTestWithAStatusInsteadOfDividingByZero) {
    struct Case {
        const char* Name;
        DiscModel Disc;
        int32_t Kind;
        uint32_t Start;
    } cases[] = {
        {"random, start at the end", PressedDisc(1000), ptRandSeek, 992},
        {"random, start beyond the end", PressedDisc(1000), ptRandSeek, 5000},
        {"layer jump, no layer 0 size", PressedDisc(4000, 1), ptLTLSeek, 0},
        {"layer jump, start above layer 0", PressedDisc(4000, 2000), ptLTLSeek, 1990},
        {"layer jump, capacity below layer 0", PressedDisc(1000, 2000), ptLTLSeek, 0},
        {"no first track", PressedDisc(0), ptFullSeek, 0},
        // A stroke that ends where it starts has no length, also after the division.
        {"full, start at the end", PressedDisc(1000), ptFullSeek, 992},
        {"third, start at a third", PressedDisc(1000), pt13Seek, 320},
        {"third, a third below 32 blocks", PressedDisc(64), pt13Seek, 0},
    };
    // The layer-jump case with no layer-0 size needs the field zeroed after PressedDisc built it.
    cases[2].Disc.Layer0Size = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*DriveProfile("dvdwriter"), c.Disc);
        PerfParam p = Kind(c.Kind);
        p.StartLBA = c.Start;
        Run(p);
        // Each case ends before any SEEK is sent, so no division by a zero range is reached.
        EXPECT_EQ(reporter_->LastStatus(), "The seek range is empty.");
        EXPECT_EQ(LbasOf(kSeek).size(), 0u);
        for (std::string_view name : {label::RandAvg, label::LTLAvg, label::FullAvg})
            EXPECT_LE(reporter_->TextsOf(name).size(), 1u) << name;  // at most the zeroed start
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
    }
}

// A drive that refuses READ TRACK INFORMATION (QEMU's) gives no seek range: each test ends as
// a failure with the drive's error, without a seek.
TEST_F(PerfSeeks, ARefusedTrackQueryEndsTheTestWithTheDrivesError) {
    // Expected text is the drive's own formatted sense 05/20/00. The worker passes it through
    // unchanged as both status and cause.
    const std::string refused = AtapiDevice::FormatSense(0x05, 0x20, 0x00);
    struct Case {
        int32_t Kind;
        DiscModel Disc;
    } const cases[] = {
        {ptFullSeek, PressedDisc(153945)},
        {pt13Seek, PressedDisc(153945)},
        {ptRandSeek, PressedDisc(153945)},
        {ptLTLSeek, PressedDisc(4000, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        Use(*DriveProfile("dvdrom"), c.Disc);
        // Opcode 0x52 fails from its first use onwards. Every kind, the layer jump included, must
        // stop before seeking.
        drive_->AddFault(SimFault::SenseTimes(0x52, 1, SimFault::kForever, 0x05, 0x20, 0x00));
        Run(Kind(c.Kind));
        EXPECT_EQ(reporter_->LastStatus(), refused);
        EXPECT_EQ(LbasOf(kSeek).size(), 0u);
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Failed);
        EXPECT_EQ(reporter_->Done->Cause, refused);
    }
}

TEST_F(PerfSeeks, AStopRequestCancelsEveryRemainingTest) {
    for (const char* disc : {"dvd-rom", "cd-rom"}) {
        SCOPED_TRACE(disc);
        Use("dvdwriter", disc);
        int handOvers = 0;
        onHandOver_ = [&](PerfThread& t) {
            // The 30th hand-over falls inside the full-stroke seeks, so the running test and all
            // later ones are cancelled.
            if (++handOvers == 30) t.Terminate();  // during the full-stroke seeks
        };
        Run(Kind(ptSeekTest));
        // The CD set has one test fewer than the DVD set, the layer jump that a single-layer disc
        // lacks. The first two statuses are the warm-up.
        std::vector<std::string> cancelled(disc == std::string("dvd-rom") ? 4 : 3, "Cancelled");
        EXPECT_EQ(std::vector<std::string>(reporter_->Statuses.begin() + 2, reporter_->Statuses.end()), cancelled);
        EXPECT_EQ(reporter_->Done->Outcome, EngineOutcome::Cancelled);
    }
}

TEST_F(PerfSeeks, TheSpinUpEndsWhenTheClockStandsStill) {
    Use(*DriveProfile("cdrw"), PressedDisc(20000));
    // With the counter off the virtual clock does not advance, so a loop that waits for elapsed
    // time would never end on time alone.
    machine_->Clock().SetNoCounter(true);
    Run(Kind(5));
    // The READ(10) count stays bounded, showing the spin-up stops without the clock advancing. Its
    // last status stays the warm-up one.
    EXPECT_LE(drive_->CountOf(0x28), 20001);
    EXPECT_EQ(reporter_->LastStatus(), "Testing ...");
}

}  // namespace
}  // namespace velkor
