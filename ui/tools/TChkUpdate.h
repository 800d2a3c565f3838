// The update check's window: a small log of each step. The check starts by itself shortly
// after the window opens; closing the window stops a transfer and removes what it had written.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "lang/TsmlMsgLangRes.h"
#include "ui/tools/ToolWindow.h"
#include "ui/update/UpdateCheck.h"

namespace velkor::ui {

class TChkUpdate : public ToolWindow {
    Q_OBJECT

public:
    explicit TChkUpdate(QWidget* owner);
    ~TChkUpdate() override;

    void tmrAutoTimer();
    void cmdOKClick();
    // The check behind the window (tests point it at their own server).
    UpdateCheck& Check() { return *check_; }

    void done(int result) override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* tmrAuto = nullptr;
    TsmlMsgLangRes* smlMsg = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The setup was handed to the desktop: the program should end.
    void QuitRequested();

private:
    void ShowLog();

    std::unique_ptr<UpdateCheck> check_;
};

}  // namespace velkor::ui
