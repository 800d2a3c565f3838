// Colours as the settings store and the chart members keep them: 0x00BBGGRR (red in the low
// byte). Every conversion to and from Qt's colours goes through these two functions.
#pragma once

#include <QColor>

#include <cstdint>

namespace velkor::ui {

using TColor = std::uint32_t;

inline QColor FromTColor(TColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

inline TColor ToTColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) | (static_cast<TColor>(c.blue()) << 16);
}

// The engines' colours are 0xRRGGBB.
inline std::uint32_t ToRgb(TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline TColor FromRgb(std::uint32_t rgb) { return ToRgb(rgb); }  // swapping red and blue is its own inverse

}  // namespace velkor::ui
