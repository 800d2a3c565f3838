#include "ui/common/QtDesktop.h"

#include "platform/FsIdentity.h"
#include "platform/PrivilegedRun.h"
#include "platform/UserLaunch.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QSoundEffect>

#include <optional>

namespace velkor::ui {
namespace {

QMessageBox::StandardButton ToQt(BoxResult r) {
    switch (r) {
        case BoxResult::Ok: return QMessageBox::Ok;
        case BoxResult::Cancel: return QMessageBox::Cancel;
        case BoxResult::Yes: return QMessageBox::Yes;
        case BoxResult::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon ToQt(BoxIcon i) {
    switch (i) {
        case BoxIcon::None: return QMessageBox::NoIcon;
        case BoxIcon::Error: return QMessageBox::Critical;
        case BoxIcon::Warning: return QMessageBox::Warning;
        case BoxIcon::Information: return QMessageBox::Information;
        case BoxIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(BoxButtons b) {
    switch (b) {
        case BoxButtons::Ok: return QMessageBox::Ok;
        case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The button a box closed by its title bar or Escape counts as.
BoxResult EscapeResult(const BoxRequest& r) {
    switch (r.Buttons) {
        case BoxButtons::Ok: return BoxResult::Ok;
        case BoxButtons::YesNo: return BoxResult::No;
        case BoxButtons::OkCancel:
        case BoxButtons::YesNoCancel: return BoxResult::Cancel;
    }
    return r.Default;
}

int FilterIndexOf(const QStringList& filters, const QString& chosen) {
    const qsizetype i = filters.indexOf(chosen);
    return i < 0 ? 0 : static_cast<int>(i);
}

}  // namespace

QtDesktop::QtDesktop(std::string opener) : opener_(std::move(opener)) {}
QtDesktop::~QtDesktop() = default;

BoxResult QtDesktop::ShowBox(QWidget* parent, const BoxRequest& request) {
    QMessageBox box(ToQt(request.Icon), request.Caption, request.Text, ToQt(request.Buttons), parent);
    box.setDefaultButton(ToQt(request.Default));
    switch (box.exec()) {
        case QMessageBox::Ok: return BoxResult::Ok;
        case QMessageBox::Cancel: return BoxResult::Cancel;
        case QMessageBox::Yes: return BoxResult::Yes;
        case QMessageBox::No: return BoxResult::No;
        default: return EscapeResult(request);
    }
}

QString QtDesktop::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                            const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : defaultText;
}

std::optional<QColor> QtDesktop::PickColor(QWidget* parent, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) return std::nullopt;
    return c;
}

namespace {

// In a run for a desktop user (after sudo) the dialog lists, renames, deletes and makes folders
// with that user's rights alone: this thread runs as the user, without any capability, for the
// dialog's whole life, and the thread Qt starts for the dialog's listing, made inside that time,
// inherits both (Linux threads take their credentials from the thread that creates them). Qt's own
// widgets are used there: a desktop's dialog could list through threads made before. Whatever else
// this thread runs meanwhile runs as the user too, so the windows keep drive work waiting, and
// their own actions held (FileDialogOpen), while a dialog is open. The dialog goes once this thread
// is itself again: Qt writes the dialog's state into its own settings file, the process's, as in
// every other run.
FileDialogResult RunFileDialog(QFileDialog::AcceptMode mode, QWidget* parent, const FileDialogRequest& request) {
    QString selected = request.Filters.value(request.FilterIndex);
    const QString start = request.FileName.isEmpty()
                              ? request.Folder
                              : QFileInfo(request.Folder, request.FileName).filePath();
    const std::optional<Credentials> user = CallerFileIdentity();
    FileDialogResult result;
    std::optional<QFileDialog> dialog;
    {
        const ScopedFsIdentity as(user);
        if (!as.Taken()) return result;
        dialog.emplace(parent, request.Caption, start, request.Filters.join(QStringLiteral(";;")));
        dialog->setAcceptMode(mode);
        dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (user) dialog->setOption(QFileDialog::DontUseNativeDialog);
        if (!selected.isEmpty()) dialog->selectNameFilter(selected);
        if (dialog->exec() == QDialog::Accepted) {
            result.Path = dialog->selectedFiles().value(0);
            selected = dialog->selectedNameFilter();
        }
    }
    dialog.reset();
    result.FilterIndex = FilterIndexOf(request.Filters, selected);
    return result;
}

}  // namespace

FileDialogResult QtDesktop::OpenFile(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(QFileDialog::AcceptOpen, parent, request);
}

FileDialogResult QtDesktop::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(QFileDialog::AcceptSave, parent, request);
}

OpenResult QtDesktop::OpenUrl(const QUrl& url) {
    if (!IsPrivilegedRun()) return QDesktopServices::openUrl(url) ? OpenResult::Opened : OpenResult::Failed;
    // The opener follows the desktop settings of whoever runs it: never run it with privilege.
    const std::optional<DesktopUser>& user = DesktopUserOfThisRun();
    if (!user) return OpenResult::Withheld;
    const std::string opener = opener_.empty() ? SystemProgram("xdg-open") : opener_;
    if (opener.empty()) return OpenResult::Failed;
    const std::string file = url.isLocalFile() ? QFile::encodeName(url.toLocalFile()).toStdString() : std::string();
    const std::string target = url.isLocalFile() ? file : url.toString(QUrl::FullyEncoded).toStdString();
    switch (LaunchAs(*user, opener, {target}, file)) {
        case LaunchResult::Started: return OpenResult::Opened;
        case LaunchResult::Unreadable: return OpenResult::Withheld;
        case LaunchResult::Failed: break;
    }
    return OpenResult::Failed;
}

void QtDesktop::SetClipboardText(const QString& text) {
    if (QClipboard* c = QApplication::clipboard()) c->setText(text);
}

QString QtDesktop::ClipboardText() {
    QClipboard* c = QApplication::clipboard();
    return c ? c->text() : QString();
}

void QtDesktop::PlaySound(const QString& file) {
    if (file.isEmpty()) return;
    // The file is the caller's pick: opened with their rights alone. The effect loads it on a
    // thread of its own, so it is handed the file this thread opened, as /proc/self/fd/N; opened
    // before the last one is closed, that name differs from the last one's, for which the effect
    // would keep the old sound.
    UniqueFd opened = OpenCallersFile(QFile::encodeName(file).toStdString());
    if (!opened.ok()) return;
    if (!sound_) sound_ = std::make_unique<QSoundEffect>();
    sound_->stop();
    soundFile_ = std::move(opened);
    sound_->setSource(QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(soundFile_.get())));
    sound_->play();  // a bad file or no audio device only sets the effect's error status
}

}  // namespace velkor::ui
