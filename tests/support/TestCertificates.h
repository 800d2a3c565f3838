// Certificates for TLS tests, made when first asked for with the openssl command in a
// temporary folder: a test authority, a server certificate for 127.0.0.1 signed by it, and a
// second server certificate signed by an authority nobody trusts.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

namespace velkor::test {

struct ServerIdentity {
    QSslCertificate Certificate;
    QSslKey Key;
};

struct TestCertificates {
    QSslCertificate Authority;  // trust this one to reach Trusted
    ServerIdentity Trusted;     // for 127.0.0.1, signed by Authority
    ServerIdentity Untrusted;   // for 127.0.0.1, signed by an authority of its own

    // Made once per test program.
    static const TestCertificates& Get() {
        static const TestCertificates made = Make();
        return made;
    }

private:
    static void Run(const QString& folder, const QStringList& arguments) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + ": " +
                                     p.readAll().toStdString());
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
        return f.readAll();
    }
    // An authority named name, and a server certificate for 127.0.0.1 that it signed.
    static ServerIdentity MakeChain(const QString& folder, const QString& name) {
        const QString ca = name + QStringLiteral("-ca");
        const QString server = name + QStringLiteral("-server");
        Run(folder, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-days", "2", "-subj", "/CN=Velkor test authority " + name, "-keyout", ca + ".key",
                     "-out", ca + ".pem"});
        Run(folder, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
                     "/CN=127.0.0.1", "-keyout", server + ".key", "-out", server + ".csr"});
        QFile ext(folder + "/" + server + ".ext");
        if (!ext.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the extensions");
        ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        ext.close();
        Run(folder, {"x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                     "-CAcreateserial", "-days", "2", "-extfile", server + ".ext", "-out", server + ".pem"});
        return {QSslCertificate(Read(folder + "/" + server + ".pem")),
                QSslKey(Read(folder + "/" + server + ".key"), QSsl::Ec)};
    }
    static TestCertificates Make() {
        QTemporaryDir dir;
        if (!dir.isValid()) throw std::runtime_error("no temporary folder for the certificates");
        TestCertificates made;
        made.Trusted = MakeChain(dir.path(), QStringLiteral("trusted"));
        made.Untrusted = MakeChain(dir.path(), QStringLiteral("stranger"));
        made.Authority = QSslCertificate(Read(dir.path() + "/trusted-ca.pem"));
        return made;
    }
};

}  // namespace velkor::test
