// A bar plottable over a ChartSeries that stays fast for hundreds of thousands of bars: when
// bars are narrower than two pixels it draws, per pixel column, the highest bar of each colour
// that falls into the column (so an unreadable sample in its own colour stays visible), and
// otherwise one rectangle per bar, at least one pixel wide. On a logarithmic value axis a bar
// of 0 or less is not drawn.
//
// A bar stands at its sample's index on the key axis, whose texts are the addresses of the
// chart's own series. Drawn in a chart of another series (the combined view), a bar stands at
// its own address on that series' axis instead, since the two lists may sample the disc at
// different spacings.
#pragma once

#include "ui/charts/ChartSeries.h"

#include <qcustomplot.h>

#include <QPointer>

#include <cstdint>
#include <vector>

namespace velkor::ui {

class SeriesBars : public QCPAbstractPlottable {
public:
    // Width of a bar as a fraction of the room between two bars.
    static constexpr double kBarWidth = 0.01;

    SeriesBars(QCPAxis* keyAxis, QCPAxis* valueAxis, ChartSeries* series);

    ChartSeries* Series() const { return series_; }
    // The series whose addresses the key axis shows, when it is not this one.
    void SetAxisSeries(ChartSeries* axis) { axis_ = axis; }
    // Where point index stands on the key axis.
    double Key(int index) const;

    // The bar's rectangle in pixels when drawn one by one (room per bar of at least two
    // pixels); a test draws the expected picture with it.
    QRectF BarRect(int index) const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // The keys of the points when they are not their indexes (null then).
    const std::vector<double>* Keys() const;
    // Pixels between two neighbouring bars of this series.
    double Room() const;
    double BasePixel() const;
    void DrawColumns(QCPPainter* painter, int first, int last, double base) const;
    void DrawEach(QCPPainter* painter, int first, int last, double base) const;

    QPointer<ChartSeries> series_;
    QPointer<ChartSeries> axis_;
    // Keys() of the revisions below.
    mutable std::vector<double> keys_;
    mutable bool keyed_ = false;
    mutable bool keysAscending_ = true;
    mutable std::uint64_t keysOf_[2] = {~std::uint64_t{0}, ~std::uint64_t{0}};
};

// Where each point of points stands on a key axis whose whole numbers are the indexes of axis's
// points: between the two axis points whose addresses enclose its own address, in proportion,
// and beyond the ends by the spacing of the end points. Empty when the points stand at their
// indexes: the same addresses, text labels (points drawn live carry no address), no axis points,
// or axis addresses out of order.
std::vector<double> KeysOnAxis(const ChartSeries& points, const ChartSeries& axis);

// Axis texts made on demand from the addresses of the series' points, only for the ticks shown.
class AddressTicker : public QCPAxisTicker {
public:
    explicit AddressTicker(ChartSeries* series) : series_(series) {}

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    QPointer<ChartSeries> series_;
};

// The text of a value mark: the number with up to three decimals.
QString MarkText(double value);

}  // namespace velkor::ui
