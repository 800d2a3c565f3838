// INI files read and written by the rules of the Windows profile functions, so that language
// files made for those functions read the same here, and files we write read the same there.
//
// Reading:
// - a line "[name]" opens a section (the name ends at the first ']', or with the line); a line
//   "key=value" is an entry; other lines are ignored (a ';' line is no comment of its own: it
//   is an entry of a key no one asks for when it holds '=').
//   A line that starts with '[' but has no ']' is no section line. Lines end in CR LF, LF or
//   CR. A NUL ends the name or value it stands in; the next line is read as usual.
// - Section and key names match without regard to letter case; the first match wins (a later
//   section or key of the same name is never seen).
// - Names and values lose the blanks, tabs and DOS end-of-file marks (^Z) around them (a ^Z
//   inside a value is kept); then a value enclosed in one pair of identical quotes (' or ")
//   loses that pair. Nothing else is interpreted: backslashes, '%', ';', commas and any '='
//   after the first are part of the value.
// - A value is cut to 2047 characters; a missing file, section or key reads as the default.
// - The text is UTF-8, or Windows-1252 when the file is not valid UTF-8 and has no UTF-8
//   byte-order mark (with the mark, an invalid byte reads as U+FFFD). A file with a UTF-16
//   byte-order mark (either order) is UTF-16.
// Writing changes only the line of the key (or adds one line, or a section and its line, at the
// end of the text, before a closing ^Z) and leaves every other character of the file as it
// was, in the file's encoding; added lines end as the file's lines end (CR LF in a new file).
// A name or value that its line could not hold is refused, never split into lines: a line break
// (CR or LF) in any of them, a ']' in a section's name, or a key with '=' or that starts with '['
// (its line could read as a section line).
// The file is replaced through a temporary file and a rename, so it is never left half written.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velkor {

// A write that could not be done; the message names the file.
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest value a read returns, in characters.
inline constexpr int kIniMaxValueLength = 2047;

// Reads an integer as the program's INI integers are read: decimal with an optional sign, or
// hexadecimal after "$" or "0x" (up to 32 bits, so "0xFFFFFFFF" is -1). Anything else: nullopt.
std::optional<int> ParseIniInteger(QStringView text);

// One INI file's bytes, parsed on demand.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(QByteArray bytes) : bytes_(std::move(bytes)) {}

    const QByteArray& Bytes() const { return bytes_; }

    // The value, or nullopt when the section or key is missing.
    std::optional<QString> Value(QStringView section, QStringView key) const;
    QString ReadString(QStringView section, QStringView key, const QString& def = {}) const;
    int ReadInteger(QStringView section, QStringView key, int def) const;

    // Sets the key's value, adding the key (and the section) when missing. False, with nothing
    // changed, when the line could not hold them (see above).
    bool WriteString(QStringView section, QStringView key, QStringView value);
    bool WriteInteger(QStringView section, QStringView key, int value);
    // Removes every section of that name with its lines.
    void EraseSection(QStringView section);

private:
    // WriteString on a file's bytes in UTF-8 or Windows-1252.
    static void WriteNarrow(QByteArray& bytes, QStringView section, QStringView key, QStringView value);

    QByteArray bytes_;
};

// An INI file on disk. Every call opens the file anew: nothing is cached between calls. A run for
// a desktop user (after sudo) reads and replaces it as that user (CallerFileIdentity,
// platform/PrivilegedRun.h): it is the language file the user picked.
class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& FileName() const { return path_; }

    QString ReadString(QStringView section, QStringView key, const QString& def = {}) const;
    int ReadInteger(QStringView section, QStringView key, int def) const;
    // These throw IniWriteError when the file cannot be read back or replaced. A write whose
    // line could not hold its names or value (see above) is false and leaves the file alone.
    bool WriteString(QStringView section, QStringView key, QStringView value);
    bool WriteInteger(QStringView section, QStringView key, int value);
    void EraseSection(QStringView section);

private:
    IniDocument Load() const;
    IniDocument LoadForWrite() const;
    void Save(const IniDocument& before, const IniDocument& after);

    QString path_;
};

}  // namespace velkor
