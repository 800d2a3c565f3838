/*
 * Tests the update-check window against a local HTTP test server and a scratch folder: the check
 * starts by itself once shown, tells a failed request in its log, removes a partial download when
 * the window closes, and asks the program to end once a downloaded setup is handed over. The
 * fixture fills the check options before show, with local version 2.4.2 and zero pauses.
 */
#include "ui/tools/TChkUpdate.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "support/QtWait.h"
#include "support/TestHttpServer.h"
#include "support/ToolWindowFixture.h"

namespace velkor::ui {
namespace {

using test::HttpAnswer;

class TChkUpdateTest : public ToolWindowFixture {
protected:
    // The check asks server, or server_ when none is given.
    void Open(const QUrl& server = QUrl()) {
        window_ = std::make_unique<TChkUpdate>(nullptr);
        UpdateCheckOptions& o = window_->Check().Options();
        // An empty URL means the fixture's own server.
        o.Server = server.isEmpty() ? server_.BaseUrl() : server;
        o.LocalVersion = QStringLiteral("2.4.2");
        o.Temp = HeldFolder::Open(temp_.path().toStdString());
        o.PauseMs = 0;
        o.DownloadPauseMs = 0;
        window_->show();
    }

    test::TestHttpServer server_;
    QTemporaryDir temp_;
    std::unique_ptr<TChkUpdate> window_;
};

TEST_F(TChkUpdateTest, TheCheckStartsByItselfAndTheWindowClosesWithItsBox) {
    // The note names the same version as LocalVersion, so the check ends with the latest-version
    // box and the window closes.
    server_.Answer("/release.note", HttpAnswer::Ok("2.4.2"));
    Open();
    // The check has logged nothing yet when show returns.
    EXPECT_TRUE(window_->Memo1->toPlainText().isEmpty());
    ASSERT_TRUE(test::WaitUntil([this] { return !window_->isVisible(); }));
    EXPECT_EQ(window_->Memo1->toPlainText(), "Connecting server ...\nConnected\nChecking version ...");
    // The box text is compared exactly as the window writes it.
    EXPECT_EQ(desktop_.BoxTexts(), std::vector<QString>{"Your Velkor is the lastest version ! "});
    EXPECT_EQ(window_->windowTitle(), "Checking Update");
}

// A failed request, for the note or for the setup, is told in the log with no box, and the
// window stays open until the user closes it.
TEST_F(TChkUpdateTest, AFailedRequestLeavesTheWindowOpenWithItsCauseAndNoBox) {
    struct Case {
        const char* name;
        QByteArray note;  // empty: the note itself is not found
        size_t boxes;     // the question before the download
    };
    // A missing note fails before any question; a newer note asks first, the Yes leads to a setup
    // request, and that one gets 404.
    const Case cases[] = {{"note", "", 0}, {"setup", "3.0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestHttpServer server;  // any other file: 404
        if (!c.note.isEmpty()) server.Answer("/release.note", HttpAnswer::Ok(c.note));
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {BoxResult::Yes};
        Open(server.BaseUrl());
        ASSERT_TRUE(test::WaitUntil([this] { return window_->Memo1->toPlainText().contains("Connection failed !"); }));
        // Waits further so a late box or a close after the failure would still be seen.
        test::Settle(300);
        EXPECT_TRUE(window_->isVisible());
        const QString log = window_->Memo1->toPlainText();
        EXPECT_TRUE(log.endsWith("Connection failed !\nthe server answered HTTP 404 Not Found")) << log.toStdString();
        EXPECT_EQ(desktop_.Boxes.size(), c.boxes);
    }
}

TEST_F(TChkUpdateTest, ClosingTheWindowStopsTheDownloadAndLeavesNoFile) {
    server_.Answer("/release.note", HttpAnswer::Ok("3.0"));
    HttpAnswer half = HttpAnswer::Ok(QByteArray(1000, 'S'));
    // Announces 5000 bytes, sends 1000 and then stalls, so the download never finishes on its own.
    half.AnnouncedLength = 5000;
    half.Stall = true;
    server_.Answer("/VL2Setup3.0.exe", half);
    desktop_.BoxAnswers = {BoxResult::Yes};
    Open();
    int quit = 0;
    QObject::connect(window_.get(), &TChkUpdate::QuitRequested, [&] { ++quit; });
    ASSERT_TRUE(test::WaitUntil([this] { return window_->Memo1->toPlainText().contains("File size  5000 , 1000"); }));
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->Check().IsRunning());
    test::Settle();
    // Only the note is left in the folder: the half-downloaded setup is removed.
    EXPECT_EQ(QDir(temp_.path()).entryList(QDir::Files), QStringList{"release.note"});
    EXPECT_TRUE(desktop_.OpenedUrls.empty());
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(desktop_.Boxes.size(), 1u);  // the question only
}

TEST_F(TChkUpdateTest, AHandedOverSetupAsksTheProgramToEnd) {
    server_.Answer("/release.note", HttpAnswer::Ok("3.0"));
    // A short complete body is enough for the setup to be saved and opened.
    server_.Answer("/VL2Setup3.0.exe", HttpAnswer::Ok("MZ"));
    desktop_.BoxAnswers = {BoxResult::Yes};
    Open();
    int quit = 0;
    QObject::connect(window_.get(), &TChkUpdate::QuitRequested, [&] { ++quit; });
    ASSERT_TRUE(test::WaitUntil([this] { return !window_->isVisible(); }));
    EXPECT_EQ(quit, 1);
    // The setup is opened through the desktop as a local file in the scratch folder.
    EXPECT_EQ(desktop_.OpenedUrls, std::vector<QUrl>{QUrl::fromLocalFile(temp_.path() + "/VL2Setup3.0.exe")});
}

}  // namespace
}  // namespace velkor::ui
