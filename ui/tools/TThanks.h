// The thanks window: links to the projects Velkor is built with, and a line of thanks.
#pragma once

#include "ui/tools/ToolWindow.h"

#include <QLabel>
#include <QUrl>

class QFrame;
class QPushButton;

namespace velkor {
class TsmlFormLangRes;
}

namespace velkor::ui {

// A web link: underlined blue text, red while the mouse is over it, a hand cursor; a click
// opens the address through the desktop.
class TUrlLabel : public QLabel {
    Q_OBJECT

public:
    TUrlLabel(const QString& text, const QUrl& url, QWidget* parent);
    const QUrl& Url() const { return url_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetColor(const QColor& color);
    QUrl url_;
};

class TThanks : public ToolWindow {
    Q_OBJECT

public:
    explicit TThanks(QWidget* owner = nullptr);

    void cmdOKClick() { accept(); }

    QFrame* Bevel1;
    TUrlLabel* suiURLLabel1;
    TUrlLabel* suiURLLabel2;
    TUrlLabel* suiURLLabel3;
    TUrlLabel* suiURLLabel4;
    TUrlLabel* suiURLLabel5;
    TUrlLabel* suiURLLabel6;
    QLabel* TeAdvancedLabel1;
    QPushButton* cmdOK;
    TsmlFormLangRes* smlFrm;
};

}  // namespace velkor::ui
