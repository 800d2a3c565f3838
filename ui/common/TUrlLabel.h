// A web link: underlined text in the link colour, red while the mouse is over it, a hand cursor.
// A click, or Enter while it has the keyboard focus (it takes it by Tab and frames its text
// then), opens the address through the desktop; a screen reader finds a link it can press.
#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

namespace velkor::ui {

class TUrlLabel : public QLabel {
    Q_OBJECT

public:
    TUrlLabel(const QString& text, const QUrl& url, QWidget* parent, const QColor& color = Qt::blue);
    const QUrl& Url() const { return url_; }
    // Opens the address through the desktop.
    void Open() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetColor(const QColor& color);
    QUrl url_;
    QColor color_;
};

}  // namespace velkor::ui
