// The base of the language components a window carries. It holds the language file's path and
// the switches both kinds share, decides when the file is applied, and reads, applies and (in
// auto-create mode) writes back one key at a time.
//
// The language file is an INI file with one section per window class (the owner's ClassName()).
// Keys: component name + "_" + property ("lblDisc_Caption"), + "[i]" for list lines
// ("cboSpeed0_Items[2]"), the owner's font keys name + "_FontName", "_FontSize", "_FontCharset",
// and the message keys "Str0", "Str1" ... A value between "<" and ">" loses the pair, which keeps
// blanks at its ends; "<>" is an empty text.
#pragma once

#include "lang/Form.h"

#include <QObject>
#include <QString>

#include <functional>
#include <stdexcept>

class QHeaderView;
class QTableView;

namespace velkor {

class TListView;
class TTreeView;

// Raised when a language component is made with an owner that is not a window, frame or data
// module.
class LangResOwnerError : public std::invalid_argument {
public:
    LangResOwnerError() : std::invalid_argument("Owner must be a Form or a DataModule!") {}
};

class TsmlLangRes : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LangFileName READ GetFileName WRITE SetFileName)
    Q_PROPERTY(bool IgnoreEmptyString READ IgnoreEmptyString WRITE SetIgnoreEmptyString)
    Q_PROPERTY(bool AutoCreateMode READ AutoCreateMode WRITE SetAutoCreateMode)
    Q_PROPERTY(bool AddBracket READ AddBracket WRITE SetAddBracket)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)

public:
    // Throws LangResOwnerError unless owner is a Form, Frame or DataModule. The owner's Qt
    // parenthood frees the component with it.
    explicit TsmlLangRes(QObject* owner);
    ~TsmlLangRes() override;

    // The file-name part of the full path: what follows the last '/', '\' or ':'.
    QString GetFileName() const;
    // Full path := the program's folder + name, as given; then the file is applied.
    void SetFileName(const QString& name);
    // A path without a folder (the "DefLang.ini" before any SetFileName) is looked for in the
    // current folder.
    const QString& FullPath() const { return fullPath_; }

    bool Active() const { return active_; }
    void SetActive(bool value);
    bool IgnoreEmptyString() const { return ignoreEmptyString_; }
    void SetIgnoreEmptyString(bool value);
    bool AutoCreateMode() const { return autoCreateMode_; }
    void SetAutoCreateMode(bool value);
    bool AddBracket() const { return addBracket_; }
    void SetAddBracket(bool value) { addBracket_ = value; }

    // Applies the whole file when active. A failed write-back throws IniWriteError.
    void UpdateLangRes();

    // One string property of a component (the caller has checked IsHasProperty).
    void RegisterStrPropToFile(QObject* component, const QString& property);
    // Every line of a string-list property, each replaced in place.
    void RegisterStrsPropToFile(QObject* component, const QString& property);
    // Name, size and character set of a widget's font.
    void RegisterFontPropToFile(QObject* component);
    // The indexed texts of list controls (lang/ListControls.h): a list view's column captions
    // ("_ColumnCaption[i]"), its items and their sub-items ("_ItemCaption[i]",
    // "_SubItem[i]Caption[j]"), a tree view's nodes counted over the whole tree, depth first
    // ("_ItemText[i]"), a header's sections ("_SectionsText[i]"), and a table view's column
    // titles ("_ColumnsCaption[i]").
    void RegisterListView(TListView* listView);
    void RegisterListViewItems(TListView* listView);
    void RegisterTreeViewItems(TTreeView* treeView);
    void RegisterHeaderControl(QHeaderView* header);
    void RegisterDBGrid(QTableView* grid);
    // A menu (or menu action) and everything below it, depth first; a separator (or an item
    // whose caption is "-") is left out with what lies below it.
    void RegisterMenuItem(QObject* item);

    // The processed value of one key of the owner's section, or "" when it is absent or empty
    // (after writing current back in auto-create mode).
    QString RegisterKeyValueToFile(const QString& key, const QString& current);
    // Erases a whole section of the language file; errors are swallowed.
    void UnRegister(const QString& section);

    // "<text>" -> "text"; anything else as it is.
    static QString ProcessedStr(const QString& value);
    // The text written back: "<" + text + ">" with AddBracket, else the text.
    QString UnProcessedStr(const QString& text) const;

    // The section of the owner's texts.
    const QString& SectionName() const { return owner_->ClassName(); }

protected:
    virtual void DoUpdateLangRes() = 0;

    ComponentOwner* Owner() const { return owner_; }
    // Exactly one of these is set.
    QWidget* OwnerForm() const { return ownerForm_; }
    QObject* OwnerDataModule() const { return ownerDataModule_; }
    QWidget* OwnerFrame() const { return ownerFrame_; }

private:
    // The one-key rule: a non-empty value is applied processed; an empty or absent one is
    // written back from current in auto-create mode (unless empty texts are ignored).
    void ApplyKey(const QString& key, const QString& current, bool checkEmpty,
                  const std::function<void(const QString&)>& apply);

    bool active_ = false;
    QString fullPath_ = QStringLiteral("DefLang.ini");
    bool ignoreEmptyString_ = false;
    bool autoCreateMode_ = true;
    bool addBracket_ = false;
    ComponentOwner* owner_ = nullptr;
    QWidget* ownerForm_ = nullptr;
    QObject* ownerDataModule_ = nullptr;
    QWidget* ownerFrame_ = nullptr;
};

}  // namespace velkor
