// The program's own look ("Watercolor"): soft blue pages and panels over the platform's style.
#pragma once

#include <QString>

class QWidget;

namespace velkor::ui {

// A Qt style sheet for a window and everything in it.
QString BuiltInStyleSheet();

// Text that shows results: drawn in the normal text colour also while the widget is disabled
// (the pages are disabled while a test runs, and their figures are the test's only feedback).
void KeepTextColourWhenDisabled(QWidget& widget);

}  // namespace velkor::ui
