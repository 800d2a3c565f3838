#include "ui/results/ResultFiles.h"

#include "lang/IniFile.h"
#include "platform/FileReplace.h"
#include "platform/FsIdentity.h"
#include "platform/PrivilegedRun.h"
#include "ui/results/TestPage.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <utility>

namespace velkor::ui {
namespace {

// Appends the decimal form of a signed 32-bit field, the unreadable marker included.
void AppendNumber(QByteArray& out, int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

void AppendLine(QByteArray& out, std::initializer_list<int32_t> fields, char separator) {
    bool first = true;
    for (int32_t field : fields) {
        if (!first) out.append(separator);
        AppendNumber(out, field);
        first = false;
    }
    out.append("\r\n", 2);
}

// Room for the longest line of n samples of k fields, so the text grows once.
QByteArray Reserved(std::size_t n, int k) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(n) * (k * 12 + 2));
    return out;
}

QByteArray Csv(const BlerSampleList& list) {
    QByteArray out = Reserved(list.size(), 3);
    for (const BlerSample& s : list) AppendLine(out, {s.LBA, s.Count1, s.Count2}, ',');
    return out;
}

QByteArray Csv(const BlerSingleSampleList& list) {
    QByteArray out = Reserved(list.size(), 2);
    for (const BlerSingleSample& s : list) AppendLine(out, {s.LBA, s.Count}, ',');
    return out;
}

QByteArray Csv(const AtipSampleList& list) {
    QByteArray out = Reserved(list.size(), 4);
    for (const AtipSample& s : list) AppendLine(out, {s.LBA, s.Errors, s.ContErrors, s.Frames}, ',');
    return out;
}

// "[name]" and one "LBA=count" line per sample of a counter.
void AppendRawSection(QByteArray& out, const char* name, const ResultLists& lists, bool first) {
    out.append('[').append(name).append("]\r\n");
    out.reserve(out.size() + static_cast<qsizetype>(lists.SampleCountOf(first)) * 24);
    lists.ForEachSample(first, [&](const CounterSample& s) { AppendLine(out, {s.LBA, s.Count}, '='); });
}

}  // namespace

std::vector<CsvFile> CsvFiles(int page, const ResultLists& lists) {
    std::vector<CsvFile> files;
    if (page == test_page::Bler) {
        const CounterLists counters = lists.Counters();
        if (counters.Pairs) files.push_back({QString(), Csv(*counters.Pairs)});
        if (counters.First) files.push_back({QStringLiteral("PI_"), Csv(*counters.First)});
        if (counters.Second) files.push_back({QStringLiteral("PO_"), Csv(*counters.Second)});
    } else if (page == test_page::Atip) {
        if (lists.Atip) files.push_back({QString(), Csv(*lists.Atip)});
    }
    return files;
}

bool HoldsSamples(int page, const ResultLists& lists) {
    if (page == test_page::Bler) return lists.SampleCountOf(true) != 0 || lists.SampleCountOf(false) != 0;
    return page == test_page::Atip && lists.Atip && !lists.Atip->empty();
}

std::optional<QByteArray> RawFileBytes(int page, const RawSettings& settings, const ResultLists& lists) {
    if (page != test_page::Bler) return std::nullopt;
    // The settings part as the INI writer lays out a new file; a value it refuses (a line break
    // in it) refuses the file, rather than leave its line out.
    IniDocument ini;
    const QString section = QStringLiteral("SETTINGS");
    const std::pair<const char16_t*, QStringView> entries[] = {
        {u"DVD", settings.DVD ? u"1" : u"0"}, {u"SPEED", settings.Speed}, {u"SUM", settings.Sum},
        {u"POSUM", settings.POSum},           {u"LBAS", settings.LBAS},   {u"LBAE", settings.LBAE},
    };
    for (const auto& [key, value] : entries)
        if (!ini.WriteString(section, key, value)) return std::nullopt;
    QByteArray out = ini.Bytes();

    // A DVD's file names both counters even where a list is missing; a CD's only with its list.
    const bool dvd = lists.IsDVD;
    if (dvd || lists.Counters().Pairs) {
        AppendRawSection(out, dvd ? "PI" : "C1", lists, true);
        AppendRawSection(out, dvd ? "PIF" : "C2", lists, false);
    }
    return out;
}

bool WriteResultFile(const QString& path, const QByteArray& bytes, QString* error) {
    const std::string why = ReplaceFileWith(QFile::encodeName(path).toStdString(),
                                            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!why.empty() && error) *error = QString::fromLocal8Bit(why);
    return why.empty();
}

bool IsPlainFileTarget(const QString& path, QString* why) {
    const ScopedFsIdentity as(CallerFileIdentity());
    if (!as.Taken()) {
        if (why) *why = QString::fromLocal8Bit(as.Failure());
        return false;
    }
    const QFileInfo info(path);
    const char* reason = nullptr;
    if (info.isSymLink()) reason = "a link stands at that name";
    else if (info.exists() && !info.isFile()) reason = "not a regular file";
    if (reason && why) *why = QString::fromLatin1(reason);
    return !reason;
}

bool ResultFileExists(const QString& path) {
    const ScopedFsIdentity as(CallerFileIdentity());
    // stat, not QFileInfo::exists: Qt asks access() there, which the kernel judges as the real
    // user (root after sudo) with every capability, whoever the thread acts as.
    struct stat st {};
    return as.Taken() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace velkor::ui
