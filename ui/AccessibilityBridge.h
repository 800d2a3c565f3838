// Qt's link to the accessibility bus in a privileged run.
#pragma once

namespace velkor::ui {

// Puts the program on the accessibility bus that a privileged run found for its desktop user
// (platform/AccessibilityBus.h); does nothing in any other run. Called once the application
// object exists. Qt 6.4 connects to the bus that AT_SPI_BUS_ADDRESS names but misses that it did
// (the news comes before its bridge listens), so the program would never be announced there.
void JoinFoundAccessibilityBus();

}  // namespace velkor::ui
