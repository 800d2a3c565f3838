/*
 * Downloads one file: Start checks the address, removes any file of the target name and creates
 * the ".part" file through the held folder, then Request sends a GET and leaves redirects to this
 * class. OnMetaData, OnReadyRead and OnFinished all pass through Redirected and AnswerAcceptable,
 * so each answer is checked whether its headers arrive early or only with the end. The body is
 * appended to the part file within MaxBytes, and OnFinished checks the length, flushes, syncs and
 * renames it to the name. Each failure goes through Fail, which calls Release before emitting
 * Finished.
 */
#include "ui/update/FileFetch.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>

#include "ui/update/UpdateProtocol.h"

#include <unistd.h>

#include <cerrno>

namespace velkor::ui {

namespace {

constexpr int kMaxRedirects = 5;

int StatusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The statuses that send the client elsewhere through their Location.
bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// An interim (1xx) status, which a reply that ended without any answer also shows.
bool IsInterimStatus(int status) { return status >= 100 && status < 200; }

}  // namespace

FileFetch::FileFetch(QNetworkAccessManager& network, QObject* parent) : QObject(parent), network_(network) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // The timer is started once per Start and not restarted by redirects, so TimeoutMs bounds
        // all hops together; 60000 reads as "60 s".
        Fail(tr("no complete answer within %1 s").arg(limits_.TimeoutMs / 1000.0));
    });
}

FileFetch::~FileFetch() { Release(); }

void FileFetch::Start(const QUrl& url, std::shared_ptr<const HeldFolder> folder, const QString& name,
                      const FetchLimits& limits) {
    // A second Start first abandons the earlier transfer and removes its part file, while folder_
    // still names the earlier folder.
    Release();
    limits_ = limits;
    received_ = 0;
    // The fragment is removed so that a redirect back to the same address with another fragment
    // still counts as a loop.
    visited_ = {url.adjusted(QUrl::RemoveFragment)};
    connected_ = false;
    folder_ = std::move(folder);
    name_ = QFile::encodeName(name).toStdString();
    partName_ = "." + name_ + ".part";
    // The old file goes before any check, so a refused start also leaves no stale file under the
    // name.
    if (folder_) folder_->Remove(name_);

    // Refusals are reported as a failed transfer is: after Start has returned.
    auto refuse = [this](const QString& error) {
        // Queued, so Finished never runs inside Start and reaches slots connected right after the
        // call.
        QMetaObject::invokeMethod(this, [this, error] { emit Finished(false, error); }, Qt::QueuedConnection);
    };
    if (!IsAllowedUpdateUrl(url)) {
        refuse(tr("%1 is not a secure address").arg(url.toDisplayString()));
        return;
    }
    if (!folder_) {
        refuse(tr("there is no private temporary folder for %1").arg(name));
        return;
    }
    folder_->Remove(partName_);  // left by a run that was killed
    const int fd = folder_->CreateFile(partName_);
    // errno is saved at once, before constructing and opening the QFile can change it.
    const int createError = errno;
    file_ = std::make_unique<QFile>();
    if (fd < 0 || !file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const QString error =
            tr("cannot write %1: %2").arg(Where(), fd < 0 ? qt_error_string(createError) : file_->errorString());
        // The QFile did not take the descriptor, so it is closed here; Release then removes the
        // part file because file_ is set.
        if (fd >= 0) ::close(fd);
        Release();
        refuse(error);
        return;
    }

    Request(url);
    deadline_.start(limits_.TimeoutMs);
}

void FileFetch::Abort() { Release(); }

void FileFetch::Request(const QUrl& url) {
    // The previous hop's reply is detached first, so its late signals cannot reach the handlers of
    // the new one.
    DropReply();
    current_ = url;
    // Certificate errors belong to one hop; an earlier reply's must not be reported for this one.
    sslErrors_.clear();

    QNetworkRequest request(url);
    // The system's certificate store, peers always verified.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // Qt 6.4 ends a reply at the second redirect it was told to follow (status 100, no error,
    // no body), so every redirect comes back here as an answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = network_.get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::encrypted, this, &FileFetch::OnConnected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &FileFetch::OnMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &FileFetch::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &FileFetch::OnFinished);
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        // Never ignored: the transfer fails with these as its reason.
        for (const QSslError& e : errors) {
            if (!sslErrors_.isEmpty()) sslErrors_ += QStringLiteral("; ");
            sslErrors_ += e.errorString();
        }
    });
}

void FileFetch::OnConnected() {
    // encrypted and metaDataChanged both reach this on every hop; the flag limits Connected to
    // once per Start.
    if (connected_) return;
    connected_ = true;
    emit Connected();
}

bool FileFetch::Redirected() {
    const QByteArray location = reply_->rawHeader("Location");
    // A 3xx without a Location is handled as a final answer, which AnswerAcceptable then fails as
    // not 2xx.
    if (!IsRedirectStatus(StatusOf(*reply_)) || location.isEmpty()) return false;
    // The fragment never reaches the server: addresses that differ only there are one.
    const QUrl target = current_.resolved(QUrl::fromEncoded(location)).adjusted(QUrl::RemoveFragment);
    if (visited_.contains(target)) {
        Fail(tr("the server redirects in a loop (back to %1)").arg(target.toDisplayString()));
    } else if (visited_.size() > kMaxRedirects) {
        Fail(tr("the server redirected more than %1 times").arg(kMaxRedirects));
    } else if (!IsAllowedRedirect(current_, target)) {
        Fail(tr("redirect to %1 refused").arg(target.toDisplayString()));
    } else {
        visited_.append(target);
        Request(target);  // the redirect's own body is dropped with its reply
    }
    // True also after Fail, so callers stop handling this reply, which Fail has dropped.
    return true;
}

void FileFetch::OnMetaData() {
    if (!reply_) return;
    OnConnected();
    // A slot of Connected may call Abort, which clears reply_; hence the second check.
    if (!reply_ || Redirected()) return;
    // A final answer is checked as soon as its headers arrive, so a refused status or size fails
    // before any body is read.
    if (!IsInterimStatus(StatusOf(*reply_))) AnswerAcceptable();
}

bool FileFetch::AnswerAcceptable() {
    const int status = StatusOf(*reply_);
    if (status < 200 || status >= 300) {
        const QString reason = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // trimmed removes the trailing blank when the reason phrase is empty, leaving e.g. "the
        // server answered HTTP 404".
        Fail(tr("the server answered HTTP %1 %2").arg(status).arg(reason).trimmed());
        return false;
    }
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > limits_.MaxBytes) {
        Fail(tr("the server announced %1 bytes, more than the %2 allowed")
                 .arg(announced.toLongLong())
                 .arg(limits_.MaxBytes));
        return false;
    }
    return true;
}

void FileFetch::OnReadyRead() {
    if (!reply_) return;
    if (IsInterimStatus(StatusOf(*reply_))) {
        reply_->readAll();  // not the file
        return;
    }
    // Checked on every chunk; a failure ends here with reply_ cleared.
    if (!AnswerAcceptable()) return;
    const QByteArray data = reply_->readAll();
    received_ += data.size();
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = announced.isValid() ? announced.toLongLong() : -1;
    // Counts bytes received so far: with the default 4096, a 5000-byte body fails at the chunk
    // that passes 4096 even when no length was announced.
    if (received_ > limits_.MaxBytes || (total >= 0 && received_ > total)) {
        Fail(tr("the file is larger than %1 bytes").arg(total >= 0 ? total : limits_.MaxBytes));
        return;
    }
    if (file_->write(data) != data.size()) {
        Fail(tr("cannot write %1: %2").arg(Where(), file_->errorString()));
        return;
    }
    emit Progress(total, received_);
}

void FileFetch::OnFinished() {
    if (!reply_) return;
    // An error with status 0 means no HTTP answer came at all; certificate errors collected by the
    // sslErrors handler are named in place of the generic text.
    if (reply_->error() != QNetworkReply::NoError && StatusOf(*reply_) == 0) {
        Fail(sslErrors_.isEmpty() ? reply_->errorString() : tr("secure connection failed: %1").arg(sslErrors_));
        return;
    }
    if (Redirected()) return;  // in case its headers came only with the end
    // That call can Fail and clear reply_, hence the check after it.
    OnReadyRead();  // what arrived with the end
    if (!reply_) return;
    if (IsInterimStatus(StatusOf(*reply_))) {
        Fail(tr("the server gave no final answer"));
        return;
    }
    if (!AnswerAcceptable()) return;
    // An error after a good status, such as a connection cut during the body.
    if (reply_->error() != QNetworkReply::NoError) {
        Fail(reply_->errorString());
        return;
    }
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Example: 3000 announced and 2048 received fails as a transfer cut short.
    if (announced.isValid() && received_ != announced.toLongLong()) {
        Fail(tr("the transfer ended after %1 of %2 bytes").arg(received_).arg(announced.toLongLong()));
        return;
    }
    if (!file_->flush()) {
        Fail(tr("cannot write %1: %2").arg(Where(), file_->errorString()));
        return;
    }
    // The data reaches the disk before the rename makes it the target.
    if (::fsync(file_->handle()) != 0) {
        Fail(tr("cannot write %1: %2").arg(Where(), qt_error_string(errno)));
        return;
    }
    file_.reset();
    if (!folder_->Rename(partName_, name_)) {
        Fail(tr("cannot write %1: %2").arg(Where(), qt_error_string(errno)));
        return;
    }
    // file_ is already empty, so Release only stops the timer and drops the reply, and the renamed
    // file stays.
    Release();
    emit Finished(true, QString());
}

void FileFetch::Fail(const QString& error) {
    // Released before emitting, so Finished's slots see an idle fetch and may call Start again.
    Release();
    emit Finished(false, error);
}

void FileFetch::DropReply() {
    if (QNetworkReply* reply = reply_.data()) {
        // reply_ is cleared and the reply disconnected before abort, because abort emits finished,
        // which would otherwise re-enter OnFinished.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        // deleteLater, since this may run inside one of the reply's own signals.
        reply->deleteLater();
    }
}

void FileFetch::Release() {
    deadline_.stop();
    DropReply();
    if (file_) {  // a transfer that did not complete leaves no partial file
        file_.reset();
        folder_->Remove(partName_);
    }
}

QString FileFetch::Where() const {
    return QFile::decodeName(((folder_ ? folder_->Path() : std::string()) + "/" + name_).c_str());
}

}  // namespace velkor::ui
