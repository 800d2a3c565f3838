// The font of every window: Tahoma, 8 point.
#pragma once

#include <QFont>

namespace velkor::ui {

// Tahoma 8 pt. Where Tahoma is not installed the nearest narrow face at hand stands in (its
// digits are about as wide as Tahoma's), so that values fit the fields laid out for Tahoma.
QFont WindowFont();

}  // namespace velkor::ui
