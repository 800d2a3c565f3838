// The engines' reports reach the window through its hand-over queue, drained on its thread.
#include "ui/main/PageReporter.h"
#include "ui/main/TfrmMain.h"

#include "engines/AtipThread.h"
#include "engines/HandOverQueue.h"
#include "engines/PerfThread.h"
#include "ui/charts/SeriesBars.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QThread>

#include <atomic>

#include <qcustomplot.h>

namespace velkor::ui {
namespace {

bool OnWindowThread(const QObject* window) { return QThread::currentThread() == window->thread(); }

void AssertOnMiss([[maybe_unused]] std::string_view name) {
    Q_ASSERT_X(false, "PageReporter::SetLabel", "an engine wrote a label the page does not show");
}

std::atomic<PageReporter::MissHandler> missHandler{&AssertOnMiss};

// Drain requests made so far, by any window. Qt's event queue delivers a request on the window's
// thread and frees it there, after the post; ThreadSanitizer cannot see that order (Qt is not
// built for it) and takes the worker's allocation and the window thread's reads and free for a
// race. The count shows it the same order in code it sees: raised (release) by the worker once
// the request is made, read (acquire) on the window's thread before a request is touched.
std::atomic<unsigned> drainsRequested{0};

void SeeRequestsMade() { static_cast<void>(drainsRequested.load(std::memory_order_acquire)); }

// A worker's request that the window drain its hand-over queue.
class DrainRequest final : public QEvent {
public:
    static Type Kind() {
        static const auto kind = static_cast<Type>(registerEventType());
        return kind;
    }
    // Qt owns the request once posted, and frees it delivered or not.
    static void Post(QObject* window) {
        auto* request = new DrainRequest;
        drainsRequested.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(window, request);
    }
    ~DrainRequest() override { SeeRequestsMade(); }
    DrainRequest(const DrainRequest&) = delete;
    DrainRequest& operator=(const DrainRequest&) = delete;

private:
    DrainRequest() : QEvent(Kind()) {}
};

}  // namespace

void PageReporter::Synchronize(const std::function<void()>& handOver) { queue_.Run(handOver); }

void PageReporter::SetLabel(std::string_view name, const std::string& text) {
    Q_ASSERT_X(OnWindowThread(&window_), "PageReporter::SetLabel", "a label set off the window's thread");
    if (QLabel* label = LabelNamed(name)) label->setText(QString::fromStdString(text));
    else missHandler.load()(name);
}

PageReporter::MissHandler PageReporter::SetMissHandler(MissHandler handler) {
    return missHandler.exchange(handler ? handler : &AssertOnMiss);
}

QLabel* PageReporter::LabelNamed(std::string_view name) {
    for (const auto& [known, label] : labels_)
        if (known == name) return label;
    // The engines name a page's label without the page digit ("lblCurC1" is lblCurC10 on the
    // BLER page); the performance page's names are whole.
    const QString base = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QObject* target = window_.FindComponent(base + QString::number(page_));
    if (!target) target = window_.FindComponent(base);
    auto* label = qobject_cast<QLabel*>(target);
    labels_.emplace_back(name, label);
    return label;
}

void PageReporter::SetStatus(const std::string& text) {
    TfrmMain* window = &window_;
    queue_.Post([window, status = QString::fromStdString(text)] { window->SetStatus(status); });
}

void PageReporter::AddChartPoint(int series, double value, const std::string& label, uint32_t color) {
    queue_.Post([this, series, value, text = QString::fromStdString(label), color] {
        AddPointNow(series, value, text, color);
    });
}

void PageReporter::AddPointNow(int series, double value, const QString& label, uint32_t color) {
    Q_ASSERT(OnWindowThread(&window_));
    TfrmMain& w = window_;
    if (page_ == test_page::Performance) {
        w.perfLabels_->AddLabelled(value, label, 0);
        w.PERFSeries->addData(w.perfLabels_->Count() - 1, value);
        w.FitRateAxes();
        w.chPERF->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    ChartSeries* target = page_ == test_page::Bler ? (series == 1 ? w.BLERSeries1 : w.BLERSeries2)
                                     : (series == 1 ? w.ATIPSeries1 : w.ATIPSeries2);
    target->AddLabelled(value, label, FromRgb(color));
    w.RedrawCharts(page_, true, true);
}

void PageReporter::ThreadDone(const EngineResult& result) {
    TfrmMain* window = &window_;
    queue_.Post([window, result] { window->ThreadDone(result); });
}

void TfrmMain::MakeReporters() {
    // Runs on the posting thread: asks the window's event loop to drain the queue.
    handOvers_ = std::make_unique<HandOverQueue>([this] { DrainRequest::Post(this); });
    for (int page = 0; page < test_page::Count; ++page) reporters_[page] = std::make_unique<PageReporter>(*this, *handOvers_, page);
    perfLabels_ = new ChartSeries(this);
    chPERF->xAxis->setTicker(QSharedPointer<AddressTicker>::create(perfLabels_));
}

void TfrmMain::customEvent(QEvent* event) {
    SeeRequestsMade();
    if (event->type() != DrainRequest::Kind()) return Form<QMainWindow>::customEvent(event);
    if (handOvers_) handOvers_->RunPending();  // else gone to a worker left behind at close
}

void TfrmMain::ClearPerfChart() {
    perfLabels_->Clear();
    PERFSeries->data()->clear();
    FitRateAxes();
    chPERF->replot();
}

EngineReporter* TfrmMain::Reporter(int page) {
    return test_page::IsTest(page) ? reporters_[static_cast<std::size_t>(page)].get() : nullptr;
}

void TfrmMain::CloseHandOvers() {
    if (handOvers_) handOvers_->Close();
}

}  // namespace velkor::ui
