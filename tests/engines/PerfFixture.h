// Runs the performance worker on a simulated drive and records what it reports.
#pragma once

#include <memory>
#include <vector>

#include "engines/PerfThread.h"
#include "support/PressedDisc.h"
#include "support/RecordingReporter.h"
#include "support/SimDriveFixture.h"

namespace velkor {

class PerfFixture : public SimDriveFixture {
protected:
    // Runs one worker to its end; the reporter starts afresh.
    std::unique_ptr<PerfThread> Run(PerfParam param) {
        reporter_ = std::make_unique<RecordingReporter>();
        param.Device = device_.get();
        param.Reporter = reporter_.get();
        auto thread = std::make_unique<PerfThread>(&param);
        if (onHandOver_) reporter_->OnHandOver = [this, t = thread.get()] { onHandOver_(*t); };
        thread_ = thread.get();
        thread->Start();
        thread->WaitFor();
        thread_ = nullptr;
        return thread;
    }
    static PerfParam Kind(int32_t kind) {
        PerfParam p;
        p.TestKind = kind;
        return p;
    }
    // The command blocks of one opcode the drive got, by their LBA (bytes 2-5).
    std::vector<uint32_t> LbasOf(uint8_t opcode) const {
        std::vector<uint32_t> lbas;
        for (const SimCommand& c : drive_->Log())
            if (c.Cdb[0] == opcode)
                lbas.push_back(uint32_t{c.Cdb[2]} << 24 | uint32_t{c.Cdb[3]} << 16 | uint32_t{c.Cdb[4]} << 8 | c.Cdb[5]);
        return lbas;
    }

    std::unique_ptr<RecordingReporter> reporter_ = std::make_unique<RecordingReporter>();
    // Called at every hand-over with the worker (to stop it there).
    std::function<void(PerfThread&)> onHandOver_;
    // The worker while Run runs it (a drive hook may stop it inside a command).
    PerfThread* thread_ = nullptr;
};

}  // namespace velkor
