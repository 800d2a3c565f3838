/*
 * Runs one update check as a chain of steps on the event loop: Start pauses, fetches the release
 * note, pauses, reads its version and, when it is newer and the user agrees, pauses again and
 * fetches the setup file for the desktop to open. After holds the one waiting step in next_, and
 * step_ tells the queued Finished handler whether the note or the setup arrived. Progress is
 * appended to a log with LogChanged; the end is announced by CloseRequested, plus QuitRequested
 * when the setup opened, while a failed transfer only stops the run.
 */
#include "ui/update/UpdateCheck.h"

#include <QFile>

#include <cerrno>

#include "drive/OSInfo.h"
#include "ui/common/Desktop.h"
#include "ui/update/UpdateProtocol.h"

namespace velkor::ui {

// The %1 and %2 in Str13, Str14 and Str16 are filled with arg by ReadNote and SetupFetched.
QStringList UpdateCheckMessages() {
    return {
        QStringLiteral("Str0=Checking version ..."),
        QStringLiteral("Str1=New version found : "),
        QStringLiteral("Str2=Downloading ..."),
        QStringLiteral("Str3=Your Velkor is the lastest version ! "),
        QStringLiteral("Str4=Server error, please check update later !"),
        QStringLiteral("Str5=Release note not found , please check update later !"),
        QStringLiteral("Str6=Launching ..."),
        QStringLiteral("Str7=Download failed , please check update later !"),
        QStringLiteral("Str8=Connecting server ..."),
        QStringLiteral("Str9=Connected"),
        QStringLiteral("Str10=Connection failed !"),
        QStringLiteral("Str11=File size "),
        QStringLiteral("Str12= bytes downloaded"),
        QStringLiteral("Str13=Version %1 is available. Download %2 and open it ?"),
        QStringLiteral("Str14=Cannot open %1 !"),
        QStringLiteral("Str15=The release note holds no version."),
        QStringLiteral("Str16=Not opened on the desktop: the setup is at %1"),
    };
}

UpdateCheckOptions::UpdateCheckOptions()
    : Server(UpdateServerUrl()),
      LocalVersion(QString::fromStdString(OSInfo::GetFileVersion())),
      Temp(PrivateTempFolder()) {}

UpdateCheck::UpdateCheck(std::function<QString(int)> text, UpdateCheckOptions options, QObject* parent)
    : QObject(parent), text_(std::move(text)), options_(std::move(options)), fetch_(network_) {
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] {
        // The step is moved out and next_ cleared before it runs, so the step itself can call
        // After to schedule the following one.
        auto next = std::move(next_);
        next_ = nullptr;
        if (next) next();
    });
    connect(&fetch_, &FileFetch::Connected, this, [this] { AddLog(text_(9)); });
    connect(&fetch_, &FileFetch::Progress, this, &UpdateCheck::OnProgress);
    // Queued: boxes are shown after the transfer's own signal has returned.
    connect(
        &fetch_, &FileFetch::Finished, this,
        [this](bool ok, const QString& error) {
            const Step step = step_;
            // Cleared before dispatch; Abort clears it too, so a result already queued when the
            // run was aborted reaches neither handler.
            step_ = Step::None;
            if (step == Step::Note) NoteFetched(ok, error);
            if (step == Step::Setup) SetupFetched(ok, error);
        },
        Qt::QueuedConnection);
}

UpdateCheck::~UpdateCheck() { Abort(); }

void UpdateCheck::Start() {
    // One run at a time; Start during a run is ignored.
    if (running_) return;
    running_ = true;
    AddLog(text_(8));
    After(options_.PauseMs, [this] { RequestNote(); });
}

void UpdateCheck::Abort() {
    pause_.stop();
    next_ = nullptr;
    step_ = Step::None;  // a result already queued is dropped
    fetch_.Abort();
    running_ = false;
}

void UpdateCheck::AddLog(const QString& line) {
    log_.append(line);
    emit LogChanged();
}

void UpdateCheck::ReplaceLastLog(const QString& line) {
    // Gives last() a line to replace when the log is empty.
    if (log_.isEmpty()) log_.append(QString());
    log_.last() = line;
    emit LogChanged();
}

void UpdateCheck::After(int ms, std::function<void()> next) {
    // Only one step waits at a time; a second After replaces the first.
    next_ = std::move(next);
    pause_.start(ms);
}

void UpdateCheck::RequestNote() {
    step_ = Step::Note;
    fetch_.Start(options_.Server.resolved(QUrl(QString::fromLatin1(kReleaseNoteName))), options_.Temp,
                 QString::fromLatin1(kReleaseNoteName), options_.Note);
}

void UpdateCheck::RequestFailed(const QString& error) {
    // The log names the cause, which may be the user's own network as well as the server: no box
    // blames either, and the window stays open so that the log can be read.
    AddLog(text_(10));
    AddLog(error);
    // The run ends without CloseRequested, so the window stays open with the log.
    running_ = false;
}

void UpdateCheck::NoteFetched(bool ok, const QString& error) {
    if (!ok) {
        RequestFailed(error);
        return;
    }
    AddLog(text_(0));
    After(options_.PauseMs, [this] { ReadNote(); });
}

void UpdateCheck::ReadNote() {
    const int fd = options_.Temp ? options_.Temp->OpenFile(kReleaseNoteName) : -1;
    // A missing note, or no private folder at all, counts as not found; any other open failure
    // falls through as an empty note and ends in the server error box.
    if (fd < 0 && (!options_.Temp || errno == ENOENT)) {
        ShowError(boxParent_, text_(5));
        End();
        return;
    }
    QFile note;
    const QByteArray start = note.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
                                 ? note.read(kReleaseNoteBytes)
                                 : QByteArray();  // a note that cannot be read is an empty one
    const std::optional<QString> version = VersionFromReleaseNote(start);
    if (!version) {
        // An empty note or one that is not a version (an error page, say) is the server's fault,
        // never a sign that ours is the newest.
        if (!start.isEmpty()) AddLog(text_(15));
        ShowError(boxParent_, text_(4));
        End();
        return;
    }
    // When the note's version is not newer than the local one, the run ends with a warning box.
    if (!IsNewerVersion(options_.LocalVersion, *version)) {
        ShowWarning(boxParent_, text_(3));
        End();
        return;
    }
    AddLog(text_(1) + *version);
    const QString name = SetupFileName(*version);
    if (!AskYesNo(boxParent_, text_(13).arg(*version, name), QString())) {
        End();
        return;
    }
    AddLog(text_(2));
    // The empty line is the one OnProgress keeps replacing.
    AddLog(QString());  // the progress line
    After(options_.DownloadPauseMs, [this, name] { DownloadSetup(name); });
}

void UpdateCheck::DownloadSetup(const QString& name) {
    step_ = Step::Setup;
    setupName_ = name;
    fetch_.Start(options_.Server.resolved(QUrl(name)), options_.Temp, name, options_.Setup);
}

void UpdateCheck::OnProgress(qint64 announced, qint64 received) {
    // The note transfer's progress is not shown.
    if (step_ != Step::Setup) return;
    // Example: no announced length and 1000 bytes received show 0 as the size beside 1000.
    ReplaceLastLog(text_(11) + QLatin1Char(' ') + QString::number(announced < 0 ? 0 : announced) +
                   QStringLiteral(" , ") + QString::number(received) + QLatin1Char(' ') + text_(12));
}

void UpdateCheck::SetupFetched(bool ok, const QString& error) {
    if (!ok) {
        RequestFailed(error);
        return;
    }
    AddLog(text_(6));
    const QString path = PathOf(setupName_);
    // The file is looked for in the folder again, since it is opened by path below.
    if (!options_.Temp || !options_.Temp->HasFile(QFile::encodeName(setupName_).toStdString())) {
        ShowError(boxParent_, text_(7));
    } else if (!options_.Temp->IsAtPath()) {
        // The folder was moved and its path leads elsewhere now: the desktop would open another file.
        ShowError(boxParent_, text_(14).arg(path));
    } else {
        switch (CurrentDesktop().OpenUrl(QUrl::fromLocalFile(path))) {
            // After break, End runs too, so Opened emits both QuitRequested and CloseRequested.
            case OpenResult::Opened: emit QuitRequested(); break;
            case OpenResult::Failed: ShowError(boxParent_, text_(14).arg(path)); break;
            case OpenResult::Withheld:
                // The window stays open, so that the log can be read.
                AddLog(text_(16).arg(path));
                running_ = false;
                // Returns before End, so no CloseRequested follows.
                return;
        }
    }
    End();
}

QString UpdateCheck::PathOf(const QString& name) const {
    // Without a folder the path is "/" followed by the name.
    return QFile::decodeName(options_.Temp ? options_.Temp->Path().c_str() : "") + QLatin1Char('/') + name;
}

void UpdateCheck::End() {
    running_ = false;
    emit CloseRequested();
}

}  // namespace velkor::ui
