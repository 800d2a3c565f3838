#include "ui/results/ResultPicture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace velkor::ui {
namespace {

// A text whose top left corner is at (x, y), on the band's fill; it runs on past the frame
// when it is longer than the band is wide.
void DrawText(QPainter& painter, int x, int y, const QString& text) {
    const QFontMetrics metrics(painter.font());
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), QColor(kBandFill));
    painter.drawText(x, y + metrics.ascent(), text);
}

}  // namespace

void DrawReportBand(QImage& image, const QString& caption, const QString& dateLine,
                    const std::vector<QString>& factLines) {
    const int width = image.width();
    QPainter painter(&image);
    // The frame: columns 1 and width - 1, rows 1 and 197, filled inside.
    painter.fillRect(QRect(1, 1, width - 1, kBandHeight - 1), QColor(kBandFrameFill));
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(1, 1, width - 1, 1);
    painter.drawLine(1, kBandHeight - 1, width - 1, kBandHeight - 1);
    painter.drawLine(1, 1, 1, kBandHeight - 1);
    painter.drawLine(width - 1, 1, width - 1, kBandHeight - 1);
    painter.fillRect(QRect(2, 2, width - 4, kBandHeight - 4), QColor(kBandFill));

    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(true);
    font.setUnderline(true);
    painter.setFont(font);
    DrawText(painter, 5, 5, caption);
    if (dateLine.isEmpty()) return;

    font.setBold(false);
    font.setUnderline(false);
    painter.setFont(font);
    DrawText(painter, width / 2, 5, dateLine);
    int n = 1;
    for (const QString& line : factLines) DrawText(painter, 5, FactLineTop(n++), line);
}

}  // namespace velkor::ui
