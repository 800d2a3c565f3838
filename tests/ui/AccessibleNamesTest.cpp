// What a screen reader says for each control, and where the keyboard focus is.
#include "support/MainWindowFixture.h"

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
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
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

TEST_F(AccessibleNamesTest, TheFocusedButtonIsFramed) {
    ui::TfrmMain& w = *window_;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(w.cmdSave), static_cast<QAbstractButton*>(w.cmdChkDiscSize0)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        w.pgFun->setFocus();
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_NE(button->grab().toImage(), plain);
    }
}

}  // namespace
}  // namespace velkor::test
