#include "ui/common/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

namespace velkor::ui {

void NameControlsByHint(QWidget& root) {
    for (QWidget* control : root.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const bool isControl = button || qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control);
        if (!isControl || !control->accessibleName().isEmpty()) continue;
        if (button && !button->text().trimmed().isEmpty()) continue;  // the caption names it, translated too
        // The first line of a hint: the rest is advice, not a name.
        const QString hint = control->toolTip().section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
        if (!hint.isEmpty()) control->setAccessibleName(hint);
    }
}

}  // namespace velkor::ui
