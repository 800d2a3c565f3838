// What a screen reader says for each control, and where the keyboard focus is.
#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"

#include "ui/TSplash.h"
#include "ui/tools/TBitSetting.h"
#include "ui/tools/TChkUpdate.h"
#include "ui/tools/TRPC.h"
#include "ui/tools/TDiscInfo.h"
#include "ui/tools/TDiscLib.h"
#include "ui/tools/TDriveInfo.h"
#include "ui/tools/TThanks.h"
#include "ui/tools/TVLSetup.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <map>
#include <set>

namespace velkor::test {
namespace {

// What a screen reader says a control is. On Linux a combo box's name is its current item; its
// caption comes from the label that names it.
QString AccessibleName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face) return {};
    if (qobject_cast<QComboBox*>(w)) {
        const auto labels = face->relations(QAccessible::Label);
        if (!labels.isEmpty()) return labels.first().first->text(QAccessible::Name);
        return w->accessibleName();
    }
    return face->text(QAccessible::Name);
}

std::vector<QWidget*> Controls(QWidget& root) {
    std::vector<QWidget*> list;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || qobject_cast<QTabBar*>(w->parentWidget())) continue;  // parts of Qt's own
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w))
            list.push_back(w);
    }
    return list;
}

// What a name must be unique within: the group, tab page or window the control is in.
const QWidget* Scope(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QGroupBox*>(p) || qobject_cast<const QStackedWidget*>(p->parentWidget()) || p->isWindow())
            return p;
    }
    return w->window();
}

// Every control with a caption, hint or label is named, by its caption if it has one, and no
// two alike in one group.
void ExpectNamed(QWidget& root) {
    std::map<std::pair<const QWidget*, QString>, QString> seen;
    for (QWidget* c : Controls(root)) {
        const QString name = AccessibleName(c);
        SCOPED_TRACE(c->objectName().toStdString() + " \"" + name.toStdString() + "\"");
        const auto* button = qobject_cast<QAbstractButton*>(c);
        const bool captioned = button && !button->text().trimmed().isEmpty();
        if (!captioned && c->toolTip().isEmpty() && name.isEmpty()) continue;  // nothing to name it by
        EXPECT_FALSE(name.trimmed().isEmpty());
        if (captioned) {
            EXPECT_EQ(name, QString(button->text()).remove(QLatin1Char('&')));
        }
        const auto [at, fresh] = seen.emplace(std::pair{Scope(c), name}, c->objectName());
        EXPECT_TRUE(fresh) << "same name as " << at->second.toStdString();
    }
}

// For each tab widget under root (by name): the tabs its tab list reports as showing, walking
// the tree as a screen reader does, from root down.
std::map<QString, std::vector<int>> ShowingTabs(QWidget& root) {
    std::map<QString, std::vector<int>> showing;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        if (!face) return;
        if (face->role() == QAccessible::PageTabList && face->object() && face->object()->parent()) {
            std::vector<int>& tabs = showing[face->object()->parent()->objectName()];
            for (int i = 0; i < face->childCount(); ++i) {
                QAccessibleInterface* tab = face->child(i);
                if (tab && tab->role() == QAccessible::PageTab && !tab->state().invisible) tabs.push_back(i);
            }
            return;
        }
        for (int i = 0; i < face->childCount(); ++i) walk(face->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&root));
    return showing;
}

// The names of the memos and information tables under root, in the order a screen reader
// walking the tree from root meets them.
std::vector<QString> MemoAndTableNames(QWidget& root) {
    std::vector<QString> names;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        if (!face) return;
        if (qobject_cast<QPlainTextEdit*>(face->object()) || qobject_cast<QTableView*>(face->object())) {
            names.push_back(face->text(QAccessible::Name));
            return;
        }
        for (int i = 0; i < face->childCount(); ++i) walk(face->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&root));
    return names;
}

class AccessibleNamesTest : public MainWindowTest {
protected:
    AccessibleNamesTest() { MakeWindow(); }
};

TEST_F(AccessibleNamesTest, EveryControlOfTheMainWindowHasANameOfItsOwn) {
    ui::TfrmMain& w = *window_;
    ExpectNamed(w);
    EXPECT_EQ(AccessibleName(w.cmdStartTest), QStringLiteral("Start test"));
    EXPECT_EQ(AccessibleName(w.cmdChkUpdate), QStringLiteral("Check new version of Velkor"));
    // The six time fields of a range, told apart.
    std::set<QString> names;
    for (QSpinBox* f : {w.txtMS0, w.txtSS0, w.txtFS0, w.txtME0, w.txtSE0, w.txtFE0})
        names.insert(AccessibleName(f));
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(AccessibleName(w.txtME1), QStringLiteral("End minute"));
    EXPECT_EQ(AccessibleName(w.txtPISum0), QStringLiteral("PI Sum"));
    EXPECT_EQ(AccessibleName(w.cboSpeed1), QStringLiteral("Speed"));
}

// A screen reader lists only the pages the user can reach: never the fourth test page (DOW),
// and of the settings and status panels only the page of the test shown.
TEST_F(AccessibleNamesTest, OnlyThePagesTheUserCanReachAreShowing) {
    ui::TfrmMain& w = *window_;
    for (int test : {0, 2}) {
        SCOPED_TRACE(test);
        w.pgFun->setCurrentIndex(test);
        auto showing = ShowingTabs(w);
        EXPECT_EQ(showing[QStringLiteral("pgFun")], (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(showing[QStringLiteral("pgSetting")], std::vector<int>{test});
        EXPECT_EQ(showing[QStringLiteral("pgInfo")], std::vector<int>{test});
    }
}

// Every object a screen reader walking the tree from root finds focused.
std::vector<QAccessibleInterface*> FocusedObjects(QWidget& root) {
    std::vector<QAccessibleInterface*> focused;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        if (!face) return;
        if (face->state().focused) focused.push_back(face);
        for (int i = 0; i < face->childCount(); ++i) walk(face->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&root));
    return focused;
}

std::string Described(const std::vector<QAccessibleInterface*>& faces) {
    std::string text;
    for (QAccessibleInterface* face : faces)
        text += std::to_string(face->role()) + " \"" + face->text(QAccessible::Name).toStdString() + "\" ";
    return text;
}

// While a page control's tab bar has the keyboard focus, a screen reader finds one focused
// object in the whole window, the current tab (not the bar, not the page control around it), and
// the window's focus leads to it; once the focus has moved on, the bar has none. A tab the user
// cannot reach offers no action; the others offer Press.
TEST_F(AccessibleNamesTest, OneFocusedTabAndNoActionOnAHiddenTab) {
    ui::TfrmMain& w = *window_;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    for (QTabWidget* control : {w.pgFun, w.pgSetting, w.pgInfo}) {
        SCOPED_TRACE(control->objectName().toStdString());
        QTabBar* bar = control->tabBar();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
        ASSERT_TRUE(list);
        bar->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(bar->hasFocus());
        const auto focused = FocusedObjects(w);
        EXPECT_EQ(focused, std::vector{list->child(bar->currentIndex())}) << Described(focused);
        // Asked from the window down, the focus leads to the same tab.
        QAccessibleInterface* chain = QAccessible::queryAccessibleInterface(&w);
        for (QAccessibleInterface* next = chain->focusChild(); next && next != chain; next = chain->focusChild())
            chain = next;
        EXPECT_EQ(chain, list->child(bar->currentIndex()));
        w.cboDrives->setFocus(Qt::TabFocusReason);
        const auto after = FocusedObjects(w);
        EXPECT_EQ(after, std::vector{QAccessible::queryAccessibleInterface(w.cboDrives)}) << Described(after);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(i);
            QAccessibleActionInterface* actions = list->child(i)->actionInterface();
            ASSERT_TRUE(actions);
            EXPECT_EQ(actions->actionNames(),
                      bar->isTabVisible(i) ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList{});
        }
    }
}

TEST_F(AccessibleNamesTest, EveryControlOfAToolWindowHasANameOfItsOwn) {
    const auto check = [](ui::ToolWindow& window) {
        SCOPED_TRACE(window.metaObject()->className());
        window.show();
        ExpectNamed(window);
        window.close();
    };
    ui::TBitSetting bits(window_.get());
    check(bits);
    EXPECT_EQ(AccessibleName(bits.txtDiscType), QStringLiteral("Current disc type"));
    EXPECT_EQ(AccessibleName(bits.cboBookTypeTo), QStringLiteral("Change BookType To"));
    ui::TRPC rpc(window_.get());
    check(rpc);
    ui::TDiscInfo disc(window_.get());
    check(disc);
    ui::TDriveInfo drive(window_.get());
    check(drive);
    ui::TDiscLib lib(window_.get());
    check(lib);
    ui::TVLSetup setup(window_.get());
    check(setup);
    ui::TThanks thanks(window_.get());
    check(thanks);
}

// Controls with neither caption nor hint: a name of their own, and the setup's two browse
// buttons names that tell them apart.
TEST_F(AccessibleNamesTest, MemosTablesAndBrowseButtonsAreNamed) {
    ui::TRPC rpc(window_.get());
    ui::TDiscInfo disc(window_.get());
    ui::TDriveInfo drive(window_.get());
    ui::TDiscLib lib(window_.get());
    ui::TChkUpdate update(window_.get());
    update.tmrAuto->stop();  // no check: only its log is looked at
    const std::pair<QWidget*, std::vector<QString>> cases[] = {
        {&rpc, {QStringLiteral("Drive region state")}},
        {&disc, {QStringLiteral("Disc information")}},
        {&drive, {QStringLiteral("Drive information")}},
        {&lib, {QStringLiteral("Supported media")}},
        {&update, {QStringLiteral("Update check log")}},
    };
    for (const auto& [window, names] : cases) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(MemoAndTableNames(*window), names);
    }
    ui::TVLSetup setup(window_.get());
    setup.show();
    EXPECT_EQ(AccessibleName(setup.cmdSelSnd0), QStringLiteral("Browse for the sound file"));
    EXPECT_EQ(AccessibleName(setup.cmdSelLangFile0), QStringLiteral("Browse for the language file"));
    setup.close();
}

// A focused button is framed, and so is the current tab of a focused page bar.
TEST_F(AccessibleNamesTest, TheFocusedButtonOrTabIsFramed) {
    ui::TfrmMain& w = *window_;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    for (QWidget* control : {static_cast<QWidget*>(w.cmdSave), static_cast<QWidget*>(w.cmdChkDiscSize0),
                             static_cast<QWidget*>(w.pgFun->tabBar()), static_cast<QWidget*>(w.pgSetting->tabBar())}) {
        SCOPED_TRACE(control->parentWidget()->objectName().toStdString() + "/" + control->objectName().toStdString());
        w.cboDrives->setFocus();
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_NE(control->grab().toImage(), plain);
    }
}

// The about window's contact link is a link to the keyboard and to a screen reader: it has the
// focus when the window opens and shows it, reads as a link, and Press or Enter opens it through
// the desktop.
TEST_F(AccessibleNamesTest, TheAboutLinkIsALinkThatOpensByPressOrEnter) {
    ui::TSplash about(window_.get());
    about.show();
    about.activateWindow();
    QApplication::setActiveWindow(&about);
    QWidget* link = about.suiURLLabel1;
    ASSERT_TRUE(link->hasFocus());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(link);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Link);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("velkor.org"));
    EXPECT_TRUE(face->state().focused);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(link, &enter);
    const QUrl contact(QStringLiteral("https://velkor.org/"));
    EXPECT_EQ(desktop_.OpenedUrls, (std::vector{contact, contact}));
    EXPECT_TRUE(about.isVisible());

    const QImage focused = link->grab().toImage();
    link->clearFocus();
    EXPECT_NE(link->grab().toImage(), focused);
    about.close();
}

// The region window's memo takes the keyboard focus (its report is read and scrolled from the
// keyboard) and shows when it has it.
TEST_F(AccessibleNamesTest, TheFocusedRegionMemoIsFramed) {
    ui::TRPC rpc(window_.get());
    rpc.SetDevice(nullptr);
    rpc.memStatus->setPlainText(QStringLiteral("Type Code : Drive region is set"));
    rpc.show();
    rpc.activateWindow();
    QApplication::setActiveWindow(&rpc);
    rpc.cmdQuery->setFocus();
    const QImage plain = rpc.memStatus->grab().toImage();
    rpc.memStatus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(rpc.memStatus->hasFocus());
    const QImage focused = rpc.memStatus->grab().toImage();
    EXPECT_NE(focused, plain);
    // A picture of it, when asked for (VELKOR_SHOT_DIR).
    if (const QString folder = qEnvironmentVariable("VELKOR_SHOT_DIR"); !folder.isEmpty())
        rpc.grab().save(QDir(folder).filePath(QStringLiteral("region-memo-focus.png")));
    rpc.close();
}

}  // namespace
}  // namespace velkor::test
