// The reporting interface for engine tests: hand-overs run at once on the worker's thread, and
// everything the engine reports is recorded in order. Read it after the worker ended (WaitFor).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/EngineReporter.h"

namespace velkor {

class RecordingReporter : public EngineReporter {
public:
    struct Label {
        std::string Name;
        std::string Text;
        int HandOver = 0;  // the hand-over that wrote it (1-based)
    };
    struct Point {
        int Series = 0;
        double Value = 0;
        std::string Text;
        uint32_t Color = 0;
    };

    void Synchronize(const std::function<void()>& handOver) override {
        {
            std::lock_guard lock(mutex_);
            ++HandOvers;
        }
        if (OnHandOver) OnHandOver();
        handOver();
    }
    void SetLabel(std::string_view name, const std::string& text) override {
        std::lock_guard lock(mutex_);
        Labels.push_back({std::string(name), text, HandOvers});
    }
    void SetStatus(const std::string& text) override {
        std::lock_guard lock(mutex_);
        Statuses.push_back(text);
    }
    void AddChartPoint(int series, double value, const std::string& text, uint32_t color) override {
        std::lock_guard lock(mutex_);
        Points.push_back({series, value, text, color});
    }
    void ThreadDone(const EngineResult& result) override {
        std::lock_guard lock(mutex_);
        ++DoneCount;
        Done = result;
    }

    // Forgets everything recorded (the hook stays).
    void Clear() {
        std::lock_guard lock(mutex_);
        HandOvers = 0;
        Labels.clear();
        Statuses.clear();
        Points.clear();
        Done.reset();
        DoneCount = 0;
    }

    // The texts a label got, in order.
    std::vector<std::string> TextsOf(std::string_view name) const {
        std::vector<std::string> out;
        for (const Label& l : Labels)
            if (l.Name == name) out.push_back(l.Text);
        return out;
    }
    // The last text of a label ("" when never written).
    std::string LastOf(std::string_view name) const {
        const auto texts = TextsOf(name);
        return texts.empty() ? std::string() : texts.back();
    }
    std::string LastStatus() const { return Statuses.empty() ? std::string() : Statuses.back(); }
    bool SawStatus(std::string_view text) const {
        return std::find(Statuses.begin(), Statuses.end(), text) != Statuses.end();
    }

    // Called at the start of every hand-over (a test may stop the worker there).
    std::function<void()> OnHandOver;

    int HandOvers = 0;
    std::vector<Label> Labels;
    std::vector<std::string> Statuses;
    std::vector<Point> Points;
    std::optional<EngineResult> Done;
    int DoneCount = 0;

private:
    std::mutex mutex_;
};

}  // namespace velkor
