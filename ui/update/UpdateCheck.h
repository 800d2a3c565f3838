// The update check without its window: asks the update server for the newest version, and
// when it is newer than ours and the user agrees, downloads its setup program into the private
// temporary folder and hands it to the desktop. Everything runs on the caller's event loop;
// the log lines, boxes and the request to end the program are its only outputs.
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/TempDir.h"

#include "ui/update/FileFetch.h"

namespace velkor::ui {

// The check's message table ("Str0=Checking version ..." ...), the built-in English texts.
QStringList UpdateCheckMessages();

struct UpdateCheckOptions {
    UpdateCheckOptions();  // the program's own values

    QUrl Server;           // UpdateServerUrl()
    QString LocalVersion;  // the program's file version
    std::shared_ptr<const HeldFolder> Temp;  // the private temporary folder (PrivateTempFolder())
    int PauseMs = 100;           // between steps, so that the log can be read
    int DownloadPauseMs = 1000;  // before the setup download starts
    FetchLimits Note{60000, 4096};
    FetchLimits Setup{1200000, qint64(256) << 20};
};

class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // text(n) is the message "Str<n>" of the caller's message table.
    UpdateCheck(std::function<QString(int)> text, UpdateCheckOptions options, QObject* parent = nullptr);
    ~UpdateCheck() override;

    UpdateCheckOptions& Options() { return options_; }
    // The window the boxes belong to.
    void SetBoxParent(QWidget* parent) { boxParent_ = parent; }

    // Starts the check; nothing while one runs.
    void Start();
    // Stops whatever runs (a transfer, a pause) without a box; a partial download is removed.
    void Abort();
    bool IsRunning() const { return running_; }

    const QStringList& Log() const { return log_; }

signals:
    void LogChanged();
    // The check has ended in a way that closes its window.
    void CloseRequested();
    // The setup was handed to the desktop: the program should end so that it can be installed.
    void QuitRequested();

private:
    enum class Step { None, Note, Setup };

    void AddLog(const QString& line);
    void ReplaceLastLog(const QString& line);
    void After(int ms, std::function<void()> next);
    void RequestNote();
    // A request that brought no file: its cause goes to the log, and the check stops there.
    void RequestFailed(const QString& error);
    void NoteFetched(bool ok, const QString& error);
    void ReadNote();
    void DownloadSetup(const QString& name);
    void SetupFetched(bool ok, const QString& error);
    void OnProgress(qint64 announced, qint64 received);
    void End();
    // Where a file of the temporary folder is, for the user.
    QString PathOf(const QString& name) const;

    std::function<QString(int)> text_;
    UpdateCheckOptions options_;
    QPointer<QWidget> boxParent_;
    QNetworkAccessManager network_;
    FileFetch fetch_;
    QTimer pause_;
    std::function<void()> next_;
    QStringList log_;
    QString setupName_;
    Step step_ = Step::None;
    bool running_ = false;
};

}  // namespace velkor::ui
