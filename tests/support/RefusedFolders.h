// Test helpers: folders a result file cannot be written to, each with the reason the writer
// gives, for tests of what the window says about a write that failed.
#pragma once

#include "support/ScratchUsers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace velkor::test {

struct RefusedFolder {
    const char* Name;
    bool NeedsRoot;  // the write rules refuse it only to a privileged run
    QString Path;
    std::function<void()> Plant;  // makes what the case needs
    QString Reason;               // what the writer says
};

// Under base (a folder scratch users a and b can reach): a missing folder, folders others may
// write that are not sticky (a group's, as made under umask 002, and everyone's), and a folder
// of two users.
inline std::vector<RefusedFolder> RefusedFolders(const QString& base, uid_t a, uid_t b) {
    const auto at = [base](const char* name) { return base + QLatin1Char('/') + QLatin1String(name); };
    const auto path = [](const QString& folder) { return std::filesystem::path(QFile::encodeName(folder).toStdString()); };
    const auto shared = [&](const char* name, mode_t mode) {
        return RefusedFolder{mode == 0777 ? "a folder anyone may write, not sticky"
                                          : "a folder its group may write, not sticky (umask 002)",
                             true, at(name), [=] { PlantFolder(path(at(name)), ::geteuid(), ::getegid(), mode); },
                             QStringLiteral("others may write ") + at(name) + QStringLiteral(", which is not sticky")};
    };
    return {
        {"a missing folder", false, at("gone"), [] {}, QString::fromLocal8Bit(std::strerror(ENOENT))},
        shared("group", 0775),
        shared("anyone", 0777),
        {"a folder of two users", true, at("a/b"),
         [=] {
             PlantFolder(path(at("a")), a, a, 0755);
             PlantFolder(path(at("a/b")), b, b, 0755);
         },
         QStringLiteral("user %1 (%2) and user %3 (%4) own parts of the way to the file: each could send the write "
                        "elsewhere")
             .arg(QString::number(a), at("a"), QString::number(b), at("a/b"))},
    };
}

}  // namespace velkor::test
