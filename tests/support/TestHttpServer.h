// A small HTTP/1.1 server on 127.0.0.1 inside the test program, plain or over TLS with a test
// certificate: each path answers as the test set it (status, headers, body, an announced length
// that differs from the body, a body that stops halfway, or no answer at all); any other path
// answers 404. It runs on the test's event loop; the test waits with QTest::qWaitFor or the like.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrl>

#include <optional>
#include <vector>

#include "support/TestCertificates.h"

namespace velkor::test {

struct HttpAnswer {
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    std::vector<std::pair<QByteArray, QByteArray>> Headers;
    std::optional<qint64> AnnouncedLength;  // Content-Length when it should not be the body's
    bool WithoutLength = false;             // no Content-Length: the end of the body closes
    bool Silent = false;                    // never answers, keeps the connection open
    bool Stall = false;                     // sends the headers and the body, then hangs

    static HttpAnswer Ok(QByteArray body) {
        HttpAnswer a;
        a.Body = std::move(body);
        return a;
    }
    static HttpAnswer Error(int status, QByteArray reason, QByteArray body = {}) {
        HttpAnswer a;
        a.Status = status;
        a.Reason = std::move(reason);
        a.Body = std::move(body);
        return a;
    }
    static HttpAnswer Redirect(const QUrl& to) {
        HttpAnswer a = Error(302, "Found");
        a.Headers.push_back({"Location", to.toEncoded()});
        return a;
    }
};

class TestHttpServer final : public QTcpServer {
public:
    // Plain HTTP without an identity, HTTPS with one.
    explicit TestHttpServer(std::optional<ServerIdentity> identity = std::nullopt)
        : identity_(std::move(identity)) {
        if (!listen(QHostAddress::LocalHost, 0)) qFatal("the test server cannot listen");
    }
    ~TestHttpServer() override {
        for (auto& s : sockets_)
            if (s) s->abort();
    }

    QUrl BaseUrl() const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                        .arg(identity_ ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(serverPort()));
    }
    void Answer(const QByteArray& path, HttpAnswer answer) { answers_[path] = std::move(answer); }

    std::vector<QByteArray> Requests;  // the paths asked for, in order

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        sockets_.emplace_back(socket);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { OnData(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (identity_) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(identity_->Certificate);
            tls.setPrivateKey(identity_->Key);
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->setSslConfiguration(tls);
            QObject::connect(socket, &QSslSocket::sslErrors, socket, [] {});
            socket->startServerEncryption();
        }
    }

private:
    void OnData(QSslSocket* socket) {
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.remove(0, end + 4);
        const QByteArray path = requestLine.size() > 1 ? requestLine[1] : QByteArray();
        Requests.push_back(path);
        const auto found = answers_.find(path);
        const HttpAnswer answer = found != answers_.end() ? *found : HttpAnswer::Error(404, "Not Found");
        if (answer.Silent) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.Status) + " " + answer.Reason + "\r\n";
        for (const auto& [name, value] : answer.Headers) out += name + ": " + value + "\r\n";
        if (!answer.WithoutLength)
            out += "Content-Length: " + QByteArray::number(answer.AnnouncedLength.value_or(answer.Body.size())) + "\r\n";
        out += "Connection: close\r\n\r\n" + answer.Body;
        socket->write(out);
        if (!answer.Stall) socket->disconnectFromHost();
    }

    std::optional<ServerIdentity> identity_;
    QMap<QByteArray, HttpAnswer> answers_;
    QMap<QSslSocket*, QByteArray> buffers_;
    std::vector<QPointer<QSslSocket>> sockets_;
};

}  // namespace velkor::test
