// Platform facts and the program's settings: the settings live in the per-user settings store
// (platform/SettingsStore.h) under the key "SOFTWARE\<app>\". The settings, the temporary
// folder and the file version use no state of the object, so they are static members: any
// OSInfo, or none, gives the same results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SettingsBatch.h"

namespace velkor {

class OSInfo {
public:
    // Longest value a query accepts; a longer one reads as missing.
    static constexpr std::size_t kMaxValueBytes = 256;
    // Room for the longest value and its terminating NUL.
    static constexpr std::size_t kStrBufferSize = kMaxValueBytes + 1;

    OSInfo() { DetectVersion(); }

    // Sets PlatformNT: 1 on Linux, unless a test asked for the other branch (ScopedPlatformNT).
    void DetectVersion();
    bool IsNT() const { return PlatformNT != 0; }

    // Copies the value's bytes, whatever its type, into out and ends them with a NUL. False
    // (and out holds an empty text) when the key or value is missing, the value is longer than
    // kMaxValueBytes, or it does not fit into outSize with its NUL.
    static bool QueryStr(const std::string& app, const std::string& name, char* out,
                         std::size_t outSize);
    // The stored text (up to its first NUL), or def when QueryStr fails.
    static std::string ReadStr(const std::string& app, const std::string& name,
                               const std::string& def);
    // Stores text up to its first NUL as a string value, without a NUL, creating the key.
    static bool WriteStr(const std::string& app, const std::string& name, const std::string& text);

    // A value of at most 4 bytes, whatever its type, as the low bytes of the number (the
    // other bytes 0). False, out untouched, when missing or longer.
    static bool QueryInt(const std::string& app, const std::string& name, int* out);
    static int ReadInt(const std::string& app, const std::string& name, int def);
    // Stores value as a 4-byte number, creating the key.
    static bool WriteInt(const std::string& app, const std::string& name, int value);

    // Until the returned scope ends, WriteStr and WriteInt of this thread wait and report true;
    // then they are written as one change (platform/SettingsBatch.h). For code that writes many
    // values at once, such as a window's settings at its close.
    static SettingsBatch GatherWrites();

    // A private folder of this user for temporary files, ending in "/"; the program's own
    // folder when none can be made.
    static std::string GetTempDir();
    // "major.minor.release" of the program.
    static std::string GetFileVersion();

    uint8_t PlatformNT = 0;
};

// Makes every OSInfo built during its life report nt (tests of the other branch).
class ScopedPlatformNT {
public:
    explicit ScopedPlatformNT(bool nt);
    ~ScopedPlatformNT();
    ScopedPlatformNT(const ScopedPlatformNT&) = delete;
    ScopedPlatformNT& operator=(const ScopedPlatformNT&) = delete;

private:
    int previous_;
};

}  // namespace velkor
