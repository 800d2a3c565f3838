#include "ui/common/ElidedLabel.h"

#include <QFontMetrics>

namespace velkor::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::SetWholeText(const QString& text) {
    whole_ = text;
    setToolTip(text);
    setAccessibleName(text);
    Elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(whole_) + m.left() + m.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    const int room = contentsRect().width() - 2 * margin();
    setText(fontMetrics().elidedText(whole_, Qt::ElideMiddle, std::max(room, 0)));
}

}  // namespace velkor::ui
