/*
 * The base of the language components ties one to its form, frame or data module owner, keeps the
 * language file's full path and moves texts between widgets and that file's section. Each text has
 * a key like "OkButton_Caption". A non-empty file value replaces the text, and in auto-create mode
 * a missing one is written from the current text. Each setter stores its value and then updates,
 * which does work only while active.
 */
#include "lang/SMLLangRes.h"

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
    return LanguageFileNamePart(fullPath_);
}

void TsmlLangRes::SetFileName(const QString& name) {
    // The name is joined as given; ApplyLanguageSetting passes only a file-name part, and
    // GetFileName strips the folder again.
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

void TsmlLangRes::UpdateLangRes() {
    if (active_) DoUpdateLangRes();
}

QString TsmlLangRes::ProcessedStr(const QString& value) {
    // Strips one enclosing pair of angle brackets: "<OK>" becomes "OK", "<>" becomes empty, and
    // "<>x" stays as it is.
    if (value.size() >= 2 && value.startsWith(u'<') && value.endsWith(u'>')) return value.mid(1, value.size() - 2);
    return value;
}

QString TsmlLangRes::UnProcessedStr(const QString& text) const {
    return addBracket_ ? u'<' + text + u'>' : text;
}

void TsmlLangRes::ApplyKey(const QString& key, const QString& current, bool checkEmpty,
                           const std::function<void(const QString&)>& apply) {
    // Every key goes to the file anew: a write-back is seen by the keys after it.
    IniFile ini(fullPath_);
    // An empty value counts as missing, so a file cannot blank a text, and in auto-create mode the
    // key is written over.
    const QString value = ini.ReadString(SectionName(), key);
    if (!value.isEmpty()) {
        apply(ProcessedStr(value));
        return;
    }
    // With checkEmpty, an empty current text is written only when ignoreEmptyString_ is off; font
    // names pass false and are always written.
    if (autoCreateMode_ && (!checkEmpty || !current.isEmpty() || !ignoreEmptyString_))
        ini.WriteString(SectionName(), key, UnProcessedStr(current));
}

void TsmlLangRes::RegisterStrPropToFile(QObject* component, const QString& property) {
    const auto current = GetStrProp(component, property);
    if (!current) return;
    ApplyKey(component->objectName() + u'_' + property, *current, true,
             [&](const QString& text) { SetStrProp(component, property, text); });
}

void TsmlLangRes::RegisterStrsPropToFile(QObject* component, const QString& property) {
    const auto lines = GetStrsProp(component, property);
    if (!lines) return;
    for (int i = 0; i < lines->size(); ++i) {
        // Each line has its own key, e.g. "Combo1_Items[2]" for the third item.
        ApplyKey(QStringLiteral("%1_%2[%3]").arg(component->objectName(), property).arg(i), lines->at(i), true,
                 [&](const QString& text) { SetStrsPropLine(component, property, i, text); });
    }
}

void TsmlLangRes::RegisterFontPropToFile(QObject* component) {
    auto* widget = qobject_cast<QWidget*>(component);
    if (!widget) return;
    const QString name = widget->objectName();
    const QString section = SectionName();

    ApplyKey(name + QStringLiteral("_FontName"), widget->font().family(), false, [&](const QString& family) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    });

    {
        IniFile ini(fullPath_);
        const int size = ini.ReadInteger(section, name + QStringLiteral("_FontSize"), 0);
        QFont font = widget->font();
        if (size != 0) {
            // A negative size is a height in pixels.
            if (size > 0) font.setPointSize(size);
            else font.setPixelSize(-size);
            widget->setFont(font);
        } else if (autoCreateMode_) {
            // A pixel-sized font has pointSize -1, so 16 pixels is written as -16 and reads back
            // as setPixelSize(16).
            const int current = font.pointSize() > 0 ? font.pointSize() : -font.pixelSize();
            ini.WriteInteger(section, name + QStringLiteral("_FontSize"), current);
        }
    }

    IniFile ini(fullPath_);
    const int charset = ini.ReadInteger(section, name + QStringLiteral("_FontCharset"), -1);
    // -1 means absent; other values keep their low byte, so 460 applies 204.
    if (charset != -1) SetFontCharset(widget, charset & 0xFF);
    else if (autoCreateMode_) ini.WriteInteger(section, name + QStringLiteral("_FontCharset"), FontCharset(widget));
}

QString TsmlLangRes::RegisterKeyValueToFile(const QString& key, const QString& current) {
    QString result;
    // Empty when the key is missing or empty, even after a write-back.
    ApplyKey(key, current, true, [&](const QString& text) { result = text; });
    return result;
}

void TsmlLangRes::UnRegister(const QString& section) {
    try {
        // IniWriteError is a std::runtime_error, so this catch takes it too.
        IniFile(fullPath_).EraseSection(section);
    } catch (const std::exception&) {
        // Erasing is best effort.
    }
}

}  // namespace velkor
