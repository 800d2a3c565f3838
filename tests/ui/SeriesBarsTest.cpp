/*
 * Checks how SeriesBars draws a ChartSeries on a QCustomPlot. Each test fills a series through the
 * Plot helper, fits the key axis to the sample count and renders the chart to an image. It then
 * compares pixels or bar rectangles with axis coordinates. The cases cover one rectangle per bar,
 * many samples sharing a pixel column, tick texts from AddressTicker, logarithmic value axes,
 * marks that appear only on wide enough bars, and keys of one series placed on another series'
 * address axis.
 */
#include "support/MainWindowFixture.h"

#include "ui/charts/SeriesBars.h"

#include <QPainter>

#include <random>

namespace velkor::test {
namespace {

using ui::ChartSeries;
using ui::SeriesBars;

constexpr ui::TColor kBlue = 0xFF0000;   // 0x00BBGGRR
constexpr ui::TColor kGreen = 0x008000;

// Holds a chart, its series and the SeriesBars that draws it. Members are built in declaration
// order, so the application exists before the chart, and the series before the bars that are given
// its address.
struct Plot {
    // The comma operator lets a call made only for its side effect sit in a member initialiser;
    // the stored bool is not read anywhere in this file.
    bool application = (TestApplication(), true);  // before the first widget
    QCustomPlot chart;
    ChartSeries series;
    SeriesBars* bars;

    explicit Plot(QSize size) {
        chart.resize(size);
        // A fixed value range of 0 to 1100 leaves room above bars of 1000, which the dense test
        // needs when it looks two pixels above the highest bar.
        chart.yAxis->setRange(0, 1100);
        bars = new SeriesBars(chart.xAxis, chart.yAxis, &series);
    }
    void Fit() {
        // Gives each sample its own slot, centred on its index; 25 samples give the range -0.5 to
        // 24.5. The replot must come before BarRect or any pixel is read.
        chart.xAxis->setRange(-0.5, series.Count() - 0.5);
        chart.replot();
    }
    // RGB32 removes alpha and format differences, so whole images compare with == and pixelColor
    // gives plain colours.
    QImage Picture() { return chart.toPixmap(chart.width(), chart.height()).toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(SeriesBars, FewBarsAreOneRectanglePerBar) {
    Plot p(QSize(800, 400));
    // Values are (i*37)%1000, for example 740 for i = 20, on addresses i*75. Only sample 7 is
    // green, so a bar painted in the wrong colour shows up.
    for (int i = 0; i < 25; ++i) p.series.Add((i * 37) % 1000, static_cast<uint32_t>(i * 75), i == 7 ? kGreen : kBlue);
    p.Fit();
    const QImage drawn = p.Picture();

    // The same chart without bars is the background on which the expected bars are painted by
    // hand.
    p.bars->setVisible(false);
    QImage expected = p.Picture();
    {
        QPainter painter(&expected);
        // Equal images then mean each bar is drawn exactly as a filled BarRect, with no outline or
        // smoothing.
        for (int i = 0; i < p.series.Count(); ++i)
            painter.fillRect(p.bars->BarRect(i), ui::FromTColor(p.series.At(i).Color));
    }
    // The axis' tick marks are drawn over the bars' feet: compare above them.
    const QRect plotArea = p.chart.axisRect()->rect().adjusted(0, 0, 0, -8);
    EXPECT_EQ(drawn.copy(plotArea), expected.copy(plotArea));

    // A bar stands on 0 at its sample's key and reaches its value.
    const QRectF r = p.bars->BarRect(20);
    // A one-pixel tolerance allows for rounding between the double coordinates and whole pixels.
    EXPECT_NEAR(r.center().x(), p.chart.xAxis->coordToPixel(20), 1.0);
    EXPECT_NEAR(r.top(), p.chart.yAxis->coordToPixel(p.series.Value(20)), 1.0);
    EXPECT_NEAR(r.bottom(), p.chart.yAxis->coordToPixel(0), 1.0);
    // However narrow the slot, a bar keeps at least one pixel of width.
    EXPECT_GE(r.width(), 1.0);
}

TEST(SeriesBars, ManyBarsKeepEachColumnsHighestBarAndItsUnreadablePlaces) {
    Plot p(QSize(800, 400));
    std::mt19937 random(7);
    // This puts 261000 samples across at most 800 pixels, so hundreds of samples fall in each
    // column. Apart from the peak of 1000, values are random()%100 from a fixed seed, so each run
    // draws the same picture.
    const int n = 261000, peak = 130000;
    for (int i = 0; i < n - 1; ++i) p.series.Add(i == peak ? 1000 : random() % 100, static_cast<uint32_t>(i), kBlue);
    p.series.Add(50, n - 1, kGreen);  // an unreadable place, lower than its column's highest bar
    p.Fit();
    const QImage image = p.Picture();

    // The floor of the peak's pixel coordinate is the column that holds the peak key.
    const int column = static_cast<int>(std::floor(p.chart.xAxis->coordToPixel(peak)));
    const int yTop = static_cast<int>(std::round(p.chart.yAxis->coordToPixel(1000)));
    // One pixel below the top of 1000 is blue and two above is not: the column is drawn to its
    // highest sample, and no higher.
    EXPECT_EQ(image.pixelColor(column, yTop + 1), ui::FromTColor(kBlue));
    EXPECT_NE(image.pixelColor(column, yTop - 2), ui::FromTColor(kBlue));
    const int last = static_cast<int>(std::floor(p.chart.xAxis->coordToPixel(n - 1)));
    const int base = static_cast<int>(std::round(p.chart.yAxis->coordToPixel(0)));
    // The green bar of 50 still shows 10 pixels above the base, although other samples in its
    // column reach up to 99.
    EXPECT_EQ(image.pixelColor(last, base - 10), ui::FromTColor(kGreen));
}

TEST(SeriesBars, AxisTextsAreMadeOnlyForTheTicksShown) {
    Plot p(QSize(1920, 500));
    // This is 261000 samples on 1920 pixels, so a label for every sample would be far more than
    // the fewer than 40 ticks expected below.
    for (int i = 0; i < 261000; ++i) p.series.Add(1, static_cast<uint32_t>(i * 75), kBlue);
    p.chart.xAxis->setTicker(QSharedPointer<ui::AddressTicker>::create(&p.series));
    p.Fit();
    const QVector<double> ticks = p.chart.xAxis->tickVector();
    const QVector<QString> texts = p.chart.xAxis->tickVectorLabels();
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_LT(ticks.size(), 40);
    for (int t = 0; t < ticks.size(); ++t) {
        const int index = static_cast<int>(ticks[t]);
        EXPECT_EQ(ticks[t], index);  // ticks sit on whole samples
        // A tick at or past Count has no sample and must give an empty text.
        EXPECT_EQ(texts[t], index < p.series.Count() ? p.series.Label(index) : QString());
    }
}

TEST(SeriesBars, LogarithmicAxisSkipsBarsOfZeroOrLess) {
    Plot p(QSize(400, 300));
    // All four samples share address 0, and only their values matter here. A logarithmic scale has
    // no place for 0 or -3.
    for (double v : {0.0, -3.0, 10.0, 100.0}) p.series.Add(v, 0, kBlue);
    p.chart.yAxis->setScaleType(QCPAxis::stLogarithmic);
    p.chart.yAxis->setRange(0.5, 1000);
    p.Fit();
    const QImage image = p.Picture();
    const int base = static_cast<int>(std::round(p.chart.yAxis->coordToPixel(0.5)));
    for (int i : {0, 1}) {
        const int x = static_cast<int>(std::round(p.chart.xAxis->coordToPixel(i)));
        // Eight pixels above the 0.5 base, keys 0 and 1 show no bar colour, while key 3 (value
        // 100) does.
        EXPECT_NE(image.pixelColor(x, base - 8), ui::FromTColor(kBlue)) << i;
    }
    const int x = static_cast<int>(std::round(p.chart.xAxis->coordToPixel(3)));
    EXPECT_EQ(image.pixelColor(x, base - 8), ui::FromTColor(kBlue));
}

TEST(SeriesBars, MarksOnlyWhereTheBarHasRoom) {
    struct Case {
        int bars;
        bool textDrawn;
    };
    // Five bars on 400 pixels are wide enough for marks, so turning marks on changes the picture.
    // With 400 bars, each is about a pixel wide or less, and the picture stays the same.
    for (const Case c : {Case{5, true}, Case{400, false}}) {
        Plot p(QSize(400, 300));
        for (int i = 0; i < c.bars; ++i) p.series.Add(500, 0, kBlue);
        p.Fit();
        const QImage plain = p.Picture();
        p.series.SetMarksVisible(true);
        p.chart.replot();
        EXPECT_EQ(p.Picture() != plain, c.textDrawn) << c.bars;
    }
}

TEST(SeriesBars, ABarOnAnotherSeriesAxisStandsAtItsOwnAddress) {
    const auto series = [](std::initializer_list<uint32_t> addresses, ui::AddressLabel labels = ui::AddressLabel::Hex) {
        auto s = std::make_unique<ChartSeries>();
        s->SetLabels(labels);
        for (uint32_t a : addresses) s->Add(1, a, kBlue);
        return s;
    };
    const auto axis = series({128, 256, 384});
    struct Case {
        const char* name;
        std::unique_ptr<ChartSeries> points;
        std::vector<double> keys;  // empty: at their indexes
    };
    Case cases[] = {
        {"the same addresses", series({128, 256, 384}), {}},
        {"denser, with a tail beyond the last axis point", series({16, 128, 192, 384, 400, 512}),
         {-0.875, 0, 0.5, 2, 2.125, 3}},
        {"sparser", series({256}), {1}},
        {"drawn live, without addresses", series({0, 0, 0, 0}, ui::AddressLabel::Text), {}},
    };
    // Keys come from the axis series' addresses 128, 256 and 384 at indexes 0, 1 and 2. 192 lies
    // halfway, giving 0.5. Past the ends the outer step of 128 is kept: 16 gives (16-128)/128 =
    // -0.875 and 400 gives 2 + 16/128 = 2.125. An empty result means each point stays at its own
    // index, as with the same addresses or text labels.
    for (const Case& c : cases) EXPECT_EQ(ui::KeysOnAxis(*c.points, *axis), c.keys) << c.name;
    // An axis out of address order, or without points, gives no places to go by.
    EXPECT_TRUE(ui::KeysOnAxis(*series({16, 32}), *series({256, 128})).empty());
    EXPECT_TRUE(ui::KeysOnAxis(*series({16, 32}), *series({})).empty());

    // Drawn in a chart of another series, the bars and the chart's key range follow the places.
    Plot p(QSize(800, 400));
    for (uint32_t a : {128u, 256u, 384u}) p.series.Add(10, a, kBlue);
    const auto lower = series({16, 128, 192, 384, 400, 512});
    auto* combined = new SeriesBars(p.chart.xAxis, p.chart.yAxis, lower.get());
    // The axis series must be set before the key range is asked for, since both the range and the
    // bar places come from it.
    combined->SetAxisSeries(&p.series);
    bool found = false;
    // Keys -0.875 to 3, widened by half a slot on each side, give -1.375 to 3.5.
    EXPECT_EQ(combined->getKeyRange(found), QCPRange(-1.375, 3.5));
    p.chart.xAxis->setRange(-1.5, 3.5);
    p.chart.replot();
    // Sample 5, address 512, lies past the axis series' last point and stands at key 3.
    EXPECT_NEAR(combined->BarRect(5).center().x(), p.chart.xAxis->coordToPixel(3), 1.0);
}

}  // namespace
}  // namespace velkor::test
