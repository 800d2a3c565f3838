#include "ui/common/ElidedLabel.h"

#include <QFontMetrics>

#include <algorithm>

namespace velkor::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::SetWholeText(const QString& text, qsizetype head) {
    whole_ = text;
    head_ = std::clamp<qsizetype>(head, 0, text.size());
    setToolTip(text);
    setAccessibleName(text);
    Elide();
    updateGeometry();
}

int ElidedLabel::Extra() const {
    const QMargins m = contentsMargins();
    return m.left() + m.right() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(whole_) + Extra(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    int least = 0;
    if (head_ > 0) {
        // The head and the mark that says more follows (one character, or three dots in a font
        // without it), or the whole text when that is shorter.
        const QFontMetrics fm = fontMetrics();
        const int mark = std::max(fm.horizontalAdvance(QChar(0x2026)), fm.horizontalAdvance(QStringLiteral("...")));
        least = std::min(fm.horizontalAdvance(whole_.left(head_)) + mark, fm.horizontalAdvance(whole_)) + Extra();
    }
    return {least, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    const QFontMetrics fm = fontMetrics();
    const int room = std::max(contentsRect().width() - 2 * margin(), 0);
    const QString head = whole_.left(head_);
    const int headWidth = fm.horizontalAdvance(head);
    if (head_ == 0 || fm.horizontalAdvance(whole_) <= room)
        setText(fm.elidedText(whole_, Qt::ElideMiddle, room));
    else if (headWidth >= room)  // narrower than asked for: the start stays
        setText(fm.elidedText(whole_, Qt::ElideRight, room));
    else
        setText(head + fm.elidedText(whole_.mid(head_), Qt::ElideMiddle, room - headWidth));
}

}  // namespace velkor::ui
