/*
 * Applies a language file to a window or frame. DoUpdateLangRes first takes the owner's font and
 * its own string and string-list properties, then walks the components the owner holds and hands
 * each to the base-class registration method for its kind. Each setter stores its switch and calls
 * UpdateLangRes, which runs the walk only while the component is active. A component is tried only
 * for the names in stringProperties_ and stringsProperties_ that it actually has.
 */
#include "lang/TsmlFormLangRes.h"

#include "lang/ListControls.h"
#include "lang/Smlpublic.h"

#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

namespace velkor {
namespace {

// Kinds that are never translated: language components, splitters, timers and menu items.
bool IsSkippedKind(const QObject* c) {
    return qobject_cast<const TsmlFormLangRes*>(c) || qobject_cast<const QSplitter*>(c) ||
           qobject_cast<const QTimer*>(c) || qobject_cast<const QAction*>(c) || qobject_cast<const QMenu*>(c);
}

}  // namespace

TsmlFormLangRes::TsmlFormLangRes(QObject* owner) : TsmlLangRes(owner) {}

TsmlFormLangRes::~TsmlFormLangRes() = default;

void TsmlFormLangRes::SetIgnoreControls(const QStringList& names) {
    ignoreControls_ = names;
    UpdateLangRes();
}

void TsmlFormLangRes::SetIgnoreFormCaption(bool value) {
    ignoreFormCaption_ = value;
    UpdateLangRes();
}

void TsmlFormLangRes::SetIncludeListViewItems(bool value) {
    includeListViewItems_ = value;
    UpdateLangRes();
}

void TsmlFormLangRes::SetIncludeListViewHead(bool value) {
    includeListViewHead_ = value;
    UpdateLangRes();
}

void TsmlFormLangRes::SetIncludeTreeViewItems(bool value) {
    includeTreeViewItems_ = value;
    UpdateLangRes();
}

void TsmlFormLangRes::RegisterProperties(QObject* component) {
    // Only names the component has are registered, so a line edit (which has no "Caption") gets no
    // key at all.
    for (const QString& name : std::as_const(stringProperties_))
        if (IsHasProperty(component, name)) RegisterStrPropToFile(component, name);
    for (const QString& name : std::as_const(stringsProperties_))
        if (IsHasProperty(component, name)) RegisterStrsPropToFile(component, name);
}

void TsmlFormLangRes::DoUpdateLangRes() {
    // A form is taken before a frame; a data module has neither, so it gets no font or own texts
    // here.
    QWidget* owner = OwnerForm() ? OwnerForm() : OwnerFrame();
    if (!owner) return;  // a data module has no texts of its own

    // Only the owner's font is registered; the components below it get no font keys.
    RegisterFontPropToFile(owner);
    for (const QString& name : std::as_const(stringProperties_)) {
        // This compares with letter case, so an entry spelled "caption" is still applied, though
        // the property lookup itself ignores case.
        if (ignoreFormCaption_ && name == u"Caption") continue;
        if (IsHasProperty(owner, name)) RegisterStrPropToFile(owner, name);
    }
    for (const QString& name : std::as_const(stringsProperties_))
        if (IsHasProperty(owner, name)) RegisterStrsPropToFile(owner, name);

    // Components are registered in Owner()->Components() order, which is also the order in which
    // missing keys are written back.
    for (QObject* component : Owner()->Components()) {
        if (IsSkippedKind(component)) continue;
        // Names match with letter case; an unnamed component is skipped only when the list holds
        // an empty name.
        if (ignoreControls_.contains(component->objectName(), Qt::CaseSensitive)) continue;
        // A list view is handled only by its two switches; with both off it gets nothing, not even
        // its plain string properties.
        if (auto* list = qobject_cast<TListView*>(component)) {
            if (includeListViewHead_) RegisterListView(list);
            if (includeListViewItems_) RegisterListViewItems(list);
        } else if (auto* tree = qobject_cast<TTreeView*>(component); tree && includeTreeViewItems_) {
            RegisterTreeViewItems(tree);
        } else if (auto* header = qobject_cast<QHeaderView*>(component)) {
            RegisterHeaderControl(header);
        } else if (auto* grid = qobject_cast<QTableView*>(component); grid && !qobject_cast<QTableWidget*>(grid)) {
            // A table view over a data model plays the database grid; a table widget is a
            // plain string grid.
            RegisterDBGrid(grid);
        } else {
            // Everything else, a table widget included, is handled by property name alone.
            RegisterProperties(component);
        }
    }
}

}  // namespace velkor
