#include "ui/common/WindowFont.h"

#include <QStringList>

namespace velkor::ui {

QFont WindowFont() {
    static const bool substituted = [] {
        // Without these the desktop's default face takes Tahoma's place, about an eighth wider.
        const QStringList narrow = {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                                    QStringLiteral("Arial Narrow")};
        QFont::insertSubstitutions(QStringLiteral("Tahoma"), narrow);
        return true;
    }();
    (void)substituted;
    return QFont(QStringLiteral("Tahoma"), 8);
}

}  // namespace velkor::ui
