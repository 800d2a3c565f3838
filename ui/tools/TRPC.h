// The region window: shows the DVD region state of the drive (the kind of its region
// protection, the vendor resets and user changes left, the current region) and sets the
// drive's region to one of 1-8. A change spends one of the user's few changes and the last one
// fixes the region for good, so the user is asked before each, and the state is read again
// after the answer, right before the change.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

#include "drive/RegionState.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "ui/tools/ToolWindow.h"

namespace velkor::ui {

class TRPC : public ToolWindow {
    Q_OBJECT

public:
    explicit TRPC(QWidget* owner);

    // Stores the drive, clears the report and offers the regions 1-8, the first selected.
    void SetDevice(AtapiDevice* device);

    void cmdQueryClick();
    void cmdSetRgnClick();

    QPlainTextEdit* memStatus = nullptr;
    QPushButton* cmdQuery = nullptr;
    QComboBox* cboRgn = nullptr;
    QPushButton* cmdSetRgn = nullptr;
    TsmlFormLangRes* smlFrm = nullptr;
    TsmlMsgLangRes* smlMsg = nullptr;

private:
    QString Msg(int n) const;
    void AddLine(const QString& line);
    // The report of the region state (the query without its start).
    void ReportState();
    // The line for a failed command: the refused permission or the drive's sense.
    QString FailureLine();
    // After the state could not be read: the drive completed the command, so its answer was
    // too short to hold the state.
    bool AnswerCutShort() const;
    // The state a change to region would act on, read now; nothing, with the reason shown, when
    // it cannot be read or allows no such change.
    std::optional<RpcState> StateForChange(int region);
};

}  // namespace velkor::ui
