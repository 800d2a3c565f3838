/*
 * Draws a ChartSeries as bars in QCustomPlot and places points on another series' key axis. Keys()
 * caches the positions that KeysOnAxis computes and recomputes them only when the revision of
 * either series changes; without such positions a point's key is its index. draw picks the visible
 * index range, then draws bars one by one when neighbours are at least two pixels apart, and
 * otherwise merges each pixel column into at most four colour slots. AddressTicker turns
 * whole-number ticks back into its series' labels, and MarkText formats the value printed above a
 * bar.
 */
#include "ui/charts/SeriesBars.h"

#include "ui/charts/ChartSeries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velkor::ui {
namespace {

bool IsLog(const QCPAxis* axis) { return axis->scaleType() == QCPAxis::stLogarithmic; }

// The highest bar of each colour inside one pixel column.
struct Column {
    static constexpr int kSlots = 4;
    std::array<double, kSlots> Value{};
    std::array<TColor, kSlots> Color{};
    int Used = 0;

    // Take reuses the slot of the same colour, fills a free slot, or, with all four slots taken,
    // replaces the lowest value only when the new one is higher.
    void Take(double value, TColor color) {
        for (int s = 0; s < Used; ++s) {
            if (Color[s] == color) {
                if (value > Value[s]) Value[s] = value;
                return;
            }
        }
        if (Used < kSlots) {
            Value[Used] = value;
            Color[Used] = color;
            ++Used;
            return;
        }
        // More colours than slots in one column: keep the highest ones.
        int lowest = 0;
        for (int s = 1; s < kSlots; ++s)
            if (Value[s] < Value[lowest]) lowest = s;
        if (value > Value[lowest]) {
            Value[lowest] = value;
            Color[lowest] = color;
        }
    }
};

}  // namespace

SeriesBars::SeriesBars(QCPAxis* keyAxis, QCPAxis* valueAxis, ChartSeries* series)
    : QCPAbstractPlottable(keyAxis, valueAxis), series_(series) {
    setAntialiasedFill(false);
    // Together with selectTest returning -1, this makes the bars never report a hit.
    setSelectable(QCP::stNone);
}

double SeriesBars::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange SeriesBars::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    const int n = series_ ? series_->Count() : 0;
    foundRange = n > 0;
    if (!foundRange) return {};
    // Each bar reaches half a key unit to either side: 3 points at their indexes give -0.5..2.5.
    QCPRange r(-0.5, n - 0.5);
    if (const std::vector<double>* keys = Keys()) {
        const auto [low, high] = std::minmax_element(keys->begin(), keys->end());
        r = QCPRange(*low - 0.5, *high + 0.5);
    }
    // A logarithmic key axis needs a positive lower end: -0.5..2.5 becomes 0.5..2.5, and an upper
    // end below 0.5 becomes the lower end too.
    if (inSignDomain == QCP::sdPositive && r.lower <= 0) r.lower = std::min(0.5, r.upper);
    if (inSignDomain == QCP::sdNegative) foundRange = false;
    return r;
}

QCPRange SeriesBars::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain, const QCPRange&) const {
    foundRange = false;
    QCPRange r;
    const int n = series_ ? series_->Count() : 0;
    for (int i = 0; i < n; ++i) {
        const double v = series_->Value(i);
        // Only values of the requested sign count, so fitting a logarithmic axis with sdPositive
        // skips zeros and negative values.
        if (inSignDomain == QCP::sdPositive && v <= 0) continue;
        if (inSignDomain == QCP::sdNegative && v >= 0) continue;
        if (!foundRange) {
            r = QCPRange(v, v);
            foundRange = true;
        } else {
            r.expand(v);
        }
    }
    // In both domains the range includes 0, where the bars stand: values 3 and 7 give 0..7.
    if (foundRange && inSignDomain == QCP::sdBoth) r.expand(0.0);
    return r;
}

const std::vector<double>* SeriesBars::Keys() const {
    // With no axis series, or with the series as its own axis, points stand at their indexes.
    if (!series_ || !axis_ || axis_ == series_) return nullptr;
    const std::uint64_t now[2] = {series_->Revision(), axis_->Revision()};
    // keysOf_ starts at the largest uint64 value, so the first call always computes; after that, a
    // change to either revision triggers a recomputation.
    if (now[0] != keysOf_[0] || now[1] != keysOf_[1]) {
        keys_ = KeysOnAxis(*series_, *axis_);
        keyed_ = !keys_.empty();
        // Unsorted keys turn off the binary search in draw, which then considers every point.
        keysAscending_ = std::is_sorted(keys_.begin(), keys_.end());
        keysOf_[0] = now[0];
        keysOf_[1] = now[1];
    }
    // An empty result from KeysOnAxis means the points stand at their indexes, reported as null.
    return keyed_ ? &keys_ : nullptr;
}

double SeriesBars::Key(int index) const {
    const std::vector<double>* keys = Keys();
    return keys ? (*keys)[static_cast<std::size_t>(index)] : index;
}

double SeriesBars::Room() const {
    const QCPAxis* k = keyAxis();
    // Pixels per key unit. With addressed keys this is scaled by the mean key distance between
    // neighbours: keys 0..50 over 101 points give half a key unit per bar.
    const double perKey = std::abs(k->coordToPixel(1.0) - k->coordToPixel(0.0));
    const std::vector<double>* keys = Keys();
    if (!keys || keys->size() < 2) return perKey;
    return perKey * std::abs(keys->back() - keys->front()) / static_cast<double>(keys->size() - 1);
}

double SeriesBars::BasePixel() const {
    const QCPAxis* v = valueAxis();
    const QRect clip = clipRect();
    // A logarithmic axis has no 0: bars stand on the axis' lower end.
    double base = IsLog(v) ? v->coordToPixel(v->range().lower) : v->coordToPixel(0.0);
    // Clamped to one pixel outside the clip rectangle, so a far-off 0 when zoomed in keeps pixel
    // values small while bars still run past the edge.
    return std::clamp(base, static_cast<double>(clip.top() - 1), static_cast<double>(clip.bottom() + 1));
}

QRectF SeriesBars::BarRect(int index) const {
    const QCPAxis* k = keyAxis();
    const QCPAxis* v = valueAxis();
    const QRect clip = clipRect();
    // With kBarWidth 0.01, a room of 300 pixels gives a bar 3 pixels wide, placed at x =
    // round(keyPixel - 1.5); a smaller room still gives at least one pixel.
    const double width = std::max(1.0, std::round(Room() * kBarWidth));
    const double x = std::round(k->coordToPixel(Key(index)) - width / 2);
    const double base = BasePixel();
    const double top = std::clamp(v->coordToPixel(series_->Value(index)), static_cast<double>(clip.top() - 1),
                                  static_cast<double>(clip.bottom() + 1));
    // Taking min and max gives negative values, whose top lies below the base, a positive height.
    const double y0 = std::round(std::min(base, top));
    const double y1 = std::round(std::max(base, top));
    return QRectF(x, y0, width, y1 - y0);
}

void SeriesBars::draw(QCPPainter* painter) {
    if (!series_ || series_->Count() == 0) return;
    QCPAxis* k = keyAxis();
    QCPAxis* v = valueAxis();
    if (!k || !v) return;
    const int n = series_->Count();
    const QCPRange kr = k->range();
    // first and last are inclusive indexes of the points to draw.
    int first = 0, last = n - 1;
    if (const std::vector<double>* keys = Keys()) {
        if (keysAscending_) {
            // A margin of one key unit past each end keeps partly visible bars in the range.
            first = static_cast<int>(std::lower_bound(keys->begin(), keys->end(), kr.lower - 1) - keys->begin());
            last = static_cast<int>(std::upper_bound(keys->begin(), keys->end(), kr.upper + 1) - keys->begin()) - 1;
        }
    } else {
        // Here the keys are the indexes: floor and ceil widen the range to partly visible bars,
        // clamped to the points that exist.
        first = std::max(0, static_cast<int>(std::floor(kr.lower)));
        last = std::min(n - 1, static_cast<int>(std::ceil(kr.upper)));
    }
    // Happens when the whole series lies outside the shown key range.
    if (first > last) return;

    painter->setAntialiasing(false);
    painter->setPen(Qt::NoPen);
    // Below two pixels per bar, neighbouring bars share pixels, so they are merged per pixel
    // column.
    if (Room() >= 2.0) DrawEach(painter, first, last, BasePixel());
    else DrawColumns(painter, first, last, BasePixel());
}

void SeriesBars::DrawEach(QCPPainter* painter, int first, int last, double) const {
    const bool log = IsLog(valueAxis());
    const QCPAxis* k = keyAxis();
    const double room = Room();
    const bool marks = series_->MarksVisible();
    const QFontMetrics metrics(painter->font());
    for (int i = first; i <= last; ++i) {
        const ChartSeries::Point& p = series_->At(i);
        // A logarithmic axis has no position for 0 or less; !(p.Value > 0) also skips NaN.
        if (log && !(p.Value > 0)) continue;
        const QRectF r = BarRect(i);
        painter->fillRect(r, FromTColor(p.Color));
        if (marks) {
            // A mark only where the bar's room holds its text.
            const QString text = MarkText(p.Value);
            const int w = metrics.horizontalAdvance(text);
            // This skips only the mark; the bar has already been filled.
            if (w + 2 > room) continue;
            const double cx = k->coordToPixel(Key(i));
            // The text box sits just above the bar's top and is one pixel wider than the text on
            // each side.
            const QRectF box(cx - w / 2.0 - 1, r.top() - metrics.height() - 2, w + 2, metrics.height());
            painter->setPen(Qt::black);
            painter->drawText(box, Qt::AlignCenter, text);
            painter->setPen(Qt::NoPen);
        }
    }
}

void SeriesBars::DrawColumns(QCPPainter* painter, int first, int last, double base) const {
    const bool log = IsLog(valueAxis());
    const QCPAxis* k = keyAxis();
    const QCPAxis* v = valueAxis();
    const QRect clip = clipRect();
    const double top = clip.top() - 1;
    const double bottom = clip.bottom() + 1;
    // Key pixels are linear in the key: x(i) = x0 + key(i) * step.
    const double x0 = k->coordToPixel(0.0);
    const double step = k->coordToPixel(1.0) - x0;
    // draw calls this only when the series has at least one point, so At(0) exists.
    const ChartSeries::Point* points = &series_->At(0);
    const std::vector<double>* keys = Keys();
    auto columnOf = [&](int i) {
        return static_cast<int>(std::floor(x0 + (keys ? (*keys)[static_cast<std::size_t>(i)] : i) * step));
    };

    Column c;
    for (int i = first; i <= last;) {
        // Each pass covers the run of indexes from i that fall in this pixel column. For example,
        // x0 = 10 and step 0.25 put indexes 0 to 3 in column 10; for index keys, end is first
        // estimated as ceil((11 - 10) / 0.25) = 4, and the loops then move it to the exact border.
        const int column = columnOf(i);
        // The samples of this column: up to the first index whose pixel lies in another one
        // (estimated from the index where keys are indexes).
        int end = keys ? i + 1
                       : std::clamp(static_cast<int>(std::ceil((column + (step > 0 ? 1 : 0) - x0) / step)), i + 1, last + 1);
        while (end <= last && columnOf(end) == column) ++end;
        while (end > i + 1 && columnOf(end - 1) != column) --end;

        // Most samples share one colour: keep that one's highest in a register.
        const TColor main = points[i].Color;
        // -infinity means no point of the main colour has been taken yet, for example when all
        // were skipped on a logarithmic axis.
        double highest = -std::numeric_limits<double>::infinity();
        // The accumulator is reused across columns; resetting Used empties it.
        c.Used = 0;
        for (int s = i; s < end; ++s) {
            const ChartSeries::Point& p = points[s];
            if (log && !(p.Value > 0)) continue;
            if (p.Color == main) {
                if (p.Value > highest) highest = p.Value;
            } else {
                c.Take(p.Value, p.Color);
            }
        }
        // The main colour enters the slots last, so when four other colours already fill them it
        // replaces the lowest only if it is higher.
        if (highest != -std::numeric_limits<double>::infinity()) c.Take(highest, main);
        // i advances before the empty check, so the loop still moves on when every sample was
        // skipped.
        i = end;
        if (c.Used == 0) continue;

        // Tallest first, so each colour shows above the shorter ones drawn over it.
        std::array<int, Column::kSlots> order{0, 1, 2, 3};
        // Insertion sort by value, highest first, over only the Used slots.
        for (int a = 1; a < c.Used; ++a)
            for (int b = a; b > 0 && c.Value[order[b]] > c.Value[order[b - 1]]; --b) std::swap(order[b], order[b - 1]);
        for (int s = 0; s < c.Used; ++s) {
            const double y = std::clamp(v->coordToPixel(c.Value[order[s]]), top, bottom);
            const double y0 = std::round(std::min(base, y));
            const double y1 = std::round(std::max(base, y));
            // A bar whose top rounds to the base has no height and is not drawn.
            if (y1 > y0) painter->fillRect(QRect(column, static_cast<int>(y0), 1, static_cast<int>(y1 - y0)), FromTColor(c.Color[order[s]]));
        }
    }
}

void SeriesBars::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    // The legend shows the series' own colour, not the colours of the bars.
    if (series_) painter->fillRect(rect, FromTColor(series_->Color()));
}

std::vector<double> KeysOnAxis(const ChartSeries& points, const ChartSeries& axis) {
    const int n = points.Count();
    const int m = axis.Count();
    // Text-labelled points carry address 0 (AddLabelled), so they stay at their indexes.
    if (m == 0 || points.Labels() == AddressLabel::Text || axis.Labels() == AddressLabel::Text) return {};
    bool same = n == m;
    for (int i = 0; same && i < n; ++i) same = points.At(i).Address == axis.At(i).Address;
    // Identical address lists mean the points already sit on the axis indexes.
    if (same) return {};
    std::vector<double> addresses(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        addresses[static_cast<std::size_t>(i)] = axis.At(i).Address;
        // The binary search below needs ascending axis addresses; otherwise the points fall back
        // to indexes.
        if (i > 0 && addresses[static_cast<std::size_t>(i)] < addresses[static_cast<std::size_t>(i) - 1]) return {};
    }
    std::vector<double> keys(static_cast<std::size_t>(n), 0.0);
    // A single axis point gives no interval to scale by, so every point stands at key 0.
    if (m == 1) return keys;
    for (int j = 0; j < n; ++j) {
        const double a = points.At(j).Address;
        // The last axis point at or before a (the first one for an address before it), and the
        // interval from there to the next (the last interval beyond the end).
        const auto after = std::upper_bound(addresses.begin(), addresses.end(), a);
        const int at = std::max(0, static_cast<int>(after - addresses.begin()) - 1);
        const int low = std::min(at, m - 2);
        const double width = addresses[static_cast<std::size_t>(low) + 1] - addresses[static_cast<std::size_t>(low)];
        // With axis addresses 0, 100 and 200, address 150 gives 1.5 and address 250 uses the last
        // interval, giving 2.5. Two equal neighbouring addresses give width 0, and the key becomes
        // the index at.
        keys[static_cast<std::size_t>(j)] = width > 0 ? low + (a - addresses[static_cast<std::size_t>(low)]) / width : at;
    }
    return keys;
}

double AddressTicker::getTickStep(const QCPRange& range) {
    // Ticks only on whole samples.
    return std::max(1.0, std::round(QCPAxisTicker::getTickStep(range)));
}

QString AddressTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    if (!series_) return {};
    // The 1e-6 tolerance absorbs floating-point drift in tick positions; fractional ticks and
    // ticks outside the points get no text.
    const double index = std::round(tick);
    if (std::abs(index - tick) > 1e-6 || index < 0 || index >= series_->Count()) return {};
    return series_->Label(static_cast<int>(index));
}

QString MarkText(double value) {
    // Trailing zeros and then a bare dot are removed: 2.500 becomes "2.5" and 3.000 becomes "3".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

}  // namespace velkor::ui
