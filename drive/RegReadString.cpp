#include "drive/RegReadString.h"

#include <algorithm>

#include "platform/SettingsStore.h"

namespace velkor {

std::string RegReadString(const std::string& key, const std::string& valueName) {
    const auto data = SettingsStore::ForCurrentUser().Load();
    if (!data || !data->HasKey(key)) return {};
    const SettingsValue* value = data->Find(key, valueName);
    // A number where a text is expected reads as no text rather than failing the caller.
    if (!value || value->Type != SettingsType::String) return {};
    const auto end = std::find(value->Data.begin(), value->Data.end(), uint8_t{0});
    return std::string(value->Data.begin(), end);
}

}  // namespace velkor
