// What the update server offers and how its answers are read: the release note holds the newest
// version as dotted decimal text, and the setup program of that version is named after it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velkor::ui {

// The update server; every request goes to a file directly under this address.
inline constexpr char kUpdateServerUrl[] = "https://update.velkor.org/";
inline constexpr char kReleaseNoteName[] = "release.note";
// Only the start of the release note carries the version.
inline constexpr int kReleaseNoteBytes = 8;

// The update server the program talks to: kUpdateServerUrl unless a test installed another
// (ScopedUpdateServer).
QUrl UpdateServerUrl();

// Points UpdateServerUrl at a test server for the life of the guard.
class ScopedUpdateServer {
public:
    explicit ScopedUpdateServer(const QUrl& base);
    ~ScopedUpdateServer();
    ScopedUpdateServer(const ScopedUpdateServer&) = delete;
    ScopedUpdateServer& operator=(const ScopedUpdateServer&) = delete;

private:
    QUrl previous_;
};

// True when remote names a newer version than local. The versions are compared part by part
// from the left, each part (blanks around it ignored) as a decimal number; a part that is not
// a number counts as equal, and a text without a dot compares whole.
bool IsNewerVersion(const QString& local, const QString& remote);

// Dotted decimal of one to four parts ("2", "2.4", "2.4.3.10"): the only version text that
// may go into an address or a file name.
bool IsVersionText(const QString& text);

// The version a release note announces: its first kReleaseNoteBytes bytes up to a NUL, when
// they form a version text; nothing otherwise.
std::optional<QString> VersionFromReleaseNote(const QByteArray& start);

// "VL2Setup<version>.exe".
QString SetupFileName(const QString& version);

// An address the update may be fetched from: HTTPS with a host name, or plain HTTP to a
// loopback address (a test server on this machine).
bool IsAllowedUpdateUrl(const QUrl& url);
// A redirect may go only where a first request may go, and never from HTTPS to plain HTTP.
bool IsAllowedRedirect(const QUrl& from, const QUrl& to);

}  // namespace velkor::ui
