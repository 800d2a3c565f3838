/*
 * Makes toolbar icons. Each ToolIcon maps to an icon theme name, and a 24 by 24 drawing made here
 * is the fallback when the desktop theme lacks that name.
 */
#include "ui/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velkor::ui {
namespace {

const char* ThemeName(ToolIcon icon) {
    switch (icon) {
    case ToolIcon::Start: return "media-playback-start";
    case ToolIcon::Stop: return "media-playback-stop";
    case ToolIcon::Save: return "document-save";
    case ToolIcon::Split: return "view-split-top-bottom";
    case ToolIcon::Combine: return "view-restore";
    case ToolIcon::Setup: return "preferences-system";
    case ToolIcon::Update: return "system-software-update";
    case ToolIcon::Run: return "system-run";
    case ToolIcon::Program: return "media-optical";
    }
    // Reached only for a value outside the enum.
    return "";
}

QPixmap Drawn(ToolIcon icon) {
    QPixmap pm(24, 24);
    // The transparent fill lets only the drawn shapes cover the toolbar behind.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The default outline; Update swaps in a thicker green pen.
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    switch (icon) {
    case ToolIcon::Start:
    // Start and Run share the triangle and differ only in fill colour.
    case ToolIcon::Run: {
        QPainterPath tri;
        tri.moveTo(7, 4);
        tri.lineTo(19, 12);
        tri.lineTo(7, 20);
        tri.closeSubpath();
        p.fillPath(tri, icon == ToolIcon::Start ? QColor(40, 150, 40) : QColor(40, 90, 170));
        // Filled first, then outlined with the pen, since fillPath draws no outline.
        p.drawPath(tri);
        break;
    }
    case ToolIcon::Stop:
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(6, 6, 12, 12));
        break;
    case ToolIcon::Save:
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(4, 4, 16, 16));
        p.setBrush(Qt::white);
        // A white rectangle along the top edge of the blue square.
        p.drawRect(QRectF(8, 4, 8, 6));
        break;
    case ToolIcon::Split:
        p.setBrush(QColor(90, 130, 200));
        p.drawRect(QRectF(4, 4, 16, 7));
        p.setBrush(QColor(210, 70, 70));
        p.drawRect(QRectF(4, 13, 16, 7));
        break;
    case ToolIcon::Combine:
        p.setBrush(QColor(150, 110, 190));
        p.drawRect(QRectF(4, 4, 16, 16));
        break;
    case ToolIcon::Setup:
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case ToolIcon::Program:
        p.setBrush(QColor(190, 200, 230));
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case ToolIcon::Update:
        p.setPen(QPen(QColor(40, 120, 60), 2.5));
        // Angles are in sixteenths of a degree: the arc runs 280° from 30°, leaving an 80° gap on
        // the right.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 280 * 16);
        // The two lines meet at (18, 9), near the arc's 30° end at about (18, 8.5), and form its
        // arrowhead.
        p.drawLine(QPointF(17, 4), QPointF(18, 9));
        p.drawLine(QPointF(18, 9), QPointF(13, 9));
        break;
    }
    return pm;
}

}  // namespace

QIcon MakeToolIcon(ToolIcon icon) { return QIcon::fromTheme(QString::fromLatin1(ThemeName(icon)), QIcon(Drawn(icon))); }

}  // namespace velkor::ui
