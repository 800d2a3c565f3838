// What the tool windows share: the borrowed drive object, the language of the user's choice, the
// remembered size, the information grid with its copy to the clipboard, the status line, the
// message boxes, and the busy state of a query that pumps messages while it runs.
//
// A window derives from ToolWindow, builds its controls with absolute geometry in its
// constructor (AddComponent each, in layout order), then calls FormCreate-style helpers:
//
//     TDiscInfo::TDiscInfo(QWidget* owner) : ToolWindow("TDiscInfo", "DiscInfo", owner) {
//         resize(497, 391);
//         std::tie(cmdQuery, cmdCopy) = MakeQueryAndCopy();
//         MakeGrid(2, {4, 40, 489, 345}, 230, "Disc information");
//         ...
//         smlFrm = MakeFormLanguage();
//         smlMsg = MakeMessageTable({"Str0=Disc Type", ...});
//         connect(cmdQuery, &QPushButton::clicked, this, &TDiscInfo::cmdQueryClick);
//         ApplyLanguage({smlFrm, smlMsg});
//         UseStoredSize("DISCINFO_WIDTH", "DISCINFO_HEIGHT");
//     }
//     void TDiscInfo::cmdQueryClick() {
//         BusyScope busy(*this);        // refuses a nested query, disables the buttons
//         if (!busy.Entered()) return;
//         ...
//     }
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

#include "lang/Form.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace velkor {
class AtapiDevice;
class TsmlFormLangRes;
class TsmlLangRes;
class TsmlMsgLangRes;
}  // namespace velkor

namespace velkor::ui {

class ToolWindow : public Form<QDialog> {
    Q_OBJECT

public:
    // The window is placed at the centre of the screen when shown.
    ToolWindow(const QString& className, const QString& name, QWidget* owner);
    // Stores the size (when the window has size values).
    ~ToolWindow() override;

    // The drive object the window works on; borrowed, never deleted.
    void SetDevice(AtapiDevice* device) { Device = device; }
    AtapiDevice* GetDevice() const { return Device; }

    // Rows filled by the current query of the information grid.
    int GetRows() const { return Rows; }
    QTableWidget* Grid() const { return grid_; }
    // The grid as the copy puts it on the clipboard: for each of the first rows rows, the
    // label (column 0) padded with blanks to 36 characters (a longer one stays whole), a tab,
    // the value (column 1) and CR LF.
    static QString GridText(const QTableWidget& grid, int rows);
    // Copies the grid's rows to the clipboard.
    void cmdCopyClick();

    // The status line's text; shows at once.
    void SetStatus(const QString& text);
    QString StatusText() const;

    void ShowError(const QString& text);
    void ShowWarning(const QString& text);
    void ShowInfo(const QString& text);
    // When the drive object's last command was refused for lack of permission, says so in an
    // error box (naming the remedies) and returns true.
    bool ReportAccessDenied();

    // True while a query or other drive work of the window runs.
    bool IsBusy() const { return busy_; }

    // Marks the window busy for its life: the command buttons are disabled, a second query is
    // refused, and closing waits for the end. Entered() is false when the window was busy
    // already; the caller then does nothing.
    class BusyScope {
    public:
        explicit BusyScope(ToolWindow& window);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        bool Entered() const { return entered_; }

    private:
        ToolWindow& window_;
        bool entered_;
    };

    // Closing (the close box, Escape, a button) while busy closes once the work has ended.
    void done(int result) override;

protected:
    // The window's language components as every tool window sets them up ("English.ini",
    // nothing written back, active): add them after the controls they translate.
    TsmlFormLangRes* MakeFormLanguage();
    // The message table with its built-in lines ("Str0=Disc Type", ...).
    TsmlMsgLangRes* MakeMessageTable(const QStringList& lines);
    // Hands the file-name part of the "LanguageFile" setting to the components.
    void ApplyLanguage(std::initializer_list<TsmlLangRes*> components);
    // Reads the stored size (0 or missing keeps the layout's size in that direction) and
    // remembers the value names for the destructor. A stored size is kept within the window's
    // minimum size and the screen.
    void UseStoredSize(const char* widthValue, const char* heightValue);
    // The information grid: columns, no header, row height 20, grid lines, one empty row; name
    // is what assistive technology calls it (it has no caption).
    QTableWidget* MakeGrid(int columns, const QRect& geometry, int columnWidth, const QString& name);
    // The grid window's "Query" (top left, a command button) and "Copy to Clipboard" (top
    // right, copies the grid) buttons; the caller connects Query to its query.
    std::pair<QPushButton*, QPushButton*> MakeQueryAndCopy();
    // The grid's height follows the window's, keeping margin pixels below it.
    void KeepGridMargin(int margin) { gridMargin_ = margin; }
    // Appends a row of cells (Rows + 1); rows of an earlier query beyond it disappear.
    void AddGridRow(const QStringList& cells);
    // Starts a query of the grid: Rows := 0 (the grid keeps its rows until the first new one).
    void BeginRows() { Rows = 0; }
    // A status bar along the bottom edge with one panel.
    QStatusBar* MakeStatusBar(const QString& name);
    // Buttons disabled while the window is busy.
    void AddCommandButton(QAbstractButton* button) { commandButtons_.emplace_back(button); }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    AtapiDevice* Device = nullptr;
    int Rows = 0;

private:
    void EndBusy();
    // The row as tall as its wrapped texts, at least the grid's row height.
    void FitRowHeight(int row);

    QTableWidget* grid_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    std::vector<QPointer<QAbstractButton>> commandButtons_;
    std::vector<std::pair<QPointer<QAbstractButton>, bool>> disabled_;  // while busy: each with its state before
    QString widthValue_;
    QString heightValue_;
    bool busy_ = false;
    bool closePending_ = false;
    int pendingResult_ = 0;
    bool centred_ = false;
    int gridMargin_ = -1;  // none: the window places its grid itself
};

}  // namespace velkor::ui
