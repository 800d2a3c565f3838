// The thanks window: links to the projects Velkor is built with, and a line of thanks.
#pragma once

#include "ui/common/TUrlLabel.h"
#include "ui/tools/ToolWindow.h"

#include <QLabel>

class QFrame;
class QPushButton;

namespace velkor {
class TsmlFormLangRes;
}

namespace velkor::ui {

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
