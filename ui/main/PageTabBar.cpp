/*
 * A tab bar whose arrow keys and wheel move only to tabs that are both visible and enabled,
 * through StepCurrent, which PageControl also uses. Its accessible interface is installed once by
 * the first bar's constructor. That interface lists one TabAccessible per tab, then the bar's
 * scroll buttons. Tab interfaces are made on first request and registered with Qt, with their ids
 * cached per index. Each one reads everything from the bar by index on every call, so after tabs
 * move it speaks for whatever tab now holds that index.
 */
#include "ui/main/PageTabBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>

namespace velkor::ui {
namespace {

// A caption without its mnemonic marks ("&&" stays one "&").
QString WithoutMnemonics(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&File" gives "File" and "A&&B" gives "A&B": the mark is skipped and the character after
        // it kept. A final lone "&" stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

// One tab of the bar.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    int Index() const { return index_; }

    // The QPointer turns null once the bar is deleted, and a removed tab's index falls outside
    // count(), so an interface cached for either reports invalid and does not dangle.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Starts from the bar's state, so a hidden or disabled bar makes every one of its tabs so
        // too.
        s = parent()->state();
        s.selectable = true;
        s.selected = bar_->currentIndex() == index_;
        // The bar's focus is its current tab's.
        s.focused = bar_->hasFocus() && s.selected;
        s.invisible = s.invisible || !bar_->isTabVisible(index_);
        s.disabled = s.disabled || !bar_->isTabEnabled(index_);
        return s;
    }
    QRect rect() const override {
        // A hidden tab has no place on screen. The rectangle is given in global coordinates.
        if (!isValid() || !bar_->isTabVisible(index_)) return {};
        const QRect tab = bar_->tabRect(index_);
        return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) {
            const QString name = bar_->accessibleTabName(index_);
            return name.isEmpty() ? WithoutMnemonics(bar_->tabText(index_)) : name;
        }
        if (t == QAccessible::Description) return bar_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A tab the user cannot reach (hidden, disabled, gone) offers nothing to do.
    QStringList actionNames() const override {
        const QAccessible::State s = state();
        if (s.invalid || s.invisible || s.disabled) return {};
        return {pressAction()};
    }
    void doAction(const QString& action) override {
        // Rechecks the offered actions, so a screen reader cannot make a hidden or disabled tab
        // current.
        if (actionNames().contains(action)) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// The bar: its tabs, then its two scroll buttons, as Qt's own interface lists them.
class PageTabBarAccessible : public QAccessibleWidget {
public:
    explicit PageTabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~PageTabBarAccessible() override {
        // Registered interfaces belong to Qt's registry and are freed only through it.
        for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Bar()->count() + static_cast<int>(ScrollButtons().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        if (index < Bar()->count()) {
            // An index with no cached id yet reads as 0 and gets a new interface.
            if (const QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
            auto* tab = new TabAccessible(Bar(), index);
            tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
            return tab;
        }
        const auto buttons = ScrollButtons();
        index -= Bar()->count();
        // With 5 tabs, child 6 is the second scroll button.
        return index < buttons.size() ? QAccessible::queryAccessibleInterface(buttons[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        // The role and parent check makes the static_cast valid: only this bar's own tab
        // interfaces pass.
        if (child->role() == QAccessible::PageTab && child->parent() == this)
            return static_cast<const TabAccessible*>(child)->Index();
        const int button = static_cast<int>(ScrollButtons().indexOf(child->object()));
        return button < 0 ? -1 : Bar()->count() + button;
    }
    // One object is focused while the bar has the focus: its current tab, not the bar as well.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Focus is reported by focusChild, the current tab, instead.
        s.focused = false;
        return s;
    }
    QAccessibleInterface* focusChild() const override {
        return Bar()->hasFocus() && Bar()->currentIndex() >= 0 ? child(Bar()->currentIndex()) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        // The bar is named by its current tab, as Qt names it.
        if (t == QAccessible::Name && Bar()->currentIndex() >= 0) {
            auto* current = child(Bar()->currentIndex());
            return current ? current->text(t) : QString();
        }
        return QAccessibleWidget::text(t);
    }

private:
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }
    // The scroll buttons are the bar's direct QToolButton children.
    QList<QToolButton*> ScrollButtons() const { return Bar()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly); }

    // Mutable because the const child() creates and caches tab interfaces.
    mutable QMap<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* PageTabBarFactory(const QString& className, QObject* object) {
    // Returns nothing for any other class, so Qt goes on to its other factories.
    if (className == QLatin1String(PageTabBar::staticMetaObject.className()))
        if (auto* bar = qobject_cast<PageTabBar*>(object)) return new PageTabBarAccessible(bar);
    return nullptr;
}

}  // namespace

PageTabBar::PageTabBar(QWidget* parent) : QTabBar(parent) {
    // Once, before any bar's interface is asked for (windows are made on the main thread).
    static const bool installed = [] {
        QAccessible::installFactory(&PageTabBarFactory);
        return true;
    }();
    (void)installed;
}

// Tries at most n-1 other tabs from the current one, one by one in the given direction. It returns
// true only when it made one of them current. With 4 tabs, current 3, a step of +1 and wrap, it
// tries 0, then 1, then 2. Without wrap it stops at the bar's end and returns false with the
// current tab unchanged.
bool PageTabBar::StepCurrent(int step, bool wrap) {
    const int n = count();
    int index = currentIndex();
    for (int tried = 1; tried < n; ++tried) {
        index += step;
        if (index < 0 || index >= n) {
            if (!wrap) return false;
            index = index < 0 ? n - 1 : 0;
        }
        if (isTabVisible(index) && isTabEnabled(index)) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void PageTabBar::keyPressEvent(QKeyEvent* event) {
    // The keys Qt's bar moves by, with its meaning of them.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // In a right-to-left layout the Right key goes back.
        StepCurrent(event->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left) ? -1 : 1, false);
        return;
    }
    QTabBar::keyPressEvent(event);
}

void PageTabBar::wheelEvent(QWheelEvent* event) {
    if (!style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this)) {
        // Ignored, the event goes on to the parent.
        event->ignore();
        return;
    }
    // One tab for each whole step of the wheel, either way it turns; a fine wheel's part steps
    // add up.
    const QPoint angle = event->angleDelta();
    // The axis turned further counts, with its sign.
    wheelAngle_ += std::abs(angle.y()) > std::abs(angle.x()) ? angle.y() : angle.x();
    // With the usual 120 per step, two fine turns of 60 make one step.
    const int steps = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    if (steps == 0) return;
    // The sum restarts from zero after any whole step, dropping the remainder.
    wheelAngle_ = 0;
    // Turning forward (a positive angle) goes to the previous tab. At the bar's end nothing moves
    // and the event is passed on.
    if (!StepCurrent(steps > 0 ? -1 : 1, false)) event->ignore();
}

}  // namespace velkor::ui
