// The language component that translates a window: the window's font and own texts, then the
// texts and list lines of every component the window owns, in layout order.
#pragma once

#include "lang/TsmlLangRes.h"

#include <QStringList>

namespace velkor {

class TsmlFormLangRes : public TsmlLangRes {
    Q_OBJECT

public:
    explicit TsmlFormLangRes(QObject* owner);
    ~TsmlFormLangRes() override;

    // Names of string properties to translate ("Caption").
    const QStringList& StringProperties() const { return stringProperties_; }
    void SetProperties(const QStringList& names) { stringProperties_ = names; }
    // Names of string-list properties to translate line by line ("Tabs", "Items").
    const QStringList& StringsProperties() const { return stringsProperties_; }
    void SetStrsProperties(const QStringList& names) { stringsProperties_ = names; }
    // Names of owned components to leave alone (letter case counts); setting them re-applies.
    const QStringList& IgnoreControls() const { return ignoreControls_; }
    void SetIgnoreControls(const QStringList& names);
    // Leave the window's own "Caption" alone.
    bool IgnoreFormCaption() const { return ignoreFormCaption_; }
    void SetIgnoreFormCaption(bool value);
    // Translate list-view items and sub-items, list-view column captions, tree-view nodes.
    bool IncludeListViewItems() const { return includeListViewItems_; }
    void SetIncludeListViewItems(bool value);
    bool IncludeListViewHead() const { return includeListViewHead_; }
    void SetIncludeListViewHead(bool value);
    bool IncludeTreeViewItems() const { return includeTreeViewItems_; }
    void SetIncludeTreeViewItems(bool value);

protected:
    void DoUpdateLangRes() override;

private:
    void RegisterProperties(QObject* component);

    QStringList stringProperties_{QStringLiteral("Caption")};
    QStringList stringsProperties_{QStringLiteral("Tabs"), QStringLiteral("Items")};
    QStringList ignoreControls_;
    bool ignoreFormCaption_ = false;
    bool includeListViewItems_ = false;
    bool includeListViewHead_ = false;
    bool includeTreeViewItems_ = false;
};

}  // namespace velkor
