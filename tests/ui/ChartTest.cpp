/*
 * Checks how the main window turns scan sample lists into chart series, axis labels, bar colours,
 * maximum labels and status texts. Each test puts sample lists on a window built by the fixture,
 * then calls RebuildChart for a page with true for the upper chart and false for the lower, and
 * reads the series back through the Values and Labels helpers. Page 0 fills the BLER series and
 * page 1 the ATIP series. The DVD flag and SameSums decide which lists feed each series. The last
 * test renders the combined chart to an image and checks which pixel columns show the lower
 * series' colour.
 */
#include "support/MainWindowFixture.h"

#include "ui/charts/ChartSeries.h"

#include <QLabel>
#include <QTabWidget>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velkor::test {
namespace {

using ui::ChartSeries;

// Sample count meaning unreadable. On a CD a sample becomes an error bar only when both of its
// counts equal it; on a DVD a single one is enough.
constexpr int32_t kMarker = kUnreadableCount;

// Values, axis texts and colours of a series, for compact comparisons.
std::vector<double> Values(const ChartSeries& s) {
    // Reads entries by index from 0 to Count()-1, so an empty series gives an empty vector and the
    // comparisons depend on order.
    std::vector<double> v;
    for (int i = 0; i < s.Count(); ++i) v.push_back(s.Value(i));
    return v;
}
std::vector<QString> Labels(const ChartSeries& s) {
    std::vector<QString> v;
    for (int i = 0; i < s.Count(); ++i) v.push_back(s.Label(i));
    return v;
}

// MSF labels add the 150-frame offset at 75 frames per second. 255 gives 405 frames, which is 5 s
// and 30 frames, so 00:05:30. 449850 gives 450000 frames, exactly 100 minutes, so the minutes
// field grows past two digits. 0xFFFFFF6A plus 150 wraps to 0 in 32 bits, giving 00:00:00. Hex
// labels are upper case, unpadded and end in h.
TEST(ChartLabels, CdTimeAndDvdHexOfAnAddress) {
    struct Case {
        uint32_t lba;
        const char* msf;
        const char* hex;
    };
    for (const Case c : {Case{0, "00:02:00", "0h"}, Case{255, "00:05:30", "FFh"}, Case{449850, "100:00:00", "6DD3Ah"},
                         Case{0xFFFFFF6A, "00:00:00", "FFFFFF6Ah"}}) {
        EXPECT_EQ(ui::MsfLabel(c.lba), QString::fromLatin1(c.msf)) << c.lba;
        EXPECT_EQ(ui::HexLabel(c.lba), QString::fromLatin1(c.hex)) << c.lba;
    }
}

class ChartTest : public MainWindowTest {
protected:
    // BlerErrorValue is the height given to bars whose counts are unreadable, and the expected
    // values below depend on it being 1.
    ChartTest() {
        MakeWindow();
        window_->BlerErrorValue = 1;  // the stored default
    }
};

// Only the sample at 75, with both counts unreadable, becomes an error bar. Both series get
// BlerErrorValue there and colour 0x8000 instead of Bler1Color. The sample at 225 keeps its lone
// marker as a plain count, which then shows as the upper maximum.
TEST_F(ChartTest, CdSamplesWithBothCountsUnreadableAreErrorBarsOutsideTheMaximum) {
    ui::TfrmMain& w = *window_;
    w.BlerPrm.IsDVD = 0;
    w.BlerCDList = std::make_unique<BlerSampleList>(
        BlerSampleList{{0, 4, 1}, {75, kMarker, kMarker}, {150, 12, 0}, {225, kMarker, 3}});
    // The upper chart is built from the first counts, the lower chart from the second.
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    EXPECT_EQ(Values(*w.BLERSeries1), (std::vector<double>{4, 1, 12, 2147483647.0}));
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{1, 1, 0, 3}));
    EXPECT_EQ(w.BLERSeries1->At(1).Color, 0x8000u);
    EXPECT_EQ(w.BLERSeries2->At(1).Color, 0x8000u);
    EXPECT_EQ(w.BLERSeries1->At(0).Color, w.Bler1Color);
    // On a CD one marker alone is a count like any other.
    EXPECT_EQ(w.lblCurC10->text(), QStringLiteral("2147483647"));
    EXPECT_EQ(w.lblCurC20->text(), QStringLiteral("3"));
    // Address 75 plus the 150-frame offset is 225 frames, which is 3 seconds.
    EXPECT_EQ(Labels(*w.BLERSeries1)[1], QStringLiteral("00:03:00"));
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
}

// With SameSums false, the separate PI and PO lists feed the upper and lower series and can differ
// in length. With it true, the paired PIPO list feeds both. On a DVD a lone marker turns into an
// error bar of BlerErrorValue, unlike on a CD.
TEST_F(ChartTest, DvdListsFollowTheSums) {
    ui::TfrmMain& w = *window_;
    w.BlerPrm.IsDVD = 1;
    w.BlerPIPOList = std::make_unique<BlerSampleList>(BlerSampleList{{16, 100, 100}});
    w.BlerPIList = std::make_unique<BlerSingleSampleList>(BlerSingleSampleList{{0, 9}, {255, kMarker}, {510, 30}});
    w.BlerPOList = std::make_unique<BlerSingleSampleList>(BlerSingleSampleList{{0, 2}});

    w.SameSums = false;
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    EXPECT_EQ(Values(*w.BLERSeries1), (std::vector<double>{9, 1, 30}));
    // Each label is the address in hex: 255 is FFh and 510 is 1FEh.
    EXPECT_EQ(Labels(*w.BLERSeries1), (std::vector<QString>{"0h", "FFh", "1FEh"}));
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{2}));
    EXPECT_EQ(w.lblCurC10->text(), QStringLiteral("30"));  // the marker is never the maximum

    w.SameSums = true;
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    EXPECT_EQ(Values(*w.BLERSeries1), (std::vector<double>{100}));
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{100}));
    EXPECT_EQ(Labels(*w.BLERSeries2), (std::vector<QString>{"10h"}));
}

// With no sample list, a rebuild still clears the series it targets but writes no maximum label,
// so text set beforehand survives. Page 2 has no chart, yet the call still sets the status to
// Done.
TEST_F(ChartTest, NoListYetLeavesAnEmptySeriesAndTheLabelAlone) {
    ui::TfrmMain& w = *window_;
    w.BLERSeries1->Add(5, 0, 0);
    w.ATIPSeries2->Add(5, 0, 0);
    w.lblCurC10->setText(QStringLiteral("77"));
    w.lblCurC21->setText(QStringLiteral("78"));
    w.RebuildChart(0, true);
    w.RebuildChart(1, false);
    EXPECT_EQ(w.BLERSeries1->Count(), 0);
    EXPECT_EQ(w.ATIPSeries2->Count(), 0);
    EXPECT_EQ(w.lblCurC10->text(), QStringLiteral("77"));
    EXPECT_EQ(w.lblCurC21->text(), QStringLiteral("78"));
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
    w.SetStatus(QString());
    w.RebuildChart(2, true);  // no chart: only the status texts
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
}

// ATIP samples hold an address, errors, continuous errors and frames examined. The upper series is
// errors over frames in percent; the lower one plots the continuous errors as they are. The rate's
// maximum label shows one decimal and the count's a whole number.
TEST_F(ChartTest, AtipRatesAndContinuousErrors) {
    ui::TfrmMain& w = *window_;
    w.AtipPrm.IsDVD = 0;
    // 3 of 75 is 4.0 %; a sample of 0 frames (a drive that examined nothing) is a bar of 0 and no maximum.
    w.AtipList = std::make_unique<AtipSampleList>(AtipSampleList{{0, 3, 1, 75}, {75, 9, 7, 0}, {150, 1, 2, 75}});
    w.RebuildChart(1, true);
    w.RebuildChart(1, false);
    EXPECT_NEAR(w.ATIPSeries1->Value(0), 4.0, 1e-6);
    EXPECT_EQ(w.ATIPSeries1->Value(1), 0.0);
    EXPECT_EQ(w.lblCurC11->text(), QStringLiteral("4.0"));
    EXPECT_EQ(Values(*w.ATIPSeries2), (std::vector<double>{1, 7, 2}));
    EXPECT_EQ(w.lblCurC21->text(), QStringLiteral("7"));
    EXPECT_EQ(w.ATIPSeries1->At(0).Color, w.Atip1Color);

    struct Case {
        int32_t errors, frames;
        const char* label;
    };
    // 925 of 7500 is 12.33 %, shown as 12.3; 9996 of 10000 is 99.96 %, which rounds up to 100.0 at
    // one decimal.
    for (const Case c : {Case{0, 75, "0.0"}, Case{925, 7500, "12.3"}, Case{9996, 10000, "100.0"}}) {
        w.AtipList = std::make_unique<AtipSampleList>(AtipSampleList{{0, c.errors, 0, c.frames}});
        w.RebuildChart(1, true);
        EXPECT_EQ(w.lblCurC11->text(), QString::fromLatin1(c.label)) << c.errors;
    }
}

// Once the view is combined, the lower counts are rebuilt into the upper chart. The upper chart's
// left axis scales to both series, and its right axis copies the left one's range.
TEST_F(ChartTest, CombinedViewRebuildsTheLowerSeriesInTheUpperChart) {
    ui::TfrmMain& w = *window_;
    w.BlerCDList = std::make_unique<BlerSampleList>(BlerSampleList{{0, 4, 40}, {75, 5, 50}});
    w.cmdCombineClick();
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    EXPECT_EQ(Values(*w.BLERSeries2), (std::vector<double>{40, 50}));
    // The upper chart's automatic axis takes in the lower series' bars too.
    EXPECT_GE(w.chBLER1->yAxis->range().upper, 50.0);
    EXPECT_EQ(w.chBLER1->yAxis2->range(), w.chBLER1->yAxis->range());
}

// The combined view of a whole scan whose lower counts lie in one zone of the second half of
// the disc: the lower bars stand at that zone's addresses on the upper chart's axis, over the
// upper bars, and nowhere else; whether the two lists share their addresses or not.
TEST_F(ChartTest, CombinedViewDrawsTheLowerBarsAtTheirOwnAddresses) {
    constexpr uint32_t kDiscEnd = 0x40000, kZoneStart = 0x2C800, kZoneEnd = 0x30000;
    const auto inZone = [](uint32_t a) { return a >= kZoneStart && a <= kZoneEnd; };
    // Addresses step, 2 step ... up to the disc's end, as a scan samples them.
    const auto addresses = [](uint32_t step) {
        std::vector<int32_t> out;
        for (uint32_t a = step; a <= kDiscEnd; a += step) out.push_back(static_cast<int32_t>(a));
        return out;
    };
    // The steps differ per list (75, 128, 16 and 64), so some cases share addresses between upper
    // and lower samples and others sample one list eight times as densely as the other.
    struct Case {
        const char* name;
        int page;
        std::function<void(ui::TfrmMain&)> fill;  // upper counts 5, lower counts 50 in the zone, else 0
    };
    const Case cases[] = {
        {"CD", 0,
         [&](ui::TfrmMain& w) {
             w.BlerPrm.IsDVD = 0;
             w.BlerCDList = std::make_unique<BlerSampleList>();
             for (int32_t a : addresses(75)) w.BlerCDList->push_back({a, 5, inZone(a) ? 50 : 0});
         }},
        {"DVD, equal sums", 0,
         [&](ui::TfrmMain& w) {
             w.BlerPrm.IsDVD = 1;
             w.SameSums = true;
             w.BlerPIPOList = std::make_unique<BlerSampleList>();
             for (int32_t a : addresses(128)) w.BlerPIPOList->push_back({a, 5, inZone(a) ? 50 : 0});
         }},
        {"DVD, PI sum 8 and PIF sum 1", 0,
         [&](ui::TfrmMain& w) {
             w.BlerPrm.IsDVD = 1;
             w.SameSums = false;
             w.BlerPIList = std::make_unique<BlerSingleSampleList>();
             w.BlerPOList = std::make_unique<BlerSingleSampleList>();
             for (int32_t a : addresses(128)) w.BlerPIList->push_back({a, 5});
             for (int32_t a : addresses(16)) w.BlerPOList->push_back({a, inZone(a) ? 50 : 0});
         }},
        {"DVD, PI sum 1 and PIF sum 8", 0,
         [&](ui::TfrmMain& w) {
             w.BlerPrm.IsDVD = 1;
             w.SameSums = false;
             w.BlerPIList = std::make_unique<BlerSingleSampleList>();
             w.BlerPOList = std::make_unique<BlerSingleSampleList>();
             for (int32_t a : addresses(16)) w.BlerPIList->push_back({a, 5});
             for (int32_t a : addresses(128)) w.BlerPOList->push_back({a, inZone(a) ? 50 : 0});
         }},
        {"ATER/ADER", 1,
         [&](ui::TfrmMain& w) {
             w.AtipPrm.IsDVD = 1;
             w.AtipList = std::make_unique<AtipSampleList>();
             for (int32_t a : addresses(64)) w.AtipList->push_back({a, 5, inZone(a) ? 50 : 0, 100});
         }},
    };
    ui::TfrmMain& w = *window_;
    const QColor lowerColour = ui::FromTColor(255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lower colours are reset before every case to the value the pixel scan looks for, so
        // no case can change the colour for the next.
        w.Bler2Color = w.Atip2Color = 255;
        w.pgFun->setCurrentIndex(c.page);
        // Returns to the split view so each case starts uncombined; the first pass below does the
        // combining.
        w.cmdSplitClick();
        c.fill(w);
        QCustomPlot* chart = c.page == 0 ? w.chBLER1 : w.chATIP1;
        const ChartSeries& upper = *(c.page == 0 ? w.BLERSeries1 : w.ATIPSeries1);
        // First as a user sees it after a scan (rebuilt, then combined), then rebuilt while combined.
        for (const bool rebuildCombined : {false, true}) {
            SCOPED_TRACE(rebuildCombined ? "rebuilt while combined" : "combined after the scan");
            if (!rebuildCombined) {
                w.RebuildChart(c.page, true);
                w.RebuildChart(c.page, false);
                w.cmdCombineClick();
            } else {
                // The window is still combined from the first pass, so this rebuild runs inside
                // the combined view.
                w.RebuildChart(c.page, true);
                w.RebuildChart(c.page, false);
            }
            ASSERT_GT(upper.Count(), 0);
            // The zone on the upper chart's axis: the upper samples of its first and last address.
            int first = -1, last = -1;
            // The upper chart's x axis counts samples, not addresses, so the zone's span is the
            // index of the first and last upper sample whose address falls in it.
            for (int i = 0; i < upper.Count(); ++i) {
                if (!inZone(upper.At(i).Address)) continue;
                if (first < 0) first = i;
                last = i;
            }
            const double xFirst = chart->xAxis->coordToPixel(first);
            const double xLast = chart->xAxis->coordToPixel(last);
            const QImage image = chart->toPixmap(chart->width(), chart->height()).toImage();
            const QRect plot = chart->axisRect()->rect();
            // Value 30 lies above the upper bars of 5 but below the lower bars of 50; value 2 lies
            // within both.
            const int yAbove = static_cast<int>(std::round(chart->yAxis->coordToPixel(30)));  // above the upper bars
            const int yOver = static_cast<int>(std::round(chart->yAxis->coordToPixel(2)));    // within them
            // The value axis takes in the lower bars too.
            ASSERT_TRUE(plot.contains(plot.center().x(), yAbove)) << yAbove;
            int zoneColumns = 0, stray = 0, underUpper = 0;
            // The columns at the plot's edges are skipped. A lower-colour pixel on the upper row
            // more than one pixel outside the zone counts as stray. Inside the zone, away from its
            // edges, each column must show the lower colour on both rows, so the lower bars are
            // drawn over the upper ones.
            for (int x = plot.left() + 1; x < plot.right(); ++x) {
                const bool red = image.pixelColor(x, yAbove) == lowerColour;
                const bool inside = x >= std::floor(xFirst) - 1 && x <= std::ceil(xLast) + 1;
                if (red && !inside) ++stray;
                if (x > xFirst + 1 && x < xLast - 1) {
                    zoneColumns += red;
                    underUpper += image.pixelColor(x, yOver) != lowerColour;
                }
            }
            EXPECT_EQ(stray, 0);
            EXPECT_EQ(underUpper, 0);
            // Three missing columns are allowed for rounding at the zone's edges; requiring more
            // than five rules out a zone that came out as a sliver.
            EXPECT_GE(zoneColumns, static_cast<int>(xLast - xFirst) - 3);
            EXPECT_GT(zoneColumns, 5);
        }
    }
}

}  // namespace
}  // namespace velkor::test
