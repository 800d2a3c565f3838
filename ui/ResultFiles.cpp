/*
 * Turns the last test's sample lists into file bytes: CSV files chosen by page and disc kind, and
 * on the first page a raw file of INI settings followed by one section per count. Every line ends
 * in CRLF. CsvFiles, HoldsSamples and RawFileBytes pick the same lists by page, IsDVD and
 * SameSums. WriteResultFile then stores the bytes as a whole through QSaveFile.
 */
#include "ui/ResultFiles.h"

#include "lang/IniFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <charconv>

namespace velkor::ui {
namespace {

// Appends the decimal form of a 32-bit field; an unreadable count stays 2147483647.
void AppendNumber(QByteArray& out, int32_t value) {
    // "-2147483648" is the longest int32 form at 11 characters, so 16 never runs short.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// For example, {1000, 3, 0} with ',' gives "1000,3,0\r\n".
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
    // 12 bytes per field (11 digits and a separator) plus CRLF: 1000 samples of 3 fields reserve
    // 38000 bytes.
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

// "[name]" and one "LBA=count" line per sample; count picks the field.
template <typename List, typename Count>
void AppendRawSection(QByteArray& out, const char* name, const List* list, Count count) {
    out.append('[').append(name).append("]\r\n");
    // The header is written even without a list, giving an empty section.
    if (!list) return;
    out.reserve(out.size() + static_cast<qsizetype>(list->size()) * 24);
    for (const auto& s : *list) AppendLine(out, {s.LBA, count(s)}, '=');
}

}  // namespace

std::vector<CsvFile> CsvFiles(int page, const ResultLists& lists) {
    std::vector<CsvFile> files;
    // A null list adds no file, but an empty one adds a file with no bytes; pages other than 0 and
    // 1 give none. Same-sums DVD, CD and ATIP files have an empty prefix.
    if (page == 0 && lists.IsDVD && lists.SameSums) {
        if (lists.PIPO) files.push_back({QString(), Csv(*lists.PIPO)});
    } else if (page == 0 && lists.IsDVD) {
        if (lists.PI) files.push_back({QStringLiteral("PI_"), Csv(*lists.PI)});
        if (lists.PO) files.push_back({QStringLiteral("PO_"), Csv(*lists.PO)});
    } else if (page == 0) {
        if (lists.CD) files.push_back({QString(), Csv(*lists.CD)});
    } else if (page == 1) {
        if (lists.Atip) files.push_back({QString(), Csv(*lists.Atip)});
    }
    return files;
}

bool HoldsSamples(int page, const ResultLists& lists) {
    const auto some = [](const auto* list) { return list && !list->empty(); };
    // Chooses lists exactly as CsvFiles does, but also needs at least one sample.
    if (page == 0 && lists.IsDVD && lists.SameSums) return some(lists.PIPO);
    if (page == 0 && lists.IsDVD) return some(lists.PI) || some(lists.PO);
    if (page == 0) return some(lists.CD);
    return page == 1 && some(lists.Atip);
}

std::optional<QByteArray> RawFileBytes(int page, const RawSettings& settings, const ResultLists& lists) {
    // Only page 0 has a raw file; there bytes always come back, with just the settings part when
    // no list fits.
    if (page != 0) return std::nullopt;
    // The settings part as the INI writer lays out a new file.
    IniDocument ini;
    const QString section = QStringLiteral("SETTINGS");
    ini.WriteString(section, u"DVD", settings.DVD ? u"1" : u"0");
    ini.WriteString(section, u"SPEED", settings.Speed);
    ini.WriteString(section, u"SUM", settings.Sum);
    ini.WriteString(section, u"POSUM", settings.POSum);
    ini.WriteString(section, u"LBAS", settings.LBAS);
    ini.WriteString(section, u"LBAE", settings.LBAE);
    QByteArray out = ini.Bytes();

    const auto first = [](const BlerSample& s) { return s.Count1; };
    const auto second = [](const BlerSample& s) { return s.Count2; };
    const auto single = [](const BlerSingleSample& s) { return s.Count; };
    // On a DVD the second section is PIF, holding either PIPO's second count or the PO list.
    if (lists.IsDVD && lists.SameSums) {
        AppendRawSection(out, "PI", lists.PIPO, first);
        AppendRawSection(out, "PIF", lists.PIPO, second);
    } else if (lists.IsDVD) {
        AppendRawSection(out, "PI", lists.PI, single);
        AppendRawSection(out, "PIF", lists.PO, single);
    } else if (lists.CD) {
        AppendRawSection(out, "C1", lists.CD, first);
        AppendRawSection(out, "C2", lists.CD, second);
    }
    return out;
}

bool WriteResultFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The calls short-circuit: commit runs only after a full write, and QSaveFile replaces the
    // target only on commit, so a failed save leaves an old file as it was.
    const bool done = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!done && error) *error = file.errorString();
    return done;
}

bool IsPlainFileTarget(const QString& path) {
    const QFileInfo info(path);
    // A link is refused even when it points to a file; a missing path is allowed, a directory is
    // not.
    if (info.isSymLink()) return false;
    return !info.exists() || info.isFile();
}

}  // namespace velkor::ui
