/*
 * Registers a pump hook that runs Qt's pending events only when called on the application object's
 * own thread.
 */
#include "ui/common/QtMessagePump.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/MessagePump.h"

namespace velkor::ui {
namespace {

void PumpQtEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

}  // namespace

void InstallQtMessagePump() { InstallMessagePump(&PumpQtEvents); }

}  // namespace velkor::ui
