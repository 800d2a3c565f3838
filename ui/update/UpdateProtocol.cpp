/*
 * Holds the update protocol rules: the server address, version comparison, release-note reading,
 * setup file naming and which addresses requests and redirects may use. UpdateServerUrl reads one
 * process-wide address kept by InstalledServer, which ScopedUpdateServer overwrites and later
 * restores. Guards therefore nest correctly only when destroyed in reverse order.
 */
#include "ui/update/UpdateProtocol.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace velkor::ui {

namespace {

QUrl& InstalledServer() {
    // Function-local static shared by every caller; empty means no test server is installed.
    static QUrl installed;
    return installed;
}

// Blanks and control characters off both ends.
QString TrimControls(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ') ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ') --end;
    return text.sliced(begin, end - begin).toString();
}

// A decimal integer with an optional sign that fits 32 bits.
std::optional<int> ToInteger(const QString& text) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    // The pattern admits only a sign and digits; toInt then rejects values beyond 32 bits, such as
    // "3000000000".
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

QUrl UpdateServerUrl() {
    const QUrl& installed = InstalledServer();
    return installed.isEmpty() ? QUrl(QString::fromLatin1(kUpdateServerUrl)) : installed;
}

ScopedUpdateServer::ScopedUpdateServer(const QUrl& base) : previous_(InstalledServer()) {
    InstalledServer() = base;
}

ScopedUpdateServer::~ScopedUpdateServer() { InstalledServer() = previous_; }

bool IsNewerVersion(const QString& local, const QString& remote) {
    QString l = local;
    QString r = remote;
    for (;;) {
        // Splits only while both texts still hold a dot: "2.4" against "2.10" compares 2 with 2,
        // then 4 with 10, giving true.
        const bool dotted = l.contains(u'.') && r.contains(u'.');
        const QString a = TrimControls(dotted ? QStringView(l).left(l.indexOf(u'.')) : QStringView(l));
        const QString b = TrimControls(dotted ? QStringView(r).left(r.indexOf(u'.')) : QStringView(r));
        // An empty part, as in "2..4" or a trailing dot, ends the comparison as not newer.
        if (a.isEmpty() || b.isEmpty()) return false;
        const auto x = ToInteger(a);
        const auto y = ToInteger(b);
        // A part that is not a number compares as equal.
        if (x && y) {
            if (*y > *x) return true;
            if (*y < *x) return false;
        }
        if (!dotted) return false;
        l = TrimControls(QStringView(l).sliced(l.indexOf(u'.') + 1));
        r = TrimControls(QStringView(r).sliced(r.indexOf(u'.') + 1));
    }
}

bool IsVersionText(const QString& text) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+){0,3}")));
    return pattern.match(text).hasMatch();
}

std::optional<QString> VersionFromReleaseNote(const QByteArray& start) {
    // The whole remaining text must match, so any stray byte before the NUL or the cut rejects the
    // note.
    QByteArray bytes = start.left(kReleaseNoteBytes);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    const QString text = QString::fromLatin1(bytes);
    if (!IsVersionText(text)) return std::nullopt;
    return text;
}

QString SetupFileName(const QString& version) {
    return QStringLiteral("VL2Setup") + version + QStringLiteral(".exe");
}

bool IsAllowedUpdateUrl(const QUrl& url) {
    // Addresses carrying user name or password are refused.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // Plain HTTP only where no one else can listen in: a test server on this machine.
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

bool IsAllowedRedirect(const QUrl& from, const QUrl& to) {
    if (!IsAllowedUpdateUrl(to)) return false;
    // Going from HTTP to HTTPS is accepted; the reverse never is, even to loopback.
    return !(from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"));
}

}  // namespace velkor::ui
