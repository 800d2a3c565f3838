// The points of one bar series: a value, the sample's address and a colour per bar. A chart
// draws the series through a SeriesBars view; the combined view draws the same series in a
// second chart, so the points live here and not in a plottable.
#pragma once

#include "ui/charts/TColor.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace velkor::ui {

// How a bar's address becomes its axis text.
enum class AddressLabel {
    Msf,  // CD time of LBA + 150: "mm:ss:ff"
    Hex,  // DVD: upper-case hexadecimal + "h"
    Text  // the text given with each point (points drawn live by a test)
};

// "mm:ss:ff" of LBA + 150 in unsigned 32-bit arithmetic (minutes above 99 take three digits).
QString MsfLabel(std::uint32_t lba);
// "FFh" for 255.
QString HexLabel(std::uint32_t lba);

class ChartSeries : public QObject {
public:
    struct Point {
        double Value;
        std::uint32_t Address;
        TColor Color;
    };

    explicit ChartSeries(QObject* parent = nullptr) : QObject(parent) {}

    void Clear();
    // Room for count points, so a rebuild allocates once.
    void Reserve(std::size_t count) { points_.reserve(count); }
    void Add(double value, std::uint32_t address, TColor color) {
        points_.push_back({value, address, color});
        if (extentValid_) Extend(value);
        ++revision_;
    }
    // A point with its own axis text (live drawing); switches the series to text labels.
    void AddLabelled(double value, const QString& label, TColor color);
    void Delete(int index);

    int Count() const { return static_cast<int>(points_.size()); }
    const Point& At(int index) const { return points_[static_cast<std::size_t>(index)]; }
    double Value(int index) const { return At(index).Value; }
    // The largest value; 0 for an empty series.
    double MaxValue() const { return Extent().Max; }
    // The smallest value (0 for an empty series) and the smallest value above 0 (0 when none).
    double MinValue() const { return Extent().Min; }
    double SmallestPositive() const { return Extent().SmallestPositive; }
    // The axis text of point index; empty out of range.
    QString Label(int index) const;

    AddressLabel Labels() const { return labels_; }
    void SetLabels(AddressLabel kind) { labels_ = kind; }
    bool MarksVisible() const { return marksVisible_; }
    void SetMarksVisible(bool visible) {
        marksVisible_ = visible;
        ++revision_;
    }
    // The colour the series is known by (legend, the combined view's lower series).
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

    // Changes with every change of the points or their look.
    std::uint64_t Revision() const { return revision_; }
    // Bytes held by the points and labels.
    std::size_t MemoryBytes() const;

private:
    struct Range {
        double Max = 0;
        double Min = 0;
        double SmallestPositive = 0;
    };
    const Range& Extent() const;
    void Extend(double value) const;

    std::vector<Point> points_;
    std::vector<QString> texts_;  // only for AddressLabel::Text
    AddressLabel labels_ = AddressLabel::Msf;
    bool marksVisible_ = false;
    TColor color_ = 0xFF0000;
    // Kept up to date by Add, recomputed after a deletion.
    mutable Range extent_;
    mutable bool extentValid_ = true;
    std::uint64_t revision_ = 0;
};

}  // namespace velkor::ui
