#include "lang/ProgramFolder.h"

#include <QCoreApplication>

namespace velkor {
namespace {

QString& Override() {
    static QString folder;
    return folder;
}

QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

}  // namespace

QString ProgramFolder() {
    if (!Override().isEmpty()) return Override();
    if (!QCoreApplication::instance()) return {};
    return WithSlash(QCoreApplication::applicationDirPath());
}

ScopedProgramFolder::ScopedProgramFolder(const QString& folder) : previous_(Override()) {
    Override() = WithSlash(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() { Override() = previous_; }

}  // namespace velkor
