#include "ui/update/UpdateProtocol.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace ui = velkor::ui;

TEST(UpdateProtocol, IsNewerVersionComparesPartByPartAsNumbers) {
    struct Case {
        const char* local;
        const char* remote;
        bool newer;
    };
    const Case cases[] = {
        {"2.4.2", "2.4.3", true},
        {"2.4.2", "2.4.2", false},
        {"2.4.3", "2.4.2", false},
        {"2.9.9", "2.10.0", true},   // numbers, not text
        {"2.10.0", "2.9.9", false},
        {"2.4.2", "2.5", false},     // "4.2" against "5": not a number, so equal
        {"2.4", "2.4.1", false},     // the shorter text ends the comparison
        {"2", "3", true},
        {" 2 . 4 . 2 ", "2.4.3\r\n", true},  // blanks and line ends around a part
        {"", "9.9.9", false},        // a program without a version never finds a newer one
        {"2.4.2", "", false},
        {"2.x.2", "2.y.3", true},    // a part that is not a number counts as equal
        {"2.4.2", "3.abc", true},
        {"2.4.2", ".5", false},      // an empty part stops
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::IsNewerVersion(c.local, c.remote), c.newer) << c.local << " -> " << c.remote;
}

TEST(UpdateProtocol, OnlyDottedDecimalFromTheFirstEightBytesIsAVersion) {
    struct Case {
        QByteArray note;
        const char* version;  // null: no version
    };
    const Case cases[] = {
        {"2.4.3", "2.4.3"},
        {"2.4.3.100", "2.4.3.10"},        // only the first 8 bytes count
        {QByteArray("2.5\0garbage", 11), "2.5"},  // a NUL ends the text
        {"12345678901", "12345678"},
        {"", nullptr},
        {QByteArray("\0" "2.4.3", 6), nullptr},
        {"2.4.3\n", nullptr},             // the file holds the version alone
        {"<html>", nullptr},
        {"2..3", nullptr},
        {"1.2.3.4.5", nullptr},           // more than four parts
        {"../x", nullptr},
        {"2.4.3 ", nullptr},
    };
    for (const Case& c : cases) {
        const auto v = ui::VersionFromReleaseNote(c.note);
        if (c.version) {
            ASSERT_TRUE(v) << c.note.toStdString();
            EXPECT_EQ(*v, QString::fromLatin1(c.version));
        } else {
            EXPECT_FALSE(v) << c.note.toStdString();
        }
    }
    EXPECT_EQ(ui::SetupFileName("2.4.3"), "VL2Setup2.4.3.exe");
}

TEST(UpdateProtocol, PlainHttpOnlyToThisMachineAndNeverAsADowngrade) {
    EXPECT_TRUE(ui::IsAllowedUpdateUrl(ui::UpdateServerUrl()));
    EXPECT_EQ(ui::UpdateServerUrl().scheme(), "https");
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://update.example.org/release.note", true},
        {"http://update.example.org/release.note", false},
        {"http://127.0.0.1:8080/release.note", true},
        {"http://[::1]:8080/release.note", true},
        {"http://localhost/release.note", false},  // a name can resolve anywhere
        {"http://10.0.0.1/release.note", false},
        {"ftp://127.0.0.1/release.note", false},
        {"file:///etc/passwd", false},
        {"https://user:pw@update.example.org/", false},
        {"https:///release.note", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::IsAllowedUpdateUrl(QUrl(c.url)), c.allowed) << c.url;

    EXPECT_TRUE(ui::IsAllowedRedirect(QUrl("https://a.example/x"), QUrl("https://b.example/y")));
    EXPECT_FALSE(ui::IsAllowedRedirect(QUrl("https://127.0.0.1/x"), QUrl("http://127.0.0.1/y")));
    EXPECT_FALSE(ui::IsAllowedRedirect(QUrl("http://127.0.0.1/x"), QUrl("http://example.org/y")));

    {
        ui::ScopedUpdateServer test(QUrl("http://127.0.0.1:1/"));
        EXPECT_EQ(ui::UpdateServerUrl(), QUrl("http://127.0.0.1:1/"));
    }
    EXPECT_EQ(ui::UpdateServerUrl(), QUrl(ui::kUpdateServerUrl));
}
