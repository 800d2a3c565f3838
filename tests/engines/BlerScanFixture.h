// A disc-quality scan on a simulated drive: the record points at lists, counters and a
// recording reporter of the fixture; Run starts the worker and waits for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engines/BlerThread.h"
#include "support/RecordingReporter.h"
#include "support/SimDriveFixture.h"

namespace velkor {

class BlerScanFixture : public SimDriveFixture {
protected:
    using SimDriveFixture::Use;
    // A named drive with a disc of the test's making; everything recorded so far is dropped.
    void Use(const char* driveName, DiscModel disc) {
        Use(*DriveProfile(driveName), std::move(disc));
        reporter_.Clear();
        cd_.clear();
        pipo_.clear();
        pi_.clear();
        po_.clear();
    }
    void Use(const char* driveName, const char* discName) { Use(driveName, *DiscProfile(discName)); }

    BlerParam Param(uint32_t start, uint32_t end, float speed = 0.0f) {
        BlerParam p;
        p.Device = device_.get();
        p.StartLBA = start;
        p.EndLBA = end;
        p.Speed = speed;
        p.SampleCount = &samples_;
        p.ErrorCount = &errors_;
        p.Reporter = &reporter_;
        p.CDList = &cd_;
        p.PIPOList = &pipo_;
        p.PIList = &pi_;
        p.POList = &po_;
        return p;
    }
    // Builds the worker (so hooks can reach it), runs it to its end.
    void Run(const BlerParam& param) {
        thread_ = std::make_unique<BlerThread>(&param);
        thread_->Start();
        thread_->WaitFor();
        ASSERT_EQ(reporter_.DoneCount, 1);
    }
    // A stop request just before the drive answers the nth command matching.
    void StopAt(SimMatch match, int nth) {
        drive_->AddHook({match, nth, [this] { thread_->Terminate(); }});
    }
    BlerThread& Thread() { return *thread_; }
    EngineOutcome Outcome() const { return reporter_.Done->Outcome; }

    // The command blocks sent matching opcode (and bytes 1 and 2), in order.
    std::vector<Cdb12> Sent(int opcode, int byte1 = -1, int byte2 = -1) const {
        std::vector<Cdb12> out;
        for (const SimCommand& c : drive_->Log())
            if (SimMatch{opcode, byte1, byte2}.Matches(c.Cdb)) out.push_back(c.Cdb);
        return out;
    }
    // The last n commands: the opcode, for DF and F3 with bytes 1 and 2 after it (DF 01 01 is
    // 0xDF0101).
    std::vector<int> Tail(size_t n) const {
        const auto log = drive_->Log();
        std::vector<int> out;
        for (size_t i = log.size() > n ? log.size() - n : 0; i < log.size(); ++i) {
            const Cdb12& c = log[i].Cdb;
            out.push_back(c[0] == 0xDF || c[0] == 0xF3 ? c[0] << 16 | c[1] << 8 | c[2] : c[0]);
        }
        return out;
    }
    int Markers(const BlerSampleList& list) const {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](const BlerSample& s) {
            return s.Count1 == kUnreadableCount && s.Count2 == kUnreadableCount;
        }));
    }

    RecordingReporter reporter_;
    std::atomic<int32_t> samples_{-1};
    std::atomic<int32_t> errors_{-1};
    BlerSampleList cd_, pipo_;
    BlerSingleSampleList pi_, po_;
    std::unique_ptr<BlerThread> thread_;
};

}  // namespace velkor
