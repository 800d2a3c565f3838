/*
 * Checks the main window's layout at a client panel of 792x525: where the page controls and charts
 * sit, how the settings and status pages follow the test page, and how combining and splitting
 * reshape the two error-rate charts. Every test gets a fresh window already sized by the fixture's
 * constructor. PixelsOf finds a series in a drawn chart by counting pixels of its bar colour.
 */
#include "support/MainWindowFixture.h"

#include "ui/charts/ChartSeries.h"

#include <qcustomplot.h>

namespace velkor::test {
namespace {

class LayoutTest : public MainWindowTest {
protected:
    LayoutTest() {
        MakeWindow();
        SizeClientPanel(792, 525);
    }
};

TEST_F(LayoutTest, AClientPanelOf792x525PlacesThePagesAndCharts) {
    ui::TfrmMain& w = *window_;
    ASSERT_EQ(w.pnlBG->size(), QSize(792, 525));
    // 5 + 588 + 5 = 598, where the settings page starts; 598 + 189 leaves a 5 pixel margin to 792,
    // and 515 is 525 less 5 above and 5 below.
    EXPECT_EQ(w.pgFun->geometry(), QRect(5, 5, 588, 515));
    EXPECT_EQ(w.pgSetting->geometry(), QRect(598, 5, 189, 305));
    EXPECT_EQ(w.pgInfo->pos(), QPoint(598, 310));
    EXPECT_EQ(w.pgInfo->height(), 200);
    // The test page below its tabs, in the window's style and font.
    ASSERT_EQ(w.tabBLER->size(), QSize(586, 492));
    // Two charts of equal height, 5 apart, inside a 5 pixel margin; the performance chart alone.
    EXPECT_EQ(w.chBLER1->geometry(), QRect(5, 5, 576, 238));
    // 5 + 238 + 5 = 248; two 238 charts and three 5 pixel gaps take 491 of the page's 492.
    EXPECT_EQ(w.chBLER2->geometry(), QRect(5, 248, 576, 238));
    EXPECT_EQ(w.chATIP1->geometry(), QRect(5, 5, 576, 238));
    EXPECT_EQ(w.chATIP2->geometry(), QRect(5, 248, 576, 238));
    EXPECT_EQ(w.chPERF->geometry(), QRect(5, 5, 576, 482));
}

TEST_F(LayoutTest, SidePagesFollowTheTestPage) {
    ui::TfrmMain& w = *window_;
    struct Case {
        int page, settingHeight, infoTop, infoHeight;
    };
    // On the performance page the settings page grows to 380 and the status page starts at 385;
    // 385 + 125 = 510, the same bottom as 310 + 200 on the other pages.
    for (const Case c : {Case{2, 380, 385, 125}, Case{0, 305, 310, 200}, Case{1, 305, 310, 200}}) {
        w.pgFun->setCurrentIndex(c.page);
        EXPECT_EQ(w.pgSetting->height(), c.settingHeight) << c.page;
        EXPECT_EQ(w.pgInfo->y(), c.infoTop) << c.page;
        EXPECT_EQ(w.pgInfo->height(), c.infoHeight) << c.page;
        EXPECT_EQ(w.pgSetting->currentIndex(), c.page);
        EXPECT_EQ(w.pgInfo->currentIndex(), c.page);
        // Of each side control's four tabs, only the one of the current test page is visible.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.pgSetting->isTabVisible(i), i == c.page);
            EXPECT_EQ(w.pgInfo->isTabVisible(i), i == c.page);
        }
    }
    EXPECT_FALSE(w.pgFun->isTabVisible(3));
}

// The pixels of a chart, as drawn, in the given colour.
int PixelsOf(QCustomPlot* chart, QRgb colour) {
    // Converting to RGB32 makes pixel() comparable with a plain QRgb; only exact matches count, so
    // blended edge pixels do not.
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

TEST_F(LayoutTest, CombineDrawsTheLowerSeriesInTheUpperChartAndSplitPutsItBack) {
    ui::TfrmMain& w = *window_;
    constexpr ui::TColor kLowerBar = 0x40C080;
    const QRgb lowerBar = ui::FromTColor(kLowerBar).rgb();
    w.Bler2Color = kLowerBar;
    // Two samples, so the lower chart has bars in the chosen colour to look for.
    w.BlerCDList = std::make_unique<BlerSampleList>(BlerSampleList{{0, 4, 40}, {75, 5, 50}});
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    // 160 + 5 + 160 = 325, the combined height checked below.
    w.chBLER1->resize(w.chBLER1->width(), 160);
    w.chBLER2->resize(w.chBLER2->width(), 160);
    ASSERT_EQ(PixelsOf(w.chBLER1, lowerBar), 0);
    ASSERT_GT(PixelsOf(w.chBLER2, lowerBar), 0);

    w.cmdCombineClick();
    EXPECT_EQ(w.chBLER1->height(), 325);
    EXPECT_TRUE(w.chBLER2->isHidden());
    EXPECT_GT(PixelsOf(w.chBLER1, lowerBar), 0) << "the lower bar is drawn in the upper chart";

    // A second combine keeps 325 rather than adding the hidden chart's height again.
    w.cmdCombineClick();  // already combined
    EXPECT_EQ(w.chBLER1->height(), 325);

    SizeClientPanel(792, 500);  // a layout gives the upper chart half the page, the lower stays hidden
    // At 500 the page is 25 smaller, 467; (467 - 15) / 2 = 226.
    EXPECT_EQ(w.chBLER1->height(), 226);
    EXPECT_TRUE(w.chBLER2->isHidden());

    w.cmdSplitClick();
    EXPECT_FALSE(w.chBLER2->isHidden());
    EXPECT_EQ(w.chBLER1->height(), 226);
    EXPECT_EQ(w.chBLER2->height(), 226);
    // Both samples are still in the lower series after the split.
    EXPECT_EQ(w.BLERSeries2->Count(), 2);
    EXPECT_EQ(PixelsOf(w.chBLER1, lowerBar), 0) << "the lower bar left the upper chart";
    EXPECT_GT(PixelsOf(w.chBLER2, lowerBar), 0) << "the lower bar is back in its own chart";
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
    // A window smaller than the margins and gaps; processEvents lets the layout run before the
    // sizes are read.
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
