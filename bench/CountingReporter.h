// The window's side of a benchmarked test reduced to counting what it is handed; hand-overs run
// at once on the worker's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engines/EngineReporter.h"

namespace velkor {

class CountingReporter : public EngineReporter {
public:
    void Synchronize(const std::function<void()>& handOver) override {
        ++HandOvers;
        handOver();
    }
    void SetLabel(std::string_view, const std::string&) override {}
    void SetStatus(const std::string& text) override { LastStatus = text; }
    void AddChartPoint(int, double, const std::string&, uint32_t) override { ++Points; }
    void ThreadDone(const EngineResult&) override {}

    int64_t HandOvers = 0;
    int64_t Points = 0;
    std::string LastStatus;
};

}  // namespace velkor
