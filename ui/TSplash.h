// The start-up splash, also shown as the about window: a borderless picture with the
// program's version that closes itself on a click or when its timer runs out.
#pragma once

#include "lang/Form.h"
#include "ui/common/TUrlLabel.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace velkor::ui {

class TSplash : public Form<QDialog> {
public:
    // The owner is the main window; the splash is centred on the screen.
    explicit TSplash(QWidget* owner);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblVer = nullptr;
    TUrlLabel* suiURLLabel1 = nullptr;  // the authors' contact, opened through the desktop
    QTimer* Timer1 = nullptr;           // 2000 ms, off: the main window enables it

    void Image1Click() { close(); }
    void Label1Click() { close(); }
    void lblVerClick() { close(); }
    void Label2Click() { close(); }
    void Timer1Timer() { close(); }
};

}  // namespace velkor::ui
