// The four charts' pop-up menus and the removal of a spike after a BLER test.
#include "ui/main/TfrmMain.h"

#include "engines/EngineFormat.h"
#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"
#include "ui/common/IntegerText.h"
#include "ui/common/Desktop.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkor::ui {

// Gathers, for one chart index, the chart, its series, the colour field its bars are built with,
// its page and position, its pop-up menu's commands and (BLER only) its result labels, so one
// handler serves all four charts.
struct TfrmMain::ChartMenu {
    QCustomPlot* Chart;
    ChartSeries* Series;
    // Points at the form's own colour field, so writing through it changes the colour the next
    // rebuild uses.
    TColor* LineColor;
    // Page and Upper together tell RebuildChart and RedrawCharts which chart this is.
    int Page;
    bool Upper;
    QMenu* Popup;
    QAction* Log;
    QAction* Marks;
    QAction* AutoY;
    QAction* YMax;
    QLabel* Cur;  // the labels "Delete the highest value" corrects (BLER charts only)
    QLabel* Tot;
    QLabel* Avg;
};

namespace {

// A value truncated toward zero into 32 bits (clamped at the ends).
std::int64_t Truncate32(double value) {
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    const double t = std::trunc(value);
    // Written as a negated comparison so that NaN also lands here; for example, 3e9 gives
    // 2147483647, and -7.9 truncates to -7.
    if (!(t < static_cast<double>(kHighest))) return kHighest;
    if (!(t > static_cast<double>(kLowest))) return kLowest;
    return static_cast<std::int64_t>(t);
}

}  // namespace

// Index 0 is the upper BLER chart, 1 the lower BLER chart and 2 the upper ATIP chart; any other
// index falls to the lower ATIP chart. The ATIP entries carry null labels, so only 0 and 1 may
// reach DeleteHighest.
TfrmMain::ChartMenu TfrmMain::MenuOf(int chart) {
    switch (chart) {
    case 0:
        return {chBLER1, BLERSeries1, &Bler1Color, test_page::Bler, true, mnuPopC10, cmdLogC10, cmdShowMarksC10, cmdAutoYC10,
                cmdSetYMaxC10, lblCurC10, lblTotC10, lblAvgC10};
    case 1:
        return {chBLER2, BLERSeries2, &Bler2Color, test_page::Bler, false, mnuPopC20, cmdLogC20, cmdShowMarksC20, cmdAutoYC20,
                cmdSetYMaxC20, lblCurC20, lblTotC20, lblAvgC20};
    case 2:
        return {chATIP1, ATIPSeries1, &Atip1Color, test_page::Atip, true, mnuPopC11, cmdLogC11, cmdShowMarksC11, cmdAutoYC11,
                cmdSetYMaxC11, nullptr, nullptr, nullptr};
    default:
        return {chATIP2, ATIPSeries2, &Atip2Color, test_page::Atip, false, mnuPopC21, cmdLogC21, cmdShowMarksC21, cmdAutoYC21,
                cmdSetYMaxC21, nullptr, nullptr, nullptr};
    }
}

void TfrmMain::ConnectChartMenus() {
    for (int c = 0; c < 4; ++c) {
        const ChartMenu m = MenuOf(c);
        QMenu* popup = m.Popup;
        QCustomPlot* chart = m.Chart;
        // The menu opens at the clicked point mapped to screen coordinates; the signal fires only
        // for a chart whose context-menu policy is Qt::CustomContextMenu.
        connect(chart, &QWidget::customContextMenuRequested, this,
                [popup, chart](const QPoint& pos) { popup->popup(chart->mapToGlobal(pos)); });
    }
    // Binds one command's triggered signal to a member handler, given as a member pointer.
    auto on = [this](QAction* action, void (TfrmMain::*handler)()) {
        OnAction(action, &QAction::triggered, [this, handler] { (this->*handler)(); });
    };
    on(cmdSetTitleC10, &TfrmMain::cmdSetTitleC10Click);
    on(cmdSetTitleC20, &TfrmMain::cmdSetTitleC20Click);
    on(cmdSetTitleC11, &TfrmMain::cmdSetTitleC11Click);
    on(cmdSetTitleC21, &TfrmMain::cmdSetTitleC21Click);
    on(cmdSetLineColorC10, &TfrmMain::cmdSetLineColorC10Click);
    on(cmdSetLineColorC20, &TfrmMain::cmdSetLineColorC20Click);
    on(cmdSetLineColorC11, &TfrmMain::cmdSetLineColorC11Click);
    on(cmdSetLineColorC21, &TfrmMain::cmdSetLineColorC21Click);
    on(cmdLogC10, &TfrmMain::cmdLogC10Click);
    on(cmdLogC20, &TfrmMain::cmdLogC20Click);
    on(cmdLogC11, &TfrmMain::cmdLogC11Click);
    on(cmdLogC21, &TfrmMain::cmdLogC21Click);
    on(cmdShowMarksC10, &TfrmMain::cmdShowMarksC10Click);
    on(cmdShowMarksC20, &TfrmMain::cmdShowMarksC20Click);
    on(cmdShowMarksC11, &TfrmMain::cmdShowMarksC11Click);
    on(cmdShowMarksC21, &TfrmMain::cmdShowMarksC21Click);
    on(cmdAutoYC10, &TfrmMain::cmdAutoYC10Click);
    on(cmdAutoYC20, &TfrmMain::cmdAutoYC20Click);
    on(cmdAutoYC11, &TfrmMain::cmdAutoYC11Click);
    on(cmdAutoYC21, &TfrmMain::cmdAutoYC21Click);
    on(cmdSetYMaxC10, &TfrmMain::cmdSetYMaxC10Click);
    on(cmdSetYMaxC20, &TfrmMain::cmdSetYMaxC20Click);
    on(cmdSetYMaxC11, &TfrmMain::cmdSetYMaxC11Click);
    on(cmdSetYMaxC21, &TfrmMain::cmdSetYMaxC21Click);
    // Error colour, error value and "delete highest" exist only for the two BLER charts.
    on(cmdSetErrColorC10, &TfrmMain::cmdSetErrColorC10Click);
    on(cmdSetErrColorC20, &TfrmMain::cmdSetErrColorC20Click);
    on(cmdSetErrValueC10, &TfrmMain::cmdSetErrValueC10Click);
    on(cmdSetErrValueC20, &TfrmMain::cmdSetErrValueC20Click);
    on(cmdDelHighestC10, &TfrmMain::cmdDelHighestC10Click);
    on(cmdDelHighestC20, &TfrmMain::cmdDelHighestC20Click);
}

// The input box starts with the current title, and its result is set as the title unchecked.
void TfrmMain::SetTitle(int chart) {
    const ChartMenu m = MenuOf(chart);
    const QString text = CurrentDesktop().InputBox(this, Msg(34) + QStringLiteral(" ..."), Msg(35) + QStringLiteral(" : "),
                                                   ChartTitleText(m.Chart));
    SetChartTitleText(m.Chart, text);
}

// A cancelled dialog changes nothing. The chosen colour becomes the next dialog's starting colour
// and is stored through LineColor, and the rebuild re-adds every bar, because each bar is added
// with its own colour.
void TfrmMain::SetLineColor(int chart) {
    const std::optional<QColor> color = CurrentDesktop().PickColor(this, dialogColor_);
    if (!color) return;
    dialogColor_ = *color;
    const ChartMenu m = MenuOf(chart);
    *m.LineColor = ToTColor(*color);
    m.Series->SetColor(*m.LineColor);
    RebuildChart(m.Page, m.Upper);
}

void TfrmMain::SetLogarithmic(int chart) {
    const ChartMenu m = MenuOf(chart);
    SetChartLogarithmic(m.Chart, m.Log->isChecked());
    // A changed scale type needs the value axes refitted while automatic scaling is on.
    if (m.AutoY->isChecked()) FitValueAxes(m.Chart);
    m.Chart->replot();
}

void TfrmMain::SetMarks(int chart) {
    const ChartMenu m = MenuOf(chart);
    m.Series->SetMarksVisible(m.Marks->isChecked());
    // The series may be drawn in the upper chart of a combined page too.
    RedrawCharts(m.Page);
}

void TfrmMain::SetAutoY(int chart) {
    const ChartMenu m = MenuOf(chart);
    // A manual maximum only makes sense while automatic scaling is off.
    m.YMax->setEnabled(!m.AutoY->isChecked());
    if (m.AutoY->isChecked()) FitValueAxes(m.Chart);
    m.Chart->replot();
}

void TfrmMain::SetYMax(int chart) {
    const ChartMenu m = MenuOf(chart);
    const QString text = CurrentDesktop().InputBox(this, Msg(38) + QStringLiteral(" ..."), Msg(39) + QStringLiteral(" : "),
                                                   QString::number(ValueMaximumAsInt(m.Chart)));
    // Text that is not an integer only reports an error, and the axis keeps its maximum.
    const std::optional<std::int64_t> value = ParseInteger(text);
    if (!value) {
        ShowError(NotAnIntegerText(text));
        return;
    }
    // A typed maximum beyond the 32-bit range is taken as the largest 32-bit one.
    const std::int64_t clamped = std::clamp<std::int64_t>(*value, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max());
    // For example, 5000000000 is clamped to 2147483647 before this call.
    if (!SetValueMaximum(m.Chart, static_cast<double>(clamped))) {
        // 0, a negative value or one not above the axis' minimum would empty or invert the axis.
        ShowError(QStringLiteral("'%1' is not a valid axis maximum").arg(text));
        return;
    }
    m.Chart->replot();
}

// Removes the first point equal to the series maximum and corrects the labels: Cur shows the new
// maximum, Tot loses the removed value, and Avg is the new total over the count before removal.
// For example, with a total of 1000, 10 points and a highest of 300, Tot becomes 700 and Avg
// 70.00. Returns false when no point matches, as for an empty series.
bool TfrmMain::DeleteHighest(int chart) {
    const ChartMenu m = MenuOf(chart);
    ChartSeries* s = m.Series;
    const double highest = s->MaxValue();
    int found = -1;
    for (int i = 0; i < s->Count(); ++i) {
        if (s->Value(i) == highest) {
            found = i;
            break;
        }
    }
    if (found < 0) return false;
    // Taken before Delete, because the maximum changes once the point is gone.
    const std::int64_t old = Truncate32(highest);
    const int before = s->Count();
    s->Delete(found);
    m.Cur->setText(QString::number(Truncate32(s->MaxValue())));
    const std::optional<std::int64_t> total = ParseInteger(m.Tot->text());
    if (!total) {
        ShowError(NotAnIntegerText(m.Tot->text()));
        // The point is already gone and Cur already updated, so the result is still true; only Tot
        // and Avg stay as they were.
        return true;
    }
    m.Tot->setText(QString::number(*total - old));
    // before is at least 1 here, since a point was found, so the division never divides by zero.
    m.Avg->setText(QString::fromStdString(FloatToStrF(static_cast<double>(*total - old) / before, ffFixed, 4, 2)));
    return true;
}

// Acts only when both BLER series share the same maximum and it exceeds 180, i.e. one spike shows
// in both counters.
void TfrmMain::RemoveSpike() {
    const double m1 = BLERSeries1->MaxValue();
    const double m2 = BLERSeries2->MaxValue();
    if (!(m1 == m2 && m1 > 180.0)) return;
    // In the combined view the upper chart's command already takes the lower series' point.
    cmdDelHighestC10Click();
    // When the lower chart is hidden, the line above has already removed its point.
    if (!chBLER2->isHidden()) cmdDelHighestC20Click();
}

void TfrmMain::cmdSetTitleC10Click() { SetTitle(0); }
void TfrmMain::cmdSetTitleC20Click() { SetTitle(1); }
void TfrmMain::cmdSetTitleC11Click() { SetTitle(2); }
void TfrmMain::cmdSetTitleC21Click() { SetTitle(3); }
void TfrmMain::cmdSetLineColorC10Click() { SetLineColor(0); }
void TfrmMain::cmdSetLineColorC20Click() { SetLineColor(1); }
void TfrmMain::cmdSetLineColorC11Click() { SetLineColor(2); }
void TfrmMain::cmdSetLineColorC21Click() { SetLineColor(3); }
void TfrmMain::cmdLogC10Click() { SetLogarithmic(0); }
void TfrmMain::cmdLogC20Click() { SetLogarithmic(1); }
void TfrmMain::cmdLogC11Click() { SetLogarithmic(2); }
void TfrmMain::cmdLogC21Click() { SetLogarithmic(3); }
void TfrmMain::cmdShowMarksC10Click() { SetMarks(0); }
void TfrmMain::cmdShowMarksC20Click() { SetMarks(1); }
void TfrmMain::cmdShowMarksC11Click() { SetMarks(2); }
void TfrmMain::cmdShowMarksC21Click() { SetMarks(3); }
void TfrmMain::cmdAutoYC10Click() { SetAutoY(0); }
void TfrmMain::cmdAutoYC20Click() { SetAutoY(1); }
void TfrmMain::cmdAutoYC11Click() { SetAutoY(2); }
void TfrmMain::cmdAutoYC21Click() { SetAutoY(3); }
void TfrmMain::cmdSetYMaxC10Click() { SetYMax(0); }
void TfrmMain::cmdSetYMaxC20Click() { SetYMax(1); }
void TfrmMain::cmdSetYMaxC11Click() { SetYMax(2); }
void TfrmMain::cmdSetYMaxC21Click() { SetYMax(3); }

// One error colour serves both BLER charts, so both are rebuilt.
void TfrmMain::cmdSetErrColorC10Click() {
    const std::optional<QColor> color = CurrentDesktop().PickColor(this, dialogColor_);
    if (!color) return;
    dialogColor_ = *color;
    BlerErrorColor = ToTColor(*color);
    RebuildChart(test_page::Bler, true);
    RebuildChart(test_page::Bler, false);
}

void TfrmMain::cmdSetErrColorC20Click() { cmdSetErrColorC10Click(); }

void TfrmMain::cmdSetErrValueC20Click() {
    const QString text = CurrentDesktop().InputBox(this, Msg(36) + QStringLiteral(" ..."), Msg(37) + QStringLiteral(" : "),
                                                   QString::number(BlerErrorValue));
    const std::optional<std::int64_t> value = ParseInteger(text);
    if (!value) {
        ShowError(NotAnIntegerText(text));
        return;
    }
    // Keeps the low 32 bits of the typed value: 4294967295 becomes -1, and 4294967296 becomes 0.
    BlerErrorValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*value)));
    RebuildChart(test_page::Bler, true);
    RebuildChart(test_page::Bler, false);
}

void TfrmMain::cmdSetErrValueC10Click() { cmdSetErrValueC20Click(); }

void TfrmMain::cmdDelHighestC10Click() {
    DeleteHighest(0);
    // With the lower chart hidden (combined view), its series loses its highest point too, and
    // that handler does the redraw; otherwise the redraw happens here.
    if (chBLER2->isHidden()) cmdDelHighestC20Click();
    else RedrawCharts(test_page::Bler);
}

void TfrmMain::cmdDelHighestC20Click() {
    DeleteHighest(1);
    RedrawCharts(test_page::Bler);
}

}  // namespace velkor::ui
