/*
 * Formats figures for the information windows. Fixed rounds a double to limited significant digits
 * and decimals; the size and speed helpers convert through it. CdSpeed, Rotation and RegionList
 * turn integers and flag bytes into text directly.
 */
#include "ui/tools/InfoFormat.h"

#include <QLocale>

#include <cmath>

namespace velkor::ui {

QString Fixed(double value, int precision, int decimals) {
    // NaN and infinities are written as zero.
    if (!std::isfinite(value)) value = 0;
    if (value != 0) {
        // Digits before the point: for 702.826, floor(2.847) + 1 = 3. Then keep = min(2, 4 - 3) =
        // 1, giving 702.8, which is printed as "702.80".
        const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        const int keep = std::min(decimals, precision - magnitude);
        const double scale = std::pow(10.0, keep);
        value = std::round(value * scale) / scale;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString MegaBytes(uint32_t blocks) { return Fixed(blocks * 2.0 / 1024.0, 4, 2) + QStringLiteral(" MB"); }

QString GigaBytes(uint32_t blocks) { return Fixed(blocks * 2.0 / 1048576.0, 4, 2) + QStringLiteral(" GB"); }

QString DvdSpeed(double kBs) { return Fixed(kBs / 1385.0, 4, 1); }

// Integer division truncates: 1000 kB/s gives "5".
QString CdSpeed(uint32_t kBs) { return QString::number(kBs / 176); }

QString Rotation(uint8_t control) { return (control & 3) ? QStringLiteral("CAV") : QStringLiteral("CLV"); }

QString RegionList(uint8_t mask) {
    QStringList regions;
    for (int i = 0; i < 8; ++i)
        if (!(mask & (1u << i))) regions << QString::number(i + 1);
    return regions.join(u',');
}

}  // namespace velkor::ui
