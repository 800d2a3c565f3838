// The main window as a running test sees it: one reporter per test page. Labels are set inside
// hand-overs (the worker waits for them); status texts, chart points and the completion are
// queued to the window's thread without waiting. Nothing here touches a widget off that thread.
#pragma once

#include "engines/EngineReporter.h"

#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;

namespace velkor {
class HandOverQueue;
}

namespace velkor::ui {

class TfrmMain;

class PageReporter final : public EngineReporter {
public:
    PageReporter(TfrmMain& window, HandOverQueue& queue, int page) : window_(window), queue_(queue), page_(page) {}

    void Synchronize(const std::function<void()>& handOver) override;
    void SetLabel(std::string_view name, const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void AddChartPoint(int series, double value, const std::string& label, uint32_t color) override;
    void ThreadDone(const EngineResult& result) override;

    // Told the name of a label the page does not show: an engine's write that would go nowhere.
    // Debug builds stop on it and the tests fail the test; otherwise the write is dropped.
    // Returns the handler it replaces.
    using MissHandler = void (*)(std::string_view name);
    static MissHandler SetMissHandler(MissHandler handler);

private:
    void AddPointNow(int series, double value, const QString& label, uint32_t color);
    // The page's label an engine names, looked up among the window's components once per name
    // (a scan sets a dozen labels per sample).
    QLabel* LabelNamed(std::string_view name);

    TfrmMain& window_;
    HandOverQueue& queue_;
    int page_;
    std::vector<std::pair<std::string, QLabel*>> labels_;
};

}  // namespace velkor::ui
