/*
 * Paints the 400 by 270 splash picture in code: a dark sky gradient, a shaded disc, a row of scan
 * bars along the bottom, and the program's name with a subtitle.
 */
#include "ui/SplashPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace velkor::ui {

QPixmap SplashPicture() {
    QPixmap picture(400, 270);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(22, 38, 84));
    sky.setColorAt(1, QColor(8, 14, 36));
    p.fillRect(picture.rect(), sky);

    // A disc with its rainbow sheen, seen slightly from the side.
    const QPointF centre(318, 120);
    // Radius 80 exceeds the disc's 74 by 70, so the outermost colour stops fall partly outside it.
    QRadialGradient sheen(centre, 80);
    sheen.setColorAt(0.0, QColor(235, 235, 245));
    sheen.setColorAt(0.35, QColor(170, 200, 240));
    sheen.setColorAt(0.6, QColor(210, 170, 230));
    sheen.setColorAt(0.85, QColor(160, 225, 200));
    sheen.setColorAt(1.0, QColor(120, 130, 160));
    p.setPen(QPen(QColor(200, 205, 220), 1.5));
    p.setBrush(sheen);
    p.drawEllipse(centre, 74, 70);
    // A dark hub, then a faint ring at radius 28 over the sheen.
    p.setBrush(QColor(20, 30, 60));
    p.drawEllipse(centre, 13, 12);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 28, 27);

    // Error bars of a scan across the foot of the picture.
    for (int x = 0; x < 400; x += 4) {
        // Bars are 3 px wide every 4 px; x = 4 gives 6 + 148 % 23 = 16, and x = 152, inside the
        // red burst, gives 6 + 12 + 30 = 48.
        const int h = 6 + ((x * 37) % 23) + (x > 150 && x < 175 ? 30 : 0);
        p.fillRect(QRect(x, 270 - h, 3, h), x > 150 && x < 175 ? QColor(220, 60, 60) : QColor(60, 110, 220));
    }

    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(24, 40, 220, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velkor2"));
    QFont sub(QStringLiteral("Sans Serif"), 10);
    p.setFont(sub);
    p.setPen(QColor(190, 205, 240));
    p.drawText(QRect(26, 92, 200, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("CD/DVD drive and disc quality tests"));
    return picture;
}

}  // namespace velkor::ui
