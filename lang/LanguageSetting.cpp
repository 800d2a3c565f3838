/*
 * Reduces a stored language path to its file name and hands that name to each given component,
 * either from a string or from the stored "LanguageFile" setting.
 */
#include "lang/LanguageSetting.h"

#include "drive/RegReadString.h"

namespace velkor {

QString LanguageFileNamePart(const QString& stored) {
    // With no separator every index is -1, so mid(0) keeps the whole string; "C:\x\de.lng" gives
    // "de.lng".
    const qsizetype cut =
        std::max({stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'), stored.lastIndexOf(u':')});
    return stored.mid(cut + 1);
}

void ApplyLanguageSetting(const QString& stored, std::initializer_list<TsmlLangRes*> components) {
    if (stored.isEmpty()) return;
    const QString name = LanguageFileNamePart(stored);
    for (TsmlLangRes* component : components)
        if (component) component->SetFileName(name);
}

void ApplyLanguageSetting(std::initializer_list<TsmlLangRes*> components) {
    const std::string stored = RegReadString("\\SOFTWARE\\Velkor", "LanguageFile");
    ApplyLanguageSetting(QString::fromStdString(stored), components);
}

}  // namespace velkor
