// Language components as every window's layout sets them up: the built-in "English.ini", no
// write-back of missing keys into the file (a language file is only read), active.
#pragma once

#include <initializer_list>

namespace velkor {
class TsmlLangRes;
}

namespace velkor::ui {

void StartLanguageComponents(std::initializer_list<TsmlLangRes*> components);

}  // namespace velkor::ui
