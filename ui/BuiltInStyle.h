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

// A label on a test page whose text changes at every sample: filled with the page's colour, so a
// new text repaints the label alone, not the framed group and the page behind it (which the style
// sheet draws, at a cost). It looks the same as a label without a background.
void FillWithPageColour(QWidget& widget);

}  // namespace velkor::ui
