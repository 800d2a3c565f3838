// Integers typed into the window's input boxes or held in its labels: optional blanks in
// front, an optional sign, then decimal digits or hexadecimal ones after "$" or "0x".
// Anything else, an empty text or a value outside 64 bits is not a number.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

namespace velkor::ui {

std::optional<std::int64_t> ParseInteger(const QString& text);

// The box shown for a text that is not a number.
QString NotAnIntegerText(const QString& text);

// Whether a box holds a text the keyboard could have left there: one its validator does not
// refuse. Text set another way (setText, an accessibility client's SetTextContents) passes no
// validator and may hold anything, a line break included; such a text is used nowhere, neither
// sent to the drive nor saved, as a typed text that is no number is not.
bool HoldsTypableText(const QLineEdit& box);
bool HoldsTypableText(const QAbstractSpinBox& box);
// The text of the first of boxes (line edits and spin boxes) whose text no key could have typed;
// nothing when every one could have been.
std::optional<QString> UntypableText(std::initializer_list<const QWidget*> boxes);

}  // namespace velkor::ui
