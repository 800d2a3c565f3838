// The contents of the settings store: keys (paths like "SOFTWARE\Velkor") holding typed values
// with their raw bytes. Keys and value names match without regard to ASCII case and keep the
// spelling they were created with. The text form is one record a line, so a damaged line costs
// only itself:
//   VelkorRegistry<TAB>1
//   K<TAB>key
//   V<TAB>key<TAB>name<TAB>sz|dword<TAB>bytes
// Fields escape '%', control bytes and DEL as %XX; everything else is stored as it is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

enum class SettingsType : uint8_t { String, Dword };

struct SettingsValue {
    std::string Name;
    SettingsType Type = SettingsType::String;
    std::vector<uint8_t> Data;
};

class SettingsData {
public:
    // Without leading and trailing backslashes: "\SOFTWARE\Velkor\" is "SOFTWARE\Velkor".
    static std::string NormaliseKey(std::string_view key);

    // A key exists when it was created or lies on the path of one that was; the root always.
    bool HasKey(std::string_view key) const;
    const SettingsValue* Find(std::string_view key, std::string_view name) const;
    void AddKey(std::string_view key);
    // Creates the key when missing; an existing value keeps the spelling of its name.
    void Set(std::string_view key, SettingsValue value);

    std::string Serialise() const;
    // Skips lines it cannot read and a last line cut short (no line end). Nothing when the text
    // does not start with the header of this format version (another version, or not ours);
    // empty text is an empty store.
    static std::optional<SettingsData> Parse(std::string_view text);

private:
    struct Key {
        std::string Name;
        std::map<std::string, SettingsValue> Values;  // by folded name
    };
    std::map<std::string, Key> keys_;  // by folded, normalised key
};

}  // namespace velkor
