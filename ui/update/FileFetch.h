// One GET of an update file into a file of a held folder, asynchronously on the caller's event
// loop. The body streams into a temporary file beside the target that only a complete, checked
// transfer renames into place, so an aborted or failed transfer leaves no file behind; both are
// made through the folder's descriptor, never through its path.
// Redirects are followed here, not by the network layer, so that each hop is checked before
// anything is sent to it, and a loop or an overlong chain is named.
#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>

#include "platform/TempDir.h"

class QFile;
class QNetworkAccessManager;

namespace velkor::ui {

struct FetchLimits {
    int TimeoutMs = 60000;     // for the whole transfer
    qint64 MaxBytes = 4096;    // a larger body, announced or received, is refused
};

class FileFetch : public QObject {
    Q_OBJECT

public:
    explicit FileFetch(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~FileFetch() override;  // aborts a running transfer

    // Starts the GET of url into the file name of folder (an existing file of that name is
    // removed first). Finished follows exactly once, also for an address that is refused at once.
    void Start(const QUrl& url, std::shared_ptr<const HeldFolder> folder, const QString& name,
               const FetchLimits& limits);
    // Ends a running transfer without Finished; its partial file is removed.
    void Abort();
    bool IsRunning() const { return reply_ != nullptr; }

signals:
    // The server answered (the secure channel stands, or the answer's headers arrived).
    void Connected();
    // announced is the length the server gave (-1 when it gave none).
    void Progress(qint64 announced, qint64 received);
    // ok: the file is complete at its path. Otherwise error says why, for the log.
    void Finished(bool ok, const QString& error);

private:
    void Request(const QUrl& url);
    void OnConnected();
    // True when the answer is a redirect, which is then followed or refused.
    bool Redirected();
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString& error);
    // Checks the answer's status and announced length once they are known.
    bool AnswerAcceptable();
    void DropReply();
    void Release();
    // The file's path, for messages.
    QString Where() const;

    QNetworkAccessManager& network_;
    QPointer<QNetworkReply> reply_;
    std::shared_ptr<const HeldFolder> folder_;
    std::string name_;
    std::string partName_;         // the file being written, until the transfer is complete
    std::unique_ptr<QFile> file_;  // open while the transfer runs
    QTimer deadline_;
    FetchLimits limits_;
    QUrl current_;
    QString sslErrors_;
    qint64 received_ = 0;
    QList<QUrl> visited_;  // the first address and each followed redirect's target
    bool connected_ = false;
};

}  // namespace velkor::ui
