/*
 * Chooses the desktop the windows talk to and wraps its dialogs and boxes. CurrentDesktop returns
 * the desktop installed by the innermost live ScopedDesktop, and otherwise a QtDesktop made on
 * first use. The file dialog wrappers count open dialogs for FileDialogOpen, and the box
 * shorthands fill a BoxRequest with a fallback caption and an icon.
 */
#include "ui/common/Desktop.h"

#include "ui/common/QtDesktop.h"

#include <QScopeGuard>

namespace velkor::ui {
namespace {

Desktop*& Installed() {
    // Null until a ScopedDesktop installs one.
    static Desktop* installed = nullptr;
    return installed;
}

}  // namespace

Desktop& CurrentDesktop() {
    if (Desktop* d = Installed()) return *d;
    // Made on first use, after QApplication exists, and kept for the life of the program.
    static QtDesktop real;
    return real;
}

// Saving the previous pointer lets guards nest: each destructor restores what was installed before
// it, so guards must end in reverse order of creation.
ScopedDesktop::ScopedDesktop(Desktop& desktop) : previous_(Installed()) { Installed() = &desktop; }
ScopedDesktop::~ScopedDesktop() { Installed() = previous_; }

namespace {

// The file dialogs open now (the window's thread only).
int openFileDialogs = 0;

template <typename Show>
FileDialogResult CountedWhileOpen(const Show& show) {
    ++openFileDialogs;
    // The guard also decrements when show() throws, so an exception does not leave the count
    // raised.
    const auto closed = qScopeGuard([] { --openFileDialogs; });
    return show();
}

}  // namespace

FileDialogResult OpenFileDialog(QWidget* parent, const FileDialogRequest& request) {
    return CountedWhileOpen([&] { return CurrentDesktop().OpenFile(parent, request); });
}

FileDialogResult SaveFileDialog(QWidget* parent, const FileDialogRequest& request) {
    return CountedWhileOpen([&] { return CurrentDesktop().SaveFile(parent, request); });
}

// A count rather than a flag, so with several dialogs open this stays true until the last one
// closes.
bool FileDialogOpen() { return openFileDialogs > 0; }

namespace {

void Show(QWidget* parent, const QString& text, const QString& caption, BoxIcon icon) {
    // Buttons and Default keep their Ok values, and the pressed button is ignored.
    BoxRequest request;
    request.Text = text;
    request.Caption = caption;
    request.Icon = icon;
    CurrentDesktop().ShowBox(parent, request);
}

}  // namespace

void ShowError(QWidget* parent, const QString& text, const QString& caption) {
    // An empty caption falls back to a fixed English title.
    Show(parent, text, caption.isEmpty() ? QStringLiteral("Error") : caption, BoxIcon::Error);
}

void ShowWarning(QWidget* parent, const QString& text, const QString& caption) {
    Show(parent, text, caption.isEmpty() ? QStringLiteral("Warning") : caption, BoxIcon::Warning);
}

void ShowInformation(QWidget* parent, const QString& text, const QString& caption) {
    Show(parent, text, caption.isEmpty() ? QStringLiteral("Information") : caption,
         BoxIcon::Information);
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    BoxRequest request;
    request.Text = text;
    request.Caption = caption;
    request.Icon = BoxIcon::Question;
    request.Buttons = BoxButtons::YesNo;
    // A box closed without a button returns the default, so that case reads as No and gives false.
    request.Default = BoxResult::No;
    return CurrentDesktop().ShowBox(parent, request) == BoxResult::Yes;
}

}  // namespace velkor::ui
