// What every window benchmark runs on: the offscreen platform, settings in a file of its own
// and simulated drives, so a benchmark never touches the user's settings or the machine's drives.
#pragma once

#include "sim/SimEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velkor::bench {

// Call before the QApplication is made; spec names the simulated drives (VELKOR_SIMULATE form).
inline SimulationSetup UseBenchMachine(const std::string& spec) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray registry = QDir::temp().filePath(QStringLiteral("velkor-bench-%1/registry").arg(QCoreApplication::applicationPid())).toLocal8Bit();
    qputenv("VELKOR_REGISTRY", registry);
    SimulationSetup setup = InstallSimulation(spec);
    if (!setup.Error.empty()) {
        std::fprintf(stderr, "%s\n", setup.Error.c_str());
        std::exit(2);
    }
    return setup;
}

}  // namespace velkor::bench
