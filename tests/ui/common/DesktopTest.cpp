// The real desktop's boxes and dialogs as the user meets them: what they show and what the
// window is told the user did.
#include "support/QtPrinters.h"
#include "support/QtTestApp.h"

#include "ui/common/Desktop.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ui = velkor::ui;

namespace {

// Waits for the next modal window of type T and lets user act on it (and close it), while
// the code under test runs that window's own loop.
template <typename T>
class NextModal {
public:
    explicit NextModal(std::function<void(T&)> user) : user_(std::move(user)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible()) return;
            poll_.stop();
            seen_ = true;
            user_(*modal);
        });
        poll_.start(10);
    }
    bool Seen() const { return seen_; }

private:
    std::function<void(T&)> user_;
    QTimer poll_;
    bool seen_ = false;
};

void Press(QWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons()) texts << b->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

TEST(Desktop, ErrorsAndWarningsShowTheirTextUnderTheirCaptionWithOneOkButton) {
    struct Case {
        std::function<void()> show;
        QMessageBox::Icon icon;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {[] { ui::ShowError(nullptr, QStringLiteral("disk full")); }, QMessageBox::Critical, "Error", "disk full"},
        {[] { ui::ShowWarning(nullptr, QStringLiteral("a\nb"), QStringLiteral("Velkor")); }, QMessageBox::Warning,
         "Velkor", "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString title, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        NextModal<QMessageBox> user([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            buttons = ButtonTexts(box);
            Press(box, Qt::Key_Return);
        });
        c.show();
        ASSERT_TRUE(user.Seen());
        EXPECT_EQ(title, QString::fromLatin1(c.caption));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    }
}

TEST(Desktop, AQuestionIsAnsweredYesOnlyByTheYesButton) {
    struct Case {
        const char* action;
        std::function<void(QMessageBox&)> user;
        bool yes;
    };
    const Case cases[] = {
        {"Enter", [](QMessageBox& box) { Press(box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox& box) { Press(box, Qt::Key_Escape); }, false},
        {"closed", [](QMessageBox& box) { box.close(); }, false},
        {"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, false},
        {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QStringList buttons;
        QString title;
        NextModal<QMessageBox> user([&](QMessageBox& box) {
            buttons = ButtonTexts(box);
            title = box.windowTitle();
            c.user(box);
        });
        EXPECT_EQ(ui::AskYesNo(nullptr, QStringLiteral("Write the disc?"), QStringLiteral("Velkor")), c.yes);
        ASSERT_TRUE(user.Seen());
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
        EXPECT_EQ(title, QStringLiteral("Velkor"));
    }
}

TEST(Desktop, AnInputBoxGivesTheTypedTextOrTheDefaultWhenCancelled) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QString prompt;
        NextModal<QInputDialog> user([&](QInputDialog& box) {
            prompt = box.labelText();
            box.setTextValue(QStringLiteral("typed"));
            ok ? box.accept() : box.reject();
        });
        const QString text = ui::CurrentDesktop().InputBox(nullptr, QStringLiteral("Velkor"), QStringLiteral("Title :"),
                                                           QStringLiteral("old"));
        ASSERT_TRUE(user.Seen());
        EXPECT_EQ(prompt, QStringLiteral("Title :"));
        EXPECT_EQ(text, ok ? QStringLiteral("typed") : QStringLiteral("old"));
    }
}

TEST(Desktop, ASaveDialogTellsTheFileAndTheFilterTheUserChose) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ui::FileDialogRequest request;
    request.Caption = QStringLiteral("Save");
    request.Folder = dir.path();
    request.FileName = QStringLiteral("result");
    request.Filters = {QStringLiteral("Portable Network Graphics(*.png) (*.png *.PNG)"),
                       QStringLiteral("Bitmap(*.bmp) (*.bmp *.BMP)"), QStringLiteral("Values(*.csv) (*.csv *.CSV)")};
    request.FilterIndex = 1;
    QString shownFilter;
    NextModal<QFileDialog> user([&](QFileDialog& dialog) {
        shownFilter = dialog.selectedNameFilter();
        dialog.selectNameFilter(request.Filters[2]);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return static_cast<QDialog&>(dialog).reject();
        name->setText(QStringLiteral("scan.csv"));
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    const ui::FileDialogResult result = ui::CurrentDesktop().SaveFile(nullptr, request);
    ASSERT_TRUE(user.Seen());
    EXPECT_EQ(shownFilter, request.Filters[1]);
    EXPECT_EQ(result.Path, dir.filePath(QStringLiteral("scan.csv")));
    EXPECT_EQ(result.FilterIndex, 2);

    NextModal<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(ui::CurrentDesktop().SaveFile(nullptr, request).Path.isEmpty());
    EXPECT_TRUE(cancel.Seen());
}

}  // namespace
