#include "ui/update/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "support/QtWait.h"
#include "support/RecordingDesktop.h"
#include "support/ScopedRegistry.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"
#include "ui/update/UpdateProtocol.h"

namespace velkor::ui {
namespace {

using test::HttpAnswer;
using test::TestHttpServer;

QString Msg(int n) {
    static const QStringList table = UpdateCheckMessages();
    const QString prefix = QStringLiteral("Str%1=").arg(n);
    for (const QString& line : table)
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    return QString();
}

// The test authority is trusted in this program as the system's authorities are in the real one.
void TrustTestAuthority() {
    static const bool done = [] {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(test::TestCertificates::Get().Authority);
        QSslConfiguration::setDefaultConfiguration(tls);
        return true;
    }();
    (void)done;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

    UpdateCheckOptions Options(const QUrl& server) {
        UpdateCheckOptions o;
        o.Server = server;
        o.LocalVersion = QStringLiteral("2.4.2");
        o.Temp = HeldFolder::Open(temp_.path().toStdString());
        o.PauseMs = 0;
        o.DownloadPauseMs = 0;
        o.Note.TimeoutMs = 2000;
        o.Setup.TimeoutMs = 2000;
        return o;
    }

    // Runs one check to its end; true when it asked to close its window.
    bool Run(const UpdateCheckOptions& options) {
        desktop_.Boxes.clear();
        desktop_.OpenedUrls.clear();
        closed_ = false;
        quit_ = false;
        check_ = std::make_unique<UpdateCheck>(Msg, options);
        QObject::connect(check_.get(), &UpdateCheck::CloseRequested, [this] { closed_ = true; });
        QObject::connect(check_.get(), &UpdateCheck::QuitRequested, [this] { quit_ = true; });
        check_->Start();
        EXPECT_TRUE(test::WaitUntil([this] { return !check_->IsRunning(); }));
        return closed_;
    }

    QStringList Files() const { return QDir(temp_.path()).entryList(QDir::Files | QDir::Hidden); }
    QStringList Log() const { return check_->Log(); }

    // A failed request ends the log with "Connection failed !" and its cause, shows no box
    // beyond the boxes before it, and leaves the window open.
    void ExpectToldInTheLog(const char* cause, size_t boxesBefore = 0) {
        EXPECT_FALSE(closed_);
        EXPECT_EQ(desktop_.Boxes.size(), boxesBefore);
        ASSERT_GE(Log().size(), 2);
        EXPECT_EQ(Log()[Log().size() - 2], Msg(10));
        EXPECT_TRUE(Log().last().contains(cause, Qt::CaseInsensitive)) << Log().last().toStdString();
    }

    QTemporaryDir temp_;
    test::RecordingDesktop desktop_;
    ScopedDesktop scope_{desktop_};
    std::unique_ptr<UpdateCheck> check_;
    bool closed_ = false;
    bool quit_ = false;
};

TEST_F(UpdateCheckTest, ANewerVersionIsDownloadedAndHandedToTheDesktopAfterYes) {
    TestHttpServer server;
    server.Answer("/release.note", HttpAnswer::Ok("2.4.3"));
    server.Answer("/VL2Setup2.4.3.exe", HttpAnswer::Ok(QByteArray(5000, 'S')));
    desktop_.BoxAnswers.push_back(BoxResult::Yes);

    EXPECT_TRUE(Run(Options(server.BaseUrl())));

    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    const BoxRequest& question = desktop_.Boxes[0].Request;
    EXPECT_EQ(question.Buttons, BoxButtons::YesNo);
    EXPECT_EQ(question.Default, BoxResult::No);
    EXPECT_TRUE(question.Text.contains("2.4.3") && question.Text.contains("VL2Setup2.4.3.exe")) << question.Text.toStdString();

    const QString setup = temp_.path() + "/VL2Setup2.4.3.exe";
    ASSERT_EQ(desktop_.OpenedUrls.size(), 1u);
    EXPECT_EQ(desktop_.OpenedUrls[0], QUrl::fromLocalFile(setup));
    QFile file(setup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(5000, 'S'));
    EXPECT_TRUE(quit_);
    // The progress line replaces the last line, which by then is the download's "Connected".
    EXPECT_EQ(Log(), (QStringList{Msg(8), Msg(9), Msg(0), Msg(1) + "2.4.3", Msg(2), "",
                                  "File size  5000 , 5000  bytes downloaded", Msg(6)}));
}

// The release note decides between a download question and a box; nothing is fetched but the
// note unless the user says Yes.
TEST_F(UpdateCheckTest, TheReleaseNoteDecides) {
    struct Case {
        const char* local;
        QByteArray note;
        BoxIcon icon;
        int message;  // the box's text, -1 for the download question
    };
    const Case cases[] = {
        {"2.4.2", "2.4.3", BoxIcon::Question, -1},
        {"2.4.2", "2.4.2", BoxIcon::Warning, 3},
        {"2.4.2", "2.4.1", BoxIcon::Warning, 3},
        {"2.9.9", "2.10.0", BoxIcon::Question, -1},
        {"2.4.2", "2.5", BoxIcon::Warning, 3},
        {"2.4.2", "3.0.0.100", BoxIcon::Question, -1},  // read as 3.0.0.10
        {"", "9.9", BoxIcon::Warning, 3},                // a program without a version
        {"2.4.2", "", BoxIcon::Error, 4},
        {"2.4.2", QByteArray("\0", 1), BoxIcon::Error, 4},
        {"2.4.2", "<html>2.9", BoxIcon::Error, 4},
        {"2.4.2", "../../x", BoxIcon::Error, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        TestHttpServer server;
        server.Answer("/release.note", HttpAnswer::Ok(c.note));
        desktop_.Boxes.clear();
        closed_ = false;
        UpdateCheckOptions o = Options(server.BaseUrl());
        o.LocalVersion = c.local;
        EXPECT_TRUE(Run(o));  // the user answers No to a question
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        EXPECT_EQ(desktop_.Boxes[0].Request.Icon, c.icon);
        if (c.message >= 0) {
            EXPECT_EQ(desktop_.Boxes[0].Request.Text, Msg(c.message));
        }
        EXPECT_EQ(server.Requests, std::vector<QByteArray>{"/release.note"});
        EXPECT_TRUE(desktop_.OpenedUrls.empty());
        EXPECT_FALSE(Log().contains(Msg(2)));
    }
}

// A failed note request is told in the log, with no box (the user's network may be at fault
// as well as the server), the window stays open, and an error page is never read as a version.
TEST_F(UpdateCheckTest, AFailedReleaseNoteRequestIsToldInTheLogWithoutABox) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char* name;
        HttpAnswer answer;
        const char* cause;  // part of the logged cause
    };
    HttpAnswer silent;
    silent.Silent = true;
    HttpAnswer cutShort = HttpAnswer::Ok("2.9.9");
    cutShort.AnnouncedLength = 900;
    const Case cases[] = {
        {"404 with a body", HttpAnswer::Error(404, "Not Found", "2.9.9"), "404"},
        {"500", HttpAnswer::Error(500, "Internal Server Error", "3.0"), "500"},
        {"never answers", silent, "no complete answer"},
        {"note too large", HttpAnswer::Ok(QByteArray(5000, '1')), "5000"},
        {"cut short", cutShort, "closed"},
        {"connection refused", HttpAnswer::Ok("2.9.9"), "refused"},
    };
    TrustTestAuthority();
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tls ? " over HTTPS" : " over HTTP"));
            TestHttpServer server(tls ? std::optional(test::TestCertificates::Get().Trusted) : std::nullopt);
            server.Answer("/release.note", c.answer);
            QUrl address = server.BaseUrl();
            if (std::string(c.name) == "connection refused") address.setPort(closedPort);
            UpdateCheckOptions o = Options(address);
            o.Note.TimeoutMs = 300;
            Run(o);
            ExpectToldInTheLog(c.cause);
            EXPECT_FALSE(Files().contains("release.note"));
        }
    }
}

// The servers a chain of redirects runs through: 'h' plain HTTP, 's' HTTPS, 'm' an HTTPS mirror.
struct RedirectServers {
    RedirectServers() { TrustTestAuthority(); }

    TestHttpServer& operator[](char name) { return name == 'h' ? plain : name == 's' ? secure : mirror; }

    // path on route[0] redirects to route[1] and so on; the last server answers.
    void Chain(const std::string& route, const QByteArray& path, const HttpAnswer& answer) {
        auto hop = [&](size_t i) { return i == 0 ? path : "/hop" + QByteArray::number(int(i)) + path; };
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            const QUrl next = (*this)[route[i + 1]].BaseUrl().resolved(QUrl(QString::fromLatin1(hop(i + 1))));
            (*this)[route[i]].Answer(hop(i), HttpAnswer::Redirect(next));
        }
        (*this)[route.back()].Answer(hop(route.size() - 1), answer);
    }

    TestHttpServer plain;
    TestHttpServer secure{test::TestCertificates::Get().Trusted};
    TestHttpServer mirror{test::TestCertificates::Get().Trusted};
};

// Up to five redirects, across servers too, lead to the note and to the setup, each hop as
// checked as a first address.
TEST_F(UpdateCheckTest, RedirectChainsReachTheNoteAndTheSetup) {
    const char* routes[] = {"hh", "hhh", "hhhhhh", "ss", "sss", "ssssss", "hsm", "hsmsmm"};
    for (const std::string route : routes) {
        SCOPED_TRACE(route);
        RedirectServers servers;
        servers.Chain(route, "/release.note", HttpAnswer::Ok("2.4.3"));
        servers.Chain(route, "/VL2Setup2.4.3.exe", HttpAnswer::Ok(QByteArray(5000, 'S')));
        desktop_.BoxAnswers = {BoxResult::Yes};

        EXPECT_TRUE(Run(Options(servers[route[0]].BaseUrl())));

        EXPECT_EQ(desktop_.Boxes.size(), 1u);  // the question only
        const QString setup = temp_.path() + "/VL2Setup2.4.3.exe";
        EXPECT_EQ(desktop_.OpenedUrls, std::vector<QUrl>{QUrl::fromLocalFile(setup)});
        EXPECT_TRUE(quit_);
        QFile file(setup);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(5000, 'S'));
        EXPECT_EQ(Log(), (QStringList{Msg(8), Msg(9), Msg(0), Msg(1) + "2.4.3", Msg(2), "",
                                      "File size  5000 , 5000  bytes downloaded", Msg(6)}));
    }
}

// More than five redirects, a loop of any length and a hop to where a first request may not go
// are named in the log, and nothing is asked of the address that was refused.
TEST_F(UpdateCheckTest, ARedirectLoopAChainTooLongAndARefusedHopAreNamed) {
    const QByteArray note = "/release.note";
    struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> redirects;  // from, to (relative to the server)
        const char* reason;
        size_t requests;  // sent before the refusal
    };
    const Case cases[] = {
        {"six redirects", {{note, "1"}, {"/1", "2"}, {"/2", "3"}, {"/3", "4"}, {"/4", "5"}, {"/5", "6"}},
         "the server redirected more than 5 times", 6},
        {"a loop of one", {{note, "release.note"}}, "the server redirects in a loop (back to ", 1},
        {"a loop of two", {{note, "a"}, {"/a", "release.note"}}, "the server redirects in a loop (back to ", 2},
        {"a loop of three", {{note, "a"}, {"/a", "b"}, {"/b", "release.note"}},
         "the server redirects in a loop (back to ", 3},
        {"a loop after a detour", {{note, "a"}, {"/a", "b"}, {"/b", "c"}, {"/c", "b"}},
         "the server redirects in a loop (back to ", 4},
        {"plain HTTP elsewhere", {{note, "http://update.example.org/release.note"}},
         "redirect to http://update.example.org/release.note refused", 1},
    };
    TrustTestAuthority();
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tls ? " over HTTPS" : " over HTTP"));
            TestHttpServer server(tls ? std::optional(test::TestCertificates::Get().Trusted) : std::nullopt);
            for (const auto& [from, to] : c.redirects)
                server.Answer(from, HttpAnswer::Redirect(server.BaseUrl().resolved(QUrl(QString::fromLatin1(to)))));
            Run(Options(server.BaseUrl()));
            ExpectToldInTheLog(c.reason);
            EXPECT_TRUE(Log().last().startsWith(c.reason)) << Log().last().toStdString();
            EXPECT_EQ(server.Requests.size(), c.requests);
            EXPECT_FALSE(Files().contains("release.note"));
        }
    }
}

TEST_F(UpdateCheckTest, HttpsIsVerifiedAgainstTrustedAuthoritiesAndNeverDowngraded) {
    TrustTestAuthority();
    const auto& certs = test::TestCertificates::Get();
    TestHttpServer trusted(certs.Trusted);
    TestHttpServer stranger(certs.Untrusted);
    TestHttpServer plain;
    for (TestHttpServer* s : {&trusted, &stranger, &plain}) s->Answer("/release.note", HttpAnswer::Ok("2.4.2"));

    // Verified: the note is read (equal version, so the warning).
    EXPECT_TRUE(Run(Options(trusted.BaseUrl())));
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_EQ(desktop_.Boxes[0].Request.Text, Msg(3));

    // An authority nobody trusts.
    Run(Options(stranger.BaseUrl()));
    ExpectToldInTheLog("issuer");
    EXPECT_TRUE(stranger.Requests.empty());

    // A redirect from HTTPS to plain HTTP, even to this machine, also after a first hop.
    trusted.Answer("/release.note", HttpAnswer::Redirect(trusted.BaseUrl().resolved(QUrl("mirror/release.note"))));
    trusted.Answer("/mirror/release.note", HttpAnswer::Redirect(plain.BaseUrl().resolved(QUrl("release.note"))));
    Run(Options(trusted.BaseUrl()));
    ExpectToldInTheLog("refused");
    EXPECT_TRUE(Log().last().startsWith("redirect to http://127.0.0.1:")) << Log().last().toStdString();
    EXPECT_TRUE(plain.Requests.empty());

    // A plain address that is not this machine is refused before anything is sent.
    Run(Options(QUrl("http://update.example.org/")));
    ExpectToldInTheLog("not a secure address");
}

// A failed setup request is told in the log as a failed note request is: after the question,
// no box, and the window stays open.
TEST_F(UpdateCheckTest, AFailedSetupDownloadIsToldInTheLogLeavesNoFileAndIsNeverOpened) {
    struct Case {
        const char* name;
        HttpAnswer answer;
        const char* reason;
    };
    HttpAnswer announcedTooMuch = HttpAnswer::Ok("MZ");
    announcedTooMuch.AnnouncedLength = qint64(1) << 40;
    announcedTooMuch.Stall = true;
    HttpAnswer growsTooLarge = HttpAnswer::Ok(QByteArray(3000, 'S'));
    growsTooLarge.WithoutLength = true;
    HttpAnswer cutShort = HttpAnswer::Ok(QByteArray(100, 'S'));
    cutShort.AnnouncedLength = 900;
    HttpAnswer toItself = HttpAnswer::Error(302, "Found");
    toItself.Headers.push_back({"Location", "VL2Setup2.5.0.exe"});
    const Case cases[] = {
        {"404", HttpAnswer::Error(404, "Not Found", "<html>"), "404"},
        {"announced beyond the cap", announcedTooMuch, "announced"},
        {"body beyond the cap", growsTooLarge, "larger"},
        {"shorter than announced", cutShort, "closed"},
        {"redirect to itself", toItself, "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.Answer("/release.note", HttpAnswer::Ok("2.5.0"));
        server.Answer("/VL2Setup2.5.0.exe", c.answer);
        desktop_.BoxAnswers = {BoxResult::Yes};
        UpdateCheckOptions o = Options(server.BaseUrl());
        o.Setup.MaxBytes = 2048;
        Run(o);
        ExpectToldInTheLog(c.reason, 1);  // the question only
        EXPECT_TRUE(desktop_.OpenedUrls.empty());
        EXPECT_FALSE(quit_);
        EXPECT_EQ(Files(), QStringList{"release.note"});
    }
}

// What the desktop made of the setup decides the end: the program ends once it is opened; a
// desktop that could not open it gets a box; one a privileged run kept it from leaves the log open
// on where the setup is.
TEST_F(UpdateCheckTest, TheSetupsFateOnTheDesktopDecidesTheEnd) {
    struct Case {
        OpenResult result;
        bool quits, closes;
        int box;  // the message after the question, -1 for none
        int logged;  // the log's last message
    };
    const Case cases[] = {
        {OpenResult::Opened, true, true, -1, 6},
        {OpenResult::Failed, false, true, 14, 6},
        {OpenResult::Withheld, false, false, -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        TestHttpServer server;
        server.Answer("/release.note", HttpAnswer::Ok("2.4.3"));
        server.Answer("/VL2Setup2.4.3.exe", HttpAnswer::Ok("MZ"));
        desktop_.BoxAnswers = {BoxResult::Yes};
        desktop_.OpenUrlResult = c.result;
        EXPECT_EQ(Run(Options(server.BaseUrl())), c.closes);
        const QString setup = temp_.path() + "/VL2Setup2.4.3.exe";
        EXPECT_EQ(desktop_.OpenedUrls, std::vector<QUrl>{QUrl::fromLocalFile(setup)});
        EXPECT_EQ(quit_, c.quits);
        ASSERT_EQ(desktop_.Boxes.size(), c.box < 0 ? 1u : 2u);
        if (c.box >= 0) {
            EXPECT_EQ(desktop_.Boxes[1].Request.Text, Msg(c.box).arg(setup));
        }
        EXPECT_EQ(Log().last(), Msg(c.logged).arg(setup));
    }
}

// The temporary folder swapped for a link after the check took it (its owner, or root, could do
// so): the note and the setup go into the folder itself, a file of that name in the link's folder
// stays as it was, and the setup is not opened through the link.
TEST_F(UpdateCheckTest, ATemporaryFolderSwappedForALinkIsNeverWrittenThrough) {
    TestHttpServer server;
    server.Answer("/release.note", HttpAnswer::Ok("2.4.3"));
    server.Answer("/VL2Setup2.4.3.exe", HttpAnswer::Ok(QByteArray(5000, 'S')));
    desktop_.BoxAnswers = {BoxResult::Yes};
    const UpdateCheckOptions options = Options(server.BaseUrl());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile own(elsewhere.filePath("release.note"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("someone's own file");
    own.close();
    const QString moved = temp_.path() + ".moved";
    ASSERT_TRUE(QDir().rename(temp_.path(), moved));
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp_.path()));

    Run(options);
    const QStringList there = QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList here = QDir(moved).entryList(QDir::Files | QDir::Hidden);
    here.sort();
    QFile setup(moved + "/VL2Setup2.4.3.exe");
    const QByteArray setupBytes = setup.open(QIODevice::ReadOnly) ? setup.readAll() : QByteArray();
    // Put back before anything can fail, so that removing the test's folder does not go through
    // the link.
    QFile::remove(temp_.path());
    QDir().rename(moved, temp_.path());

    EXPECT_EQ(there, QStringList{"release.note"});
    QFile kept(elsewhere.filePath("release.note"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone's own file");
    EXPECT_EQ(here, (QStringList{"VL2Setup2.4.3.exe", "release.note"}));
    EXPECT_EQ(setupBytes, QByteArray(5000, 'S'));
    EXPECT_TRUE(desktop_.OpenedUrls.empty());
    EXPECT_FALSE(quit_);
    ASSERT_EQ(desktop_.Boxes.size(), 2u);
    EXPECT_EQ(desktop_.Boxes[1].Request.Text, Msg(14).arg(temp_.path() + "/VL2Setup2.4.3.exe"));
}

// A tmp cleaner removes the program's temporary folder after a check: the next check of the run
// gets a folder again and reads its note.
TEST_F(UpdateCheckTest, ACheckAfterATmpCleanerRemovedTheProgramsFolderWorks) {
    // The folder lies in a base of this test's own: the usual one of the tests' environment is
    // shared by every test process running beside this one.
    const test::TempFolder base("/tmp");
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const test::ScopedEnv tmp("TMPDIR", base.Path().c_str());
    TestHttpServer server;
    server.Answer("/release.note", HttpAnswer::Ok("2.4.2"));
    for (int check = 0; check < 2; ++check) {
        SCOPED_TRACE(check);
        UpdateCheckOptions o = Options(server.BaseUrl());
        o.Temp = UpdateCheckOptions().Temp;  // the program's own, as each check window takes it
        ASSERT_TRUE(o.Temp);
        EXPECT_TRUE(Run(o)) << Log().join('\n').toStdString();
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        EXPECT_EQ(desktop_.Boxes[0].Request.Text, Msg(3));
        EXPECT_TRUE(QDir(QString::fromStdString(o.Temp->Path())).removeRecursively());
    }
}

TEST_F(UpdateCheckTest, AbortingADownloadRemovesThePartialFile) {
    TestHttpServer server;
    server.Answer("/release.note", HttpAnswer::Ok("3.0"));
    HttpAnswer half = HttpAnswer::Ok(QByteArray(1000, 'S'));
    half.AnnouncedLength = 2000;
    half.Stall = true;
    server.Answer("/VL2Setup3.0.exe", half);
    desktop_.BoxAnswers.push_back(BoxResult::Yes);

    check_ = std::make_unique<UpdateCheck>(Msg, Options(server.BaseUrl()));
    check_->Start();
    ASSERT_TRUE(test::WaitUntil([this] { return Log().last().startsWith("File size  2000 , 1000"); }, 3000))
        << Log().join('|').toStdString();
    check_->Abort();
    EXPECT_FALSE(check_->IsRunning());
    test::Settle();
    EXPECT_EQ(Files(), QStringList{"release.note"});
    EXPECT_TRUE(desktop_.OpenedUrls.empty());
    EXPECT_EQ(desktop_.Boxes.size(), 1u);  // the question only
}

}  // namespace
}  // namespace velkor::ui
