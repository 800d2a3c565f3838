// The header band of a result picture: a framed box with the window's caption, the date and
// the report's facts, above the charts.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

class QImage;

namespace velkor::ui {

// Rows 0 to 197 of the picture hold the band; the charts start below it.
inline constexpr int kBandHeight = 198;
inline constexpr QRgb kBandFrameFill = qRgb(240, 240, 240);
inline constexpr QRgb kBandFill = qRgb(253, 252, 240);

// The row of fact line n (counting from 1).
inline constexpr int FactLineTop(int n) { return 18 * n + 15; }

// Paints the band into the top rows of image (whose width is set): the frame, the caption in
// bold underlined type at (5, 5), the date line at half the width and the fact lines at x 5.
// An empty date line draws neither it nor the facts.
void DrawReportBand(QImage& image, const QString& caption, const QString& dateLine,
                    const std::vector<QString>& factLines);

}  // namespace velkor::ui
