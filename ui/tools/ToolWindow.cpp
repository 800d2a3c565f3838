/*
 * Gives every tool window its shared plumbing: sizes read by UseStoredSize and written back by the
 * destructor under the "Velkor" section, a one-row information grid that AddGridRow fills and
 * cmdCopyClick puts on the clipboard (first two columns), a one-panel status bar, and the busy
 * state. BusyScope disables the command buttons and records their states, and EndBusy restores
 * them. A close asked for while busy is kept by done and carried out by EndBusy. showEvent names
 * the controls and centres the window on its first show only.
 */
#include "ui/tools/ToolWindow.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

#include "drive/AccessDenied.h"
#include "drive/AtapiDevice.h"
#include "drive/OSInfo.h"
#include "lang/LanguageSetting.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "platform/MessagePump.h"
#include "ui/common/AccessibleNames.h"
#include "ui/common/Desktop.h"
#include "ui/common/WindowFont.h"
#include "ui/tools/LanguageComponents.h"

namespace velkor::ui {
namespace {

constexpr char kSection[] = "Velkor";
constexpr int kCopyLabelWidth = 36;
constexpr int kRowHeight = 20;

// Without any screen the size falls back to QWIDGETSIZE_MAX, so a stored length is then held only
// by the window's minimum.
QSize ScreenSize(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A stored length: 0 (or a value no window can have) keeps the layout's; anything else is
// held between the window's minimum and the screen.
int StoredLength(int stored, int current, int minimum, int screen) {
    if (stored <= 0) return current;
    // Example: stored 2000, minimum 300, screen 1200 gives 1200; when the screen is smaller than
    // the minimum the upper bound becomes the minimum, which keeps std::clamp's bounds in order.
    return std::clamp(stored, minimum, std::max(minimum, screen));
}

}  // namespace

ToolWindow::ToolWindow(const QString& className, const QString& name, QWidget* owner)
    : Form(className, name, owner) {
    setFont(WindowFont());
}

ToolWindow::~ToolWindow() {
    // widthValue_ is set only by UseStoredSize, so a window that never called it stores nothing.
    if (widthValue_.isEmpty()) return;
    // Failed writes are not reported: the window is going away.
    OSInfo::WriteInt(kSection, widthValue_.toStdString(), width());
    OSInfo::WriteInt(kSection, heightValue_.toStdString(), height());
}

TsmlFormLangRes* ToolWindow::MakeFormLanguage() {
    auto* sml = AddComponent(new TsmlFormLangRes(this), QStringLiteral("smlFrm"));
    StartLanguageComponents({sml});
    return sml;
}

TsmlMsgLangRes* ToolWindow::MakeMessageTable(const QStringList& lines) {
    auto* sml = AddComponent(new TsmlMsgLangRes(this), QStringLiteral("smlMsg"));
    sml->SetMsgList(lines);
    StartLanguageComponents({sml});
    return sml;
}

void ToolWindow::ApplyLanguage(std::initializer_list<TsmlLangRes*> components) {
    ApplyLanguageSetting(components);
}

void ToolWindow::UseStoredSize(const char* widthValue, const char* heightValue) {
    widthValue_ = QString::fromLatin1(widthValue);
    heightValue_ = QString::fromLatin1(heightValue);
    const QSize screen = ScreenSize(this);
    int value = 0;
    if (OSInfo::QueryInt(kSection, widthValue, &value))
        resize(StoredLength(value, width(), minimumWidth(), screen.width()), height());
    // Reset so that the height query starts from 0 rather than from the width just read.
    value = 0;
    if (OSInfo::QueryInt(kSection, heightValue, &value))
        resize(width(), StoredLength(value, height(), minimumHeight(), screen.height()));
}

QTableWidget* ToolWindow::MakeGrid(int columns, const QRect& geometry, int columnWidth, const QString& name) {
    grid_ = AddComponent(new QTableWidget(1, columns, this), QStringLiteral("grdInfo"));
    grid_->setGeometry(geometry);
    grid_->setAccessibleName(name);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->horizontalHeader()->setDefaultSectionSize(columnWidth);
    grid_->setShowGrid(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A text longer than its column wraps and its row grows, instead of being cut.
    grid_->setWordWrap(true);
    // How a wrapped row fits depends on its column's width, so every row is refitted whenever a
    // column is resized.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        for (int r = 0; r < grid_->rowCount(); ++r) FitRowHeight(r);
    });
    return grid_;
}

std::pair<QPushButton*, QPushButton*> ToolWindow::MakeQueryAndCopy() {
    auto* query = AddComponent(new QPushButton(QStringLiteral("Query"), this), QStringLiteral("cmdQuery"));
    query->setGeometry(4, 4, 77, 25);
    auto* copy = AddComponent(new QPushButton(QStringLiteral("Copy to Clipboard"), this), QStringLiteral("cmdCopy"));
    copy->setGeometry(368, 4, 125, 25);
    // Only Query is registered as a command button; Copy stays usable while the window is busy.
    AddCommandButton(query);
    connect(copy, &QPushButton::clicked, this, &ToolWindow::cmdCopyClick);
    return {query, copy};
}

void ToolWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A negative margin means KeepGridMargin was never called. Example: window 391 high, grid top
    // 40, margin 6 gives a grid 345 high; a window shorter than top plus margin gives 0.
    if (grid_ && gridMargin_ >= 0) grid_->resize(grid_->width(), std::max(0, height() - grid_->y() - gridMargin_));
}

void ToolWindow::AddGridRow(const QStringList& cells) {
    if (!grid_) return;
    ++Rows;
    // Setting the count to Rows drops the rows of an earlier query beyond it: after BeginRows, the
    // first new row leaves a grid of one row. Missing cells get empty items; extra cells are
    // ignored.
    grid_->setRowCount(Rows);
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setItem(Rows - 1, c, new QTableWidgetItem(c < cells.size() ? cells[c] : QString()));
    FitRowHeight(Rows - 1);
}

void ToolWindow::FitRowHeight(int row) {
    grid_->resizeRowToContents(row);
    // resizeRowToContents can shrink a short row below kRowHeight, so it is raised back.
    if (grid_->rowHeight(row) < kRowHeight) grid_->setRowHeight(row, kRowHeight);
}

QString ToolWindow::GridText(const QTableWidget& grid, int rows) {
    QString text;
    const auto cell = [&](int r, int c) {
        const QTableWidgetItem* item = grid.item(r, c);
        return item ? item->text() : QString();
    };
    // rows may exceed the grid's row count; the loop stops at the smaller of the two.
    for (int r = 0; r < std::min(rows, grid.rowCount()); ++r)
        text += cell(r, 0).leftJustified(kCopyLabelWidth, u' ') + u'\t' + cell(r, 1) + QStringLiteral("\r\n");
    return text;
}

void ToolWindow::cmdCopyClick() {
    if (grid_) CurrentDesktop().SetClipboardText(GridText(*grid_, Rows));
}

QStatusBar* ToolWindow::MakeStatusBar(const QString& name) {
    statusBar_ = AddComponent(new QStatusBar(this), name);
    statusBar_->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusPanel_, 1);
    return statusBar_;
}

void ToolWindow::SetStatus(const QString& text) {
    if (statusPanel_) {
        statusPanel_->setText(text);
        statusPanel_->repaint();
    }
    ProcessMessages();
}

QString ToolWindow::StatusText() const { return statusPanel_ ? statusPanel_->text() : QString(); }

void ToolWindow::ShowError(const QString& text) { ui::ShowError(this, text); }
void ToolWindow::ShowWarning(const QString& text) { ui::ShowWarning(this, text); }
void ToolWindow::ShowInfo(const QString& text) { ui::ShowInformation(this, text); }

bool ToolWindow::ReportAccessDenied() {
    // A window with no drive object reports nothing.
    if (!Device || !LastCommandDenied(*Device)) return false;
    ShowError(QString::fromStdString(AccessDeniedText(*Device)));
    return true;
}

// entered_ is false when the window is busy already; such a scope changes nothing and its
// destructor does nothing, so only the outermost scope ends the busy state.
ToolWindow::BusyScope::BusyScope(ToolWindow& window) : window_(window), entered_(!window.busy_) {
    if (!entered_) return;
    window_.busy_ = true;
    window_.disabled_.clear();
    for (const auto& button : window_.commandButtons_) {
        if (!button) continue;
        // Each button's own state is kept, so a button disabled before the query stays disabled
        // after it; QPointer lets buttons deleted meanwhile be skipped here and in EndBusy.
        window_.disabled_.emplace_back(button, button->isEnabled());
        button->setEnabled(false);
    }
}

ToolWindow::BusyScope::~BusyScope() {
    if (entered_) window_.EndBusy();
}

void ToolWindow::EndBusy() {
    for (const auto& [button, enabled] : disabled_)
        if (button) button->setEnabled(enabled);
    disabled_.clear();
    // busy_ is cleared before done runs; otherwise done would defer the close again.
    busy_ = false;
    if (closePending_) {
        closePending_ = false;
        done(pendingResult_);
    }
}

void ToolWindow::done(int result) {
    if (busy_) {
        // The query still uses the window and the drive: close when it has ended.
        closePending_ = true;
        // A later close while busy replaces the result, so the last one asked for is used.
        pendingResult_ = result;
        return;
    }
    QDialog::done(result);
}

void ToolWindow::showEvent(QShowEvent* event) {
    // Later shows keep the window where the user moved it.
    if (!centred_) {
        centred_ = true;
        NameControlsByHint(*this);
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // frameGeometry includes the title bar and border, so the whole window is centred on
            // the available area.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

}  // namespace velkor::ui
