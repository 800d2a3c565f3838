/*
 * Holds the settings store in memory as a map from case-folded, backslash-trimmed key paths to
 * keys, each with its own map of values by folded name, and converts it to and from a line-based
 * text form. Every lookup and write passes the key through NormaliseKey and then Fold, and the
 * value name through Fold, so spellings that differ in ASCII case or in outer backslashes reach
 * the same entry, while the first spelling is kept for output. Serialise writes the header line,
 * then each key line followed by that key's value lines. Parse does the reverse: it requires the
 * header first and drops any line it cannot decode.
 */
#include "platform/SettingsData.h"

#include <cctype>

namespace velkor {

namespace {

constexpr std::string_view kHeader = "VelkorRegistry";
constexpr std::string_view kVersion = "1";

std::string Fold(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps bytes above 0x7F valid input for tolower.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Example: a tab (0x09) becomes "%09" and '%' becomes "%25". Fields therefore never hold the tab
// or newline that separate fields and records. Bytes from 0x80 up pass through unchanged.
void Escape(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;  // never written unescaped
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        // A '%' needs two more characters. For the field "a%4", i is 1 and the size is 3, so 3 >=
        // 3 and the field is refused.
        if (i + 2 >= field.size()) return std::nullopt;
        const int hi = HexDigit(field[i + 1]);
        const int lo = HexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Always gives at least one field: an empty line gives one empty field, so fields[0] is always
// valid in Parse. "a\t\tb" gives "a", "" and "b".
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// Any type other than Dword is written as "sz".
std::string_view TypeName(SettingsType type) { return type == SettingsType::Dword ? "dword" : "sz"; }

std::optional<SettingsType> ParseType(std::string_view name) {
    if (name == "sz") return SettingsType::String;
    if (name == "dword") return SettingsType::Dword;
    return std::nullopt;
}

}  // namespace

// Example: "\SOFTWARE\" gives first 1 and last 8, so the result is "SOFTWARE". A key made only of
// backslashes becomes empty, which stands for the root.
std::string SettingsData::NormaliseKey(std::string_view key) {
    const std::size_t first = key.find_first_not_of('\\');
    if (first == std::string_view::npos) return {};
    const std::size_t last = key.find_last_not_of('\\');
    return std::string(key.substr(first, last - first + 1));
}

bool SettingsData::HasKey(std::string_view key) const {
    const std::string folded = Fold(NormaliseKey(key));
    if (folded.empty()) return true;
    // Keys sharing a prefix are contiguous in the sorted map, so the scan stops at the first key
    // lacking it. "software" matches "software\velkor" but not "softwarex".
    for (auto it = keys_.lower_bound(folded); it != keys_.end(); ++it) {
        const std::string& k = it->first;
        if (k.compare(0, folded.size(), folded) != 0) break;
        if (k.size() == folded.size() || k[folded.size()] == '\\') return true;
    }
    return false;
}

const SettingsValue* SettingsData::Find(std::string_view key, std::string_view name) const {
    const auto k = keys_.find(Fold(NormaliseKey(key)));
    if (k == keys_.end()) return nullptr;
    const auto v = k->second.Values.find(Fold(name));
    return v == k->second.Values.end() ? nullptr : &v->second;
}

void SettingsData::AddKey(std::string_view key) {
    const std::string name = NormaliseKey(key);
    keys_.try_emplace(Fold(name), Key{name, {}});
}

void SettingsData::Set(std::string_view key, SettingsValue value) {
    const std::string name = NormaliseKey(key);
    Key& k = keys_.try_emplace(Fold(name), Key{name, {}}).first->second;
    // An existing entry keeps its stored spelling: with "Theme" stored, setting "THEME" replaces
    // the type and data but leaves the name "Theme".
    auto [it, inserted] = k.Values.try_emplace(Fold(value.Name), value);
    if (!inserted) {
        value.Name = it->second.Name;
        it->second = std::move(value);
    }
}

std::string SettingsData::Serialise() const {
    std::string out;
    out.append(kHeader).append("\t").append(kVersion).append("\n");
    // Each value line repeats the key name, so a value line still places its value when the key
    // line before it is damaged.
    for (const auto& [folded, key] : keys_) {
        out += "K\t";
        Escape(out, key.Name);
        out += '\n';
        for (const auto& [foldedName, value] : key.Values) {
            out += "V\t";
            Escape(out, key.Name);
            out += '\t';
            Escape(out, value.Name);
            out += '\t';
            out.append(TypeName(value.Type));
            out += '\t';
            Escape(out, std::string_view(reinterpret_cast<const char*>(value.Data.data()),
                                         value.Data.size()));
            out += '\n';
        }
    }
    return out;
}

std::optional<SettingsData> SettingsData::Parse(std::string_view text) {
    SettingsData data;
    // Empty text needs no header and gives an empty store.
    if (text.empty()) return data;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its line end was cut short: its value may be a prefix of the one
        // meant. Only the header may end the text that way.
        const bool cut = end == std::string_view::npos;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(cut ? text.size() : end + 1);
        // This accepts CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fields = SplitFields(line);
        if (first) {
            // Without the header the file is not ours (another program's, random bytes): it is
            // not read, so that no write ever replaces it.
            first = false;
            if (fields.size() != 2 || fields[0] != kHeader || fields[1] != kVersion) return std::nullopt;
            continue;
        }
        if (cut) break;
        // Unknown record kinds and lines with the wrong field count are skipped.
        if (fields[0] == "K" && fields.size() == 2) {
            if (auto key = Unescape(fields[1])) data.AddKey(*key);
        } else if (fields[0] == "V" && fields.size() == 5) {
            auto key = Unescape(fields[1]);
            auto name = Unescape(fields[2]);
            auto type = ParseType(fields[3]);
            auto bytes = Unescape(fields[4]);
            // One undecodable field drops the whole line. A later line for the same key and name
            // overrides an earlier one through Set.
            if (!key || !name || !type || !bytes) continue;
            data.Set(*key, SettingsValue{*name, *type, {bytes->begin(), bytes->end()}});
        }
    }
    return data;
}

}  // namespace velkor
