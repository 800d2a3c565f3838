#include "support/MainWindowFixture.h"

#include "ui/ChartSeries.h"

#include <qcustomplot.h>

namespace velkor::test {
namespace {

class LayoutTest : public MainWindowTest {
protected:
    LayoutTest() {
        MakeWindow();
        SizeClientPanel(792, 525);
    }
    int PageHeight() const { return window_->pgFun->PageSize().height(); }
};

TEST_F(LayoutTest, ClientPanelOf792x525PlacesThePagesAsComputed) {
    ui::TfrmMain& w = *window_;
    ASSERT_EQ(w.pnlBG->size(), QSize(792, 525));
    EXPECT_EQ(w.pgFun->geometry(), QRect(5, 5, 588, 515));
    EXPECT_EQ(w.pgSetting->geometry(), QRect(598, 5, 189, 305));
    EXPECT_EQ(w.pgInfo->pos(), QPoint(598, 310));
    EXPECT_EQ(w.pgInfo->height(), 200);
    const QSize page = w.pgFun->PageSize();
    EXPECT_EQ(w.tabBLER->size(), page);  // what Qt gives the page agrees with the computation
    const int half = (page.height() - 15) / 2;
    EXPECT_EQ(w.chBLER1->geometry(), QRect(5, 5, page.width() - 10, half));
    EXPECT_EQ(w.chBLER2->geometry(), QRect(5, 10 + half, page.width() - 10, half));
    EXPECT_EQ(w.chATIP2->geometry(), w.chBLER2->geometry());
    EXPECT_EQ(w.chPERF->geometry(), QRect(5, 5, page.width() - 10, page.height() - 10));
}

TEST_F(LayoutTest, SidePagesFollowTheTestPage) {
    ui::TfrmMain& w = *window_;
    struct Case {
        int page, settingHeight, infoTop, infoHeight;
    };
    for (const Case c : {Case{2, 380, 385, 125}, Case{0, 305, 310, 200}, Case{1, 305, 310, 200}}) {
        w.pgFun->setCurrentIndex(c.page);
        EXPECT_EQ(w.pgSetting->height(), c.settingHeight) << c.page;
        EXPECT_EQ(w.pgInfo->y(), c.infoTop) << c.page;
        EXPECT_EQ(w.pgInfo->height(), c.infoHeight) << c.page;
        EXPECT_EQ(w.pgSetting->currentIndex(), c.page);
        EXPECT_EQ(w.pgInfo->currentIndex(), c.page);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.pgSetting->isTabVisible(i), i == c.page);
            EXPECT_EQ(w.pgInfo->isTabVisible(i), i == c.page);
        }
    }
    EXPECT_FALSE(w.pgFun->isTabVisible(3));
}

TEST_F(LayoutTest, CombineDrawsTheLowerSeriesInTheUpperChartAndSplitPutsItBack) {
    ui::TfrmMain& w = *window_;
    w.chBLER1->resize(w.chBLER1->width(), 160);
    w.chBLER2->resize(w.chBLER2->width(), 160);
    w.BLERSeries2->Add(7, 0, 255);

    w.cmdCombineClick();
    EXPECT_EQ(w.chBLER1->height(), 325);
    EXPECT_TRUE(w.chBLER2->isHidden());
    // The upper chart now draws both series, each in its own colours.
    int drawn = 0;
    for (int i = 0; i < w.chBLER1->plottableCount(); ++i) drawn += w.chBLER1->plottable(i)->visible();
    EXPECT_EQ(drawn, 2);

    w.cmdCombineClick();  // already combined
    EXPECT_EQ(w.chBLER1->height(), 325);

    SizeClientPanel(792, 500);  // a layout gives the upper chart half the page, the lower stays hidden
    EXPECT_EQ(w.chBLER1->height(), (PageHeight() - 15) / 2);
    EXPECT_TRUE(w.chBLER2->isHidden());

    w.cmdSplitClick();
    EXPECT_FALSE(w.chBLER2->isHidden());
    EXPECT_EQ(w.chBLER1->height(), (PageHeight() - 15) / 2);
    EXPECT_EQ(w.BLERSeries2->Count(), 1);
    drawn = 0;
    for (int i = 0; i < w.chBLER1->plottableCount(); ++i) drawn += w.chBLER1->plottable(i)->visible();
    EXPECT_EQ(drawn, 1);
}

TEST_F(LayoutTest, CombineAndSplitOnThePerformancePageDoNothing) {
    ui::TfrmMain& w = *window_;
    w.pgFun->setCurrentIndex(2);
    const QRect before = w.chBLER1->geometry();
    w.cmdCombineClick();
    EXPECT_FALSE(w.chBLER2->isHidden());
    EXPECT_FALSE(w.chATIP2->isHidden());
    w.cmdSplitClick();
    EXPECT_EQ(w.chBLER1->geometry(), before);
}

TEST_F(LayoutTest, ANarrowWindowGivesNoNegativeSizes) {
    ui::TfrmMain& w = *window_;
    w.resize(200, 120);
    QApplication::processEvents();
    for (QWidget* c : {static_cast<QWidget*>(w.pgFun), static_cast<QWidget*>(w.pgInfo), static_cast<QWidget*>(w.chBLER1),
                       static_cast<QWidget*>(w.chBLER2), static_cast<QWidget*>(w.chPERF)}) {
        EXPECT_GE(c->width(), 0) << c->objectName().toStdString();
        EXPECT_GE(c->height(), 0) << c->objectName().toStdString();
    }
}

}  // namespace
}  // namespace velkor::test
