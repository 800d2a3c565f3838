/*
 * Sets each given language component to read English.ini, without creating missing keys, and
 * activates it.
 */
#include "ui/tools/LanguageComponents.h"

#include "lang/TsmlLangRes.h"

namespace velkor::ui {

void StartLanguageComponents(std::initializer_list<TsmlLangRes*> components) {
    for (TsmlLangRes* res : components) {
        res->SetAutoCreateMode(false);
        res->SetFileName(QStringLiteral("English.ini"));
        res->SetActive(true);
    }
}

}  // namespace velkor::ui
