#include "lang/IniFile.h"

#include "lang/codepage/Windows1252.h"
#include "platform/FileReplace.h"
#include "platform/FsIdentity.h"
#include "platform/PrivilegedRun.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

#include <vector>

namespace velkor {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// The DOS end-of-file mark (^Z) that old editors left in files counts as a blank, as it does
// for the profile functions.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\x1A'; }

// A NUL ends a name or a value: what follows it on its line is not part of it.
QStringView UpToNul(QStringView s) {
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    return nul < 0 ? s : s.first(nul);
}

QStringView TrimBlanks(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreak(QStringView s) { return s.contains(u'\r') || s.contains(u'\n'); }

// Whether the lines a write makes read back as the section, key and value they were made for:
// nothing ends a line early, closes the section's name early, ends the key early or makes the
// entry a section line (a ']' anywhere after a leading '[' would).
bool FitsItsLines(QStringView section, QStringView key, QStringView value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    return !section.contains(u']') && !key.contains(u'=') && !TrimBlanks(key).startsWith(u'[');
}

// The value as the profile functions hand it out.
QString ProfileValue(QStringView raw) {
    QStringView v = UpToNul(TrimBlanks(raw));
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    // Cut by characters, never between the two halves of one.
    qsizetype cut = 0;
    int chars = 0;
    while (cut < v.size() && chars < kIniMaxValueLength) {
        cut += (v[cut].isHighSurrogate() && cut + 1 < v.size() && v[cut + 1].isLowSurrogate()) ? 2 : 1;
        ++chars;
    }
    return v.first(cut).toString();
}

enum class LineKind { Other, Section, Entry };

struct Line {
    qsizetype begin = 0;  // first byte
    qsizetype end = 0;    // first byte of the line end
    qsizetype next = 0;   // first byte after the line end
    LineKind kind = LineKind::Other;
    QString name;   // section or key name, trimmed
    QString value;  // raw text after the first '=' (entries)
};

struct Parsed {
    std::vector<Line> lines;
    bool utf8 = true;
    QByteArray eol = "\r\n";
    qsizetype textEnd = 0;  // where lines end and new ones are added (see TextEnd)
};

// A DOS end-of-file mark (^Z) closing the file stays the file's end: lines added go before it.
qsizetype TextEnd(const QByteArray& bytes) {
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\x1A') --end;
    return end;
}

Parsed Parse(const QByteArray& bytes) {
    Parsed p;
    const bool bom = bytes.startsWith(kBom);
    const qsizetype start = bom ? 3 : 0;
    const qsizetype n = TextEnd(bytes);
    p.textEnd = n;
    // The mark declares UTF-8: then an invalid byte is replaced, never a reason to read the
    // whole file in another code page.
    if (!bom) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        [[maybe_unused]] QString probe = utf8.decode(QByteArrayView(bytes).sliced(start, std::max<qsizetype>(n - start, 0)));
        p.utf8 = !utf8.hasError();
    }
    bool eolSeen = false;
    qsizetype pos = start;
    while (pos < n) {
        Line line;
        line.begin = pos;
        qsizetype e = pos;
        while (e < n && bytes[e] != '\n' && bytes[e] != '\r') ++e;
        line.end = e;
        if (e < n && bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n')
            line.next = e + 2;
        else
            line.next = e < n ? e + 1 : e;
        if (!eolSeen && line.next > line.end) {
            p.eol = bytes.mid(line.end, line.next - line.end);
            eolSeen = true;
        }
        const QByteArrayView raw(bytes.constData() + line.begin, line.end - line.begin);
        const QString text = p.utf8 ? QString::fromUtf8(raw) : DecodeWindows1252(raw);
        const QStringView t = TrimBlanks(text);
        // A '[' line opens a section only with its ']'; without one it is read as any other
        // line of the section it stands in.
        if (const qsizetype close = t.indexOf(u']'); t.startsWith(u'[') && close > 0) {
            line.kind = LineKind::Section;
            line.name = TrimBlanks(UpToNul(t.sliced(1, close - 1))).toString();
        } else if (const qsizetype eq = t.indexOf(u'='); eq >= 0) {
            line.kind = LineKind::Entry;
            line.name = UpToNul(TrimBlanks(t.first(eq))).toString();
            line.value = t.sliced(eq + 1).toString();
        }
        p.lines.push_back(std::move(line));
        pos = p.lines.back().next;
    }
    return p;
}

// Index of the header of the first section of that name, or -1.
qsizetype FindSection(const Parsed& p, QStringView section) {
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].kind == LineKind::Section && SameName(p.lines[i].name, section))
            return static_cast<qsizetype>(i);
    return -1;
}

// One past the last line of the section whose header is at index header.
qsizetype SectionEnd(const Parsed& p, qsizetype header) {
    qsizetype i = header + 1;
    while (i < static_cast<qsizetype>(p.lines.size()) && p.lines[i].kind != LineKind::Section) ++i;
    return i;
}

QByteArray Encode(const Parsed& p, QStringView text) {
    return p.utf8 ? text.toUtf8() : EncodeWindows1252(text);
}

// A file in UTF-16 (what a Windows editor saves as "Unicode") is read and edited as UTF-8
// with a byte-order mark, and written back in UTF-16 of the same byte order.
enum class Utf16 { None, LittleEndian, BigEndian };

Utf16 Utf16Of(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) return Utf16::LittleEndian;
    if (bytes.startsWith("\xFE\xFF")) return Utf16::BigEndian;
    return Utf16::None;
}

QByteArray Narrow(const QByteArray& bytes, Utf16 form) {
    if (form == Utf16::None) return bytes;
    QStringDecoder decode(form == Utf16::LittleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decode.decode(QByteArrayView(bytes).sliced(2));
    return kBom + text.toUtf8();
}

QByteArray Widen(const QByteArray& narrow, Utf16 form) {
    if (form == Utf16::None) return narrow;
    const QString text = QString::fromUtf8(QByteArrayView(narrow).sliced(narrow.startsWith(kBom) ? 3 : 0));
    QStringEncoder encode(form == Utf16::LittleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return (form == Utf16::LittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(encode(text));
}

}  // namespace

std::optional<int> ParseIniInteger(QStringView text) {
    QStringView s = TrimBlanks(text);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.sliced(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.sliced(2);
    }
    if (s.isEmpty()) return std::nullopt;
    // Hexadecimal holds any 32-bit pattern; decimal must fit a signed 32-bit number.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9') digit = u - u'0';
        else if (u >= u'a' && u <= u'f') digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F') digit = u - u'A' + 10;
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > limit) return std::nullopt;
    }
    const auto bits = static_cast<quint32>(value);
    const auto result = static_cast<qint32>(bits);
    return negative ? static_cast<int>(0u - static_cast<quint32>(result)) : result;
}

std::optional<QString> IniDocument::Value(QStringView section, QStringView key) const {
    const Parsed p = Parse(Narrow(bytes_, Utf16Of(bytes_)));
    const qsizetype header = FindSection(p, section);
    if (header < 0) return std::nullopt;
    const qsizetype end = SectionEnd(p, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (p.lines[i].kind == LineKind::Entry && SameName(p.lines[i].name, key))
            return ProfileValue(p.lines[i].value);
    return std::nullopt;
}

QString IniDocument::ReadString(QStringView section, QStringView key, const QString& def) const {
    if (auto v = Value(section, key)) return *v;
    // The profile functions hand out a default without its trailing blanks.
    qsizetype e = def.size();
    while (e > 0 && def[e - 1] == u' ') --e;
    return def.left(e);
}

int IniDocument::ReadInteger(QStringView section, QStringView key, int def) const {
    const auto v = Value(section, key);
    if (!v) return def;
    return ParseIniInteger(*v).value_or(def);
}

bool IniDocument::WriteString(QStringView section, QStringView key, QStringView value) {
    if (!FitsItsLines(section, key, value)) return false;
    const Utf16 form = Utf16Of(bytes_);
    QByteArray text = Narrow(bytes_, form);
    WriteNarrow(text, section, key, value);
    bytes_ = Widen(text, form);
    return true;
}

void IniDocument::WriteNarrow(QByteArray& bytes, QStringView section, QStringView key, QStringView value) {
    const Parsed p = Parse(bytes);
    const qsizetype header = FindSection(p, section);
    if (header < 0) {
        // A new section goes at the end of the text, after a line end if the last line lacks one.
        QByteArray added;
        const qsizetype end = p.textEnd;
        const bool bare = end > 0 && bytes[end - 1] != '\n' && bytes[end - 1] != '\r' &&
                          !(end == 3 && bytes.startsWith(kBom));
        if (bare) added += p.eol;
        added += "[" + Encode(p, section) + "]" + p.eol;
        added += Encode(p, key) + "=" + Encode(p, value) + p.eol;
        bytes.insert(end, added);
        return;
    }
    const qsizetype end = SectionEnd(p, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = p.lines[i];
        if (line.kind == LineKind::Entry && SameName(line.name, key)) {
            // The line keeps its key as the file spells it, and its line end.
            bytes.replace(line.begin, line.end - line.begin, Encode(p, line.name) + "=" + Encode(p, value));
            return;
        }
    }
    // A new key goes after the section's last line that is not blank.
    qsizetype last = end - 1;
    while (last > header && p.lines[last].kind == LineKind::Other &&
           TrimBlanks(QString::fromLatin1(bytes.mid(p.lines[last].begin, p.lines[last].end - p.lines[last].begin))).isEmpty())
        --last;
    const Line& after = p.lines[last];
    QByteArray insert = Encode(p, key) + "=" + Encode(p, value);
    if (after.next == after.end) {
        // The last line of the file without a line end.
        bytes.insert(after.end, p.eol + insert);
    } else {
        bytes.insert(after.next, insert + p.eol);
    }
}

bool IniDocument::WriteInteger(QStringView section, QStringView key, int value) {
    return WriteString(section, key, QString::number(value));
}

void IniDocument::EraseSection(QStringView section) {
    const Utf16 form = Utf16Of(bytes_);
    QByteArray text = Narrow(bytes_, form);
    for (;;) {
        const Parsed p = Parse(text);
        const qsizetype header = FindSection(p, section);
        if (header < 0) break;
        const qsizetype end = SectionEnd(p, header);
        const qsizetype from = p.lines[header].begin;
        const qsizetype to = end < static_cast<qsizetype>(p.lines.size()) ? p.lines[end].begin : p.textEnd;
        text.remove(from, to - from);
    }
    bytes_ = Widen(text, form);
}

// A language file is the caller's pick: a run for a desktop user reads it with that user's
// rights alone, as ReplaceFileWith writes it back.
IniDocument IniFile::Load() const {
    const ScopedFsIdentity as(CallerFileIdentity());
    QFile file(path_);
    if (!as.Taken() || !file.open(QIODevice::ReadOnly)) return {};
    return IniDocument(file.readAll());
}

IniDocument IniFile::LoadForWrite() const {
    const ScopedFsIdentity as(CallerFileIdentity());
    if (!as.Taken()) throw IniWriteError("Unable to write to " + path_.toStdString());
    QFile file(path_);
    if (!file.exists()) return {};
    // A file that exists but cannot be read is never replaced by one that lacks its contents.
    if (!file.open(QIODevice::ReadOnly))
        throw IniWriteError("Unable to write to " + path_.toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IniWriteError("Unable to write to " + path_.toStdString());
    return IniDocument(std::move(bytes));
}

void IniFile::Save(const IniDocument& before, const IniDocument& after) {
    if (after.Bytes() == before.Bytes()) return;
    const QByteArray& bytes = after.Bytes();
    if (!ReplaceFileWith(QFile::encodeName(path_).toStdString(),
                         std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))
             .empty())
        throw IniWriteError("Unable to write to " + path_.toStdString());
}

QString IniFile::ReadString(QStringView section, QStringView key, const QString& def) const {
    return Load().ReadString(section, key, def);
}

int IniFile::ReadInteger(QStringView section, QStringView key, int def) const {
    return Load().ReadInteger(section, key, def);
}

bool IniFile::WriteString(QStringView section, QStringView key, QStringView value) {
    if (!FitsItsLines(section, key, value)) return false;
    const IniDocument before = LoadForWrite();
    IniDocument after = before;
    after.WriteString(section, key, value);
    Save(before, after);
    return true;
}

bool IniFile::WriteInteger(QStringView section, QStringView key, int value) {
    return WriteString(section, key, QString::number(value));
}

void IniFile::EraseSection(QStringView section) {
    const IniDocument before = LoadForWrite();
    IniDocument after = before;
    after.EraseSection(section);
    Save(before, after);
}

}  // namespace velkor
