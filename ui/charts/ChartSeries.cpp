/*
 * Builds the axis texts for disc addresses and keeps a series' points, the optional per-point
 * texts and their value extent. Add extends the cached extent one point at a time while the extent
 * is valid. Delete only marks it stale, and the next MaxValue, MinValue or SmallestPositive call
 * rescans every point. Clear, Add, AddLabelled, Delete and SetMarksVisible bump the revision,
 * which drawing code compares to know when to recompute.
 */
#include "ui/charts/ChartSeries.h"

#include <algorithm>

namespace velkor::ui {

QString MsfLabel(std::uint32_t lba) {
    // The 150-frame offset is added before splitting into minutes (4500 frames), seconds (75
    // frames) and frames: LBA 0 gives a = 150 and "00:02:00", and LBA 4350 gives "01:00:00".
    const std::uint32_t a = lba + 150u;
    return QStringLiteral("%1:%2:%3")
        .arg(a / 4500u, 2, 10, QLatin1Char('0'))
        .arg((a / 75u) % 60u, 2, 10, QLatin1Char('0'))
        .arg(a % 75u, 2, 10, QLatin1Char('0'));
}

QString HexLabel(std::uint32_t lba) { return QString::number(lba, 16).toUpper() + QLatin1Char('h'); }

void ChartSeries::Clear() {
    points_.clear();
    texts_.clear();
    extent_ = Range{};
    // An empty series has a valid all-zero extent, so Add can extend it from the first point
    // without a rescan.
    extentValid_ = true;
    ++revision_;
}

void ChartSeries::AddLabelled(double value, const QString& label, TColor color) {
    if (labels_ != AddressLabel::Text) {
        // Earlier points keep their address texts.
        texts_.clear();
        // Label is read while labels_ still holds the old kind, so each earlier point gets its Msf
        // or Hex text.
        for (int i = 0; i < Count(); ++i) texts_.push_back(Label(i));
        labels_ = AddressLabel::Text;
    }
    texts_.push_back(label);
    Add(value, 0, color);
}

void ChartSeries::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    points_.erase(points_.begin() + index);
    // texts_ can be shorter than points_ because it holds nothing unless labels are Text, so a
    // text is erased only when one exists.
    if (index < static_cast<int>(texts_.size())) texts_.erase(texts_.begin() + index);
    // Removing a point may remove the maximum or minimum, which cannot be undone step by step, so
    // Extent rescans on the next query.
    extentValid_ = false;
    ++revision_;
}

void ChartSeries::Extend(double value) const {
    // Called after the push, so size 1 means the first point: the extent restarts from it instead
    // of mixing with the empty range's zeros.
    if (points_.size() == 1) {
        extent_ = Range{value, value, 0};
    } else {
        extent_.Max = std::max(extent_.Max, value);
        extent_.Min = std::min(extent_.Min, value);
    }
    // 0 stands for "no positive value yet", so the first positive value is always taken.
    if (value > 0 && (extent_.SmallestPositive == 0 || value < extent_.SmallestPositive)) extent_.SmallestPositive = value;
}

const ChartSeries::Range& ChartSeries::Extent() const {
    if (!extentValid_) {
        extent_ = Range{};
        if (!points_.empty()) {
            extent_.Max = extent_.Min = points_.front().Value;
            for (const Point& p : points_) {
                extent_.Max = std::max(extent_.Max, p.Value);
                extent_.Min = std::min(extent_.Min, p.Value);
                if (p.Value > 0 && (extent_.SmallestPositive == 0 || p.Value < extent_.SmallestPositive))
                    extent_.SmallestPositive = p.Value;
            }
        }
        extentValid_ = true;
    }
    return extent_;
}

QString ChartSeries::Label(int index) const {
    if (index < 0 || index >= Count()) return {};
    switch (labels_) {
    case AddressLabel::Msf: return MsfLabel(At(index).Address);
    case AddressLabel::Hex: return HexLabel(At(index).Address);
    case AddressLabel::Text:
        return index < static_cast<int>(texts_.size()) ? texts_[static_cast<std::size_t>(index)] : QString();
    }
    return {};
}

std::size_t ChartSeries::MemoryBytes() const {
    // Counts reserved capacity, not size, plus each text's character buffer.
    std::size_t bytes = points_.capacity() * sizeof(Point) + texts_.capacity() * sizeof(QString);
    for (const QString& t : texts_) bytes += static_cast<std::size_t>(t.capacity()) * sizeof(QChar);
    return bytes;
}

}  // namespace velkor::ui
