/*
 * Maps the property names a language file uses onto Qt widgets. "Caption", "Items" and "Tabs" name
 * texts reached through each widget class's own calls; any other name falls back to a Qt property
 * matched without regard to case. Getters give nullopt and setters false where a component has no
 * such text. A font's charset is kept as a dynamic property on the widget.
 */
#include "lang/Smlpublic.h"

#include "lang/Form.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace velkor {
namespace {

constexpr char kCharsetProperty[] = "velkorFontCharset";
// Read back for a widget that was never given a charset.
constexpr int kDefaultCharset = 1;

bool Is(QStringView name, QStringView wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; }

// Qt's own property of that name, without regard to case.
std::optional<QMetaProperty> MetaProperty(const QObject* component, QStringView name) {
    // propertyCount includes inherited properties, so "objectName" is found on any object; the
    // first case-insensitive match wins.
    const QMetaObject* meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (Is(QString::fromLatin1(p.name()), name)) return p;
    }
    return std::nullopt;
}

// The tab widget whose page the widget is, with the page's index.
QTabWidget* TabOfPage(const QObject* component, int* index) {
    const auto* page = qobject_cast<const QWidget*>(component);
    // QTabWidget keeps its pages in a QStackedWidget, so a page's parent is that stack and its
    // grandparent the tab widget.
    if (!page || !qobject_cast<QStackedWidget*>(page->parentWidget())) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (!tabs) return nullptr;
    *index = tabs->indexOf(const_cast<QWidget*>(page));
    // indexOf is -1 when the stack is not the tab widget's page stack, so such a widget has no
    // tab.
    return *index >= 0 ? tabs : nullptr;
}

bool IsForm(const QObject* component) {
    const ComponentOwner* owner = AsComponentOwner(component);
    // Only a widget counts: a form-kind owner that is no widget has no window title to read.
    return owner && owner->Kind() == OwnerKind::Form && component->isWidgetType();
}

bool HasCaption(const QObject* c) {
    int index = 0;
    // index is only somewhere for TabOfPage to write; this test needs just the tab widget.
    return IsForm(c) || TabOfPage(c, &index) || qobject_cast<const QLabel*>(c) ||
           qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QGroupBox*>(c) ||
           qobject_cast<const QAction*>(c) || qobject_cast<const QMenu*>(c);
}

bool HasItems(const QObject* c) { return qobject_cast<const QComboBox*>(c) || qobject_cast<const QListWidget*>(c); }
bool HasTabs(const QObject* c) { return qobject_cast<const QTabBar*>(c) != nullptr; }

}  // namespace

bool IsHasProperty(const QObject* component, QStringView name) {
    if (!component) return false;
    // The caption kinds answer first; any other match needs a Qt property of that name, of any
    // type, so this can be true where GetStrProp gives nullopt.
    if (Is(name, u"Caption") && HasCaption(component)) return true;
    if (Is(name, u"Items") && HasItems(component)) return true;
    if (Is(name, u"Tabs") && HasTabs(component)) return true;
    return MetaProperty(component, name).has_value();
}

std::optional<QString> GetStrProp(const QObject* component, QStringView name) {
    if (!component) return std::nullopt;
    if (Is(name, u"Caption")) {
        int index = 0;
        // The order settles widgets of two kinds: a form's title comes before a tab caption, and a
        // page's tab caption before its own label or button text.
        if (IsForm(component)) return static_cast<const QWidget*>(component)->windowTitle();
        if (QTabWidget* tabs = TabOfPage(component, &index)) return tabs->tabText(index);
        if (auto* l = qobject_cast<const QLabel*>(component)) return l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(component)) return b->text();
        if (auto* g = qobject_cast<const QGroupBox*>(component)) return g->title();
        if (auto* a = qobject_cast<const QAction*>(component)) return a->text();
        if (auto* m = qobject_cast<const QMenu*>(component)) return m->title();
    }
    const auto p = MetaProperty(component, name);
    // Only a QString property is read, so an int or QStringList property of that name gives
    // nullopt.
    if (!p || p->metaType().id() != QMetaType::QString) return std::nullopt;
    return p->read(component).toString();
}

bool SetStrProp(QObject* component, QStringView name, const QString& text) {
    if (!component) return false;
    if (Is(name, u"Caption")) {
        int index = 0;
        if (IsForm(component)) {
            static_cast<QWidget*>(component)->setWindowTitle(text);
            return true;
        }
        if (QTabWidget* tabs = TabOfPage(component, &index)) {
            tabs->setTabText(index, text);
            return true;
        }
        if (auto* l = qobject_cast<QLabel*>(component)) {
            l->setText(text);
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(component)) {
            b->setText(text);
            return true;
        }
        if (auto* g = qobject_cast<QGroupBox*>(component)) {
            g->setTitle(text);
            return true;
        }
        if (auto* a = qobject_cast<QAction*>(component)) {
            a->setText(text);
            return true;
        }
        if (auto* m = qobject_cast<QMenu*>(component)) {
            m->setTitle(text);
            return true;
        }
    }
    const auto p = MetaProperty(component, name);
    // A read-only or non-string property refuses; otherwise write decides the result.
    if (!p || p->metaType().id() != QMetaType::QString || !p->isWritable()) return false;
    return p->write(component, text);
}

std::optional<QStringList> GetStrsProp(const QObject* component, QStringView name) {
    QStringList lines;
    // Texts come in index order; an empty control gives an empty list, not nullopt, and any other
    // component or name gives nullopt.
    if (Is(name, u"Items")) {
        if (auto* combo = qobject_cast<const QComboBox*>(component)) {
            for (int i = 0; i < combo->count(); ++i) lines << combo->itemText(i);
            return lines;
        }
        if (auto* list = qobject_cast<const QListWidget*>(component)) {
            for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
            return lines;
        }
    }
    if (Is(name, u"Tabs")) {
        if (auto* bar = qobject_cast<const QTabBar*>(component)) {
            for (int i = 0; i < bar->count(); ++i) lines << bar->tabText(i);
            return lines;
        }
    }
    return std::nullopt;
}

bool SetStrsPropLine(QObject* component, QStringView name, int index, const QString& text) {
    // An index past the last line is refused too: a line is only changed, never added.
    if (index < 0) return false;
    if (Is(name, u"Items")) {
        if (auto* combo = qobject_cast<QComboBox*>(component)) {
            if (index >= combo->count()) return false;
            combo->setItemText(index, text);
            return true;
        }
        if (auto* list = qobject_cast<QListWidget*>(component)) {
            if (index >= list->count()) return false;
            list->item(index)->setText(text);
            return true;
        }
    }
    if (Is(name, u"Tabs")) {
        if (auto* bar = qobject_cast<QTabBar*>(component)) {
            if (index >= bar->count()) return false;
            bar->setTabText(index, text);
            return true;
        }
    }
    return false;
}

int FontCharset(const QWidget* widget) {
    const QVariant v = widget->property(kCharsetProperty);
    return v.isValid() ? v.toInt() : kDefaultCharset;
}

// Keeps the low byte only, as the font reader does, so 300 is stored as 44.
void SetFontCharset(QWidget* widget, int charset) { widget->setProperty(kCharsetProperty, charset & 0xFF); }

}  // namespace velkor
