/*
 * Gives the program's folder, or a test's replacement held in one static string that scoped
 * objects set and restore in nesting order.
 */
#include "lang/ProgramFolder.h"

#include "platform/ExecutableFolder.h"

namespace velkor {
namespace {

QString& Override() {
    static QString folder;
    return folder;
}

QString WithSlash(QString folder) {
    // Callers join file names directly after it; an empty folder stays empty, which turns the
    // override off.
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

}  // namespace

QString ProgramFolder() {
    if (!Override().isEmpty()) return Override();
    return QString::fromStdString(ExecutableFolder());
}

ScopedProgramFolder::ScopedProgramFolder(const QString& folder) : previous_(Override()) {
    Override() = WithSlash(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() { Override() = previous_; }

}  // namespace velkor
