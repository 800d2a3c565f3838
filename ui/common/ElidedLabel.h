// A one-line label for texts that may be longer than its place (a path): it shows what fits,
// cut in the middle, and keeps the whole text readable in its tip and for a screen reader.
#pragma once

#include <QLabel>

namespace velkor::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // head: how many characters at the text's start are never cut (what the text is about, before
    // the where and why that may be long); the label asks for room for them at least.
    void SetWholeText(const QString& text, qsizetype head = 0);
    const QString& WholeText() const { return whole_; }

    // Asks for room for the whole text, and can be narrowed to its head (or to nothing).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    int Extra() const;  // the margins around the text

    QString whole_;
    qsizetype head_ = 0;
};

}  // namespace velkor::ui
