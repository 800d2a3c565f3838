// Page layout: absolute geometry inside pnlBG, the side pages following the test page, and
// the combined view of a page's two charts.
#include "ui/main/TfrmMain.h"

#include "platform/MessagePump.h"
#include "ui/main/PageControl.h"
#include "ui/charts/SeriesBars.h"

#include <QResizeEvent>
#include <QTabWidget>

#include <qcustomplot.h>

#include <algorithm>

namespace velkor::ui {
namespace {

// Width and height are clamped at zero, so a background narrower than the setting page, for
// example, sizes a widget to nothing instead of passing Qt a negative size.
void SetGeometry(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// The page height less three 5-pixel gaps (above, between, below), split in two: a 415-pixel page
// gives two 200-pixel charts.
int HalfChart(int pageHeight) { return std::max(0, (pageHeight - 15) / 2); }

}  // namespace

void TfrmMain::LayoutPanels() {
    const int bgWidth = pnlBG->width();
    const int bgHeight = pnlBG->height();
    const int settingWidth = pgSetting->width();
    // pgFun fills the left side: 5 at its left, 5 before pgSetting and 5 after it make the 15.
    SetGeometry(pgFun, 5, 5, bgWidth - settingWidth - 15, bgHeight - 10);
    SetGeometry(pgSetting, bgWidth - settingWidth - 5, 5, settingWidth, pgSetting->height());
    // pgInfo starts 5 below pgSetting and stops 5 above the bottom: 5 + setting height + 5 + 5 is
    // the 15 taken off.
    SetGeometry(pgInfo, pgSetting->x(), pgSetting->y() + pgSetting->height() + 5, pgInfo->width(),
                bgHeight - pgSetting->height() - 15);

    const QSize page = pgFun->PageSize();
    // The upper chart is placed first because the lower one starts 5 below the upper's new bottom
    // edge.
    for (auto [upper, lower] : {std::pair{chBLER1, chBLER2}, std::pair{chATIP1, chATIP2}}) {
        SetGeometry(upper, 5, 5, page.width() - 10, HalfChart(page.height()));
        SetGeometry(lower, 5, upper->y() + upper->height() + 5, page.width() - 10, HalfChart(page.height()));
    }
    SetGeometry(chPERF, 5, 5, page.width() - 10, page.height() - 10);
    // pgFunChange then sets the side pages' heights for the active page, replacing the ones set
    // above.
    pgFunChange();
}

void TfrmMain::FormResize() { LayoutPanels(); }

void TfrmMain::pgFunChange() {
    const int active = pgFun->currentIndex();
    for (int i = 0; i < pgFun->count(); ++i) {
        // The side pages hold one tab per pgFun page, in the same order, and only the active
        // page's tab is shown.
        pgSetting->setTabVisible(i, i == active);
        pgInfo->setTabVisible(i, i == active);
    }
    // On the performance page pgSetting grows by 75 and pgInfo moves down and shrinks by 75, so
    // pgInfo's bottom edge stays put.
    const int extra = active == test_page::Performance ? 75 : 0;
    SetGeometry(pgSetting, pgSetting->x(), pgSetting->y(), pgSetting->width(), SettingHeight + extra);
    SetGeometry(pgInfo, pgInfo->x(), InfoTop + extra, pgInfo->width(), InfoHeight - extra);
    pgSetting->setCurrentIndex(active);
    pgInfo->setCurrentIndex(active);
    ProcessMessages();
}

void TfrmMain::cmdCombineClick() {
    const int active = pgFun->currentIndex();
    if (!test_page::IsScan(active)) return;
    QCustomPlot* upper = active == test_page::Bler ? chBLER1 : chATIP1;
    QCustomPlot* lower = active == test_page::Bler ? chBLER2 : chATIP2;
    SeriesBars* combined = active == test_page::Bler ? combinedBLER_ : combinedATIP_;
    if (lower->isHidden()) return;
    // The upper chart grows by the lower chart's height plus the 5-pixel gap, reaching the lower
    // chart's bottom edge.
    upper->resize(upper->width(), upper->height() + lower->height() + 5);
    lower->hide();
    // The lower series leaves its own chart and is drawn in the upper one.
    if (auto* own = dynamic_cast<SeriesBars*>(lower->plottable(0))) own->setVisible(false);
    combined->setVisible(true);
    // The axes take in the lower series' bars.
    RedrawCharts(active, true);
}

void TfrmMain::cmdSplitClick() {
    const int active = pgFun->currentIndex();
    if (!test_page::IsScan(active)) return;
    QCustomPlot* upper = active == test_page::Bler ? chBLER1 : chATIP1;
    QCustomPlot* lower = active == test_page::Bler ? chBLER2 : chATIP2;
    SeriesBars* combined = active == test_page::Bler ? combinedBLER_ : combinedATIP_;
    if (!lower->isHidden()) return;
    // The half height is worked out from the current page size, so a resize while the charts were
    // combined is taken into account.
    upper->resize(upper->width(), HalfChart(pgFun->PageSize().height()));
    lower->show();
    combined->setVisible(false);
    if (auto* own = dynamic_cast<SeriesBars*>(lower->plottable(0))) own->setVisible(true);
    RedrawCharts(active, true);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the layout and the progress panel follow the new size.
    Form::resizeEvent(event);
    FormResize();
    FitProgressPanel();
}

}  // namespace velkor::ui
