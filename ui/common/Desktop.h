// What the windows ask of the desktop: message boxes, input boxes, the colour and file dialogs,
// the shell's "open", the clipboard and the scan-done sound. Windows reach them only through
// CurrentDesktop(), so a test replaces the whole desktop with ScopedDesktop and a recorder
// (tests/support/RecordingDesktop.h) that answers boxes and dialogs as the test says.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

namespace velkor::ui {

enum class BoxIcon { None, Error, Warning, Information, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxResult { Ok, Cancel, Yes, No };

struct BoxRequest {
    QString Text;  // "\n" breaks a line
    QString Caption;
    BoxIcon Icon = BoxIcon::None;
    BoxButtons Buttons = BoxButtons::Ok;
    BoxResult Default = BoxResult::Ok;  // the button Enter presses
};

struct FileDialogRequest {
    QString Caption;
    QString Folder;       // where the dialog opens
    QString FileName;     // proposed name (save) or current file (open)
    QStringList Filters;  // Qt name filters, e.g. "Wave files (*.wav *.WAV)"
    int FilterIndex = 0;  // 0-based index of the filter shown first
};

// What became of a document or address handed to the desktop.
enum class OpenResult {
    Opened,
    Failed,    // the desktop refused it, or its opener could not be started
    Withheld,  // a privileged run kept it from the desktop: no user to open it as, or that user may
               // not read the file; the caller says where it is
};

struct FileDialogResult {
    QString Path;         // empty when the user cancelled
    int FilterIndex = 0;  // 0-based index of the filter the user chose
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Shows the box modally and returns the button pressed (the default one when the box
    // was closed without a button).
    virtual BoxResult ShowBox(QWidget* parent, const BoxRequest& request) = 0;
    // An input box: the text typed, or defaultText when the user cancelled.
    virtual QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& defaultText) = 0;
    // The colour dialog: the colour chosen, nothing when cancelled.
    virtual std::optional<QColor> PickColor(QWidget* parent, const QColor& initial) = 0;
    virtual FileDialogResult OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual FileDialogResult SaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // Hands a document or address to the desktop's default application.
    virtual OpenResult OpenUrl(const QUrl& url) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual QString ClipboardText() = 0;
    // Plays a WAV file once; a missing or bad file, or no audio device, stays silent.
    virtual void PlaySound(const QString& file) = 0;
};

// The desktop the windows use: the real one unless a test installed its own.
Desktop& CurrentDesktop();

// The file dialogs as the windows open them: those of the current desktop, counted while open. A
// run for a desktop user runs the window's thread as that user meanwhile (QtDesktop.cpp), so the
// windows hold their own actions while FileDialogOpen() is true.
FileDialogResult OpenFileDialog(QWidget* parent, const FileDialogRequest& request);
FileDialogResult SaveFileDialog(QWidget* parent, const FileDialogRequest& request);
bool FileDialogOpen();

// Installs desktop for the life of the guard (tests).
class ScopedDesktop {
public:
    explicit ScopedDesktop(Desktop& desktop);
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

private:
    Desktop* previous_;
};

// Shorthands for the common boxes.
void ShowError(QWidget* parent, const QString& text, const QString& caption = QString());
void ShowWarning(QWidget* parent, const QString& text, const QString& caption = QString());
void ShowInformation(QWidget* parent, const QString& text, const QString& caption = QString());
// A Yes/No question whose default answer is No.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption);

}  // namespace velkor::ui
