/*
 * Tests of the chart pop-up menus of the main window's BLER and ATIP charts. Each test fills the
 * BLER page with BlerResult, runs a menu handler directly and checks the series, counter labels,
 * axes and colours it leaves. The recording desktop answers the handlers' input, colour and
 * message boxes from the queues a test fills beforehand; when no answer is queued, the handler
 * sees a cancel. The window keeps its state between steps of one test, so each step builds on the
 * previous one.
 */
#include "support/MainWindowFixture.h"

#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <qcustomplot.h>

namespace velkor::test {
namespace {

using ui::ChartSeries;

// Copies a series' points in order, so a whole series can be compared with one expectation.
std::vector<double> Values(const ChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.Count(); ++i) v.push_back(s.Value(i));
    return v;
}

class ChartMenuTest : public MainWindowTest {
protected:
    ChartMenuTest() { MakeWindow(); }

    // The BLER page after a CD test: series, lists and counter labels agree.
    void BlerResult(const std::vector<int32_t>& c1, const std::vector<int32_t>& c2) {
        ui::TfrmMain& w = *window_;
        // The shorter list is padded with zeros, one sample per 75 sectors: for c1 {1,1} and c2
        // {5,9,9,2} there are four samples, t1 = 2 and t2 = 25.
        auto list = std::make_unique<BlerSampleList>();
        int64_t t1 = 0, t2 = 0;
        for (size_t i = 0; i < std::max(c1.size(), c2.size()); ++i) {
            const int32_t a = i < c1.size() ? c1[i] : 0, b = i < c2.size() ? c2[i] : 0;
            list->push_back({static_cast<int32_t>(i * 75), a, b});
            t1 += a;
            t2 += b;
        }
        w.BlerPrm.IsDVD = 0;
        w.BlerCDList = std::move(list);
        // Both charts are rebuilt from the list before the labels are set, so the labels hold the
        // list's sums.
        w.RebuildChart(0, true);
        w.RebuildChart(0, false);
        w.lblTotC10->setText(QString::number(t1));
        w.lblTotC20->setText(QString::number(t2));
    }
};

TEST_F(ChartMenuTest, DeleteTheHighestValueCorrectsMaximumTotalAndAverage) {
    ui::TfrmMain& w = *window_;
    BlerResult({1, 1}, {5, 9, 9, 2});
    w.cmdDelHighestC20Click();
    // Only one of the two 9s goes, and the total drops by it: 25 - 9 = 16.
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{5, 9, 2}));
    EXPECT_EQ(w.lblCurC20->text(), QStringLiteral("9"));
    EXPECT_EQ(w.lblTotC20->text(), QStringLiteral("16"));
    EXPECT_EQ(w.lblAvgC20->text(), QStringLiteral("4.00"));  // 16 / 4, the count before the deletion
    EXPECT_EQ(w.BLERSeries1->Count(), 4);  // split view: the upper series keeps its points

    // A chart recoloured after a deletion shows the point again; the labels keep their corrections.
    desktop_.ColorAnswers.push_back(QColor(255, 0, 0));
    // The rebuild after a recolour redraws from the list, which still holds the deleted sample.
    w.cmdSetLineColorC20Click();
    EXPECT_EQ(w.Bler2Color, 0x0000FFu);  // red as 0x00BBGGRR
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{5, 9, 9, 2}));
    EXPECT_EQ(w.lblTotC20->text(), QStringLiteral("16"));
    EXPECT_EQ(w.BLERSeries2->At(0).Color, 0x0000FFu);
}

TEST_F(ChartMenuTest, AveragesFromTenThousandOnAreScientificAndEmptySeriesStayAlone) {
    ui::TfrmMain& w = *window_;
    BlerResult({30000, 1}, {});
    // The label is overwritten so the result shows the handler subtracts from the shown total:
    // 50001 - 30000 = 20001, and 20001 / 2 = 10000.5 prints as 1.000E+04.
    w.lblTotC10->setText(QStringLiteral("50001"));
    w.cmdDelHighestC10Click();
    EXPECT_EQ(w.lblTotC10->text(), QStringLiteral("20001"));
    EXPECT_EQ(w.lblAvgC10->text(), QStringLiteral("1.000E+04"));

    BlerResult({}, {});
    w.lblCurC10->setText(QStringLiteral("x"));
    // With no samples there is nothing to delete and the label keeps its text.
    w.cmdDelHighestC10Click();
    EXPECT_EQ(w.lblCurC10->text(), QStringLiteral("x"));
}

TEST_F(ChartMenuTest, RemoveSpikeOnlyForEqualMaximaAbove180) {
    struct Case {
        int32_t m1, m2;
        int left1, left2;
    };
    for (const Case c : {Case{181, 181, 2, 2}, Case{181, 180, 3, 3}, Case{180, 180, 3, 3}}) {
        for (bool combined : {false, true}) {
            // A fresh window each time, so one case's removal does not carry into the next.
            MakeWindow();
            ui::TfrmMain& w = *window_;
            BlerResult({3, c.m1, 4}, {c.m2, 2, 1});
            if (combined) w.cmdCombineClick();
            // Only 181/181 removes a point from each series (3 to 2); with maxima that differ or
            // do not exceed 180, all points stay.
            w.RemoveSpike();
            EXPECT_EQ(w.BLERSeries1->Count(), c.left1) << c.m1 << "/" << c.m2 << " combined " << combined;
            EXPECT_EQ(w.BLERSeries2->Count(), c.left2) << c.m1 << "/" << c.m2 << " combined " << combined;
        }
    }
}

TEST_F(ChartMenuTest, CombinedDeleteTakesTheHighestOfBothSeriesAndCorrectsBothLabelSets) {
    ui::TfrmMain& w = *window_;
    BlerResult({3, 8}, {6, 1});
    w.cmdCombineClick();
    // Each series drops its own highest point, and each total drops by it: 11 - 8 = 3 and 7 - 6 =
    // 1.
    w.cmdDelHighestC10Click();
    EXPECT_EQ(Values(*w.BLERSeries1), (std::vector<double>{3}));
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{1}));
    EXPECT_EQ(w.lblTotC10->text(), QStringLiteral("3"));
    EXPECT_EQ(w.lblTotC20->text(), QStringLiteral("1"));
}

TEST_F(ChartMenuTest, ErrorValueAnswers) {
    ui::TfrmMain& w = *window_;
    w.BlerErrorValue = 1;
    BlerResult({kUnreadableCount, 5}, {kUnreadableCount, 5});
    struct Case {
        const char* answer;  // nullptr: cancelled
        int value;
        bool rebuilt;
    };
    // 4294967298 is 2^32 + 2 and ends as 2; "abc" and the empty answer are refused with a box and
    // keep the previous -3.
    for (const Case c : {Case{nullptr, 1, true}, Case{"7", 7, true}, Case{"4294967298", 2, true}, Case{"-3", -3, true},
                         Case{"abc", -3, false}, Case{"", -3, false}}) {
        // Dropping a point lets a rebuild be seen: the count is back at 2 only when the chart was
        // rebuilt.
        w.BLERSeries1->Delete(1);  // a rebuild brings it back
        if (c.answer) desktop_.InputAnswers.push_back(QString::fromLatin1(c.answer));
        desktop_.Boxes.clear();
        w.cmdSetErrValueC10Click();
        EXPECT_EQ(w.BlerErrorValue, c.value) << (c.answer ? c.answer : "cancel");
        EXPECT_EQ(w.BLERSeries1->Count(), c.rebuilt ? 2 : 1) << (c.answer ? c.answer : "cancel");
        EXPECT_EQ(desktop_.Boxes.size(), c.rebuilt ? 0u : 1u);
        if (c.rebuilt) {
            // The unreadable sample at index 0 is drawn at the error value in both series.
            EXPECT_EQ(w.BLERSeries1->Value(0), c.value);
            EXPECT_EQ(w.BLERSeries2->Value(0), c.value);
        }
    }
    EXPECT_EQ(desktop_.InputPrompts.back(), QStringLiteral("Please input the value for error reading : "));
}

TEST_F(ChartMenuTest, YAxisMaximum) {
    ui::TfrmMain& w = *window_;
    QCustomPlot* chart = w.chBLER1;
    // Unticking "Auto Y axis" makes the maximum settable; ticking it again fits the axes.
    w.cmdAutoYC10->setChecked(false);
    w.cmdAutoYC10Click();
    EXPECT_TRUE(w.cmdSetYMaxC10->isEnabled());

    chart->yAxis->setRange(0, 143.5);
    w.cmdSetYMaxC10Click();  // cancelled: the offered default is taken
    EXPECT_EQ(desktop_.InputPrompts.back(), QStringLiteral("Please input the Y axis maximum : "));
    // 143.5 becomes 143 on both the left and the right axis.
    EXPECT_EQ(chart->yAxis->range().upper, 143.0);
    EXPECT_EQ(chart->yAxis2->range().upper, 143.0);

    struct Case {
        const char* answer;
        double upper;
        bool refused;
    };
    for (const Case c : {Case{"300", 300, false}, Case{"0", 300, true}, Case{"-5", 300, true}, Case{"x", 300, true},
                         Case{"5000000000", 2147483647.0, false}}) {
        desktop_.Boxes.clear();
        desktop_.InputAnswers.push_back(QString::fromLatin1(c.answer));
        w.cmdSetYMaxC10Click();
        EXPECT_EQ(chart->yAxis->range().upper, c.upper) << c.answer;
        EXPECT_EQ(desktop_.Boxes.size(), c.refused ? 1u : 0u) << c.answer;
    }

    // On a logarithmic axis the minimum is above 0, and a maximum below it is refused.
    w.cmdLogC10->setChecked(true);
    w.cmdLogC10Click();
    EXPECT_GT(chart->yAxis->range().lower, 0.0);
    // An answer of 0 would lie below the logarithmic minimum, so the upper bound must stay above
    // the lower.
    desktop_.InputAnswers.push_back(QStringLiteral("0"));
    w.cmdSetYMaxC10Click();
    EXPECT_GT(chart->yAxis->range().upper, chart->yAxis->range().lower);

    w.cmdAutoYC10->setChecked(true);
    w.cmdAutoYC10Click();
    EXPECT_FALSE(w.cmdSetYMaxC10->isEnabled());
}

TEST_F(ChartMenuTest, RightClickOpensTheChartsOwnMenu) {
    ui::TfrmMain& w = *window_;
    const std::pair<QCustomPlot*, QMenu*> charts[] = {
        {w.chBLER1, w.mnuPopC10}, {w.chBLER2, w.mnuPopC20}, {w.chATIP1, w.mnuPopC11}, {w.chATIP2, w.mnuPopC21}};
    for (auto [chart, menu] : charts) {
        emit chart->customContextMenuRequested(QPoint(20, 20));
        EXPECT_TRUE(menu->isVisible()) << chart->objectName().toStdString();
        // Hidden before the next chart, so each visibility check sees only its own menu.
        menu->hide();
    }
    // ATIP menus carry 6 actions and BLER menus 9.
    EXPECT_EQ(w.mnuPopC11->actions().size(), 6);
    EXPECT_EQ(w.mnuPopC10->actions().size(), 9);
}

TEST_F(ChartMenuTest, TitleMarksAndErrorColour) {
    ui::TfrmMain& w = *window_;
    ui::SetChartTitleText(w.chATIP1, QStringLiteral("CD-R\nATIP"));
    w.cmdSetTitleC11Click();  // cancelled: the title comes back as it was
    // The title comes back with a trailing line break added.
    EXPECT_EQ(ui::ChartTitleText(w.chATIP1), QStringLiteral("CD-R\nATIP\n"));
    desktop_.InputAnswers.push_back(QStringLiteral("One\nTwo"));
    w.cmdSetTitleC11Click();
    EXPECT_EQ(ui::ChartTitleText(w.chATIP1), QStringLiteral("One\nTwo\n"));

    w.cmdShowMarksC21->setChecked(true);
    w.cmdShowMarksC21Click();
    EXPECT_TRUE(w.ATIPSeries2->MarksVisible());

    w.BlerErrorValue = 1;
    BlerResult({kUnreadableCount}, {kUnreadableCount});
    desktop_.ColorAnswers.push_back(QColor(0, 0, 255));
    w.cmdSetErrColorC20Click();
    // Blue given as RGB is stored as 0xFF0000 in the 0x00BBGGRR order, and it colours the
    // unreadable point of both series.
    EXPECT_EQ(w.BlerErrorColor, 0xFF0000u);
    EXPECT_EQ(w.BLERSeries1->At(0).Color, 0xFF0000u);
    EXPECT_EQ(w.BLERSeries2->At(0).Color, 0xFF0000u);
    w.cmdSetErrColorC10Click();  // cancelled: nothing changes
    EXPECT_EQ(w.BlerErrorColor, 0xFF0000u);
}

}  // namespace
}  // namespace velkor::test
