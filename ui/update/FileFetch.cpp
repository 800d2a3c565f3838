#include "ui/update/FileFetch.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslError>

#include "ui/update/UpdateProtocol.h"

namespace velkor::ui {

namespace {

constexpr int kMaxRedirects = 5;

int StatusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool IsRedirectStatus(int status) { return status >= 300 && status < 400; }

// A status that is not the answer itself: a redirect, or an interim (1xx) status, which a reply
// that ended without any answer also shows.
bool IsInterimStatus(int status) { return (status >= 100 && status < 200) || IsRedirectStatus(status); }

}  // namespace

FileFetch::FileFetch(QNetworkAccessManager& network, QObject* parent) : QObject(parent), network_(network) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        Fail(tr("no complete answer within %1 s").arg(limits_.TimeoutMs / 1000.0));
    });
}

FileFetch::~FileFetch() { Release(); }

void FileFetch::Start(const QUrl& url, const QString& path, const FetchLimits& limits) {
    Release();
    limits_ = limits;
    current_ = url;
    sslErrors_.clear();
    received_ = 0;
    visited_ = {url};
    connected_ = false;
    QFile::remove(path);

    // Refusals are reported as a failed transfer is: after Start has returned.
    auto refuse = [this](const QString& error) {
        QMetaObject::invokeMethod(this, [this, error] { emit Finished(false, error); }, Qt::QueuedConnection);
    };
    if (!IsAllowedUpdateUrl(url)) {
        refuse(tr("%1 is not a secure address").arg(url.toDisplayString()));
        return;
    }
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly)) {
        const QString error = tr("cannot write %1: %2").arg(path, file_->errorString());
        file_.reset();
        refuse(error);
        return;
    }

    QNetworkRequest request(url);
    // The system's certificate store, peers always verified.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = network_.get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::encrypted, this, &FileFetch::OnConnected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &FileFetch::OnMetaData);
    connect(reply, &QNetworkReply::redirected, this, &FileFetch::OnRedirected);
    connect(reply, &QNetworkReply::readyRead, this, &FileFetch::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &FileFetch::OnFinished);
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        // Never ignored: the transfer fails with these as its reason.
        for (const QSslError& e : errors) {
            if (!sslErrors_.isEmpty()) sslErrors_ += QStringLiteral("; ");
            sslErrors_ += e.errorString();
        }
    });
    deadline_.start(limits_.TimeoutMs);
}

void FileFetch::Abort() { Release(); }

void FileFetch::OnConnected() {
    if (connected_) return;
    connected_ = true;
    emit Connected();
}

void FileFetch::OnRedirected(const QUrl& to) {
    const QUrl target = current_.resolved(to);
    // Caught here: the reply itself may end a loop as a transfer without error whose status is
    // an interim one.
    if (visited_.contains(target)) {
        Fail(tr("the server redirects in a loop (back to %1)").arg(target.toDisplayString()));
        return;
    }
    if (visited_.size() > kMaxRedirects) {
        Fail(tr("the server redirected more than %1 times").arg(kMaxRedirects));
        return;
    }
    visited_.append(target);
    if (!IsAllowedRedirect(current_, target)) {
        Fail(tr("redirect to %1 refused").arg(target.toDisplayString()));
        return;
    }
    current_ = target;
    emit reply_->redirectAllowed();
}

void FileFetch::OnMetaData() {
    if (!reply_) return;
    OnConnected();
    if (reply_ && !IsInterimStatus(StatusOf(*reply_))) AnswerAcceptable();
}

bool FileFetch::AnswerAcceptable() {
    const int status = StatusOf(*reply_);
    if (status < 200 || status >= 300) {
        const QString reason = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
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
        reply_->readAll();  // the body of a redirect is not the file
        return;
    }
    if (!AnswerAcceptable()) return;
    const QByteArray data = reply_->readAll();
    received_ += data.size();
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = announced.isValid() ? announced.toLongLong() : -1;
    if (received_ > limits_.MaxBytes || (total >= 0 && received_ > total)) {
        Fail(tr("the file is larger than %1 bytes").arg(total >= 0 ? total : limits_.MaxBytes));
        return;
    }
    if (file_->write(data) != data.size()) {
        Fail(tr("cannot write %1: %2").arg(file_->fileName(), file_->errorString()));
        return;
    }
    emit Progress(total, received_);
}

void FileFetch::OnFinished() {
    if (!reply_) return;
    const int status = StatusOf(*reply_);
    if (reply_->error() != QNetworkReply::NoError && (status == 0 || IsRedirectStatus(status))) {
        Fail(sslErrors_.isEmpty() ? reply_->errorString() : tr("secure connection failed: %1").arg(sslErrors_));
        return;
    }
    OnReadyRead();  // what arrived with the end
    if (!reply_) return;
    if (IsInterimStatus(StatusOf(*reply_))) {
        Fail(tr("the server gave no final answer"));
        return;
    }
    if (!AnswerAcceptable()) return;
    if (reply_->error() != QNetworkReply::NoError) {
        Fail(reply_->errorString());
        return;
    }
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && received_ != announced.toLongLong()) {
        Fail(tr("the transfer ended after %1 of %2 bytes").arg(received_).arg(announced.toLongLong()));
        return;
    }
    if (!file_->commit()) {
        Fail(tr("cannot write %1: %2").arg(file_->fileName(), file_->errorString()));
        return;
    }
    file_.reset();
    Release();
    emit Finished(true, QString());
}

void FileFetch::Fail(const QString& error) {
    Release();
    emit Finished(false, error);
}

void FileFetch::Release() {
    deadline_.stop();
    if (QNetworkReply* reply = reply_.data()) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    file_.reset();  // an uncommitted file removes its partial data
}

}  // namespace velkor::ui
