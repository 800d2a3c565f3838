#include "ui/common/TUrlLabel.h"

#include "ui/common/Desktop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace velkor::ui {
namespace {

// Qt reads a label as static text with nothing to do; a link is a link that can be pressed.
class UrlLabelAccessible : public QAccessibleWidget {
public:
    explicit UrlLabelAccessible(TUrlLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Label()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Label()->Open();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TUrlLabel* Label() const { return static_cast<TUrlLabel*>(widget()); }
};

QAccessibleInterface* UrlLabelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TUrlLabel::staticMetaObject.className()))
        if (auto* label = qobject_cast<TUrlLabel*>(object)) return new UrlLabelAccessible(label);
    return nullptr;
}

}  // namespace

TUrlLabel::TUrlLabel(const QString& text, const QUrl& url, QWidget* parent, const QColor& color)
    : QLabel(text, parent), url_(url), color_(color) {
    // Once, before any link's interface is asked for (windows are made on the main thread).
    static const bool installed = [] {
        QAccessible::installFactory(&UrlLabelFactory);
        return true;
    }();
    (void)installed;
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(url.toString());
    SetColor(color_);
}

void TUrlLabel::Open() const { CurrentDesktop().OpenUrl(url_); }

void TUrlLabel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TUrlLabel::enterEvent(QEnterEvent* event) {
    SetColor(Qt::red);
    QLabel::enterEvent(event);
}

void TUrlLabel::leaveEvent(QEvent* event) {
    SetColor(color_);
    QLabel::leaveEvent(event);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Open();
    QLabel::mouseReleaseEvent(event);
}

void TUrlLabel::keyPressEvent(QKeyEvent* event) {
    // Taken here, so that a dialog's default button does not take the Enter meant for the link.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TUrlLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A dotted frame around the text, in the text's colour, so it shows on any background.
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 2);
    const QRect frame = QStyle::alignedRect(layoutDirection(), alignment(), textSize, contentsRect());
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

}  // namespace velkor::ui
