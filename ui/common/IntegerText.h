// Integers typed into the window's input boxes or held in its labels: optional blanks in
// front, an optional sign, then decimal digits or hexadecimal ones after "$" or "0x".
// Anything else, an empty text or a value outside 64 bits is not a number.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velkor::ui {

std::optional<std::int64_t> ParseInteger(const QString& text);

// The box shown for a text that is not a number.
QString NotAnIntegerText(const QString& text);

}  // namespace velkor::ui
