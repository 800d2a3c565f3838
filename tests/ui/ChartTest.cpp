#include "support/MainWindowFixture.h"

#include "ui/ChartSeries.h"

#include <QLabel>

#include <qcustomplot.h>

namespace velkor::test {
namespace {

using ui::ChartSeries;

constexpr int32_t kMarker = kUnreadableCount;

// Values, axis texts and colours of a series, for compact comparisons.
std::vector<double> Values(const ChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.Count(); ++i) v.push_back(s.Value(i));
    return v;
}
std::vector<QString> Labels(const ChartSeries& s) {
    std::vector<QString> v;
    for (int i = 0; i < s.Count(); ++i) v.push_back(s.Label(i));
    return v;
}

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
    ChartTest() {
        MakeWindow();
        window_->BlerErrorValue = 1;  // the stored default
    }
};

TEST_F(ChartTest, CdSamplesWithBothCountsUnreadableAreErrorBarsOutsideTheMaximum) {
    ui::TfrmMain& w = *window_;
    w.BlerPrm.IsDVD = 0;
    w.BlerCDList = std::make_unique<BlerSampleList>(
        BlerSampleList{{0, 4, 1}, {75, kMarker, kMarker}, {150, 12, 0}, {225, kMarker, 3}});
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
    EXPECT_EQ(Labels(*w.BLERSeries1)[1], QStringLiteral("00:03:00"));
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("Done."));
}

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
    for (const Case c : {Case{0, 75, "0.0"}, Case{925, 7500, "12.3"}, Case{9996, 10000, "100.0"}}) {
        w.AtipList = std::make_unique<AtipSampleList>(AtipSampleList{{0, c.errors, 0, c.frames}});
        w.RebuildChart(1, true);
        EXPECT_EQ(w.lblCurC11->text(), QString::fromLatin1(c.label)) << c.errors;
    }
}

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

}  // namespace
}  // namespace velkor::test
