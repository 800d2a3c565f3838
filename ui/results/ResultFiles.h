// The result files a test leaves: the comma-separated lists, the raw data file of a disc-quality
// scan, and how any of them reaches the disk. The files are built in memory first, so that a
// write either replaces the old file whole or leaves it untouched.
#pragma once

#include "ui/results/ResultLists.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace velkor::ui {

// One comma-separated file: Prefix goes before the chosen file name ("" for the file itself,
// "PI_" and "PO_" for the two lists of a DVD scan with different sums).
struct CsvFile {
    QString Prefix;
    QByteArray Bytes;
};

// The files a save as comma-separated values writes for test page 0 (disc quality) or 1
// (ATER/ADER), in writing order; a list that does not exist gives no file, other pages none.
std::vector<CsvFile> CsvFiles(int page, const ResultLists& lists);

// Whether the lists a save of test page 0 or 1 writes hold any sample (a test stopped before
// its first one leaves none).
bool HoldsSamples(int page, const ResultLists& lists);

// The settings the raw file keeps, as the page's controls show them.
struct RawSettings {
    bool DVD = false;
    QString Speed;
    QString Sum;
    QString POSum;
    QString LBAS;
    QString LBAE;
};

// The raw data file of a disc-quality scan (page 0); nothing for other pages, nor when a setting
// holds a line break, which the file's "KEY=value" lines cannot hold.
std::optional<QByteArray> RawFileBytes(int page, const RawSettings& settings, const ResultLists& lists);

// Writes bytes to path as a new file renamed over the name, so a failed write keeps the old file
// and a link at the name is replaced, never written through. A privileged run writes a folder of
// another user as that user. False with the reason in error when it could not.
bool WriteResultFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The two below look as the user a save runs for (CallerFileIdentity, platform/PrivilegedRun.h):
// a run for a desktop user tells nothing of a folder that user may not read.

// A path the summary report may be written to: not a symbolic link and, when it exists, a
// regular file (the program may run as root; a planted link must not redirect the write). False
// with the reason in why when it is not.
bool IsPlainFileTarget(const QString& path, QString* why = nullptr);

// Something stands at path.
bool ResultFileExists(const QString& path);

}  // namespace velkor::ui
