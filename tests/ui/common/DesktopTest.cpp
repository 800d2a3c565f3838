// The real desktop's boxes and dialogs as the user meets them: what they show and what the
// window is told the user did.
#include "support/QtPrinters.h"
#include "support/QtTestApp.h"
#include "support/QtWait.h"
#include "support/ScopedSudoRun.h"

#include "ui/common/Desktop.h"
#include "ui/common/QtDesktop.h"

#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ui = velkor::ui;
namespace fs = std::filesystem;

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

// Who a thread acts as on files, as the kernel shows it: its file-system user and the
// capabilities it has in effect.
struct ThreadIdentity {
    uid_t FsUid = 0;
    std::string Capabilities;

    bool operator==(const ThreadIdentity&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ThreadIdentity& t) {
        return out << "fsuid " << t.FsUid << ", CapEff " << t.Capabilities;
    }
};

// Of the thread whose folder in /proc is task.
ThreadIdentity IdentityOf(const fs::path& task) {
    ThreadIdentity identity{static_cast<uid_t>(-1), velkor::test::EffectiveCapabilitiesIn(task / "status")};
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        uid_t real, effective, saved;
        fields >> real >> effective >> saved >> identity.FsUid;
    }
    return identity;
}

// Of each thread of this process named name.
std::vector<ThreadIdentity> IdentitiesOfThreads(const std::string& name) {
    std::vector<ThreadIdentity> identities;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) identities.push_back(IdentityOf(task.path()));
    }
    return identities;
}

// Presses Yes on every question box while it lives, as a user who answers "Are you sure" with Yes.
class YesToEveryQuestion {
public:
    YesToEveryQuestion() {
        QObject::connect(&poll_, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->click();
        });
        poll_.start(10);
    }

private:
    QTimer poll_;
};

// A run for a desktop user (after sudo): the file dialog lists, deletes, renames and makes folders
// with that user's rights alone, through the actions of its context menu. Of a folder only root
// may enter it lists nothing, nor of one the user reaches only through another process's working
// folder (/proc/<pid>/cwd, which the user alone may not follow); in a folder only root may change
// it changes nothing, whatever the user answers; in the user's own folder it works, and what it
// makes is the user's. The thread that lists for it runs as the user without any capability, as
// the window's thread does while it is open, which is itself again afterwards.
TEST(Desktop, AFileDialogOfARunForADesktopUserActsWithThatUsersRightsAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to a scratch user and to act as them";
    constexpr uid_t kA = 4281, kB = 4284;
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool behindProcess;  // reached through the working folder of the owner's process in it
        bool listed;
        bool changed;
    } cases[] = {
        {"a folder only root may change", 0, 0755, false, true, false},
        {"a folder only root may enter", 0, 0700, false, false, false},
        {"behind a root process's working folder", 0, 0, true, false, false},
        {"behind a process's working folder in another user's private folder", kB, 0, true, false, false},
        {"the user's own folder", kA, 0755, false, true, true},
    };
    const ThreadIdentity asTheUser{kA, velkor::test::kNoCapability};
    velkor::test::ScopedSudoRun sudo(kA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [folder, way] = sudo.NewPlace(c.owner, c.mode, c.behindProcess);
        for (const char* file : {"doomed", "named"})
            velkor::test::PlantFile(folder / file, "the owner's own\n", c.owner, c.owner, 0644);
        const auto before = velkor::test::StatesIn(folder);
        const std::string thread = velkor::test::CredentialsOfThisThread();
        const QString path = QFile::decodeName(way.c_str());
        int listed = -1;
        std::vector<ThreadIdentity> listers, window;
        NextModal<QFileDialog> user([&](QFileDialog& dialog) {
            dialog.setViewMode(QFileDialog::List);
            auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
            auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
            if (!model) return dialog.reject();
            const QModelIndex root = model->index(path);
            velkor::test::WaitUntil([&] { return model->rowCount(root) >= 2; }, c.listed ? 10000 : 300);
            listed = root.isValid() ? model->rowCount(root) : 0;  // invalid: the model has no such folder
            listers = IdentitiesOfThreads("QFileInfoGather");
            window = {IdentityOf("/proc/thread-self")};
            // As the user does it: the context menu on a file (or on the empty list), one of its
            // actions, every question answered Yes.
            const auto act = [&](const char* file, const char* action) {
                const QModelIndex index = model->index(path + QLatin1Char('/') + QLatin1String(file));
                if (index.isValid())
                    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
                QAction* chosen = nullptr;
                QTimer pick;
                QObject::connect(&pick, &QTimer::timeout, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!menu) return;
                    pick.stop();
                    for (QAction* item : menu->actions())
                        if (item->objectName() == QLatin1String(action) && item->isEnabled()) chosen = item;
                    menu->close();
                });
                pick.start(10);
                emit view->customContextMenuRequested(index.isValid() ? view->visualRect(index).center() : QPoint(1, 1));
                if (chosen) chosen->trigger();
                QApplication::processEvents();
            };
            YesToEveryQuestion yes;
            act("doomed", "qt_delete_action");
            act("named", "qt_rename_action");
            if (auto* editor = view->viewport()->findChild<QLineEdit*>()) {
                editor->setText(QStringLiteral("renamed"));
                Press(*editor, Qt::Key_Return);
            }
            act("", "qt_new_folder_action");
            velkor::test::Settle(100);
            dialog.reject();
        });
        ui::FileDialogRequest request;
        request.Folder = path;
        request.Filters = {QStringLiteral("All (*)")};
        ui::CurrentDesktop().SaveFile(nullptr, request);
        ASSERT_TRUE(user.Seen());
        EXPECT_EQ(velkor::test::CredentialsOfThisThread(), thread);  // the window's thread is itself again
        EXPECT_EQ(listed, c.listed ? 2 : 0);
        EXPECT_FALSE(listers.empty());
        EXPECT_EQ(listers, std::vector<ThreadIdentity>(listers.size(), asTheUser));
        EXPECT_EQ(window, std::vector<ThreadIdentity>{asTheUser});
        if (!c.changed) {
            EXPECT_EQ(velkor::test::StatesIn(folder), before);
            continue;
        }
        EXPECT_FALSE(fs::exists(folder / "doomed"));
        EXPECT_EQ(velkor::test::StateOf(folder / "renamed").Bytes, "the owner's own\n");
        EXPECT_EQ(velkor::test::StateOf(folder / "New Folder").Uid, kA);
    }
}

}  // namespace
