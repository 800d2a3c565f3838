#include "ui/AccessibilityBridge.h"

#include "platform/AccessibilityBus.h"

#include <QMetaObject>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace velkor::ui {

void JoinFoundAccessibilityBus() {
    if (!HoldsAccessibilityBus()) return;
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    // The AT-SPI bridge of the desktop platforms is a QObject; its slot announces the program
    // once, however often it is told (a later Qt that tells it itself changes nothing).
    auto* bridge = dynamic_cast<QObject*>(integration ? integration->accessibility() : nullptr);
    if (bridge) QMetaObject::invokeMethod(bridge, "enabledChanged", Q_ARG(bool, true));
}

}  // namespace velkor::ui
