// The book-type window: shows the type of the loaded disc and the book type recorded on it,
// and for DVD+R and DVD+RW media in a drive whose firmware has the function, changes the book
// type: Change sets what the drive writes from now on, Write Now writes it onto a DVD+RW at
// once. Each write asks first and then checks, right before the command, that the disc is
// still the one the query saw.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <cstdint>
#include <optional>

#include "drive/IdentifyParser.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "ui/tools/ToolWindow.h"

namespace velkor::ui {

class TBitSetting : public ToolWindow {
    Q_OBJECT

public:
    explicit TBitSetting(QWidget* owner);

    void cmdQueryClick();
    void cmdSaveClick();
    void cmdChangeNowClick();
    void cmdExitClick();

    QGroupBox* TeGroupBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtDiscType = nullptr;
    QLineEdit* txtBookType = nullptr;
    QComboBox* cboBookTypeTo = nullptr;
    QPushButton* cmdChangeNow = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdQuery = nullptr;
    QPushButton* cmdExit = nullptr;
    QStatusBar* Sbar = nullptr;
    TsmlFormLangRes* smlFrm = nullptr;
    TsmlMsgLangRes* smlMsg = nullptr;

private:
    // What tells one disc from another: its type, its ids byte for byte and, on a DVD+RW,
    // its format state (a formatted and a blank one with the same ids are two discs).
    struct DiscIdentity {
        uint8_t DiscType = 0;
        std::optional<PlusMediaId> Ids;
        std::optional<uint8_t> FormatState;

        bool operator==(const DiscIdentity&) const = default;
    };
    // What a query that passed every check saw of the disc.
    struct CheckedDisc {
        DiscIdentity Disc;
        int32_t NextWritable = 0;
    };

    QString Msg(int n) const;
    void Query();
    // The identity of the disc in the drive, whose type is code.
    DiscIdentity Identify(uint8_t code);
    void DisableChanges();
    // Reads the disc again and compares it with the query's; on any difference says so,
    // disables the changes until a new query and returns false.
    bool SameDiscAsQueried();
    // True when the disc is still the queried one and the user said Yes to the question.
    bool Confirmed(int question);

    std::optional<CheckedDisc> checked_;
};

}  // namespace velkor::ui
