// A one-line label for texts that may be longer than its place (a path): it shows what fits,
// cut in the middle, and keeps the whole text readable in its tip and for a screen reader.
#pragma once

#include <QLabel>

namespace velkor::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetWholeText(const QString& text);
    const QString& WholeText() const { return whole_; }

    // Asks for room for the whole text, and can be narrowed to nothing.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString whole_;
};

}  // namespace velkor::ui
