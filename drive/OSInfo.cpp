/*
 * Keeps the program's settings in the current user's settings store under "SOFTWARE\<app>\" and
 * answers platform and folder queries. Every read loads the store afresh through Query, which
 * gives nothing unless key and value both exist, and reads the value's raw bytes whatever its
 * stored type. The platform flag comes from a process-wide override that ScopedPlatformNT sets and
 * restores.
 */
#include "drive/OSInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/ExecutableFolder.h"
#include "platform/SettingsStore.h"
#include "platform/TempDir.h"

namespace velkor {

namespace {

// Shared by every OSInfo in the process.
std::atomic<int> g_platformOverride{-1};  // -1: none

std::string KeyOf(const std::string& app) { return "SOFTWARE\\" + app + "\\"; }

// The value, when its key exists and holds it.
std::optional<SettingsValue> Query(const std::string& app, const std::string& name) {
    const auto data = SettingsStore::ForCurrentUser().Load();
    if (!data || !data->HasKey(KeyOf(app))) return std::nullopt;
    const SettingsValue* value = data->Find(KeyOf(app), name);
    if (!value) return std::nullopt;
    return *value;
}

bool Store(const std::string& app, SettingsValue value) {
    return SettingsStore::ForCurrentUser().SetValue(KeyOf(app), std::move(value));
}

}  // namespace

void OSInfo::DetectVersion() {
    const int forced = g_platformOverride.load();
    // With no override the flag is 1; an override's 0 or 1 is taken as it stands.
    PlatformNT = forced < 0 ? 1 : static_cast<uint8_t>(forced);
}

bool OSInfo::QueryStr(const std::string& app, const std::string& name, char* out,
                      std::size_t outSize) {
    if (!out || outSize == 0) return false;
    // Cleared first so each failure below leaves out empty.
    out[0] = '\0';
    const auto value = Query(app, name);
    // A value needs one byte more than its length for the NUL: with outSize 257 a 256-byte value
    // fits, a 257-byte one fails both checks.
    if (!value || value->Data.size() > kMaxValueBytes || value->Data.size() >= outSize)
        return false;
    // A string is stored without its NUL, so the end is added here.
    std::copy(value->Data.begin(), value->Data.end(), out);
    out[value->Data.size()] = '\0';
    return true;
}

std::string OSInfo::ReadStr(const std::string& app, const std::string& name,
                            const std::string& def) {
    std::array<char, kStrBufferSize> buffer{};
    if (!QueryStr(app, name, buffer.data(), buffer.size())) return def;
    // The text ends at its first NUL, so a value holding one comes back cut short.
    return buffer.data();
}

bool OSInfo::WriteStr(const std::string& app, const std::string& name, const std::string& text) {
    const char* s = text.c_str();
    // strlen stops at the first NUL, so text holding one is stored only up to it.
    return Store(app, {name, SettingsType::String, {s, s + std::strlen(s)}});
}

bool OSInfo::QueryInt(const std::string& app, const std::string& name, int* out) {
    if (!out) return false;
    const auto value = Query(app, name);
    if (!value || value->Data.size() > 4) return false;
    // Low bytes first, whatever the host's byte order; missing high bytes are 0.
    uint32_t number = 0;
    // Bytes 34 12 give 0x1234, that is 4660.
    for (std::size_t i = 0; i < value->Data.size(); ++i)
        number |= static_cast<uint32_t>(value->Data[i]) << (8 * i);
    *out = static_cast<int>(number);
    return true;
}

int OSInfo::ReadInt(const std::string& app, const std::string& name, int def) {
    int number = 0;
    return QueryInt(app, name, &number) ? number : def;
}

bool OSInfo::WriteInt(const std::string& app, const std::string& name, int value) {
    // Written low byte first, as QueryInt reads, so -1 stores FF FF FF FF and reads back as -1.
    const auto u = static_cast<uint32_t>(value);
    return Store(app, {name, SettingsType::Dword,
                       {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)}});
}

SettingsBatch OSInfo::GatherWrites() { return SettingsBatch(SettingsStore::ForCurrentUser()); }

std::string OSInfo::GetTempDir() {
    if (auto folder = PrivateTempFolder()) return folder->Path() + "/";
    // The program's folder; the current one when even that is unknown (never the root).
    const std::string folder = ExecutableFolder();
    return folder.empty() ? "./" : folder;
}

std::string OSInfo::GetFileVersion() {
#if defined(VELKOR_VERSION_MAJOR) && defined(VELKOR_VERSION_MINOR) && defined(VELKOR_VERSION_PATCH)
    return std::to_string(VELKOR_VERSION_MAJOR) + "." + std::to_string(VELKOR_VERSION_MINOR) + "." +
           std::to_string(VELKOR_VERSION_PATCH);
#else
    // Without all three version macros the version is an empty text.
    return {};
#endif
}

// exchange keeps the setting in force before this scope, and the destructor puts it back, so
// nested scopes unwind to the outer one.
ScopedPlatformNT::ScopedPlatformNT(bool nt) : previous_(g_platformOverride.exchange(nt ? 1 : 0)) {}
ScopedPlatformNT::~ScopedPlatformNT() { g_platformOverride.store(previous_); }

}  // namespace velkor
