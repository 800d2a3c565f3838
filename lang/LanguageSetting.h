// The language file a user picked, as every window applies it when it opens: the stored path's
// file name, looked for in the program's folder.
#pragma once

#include "lang/TsmlLangRes.h"

#include <QString>

#include <initializer_list>

namespace velkor {

// What follows the last '/', '\' or ':' of the stored path. A stored path can name a folder
// anywhere, but only a file in the program's folder is ever read.
QString LanguageFileNamePart(const QString& stored);

// When stored is not empty, hands its file-name part to each component in turn (each applies
// the file at once). An empty setting keeps the current language.
void ApplyLanguageSetting(const QString& stored, std::initializer_list<TsmlLangRes*> components);

// The same with the "LanguageFile" setting read from the settings store.
void ApplyLanguageSetting(std::initializer_list<TsmlLangRes*> components);

}  // namespace velkor
