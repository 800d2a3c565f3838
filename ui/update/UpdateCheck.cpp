#include "ui/update/UpdateCheck.h"

#include <QFile>

#include "drive/OSInfo.h"
#include "ui/common/Desktop.h"
#include "ui/update/UpdateProtocol.h"

namespace velkor::ui {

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
    };
}

UpdateCheckOptions::UpdateCheckOptions()
    : Server(UpdateServerUrl()),
      LocalVersion(QString::fromStdString(OSInfo::GetFileVersion())),
      TempDir(QString::fromStdString(OSInfo::GetTempDir())) {}

UpdateCheck::UpdateCheck(std::function<QString(int)> text, UpdateCheckOptions options, QObject* parent)
    : QObject(parent), text_(std::move(text)), options_(std::move(options)), fetch_(network_) {
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] {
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
            step_ = Step::None;
            if (step == Step::Note) NoteFetched(ok, error);
            if (step == Step::Setup) SetupFetched(ok, error);
        },
        Qt::QueuedConnection);
}

UpdateCheck::~UpdateCheck() { Abort(); }

void UpdateCheck::Start() {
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
    if (log_.isEmpty()) log_.append(QString());
    log_.last() = line;
    emit LogChanged();
}

void UpdateCheck::After(int ms, std::function<void()> next) {
    next_ = std::move(next);
    pause_.start(ms);
}

void UpdateCheck::RequestNote() {
    step_ = Step::Note;
    fetch_.Start(options_.Server.resolved(QUrl(QString::fromLatin1(kReleaseNoteName))),
                 options_.TempDir + QString::fromLatin1(kReleaseNoteName), options_.Note);
}

void UpdateCheck::RequestFailed(const QString& error) {
    // The log names the cause, which may be the user's own network as well as the server: no box
    // blames either, and the window stays open so that the log can be read.
    AddLog(text_(10));
    AddLog(error);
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
    QFile note(options_.TempDir + QString::fromLatin1(kReleaseNoteName));
    if (!note.exists()) {
        ShowError(boxParent_, text_(5));
        End();
        return;
    }
    const QByteArray start = note.open(QIODevice::ReadOnly) ? note.read(kReleaseNoteBytes) : QByteArray();
    const std::optional<QString> version = VersionFromReleaseNote(start);
    if (!version) {
        // An empty note or one that is not a version (an error page, say) is the server's fault,
        // never a sign that ours is the newest.
        if (!start.isEmpty()) AddLog(text_(15));
        ShowError(boxParent_, text_(4));
        End();
        return;
    }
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
    AddLog(QString());  // the progress line
    After(options_.DownloadPauseMs, [this, name] { DownloadSetup(name); });
}

void UpdateCheck::DownloadSetup(const QString& name) {
    step_ = Step::Setup;
    setupPath_ = options_.TempDir + name;
    fetch_.Start(options_.Server.resolved(QUrl(name)), setupPath_, options_.Setup);
}

void UpdateCheck::OnProgress(qint64 announced, qint64 received) {
    if (step_ != Step::Setup) return;
    ReplaceLastLog(text_(11) + QLatin1Char(' ') + QString::number(announced < 0 ? 0 : announced) +
                   QStringLiteral(" , ") + QString::number(received) + QLatin1Char(' ') + text_(12));
}

void UpdateCheck::SetupFetched(bool ok, const QString& error) {
    if (!ok) {
        RequestFailed(error);
        return;
    }
    AddLog(text_(6));
    if (!QFile::exists(setupPath_)) {
        ShowError(boxParent_, text_(7));
    } else if (CurrentDesktop().OpenUrl(QUrl::fromLocalFile(setupPath_))) {
        emit QuitRequested();
    } else {
        ShowError(boxParent_, text_(14).arg(setupPath_));
    }
    End();
}

void UpdateCheck::End() {
    running_ = false;
    emit CloseRequested();
}

}  // namespace velkor::ui
