// ATIP/ADIP scan tests: a simulated drive, a recording reporter and the sample list, a worker run
// to its end, and ways to script what the drive's vendor commands answer.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engines/AtipThread.h"
#include "support/RecordingReporter.h"
#include "support/SimDriveFixture.h"

namespace velkor {

// Also lets a test act on a status text as the worker shows it.
class StatusHookReporter : public RecordingReporter {
public:
    void SetStatus(const std::string& text) override {
        RecordingReporter::SetStatus(text);
        if (OnStatus) OnStatus(text);
    }
    std::function<void(const std::string&)> OnStatus;
};

class AtipFixture : public SimDriveFixture {
protected:
    using Answer = std::function<std::optional<SimAnswer>(SimDrive&, const ScsiRequest&)>;

    // Runs a scan of [start, end) to its end; `started` may reach the thread (to stop it later).
    void Run(uint32_t start, uint32_t end, std::function<void(AtipThread&)> started = {}) {
        reporter_ = std::make_unique<StatusHookReporter>();
        list_.clear();
        Prm.Device = device_.get();
        Prm.Reporter = reporter_.get();
        Prm.List = &list_;
        Prm.StartLBA = start;
        Prm.EndLBA = end;
        AtipThread thread(&Prm);
        thread_ = &thread;
        if (started) started(thread);
        thread.Start();
        thread.WaitFor();
        thread_ = nullptr;
    }

    // Answers DF commands through `answer` first; nullopt passes a command on to the drive.
    void InterceptDf(Answer answer) { Intercept(0xDF, std::move(answer)); }
    void Intercept(uint8_t opcode, Answer answer) {
        SimDrive::Handler next = drive_->HandlerFor(opcode);
        drive_->Handle(opcode, [next, answer](SimDrive& d, const ScsiRequest& r) -> SimAnswer {
            if (auto a = answer(d, r)) return *a;
            return next(d, r);
        });
    }
    static bool IsDf(const ScsiRequest& r, uint8_t sub, int p1 = -1) {
        return r.Cdb[0] == 0xDF && r.Cdb[1] == sub && (p1 < 0 || r.Cdb[2] == p1);
    }
    static SimAnswer Reply(const ScsiRequest& r, std::vector<uint8_t> bytes) {
        bytes.resize(128, 0);
        return SimAnswer::Good(SimDrive::Reply(r, bytes.data(), bytes.size()));
    }
    // The pickup reports these positions (LBAs on a CD, ADIP addresses on a DVD), then its own.
    void ScriptPositions(std::vector<int32_t> positions, bool dvd) {
        auto queue = std::make_shared<std::deque<int32_t>>(positions.begin(), positions.end());
        InterceptDf([queue, dvd](SimDrive&, const ScsiRequest& r) -> std::optional<SimAnswer> {
            if (!IsDf(r, 0x82, 0x09) || queue->empty()) return std::nullopt;
            const int32_t at = queue->front();
            queue->pop_front();
            if (dvd) return Reply(r, {uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)});
            const Msf m = Msf::FromLba(at);
            return Reply(r, {uint8_t(BinToBCD(m.Minutes)), uint8_t(BinToBCD(m.Seconds)), uint8_t(BinToBCD(m.Frames))});
        });
    }

    // The command blocks the drive got with this opcode (and DF sub-command), in order.
    std::vector<Cdb12> Sent(uint8_t opcode, int sub = -1) const {
        std::vector<Cdb12> out;
        for (const SimCommand& c : drive_->Log())
            if (c.Cdb[0] == opcode && (sub < 0 || c.Cdb[1] == sub)) out.push_back(c.Cdb);
        return out;
    }
    static uint32_t LbaOf(const Cdb12& cdb) {
        return uint32_t{cdb[2]} << 24 | uint32_t{cdb[3]} << 16 | uint32_t{cdb[4]} << 8 | cdb[5];
    }
    // The last DF command ended the drive's scan mode.
    bool EndedScanMode() const {
        const auto df = Sent(0xDF);
        return !df.empty() && df.back()[1] == 0x01 && df.back()[2] == 0x01;
    }

    AtipParam Prm;
    std::unique_ptr<StatusHookReporter> reporter_ = std::make_unique<StatusHookReporter>();
    AtipSampleList list_;
    AtipThread* thread_ = nullptr;
};

}  // namespace velkor
