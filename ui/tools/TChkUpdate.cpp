/*
 * The constructor builds a read-only log, a hidden OK button and a 200 ms single-shot timer. It
 * then creates an UpdateCheck whose texts come from the window's message table. The timer's
 * timeout calls cmdOKClick, which starts the check. The check's LogChanged redraws the whole log,
 * and its close and quit requests go to the window. done stops the timer and aborts the check
 * before the base class closes the window.
 */
#include "ui/tools/TChkUpdate.h"

#include <QScrollBar>

namespace velkor::ui {

namespace {
constexpr int kAutoStartMs = 200;
}

TChkUpdate::TChkUpdate(QWidget* owner) : ToolWindow(QStringLiteral("TChkUpdate"), QStringLiteral("ChkUpdate"), owner) {
    setWindowTitle(QStringLiteral("Checking Update"));
    resize(274, 114);

    Memo1 = AddComponent(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 0, 274, 114);
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("Update check log"));
    Memo1->setFocusPolicy(Qt::NoFocus);
    cmdOK = AddComponent(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    // Hidden, so the check is started by the timer rather than by a click.
    cmdOK->setVisible(false);
    connect(cmdOK, &QPushButton::clicked, this, &TChkUpdate::cmdOKClick);
    tmrAuto = AddComponent(new QTimer(this), QStringLiteral("tmrAuto"));
    tmrAuto->setInterval(kAutoStartMs);
    tmrAuto->setSingleShot(true);
    connect(tmrAuto, &QTimer::timeout, this, &TChkUpdate::tmrAutoTimer);

    smlMsg = MakeMessageTable(UpdateCheckMessages());
    ApplyLanguage({smlMsg});

    // Message n resolves to key "Str" followed by n in smlMsg. smlMsg is created above, so it
    // exists before any text is requested.
    check_ = std::make_unique<UpdateCheck>(
        [this](int n) { return smlMsg->GetResString(QStringLiteral("Str%1").arg(n)); }, UpdateCheckOptions());
    check_->SetBoxParent(this);
    connect(check_.get(), &UpdateCheck::LogChanged, this, &TChkUpdate::ShowLog);
    connect(check_.get(), &UpdateCheck::CloseRequested, this, &QWidget::close);
    connect(check_.get(), &UpdateCheck::QuitRequested, this, &TChkUpdate::QuitRequested);
    // Started last, so the check begins only after every signal is connected.
    tmrAuto->start();
}

TChkUpdate::~TChkUpdate() = default;

void TChkUpdate::tmrAutoTimer() {
    tmrAuto->stop();
    cmdOKClick();
}

void TChkUpdate::cmdOKClick() { check_->Start(); }

void TChkUpdate::ShowLog() {
    // The whole log is rewritten on each change, then scrolled to the end so the newest step stays
    // visible.
    Memo1->setPlainText(check_->Log().join(QLatin1Char('\n')));
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TChkUpdate::resizeEvent(QResizeEvent* event) {
    ToolWindow::resizeEvent(event);
    Memo1->setGeometry(rect());  // the log fills the window
}

void TChkUpdate::done(int result) {
    // Closing ends the check: a transfer stops and its partial file goes.
    tmrAuto->stop();
    check_->Abort();
    ToolWindow::done(result);
}

}  // namespace velkor::ui
