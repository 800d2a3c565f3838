// A bar plottable over a ChartSeries that stays fast for hundreds of thousands of bars: when
// bars are narrower than two pixels it draws, per pixel column, the highest bar of each colour
// that falls into the column (so an unreadable sample in its own colour stays visible), and
// otherwise one rectangle per bar, at least one pixel wide. On a logarithmic value axis a bar
// of 0 or less is not drawn.
#pragma once

#include "ui/ChartSeries.h"

#include <qcustomplot.h>

#include <QPointer>

namespace velkor::ui {

class SeriesBars : public QCPAbstractPlottable {
public:
    // Width of a bar as a fraction of the room between two bars.
    static constexpr double kBarWidth = 0.01;

    SeriesBars(QCPAxis* keyAxis, QCPAxis* valueAxis, ChartSeries* series);

    ChartSeries* Series() const { return series_; }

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
    double BasePixel() const;
    void DrawColumns(QCPPainter* painter, int first, int last, double base) const;
    void DrawEach(QCPPainter* painter, int first, int last, double base) const;

    QPointer<ChartSeries> series_;
};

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
