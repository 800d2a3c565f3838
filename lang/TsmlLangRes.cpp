/*
 * Holds what both language components share. The constructor records which kind of owner it has,
 * each setter stores a switch and reapplies the file, and every Register method turns a
 * component's texts into keys and passes each key through ApplyKey. ApplyKey reads the key from
 * the owner's section and applies a non-empty value through a callback; otherwise, in auto-create
 * mode, it writes the current text back. Subclasses supply DoUpdateLangRes, which UpdateLangRes
 * calls only while the component is active.
 */
#include "lang/TsmlLangRes.h"

#include "lang/ListControls.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "lang/IniFile.h"
#include "lang/LanguageSetting.h"
#include "lang/ProgramFolder.h"
#include "lang/Smlpublic.h"

#include <QFont>

namespace velkor {
namespace {

// Checked before the QObject is made, so a refused component never joins the owner.
QObject* CheckedOwner(QObject* owner) {
    if (!AsComponentOwner(owner)) throw LangResOwnerError();
    return owner;
}

}  // namespace

TsmlLangRes::TsmlLangRes(QObject* owner) : QObject(CheckedOwner(owner)), owner_(AsComponentOwner(owner)) {
    switch (owner_->Kind()) {
    case OwnerKind::Form: ownerForm_ = qobject_cast<QWidget*>(owner); break;
    case OwnerKind::DataModule: ownerDataModule_ = owner; break;
    case OwnerKind::Frame: ownerFrame_ = qobject_cast<QWidget*>(owner); break;
    }
}

TsmlLangRes::~TsmlLangRes() = default;

QString TsmlLangRes::GetFileName() const {
    // Only the file-name part comes back: after SetFileName("sub/x.ini"), GetFileName gives
    // "x.ini".
    return LanguageFileNamePart(fullPath_);
}

void TsmlLangRes::SetFileName(const QString& name) {
    // The name is appended to ProgramFolder() as given; no separator is added here.
    fullPath_ = ProgramFolder() + name;
    UpdateLangRes();
}

void TsmlLangRes::SetActive(bool value) {
    active_ = value;
    UpdateLangRes();
}

void TsmlLangRes::SetIgnoreEmptyString(bool value) {
    ignoreEmptyString_ = value;
    UpdateLangRes();
}

void TsmlLangRes::SetAutoCreateMode(bool value) {
    autoCreateMode_ = value;
    UpdateLangRes();
}

// While inactive, a setter only stores its value. SetAddBracket does not even call this.
void TsmlLangRes::UpdateLangRes() {
    if (active_) DoUpdateLangRes();
}

QString TsmlLangRes::ProcessedStr(const QString& value) {
    // For example, "<  Hi >" becomes "  Hi " and "<>" becomes "". Only one pair is removed, so
    // "<<a>>" gives "<a>"; a lone "<" is shorter than two characters and is kept.
    if (value.size() >= 2 && value.startsWith(u'<') && value.endsWith(u'>')) return value.mid(1, value.size() - 2);
    return value;
}

QString TsmlLangRes::UnProcessedStr(const QString& text) const {
    // The brackets added here are the pair ProcessedStr removes, so the text reads back unchanged.
    return addBracket_ ? u'<' + text + u'>' : text;
}

void TsmlLangRes::ApplyKey(const QString& key, const QString& current, bool checkEmpty,
                           const std::function<void(const QString&)>& apply) {
    // Every key goes to the file anew: a write-back is seen by the keys after it.
    IniFile ini(fullPath_);
    // An absent key and an empty value read the same here, and both go to the write-back branch.
    const QString value = ini.ReadString(SectionName(), key);
    if (!value.isEmpty()) {
        apply(ProcessedStr(value));
        return;
    }
    // For example, with both auto-create and ignore-empty on, an empty caption (checkEmpty true)
    // writes nothing, but an empty font family (checkEmpty false) is still written. An empty value
    // written back leaves the key empty, so on the next run it is written again.
    if (autoCreateMode_ && (!checkEmpty || !current.isEmpty() || !ignoreEmptyString_))
        ini.WriteString(SectionName(), key, UnProcessedStr(current));
}

void TsmlLangRes::RegisterStrPropToFile(QObject* component, const QString& property) {
    const auto current = GetStrProp(component, property);
    // A component without a string property of that name gets no key.
    if (!current) return;
    ApplyKey(component->objectName() + u'_' + property, *current, true,
             [&](const QString& text) { SetStrProp(component, property, text); });
}

void TsmlLangRes::RegisterStrsPropToFile(QObject* component, const QString& property) {
    const auto lines = GetStrsProp(component, property);
    if (!lines) return;
    // The lines were copied before the loop, so replacing line i changes neither the count nor the
    // current texts of the later lines.
    for (int i = 0; i < lines->size(); ++i) {
        // The two-argument arg fills %1 and %2; the chained arg(i) then fills %3.
        ApplyKey(QStringLiteral("%1_%2[%3]").arg(component->objectName(), property).arg(i), lines->at(i), true,
                 [&](const QString& text) { SetStrsPropLine(component, property, i, text); });
    }
}

void TsmlLangRes::RegisterFontPropToFile(QObject* component) {
    auto* widget = qobject_cast<QWidget*>(component);
    if (!widget) return;
    const QString name = widget->objectName();
    const QString section = SectionName();

    // checkEmpty is false, so an empty family is written back even when empty strings are ignored.
    ApplyKey(name + QStringLiteral("_FontName"), widget->font().family(), false, [&](const QString& family) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    });

    {
        IniFile ini(fullPath_);
        // 0 stands for an absent key, so a stored size of 0 reads as no size and is written over
        // in auto-create mode.
        const int size = ini.ReadInteger(section, name + QStringLiteral("_FontSize"), 0);
        QFont font = widget->font();
        if (size != 0) {
            // A negative size is a height in pixels.
            if (size > 0) font.setPointSize(size);
            else font.setPixelSize(-size);
            widget->setFont(font);
        } else if (autoCreateMode_) {
            // pointSize() is -1 when the font has only a pixel size; that size is stored negated,
            // so 12 px is written as -12 and read back above as setPixelSize(12).
            const int current = font.pointSize() > 0 ? font.pointSize() : -font.pixelSize();
            ini.WriteInteger(section, name + QStringLiteral("_FontSize"), current);
        }
    }

    // The inner block has already closed the size step's file, keeping to one file open per key.
    IniFile ini(fullPath_);
    // -1 marks an absent key. A stored value keeps only its low byte, so 300 becomes 44.
    const int charset = ini.ReadInteger(section, name + QStringLiteral("_FontCharset"), -1);
    if (charset != -1) SetFontCharset(widget, charset & 0xFF);
    else if (autoCreateMode_) ini.WriteInteger(section, name + QStringLiteral("_FontCharset"), FontCharset(widget));
}

namespace {

// Section texts of a header's model in the header's direction.
QString SectionText(const QAbstractItemModel* model, int i, Qt::Orientation o) {
    // Without a model every section reads as empty, which writes empty keys in auto-create mode
    // unless empty strings are ignored.
    return model ? model->headerData(i, o).toString() : QString();
}

void ForEachNode(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& visit) {
    visit(node);
    // A parent comes before its children, and children come in order; this is the order in which
    // RegisterTreeViewItems numbers nodes.
    for (int i = 0; i < node->childCount(); ++i) ForEachNode(node->child(i), visit);
}

}  // namespace

void TsmlLangRes::RegisterListView(TListView* listView) {
    QTreeWidgetItem* head = listView->headerItem();
    for (int i = 0; i < listView->columnCount(); ++i)
        ApplyKey(QStringLiteral("%1_ColumnCaption[%2]").arg(listView->objectName()).arg(i), head->text(i), true,
                 [&](const QString& text) { head->setText(i, text); });
}

void TsmlLangRes::RegisterListViewItems(TListView* listView) {
    const QString name = listView->objectName();
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = listView->topLevelItem(i);
        ApplyKey(QStringLiteral("%1_ItemCaption[%2]").arg(name).arg(i), item->text(0), true,
                 [&](const QString& text) { item->setText(0, text); });
        // Columns after the first are sub-items: with 3 columns, item i gets SubItem[i]Caption[0]
        // and [1] for columns 1 and 2.
        for (int j = 0; j + 1 < listView->columnCount(); ++j)
            ApplyKey(QStringLiteral("%1_SubItem[%2]Caption[%3]").arg(name).arg(i).arg(j), item->text(j + 1), true,
                     [&](const QString& text) { item->setText(j + 1, text); });
    }
}

void TsmlLangRes::RegisterTreeViewItems(TTreeView* treeView) {
    // One counter runs across all top-level nodes, so inserting a node renumbers every node after
    // it.
    int index = 0;
    for (int t = 0; t < treeView->topLevelItemCount(); ++t)
        ForEachNode(treeView->topLevelItem(t), [&](QTreeWidgetItem* node) {
            ApplyKey(QStringLiteral("%1_ItemText[%2]").arg(treeView->objectName()).arg(index++), node->text(0), true,
                     [&](const QString& text) { node->setText(0, text); });
        });
}

void TsmlLangRes::RegisterHeaderControl(QHeaderView* header) {
    QAbstractItemModel* model = header->model();
    for (int i = 0; i < header->count(); ++i)
        ApplyKey(QStringLiteral("%1_SectionsText[%2]").arg(header->objectName()).arg(i),
                 SectionText(model, i, header->orientation()), true,
                 [&](const QString& text) { model->setHeaderData(i, header->orientation(), text); });
}

void TsmlLangRes::RegisterDBGrid(QTableView* grid) {
    QAbstractItemModel* model = grid->model();
    // A grid without a model has no columns and registers nothing.
    const int columns = model ? model->columnCount() : 0;
    for (int i = 0; i < columns; ++i)
        ApplyKey(QStringLiteral("%1_ColumnsCaption[%2]").arg(grid->objectName()).arg(i),
                 SectionText(model, i, Qt::Horizontal), true,
                 [&](const QString& text) { model->setHeaderData(i, Qt::Horizontal, text); });
}

void TsmlLangRes::RegisterMenuItem(QObject* item) {
    QMenu* menu = qobject_cast<QMenu*>(item);
    if (auto* action = qobject_cast<QAction*>(item)) {
        // A separator is left out together with any submenu it has.
        if (action->isSeparator() || action->text() == u"-") return;
        RegisterStrPropToFile(action, QStringLiteral("Caption"));
        // The action's own caption comes first; a plain action has no menu and stops at the check
        // below.
        menu = action->menu();
    } else if (menu) {
        if (menu->title() == u"-") return;
        RegisterStrPropToFile(menu, QStringLiteral("Caption"));
    }
    if (!menu) return;
    for (QAction* sub : menu->actions()) {
        // A sub-menu's own action has no name: the menu is the item.
        if (sub->menu() && sub->objectName().isEmpty())
            RegisterMenuItem(sub->menu());
        else
            RegisterMenuItem(sub);
    }
}

// An absent or empty key gives "" (after the write-back in auto-create mode), so callers keep
// current when the result is empty.
QString TsmlLangRes::RegisterKeyValueToFile(const QString& key, const QString& current) {
    QString result;
    ApplyKey(key, current, true, [&](const QString& text) { result = text; });
    return result;
}

void TsmlLangRes::UnRegister(const QString& section) {
    try {
        // Only exceptions derived from std::exception are caught.
        IniFile(fullPath_).EraseSection(section);
    } catch (const std::exception&) {
        // Erasing is best effort.
    }
}

}  // namespace velkor
