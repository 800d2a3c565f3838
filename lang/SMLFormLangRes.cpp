/*
 * A language component for a form or frame. An update passes the owner's font and its listed
 * string and string-list properties to the base class, which matches them with the language file.
 * It then does the same with the listed properties of each component the owner holds, skipping
 * ignored names and the kinds below. Each setter stores its value and updates at once.
 */
#include "lang/SMLFormLangRes.h"

#include "lang/Smlpublic.h"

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

void TsmlFormLangRes::RegisterProperties(QObject* component) {
    for (const QString& name : std::as_const(stringProperties_))
        if (IsHasProperty(component, name)) RegisterStrPropToFile(component, name);
    for (const QString& name : std::as_const(stringsProperties_))
        if (IsHasProperty(component, name)) RegisterStrsPropToFile(component, name);
}

void TsmlFormLangRes::DoUpdateLangRes() {
    QWidget* owner = OwnerForm() ? OwnerForm() : OwnerFrame();
    if (!owner) return;  // a data module has no texts of its own

    RegisterFontPropToFile(owner);
    for (const QString& name : std::as_const(stringProperties_)) {
        // Only the owner's own caption can be ignored; the captions of its components still go
        // through.
        if (ignoreFormCaption_ && name == u"Caption") continue;
        if (IsHasProperty(owner, name)) RegisterStrPropToFile(owner, name);
    }
    for (const QString& name : std::as_const(stringsProperties_))
        if (IsHasProperty(owner, name)) RegisterStrsPropToFile(owner, name);

    for (QObject* component : Owner()->Components()) {
        if (IsSkippedKind(component)) continue;
        // Matched by case, unlike property names: "okButton" in the list does not skip "OKButton".
        if (ignoreControls_.contains(component->objectName(), Qt::CaseSensitive)) continue;
        RegisterProperties(component);
    }
}

}  // namespace velkor
