// A privileged run on the accessibility bus (at-spi's own bus) of the user it acts for, so that a
// screen reader reads its window as it reads that user's own programs.
//
// The bus is not looked up where Qt looks for it: the session bus's org.a11y.Bus and the display's
// AT_SPI_BUS property are both the caller's to name, and a root run would connect, as root, to
// any address they gave. It is the socket that at-spi's bus launcher makes in the user's own
// runtime folder ("/run/user/<uid>/at-spi/bus_0" for the display ":0"), opened with that user's
// rights and never through a link at its name, taken only when it is that user's and that user
// may connect to it, and held open: the run connects to the socket it holds (/proc/self/fd/N),
// so that the folder changed afterwards leads it nowhere else. The bus's own configuration lets
// root connect.
#pragma once

#include <string>

#include "platform/Accounts.h"

namespace velkor {

// A D-Bus address that reaches no bus: a privileged run's AT_SPI_BUS_ADDRESS when there is no bus
// of its user's, and its DBUS_SESSION_BUS_ADDRESS. Without an address the D-Bus library would
// start a bus of its own choosing ("autolaunch:", which takes the address from the display the
// caller names), and Qt would look for the accessibility bus where the caller could name one.
inline constexpr char kNoBus[] = "unix:path=/dev/null";

// The AT_SPI_BUS_ADDRESS of a run that acts for user, whose display is display (DISPLAY, which
// names the launcher's socket; "bus" alone is the socket of a launcher without one): the address
// of the user's bus, held open from now on, or kNoBus.
std::string AccessibilityBusFor(const Credentials& user, const std::string& display);

// AccessibilityBusFor found the user's bus.
bool HoldsAccessibilityBus();

}  // namespace velkor
