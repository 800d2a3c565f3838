// The program's own look ("Watercolor"): soft blue pages and panels over the platform's style.
#pragma once

#include <QString>

namespace velkor::ui {

// A Qt style sheet for a window and everything in it.
QString BuiltInStyleSheet();

}  // namespace velkor::ui
