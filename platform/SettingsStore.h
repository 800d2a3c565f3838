// The per-user file that holds the program's settings (see platform/SettingsData.h for what it
// holds). Reading needs no lock: a write never changes the file in place but replaces it whole.
// A write takes an exclusive lock on a file beside it, reads the file again, changes the one
// value and renames a synced temporary file over it, so neither a crash nor a second instance
// loses a setting.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FsIdentity.h"
#include "platform/SettingsData.h"

namespace velkor {

class SettingsStore {
public:
    // as: the user the file is read and written as; without one a write takes the identity
    // WriterFor gives and a read runs as the process.
    explicit SettingsStore(std::filesystem::path file, std::optional<Credentials> as = std::nullopt)
        : file_(std::move(file)), as_(std::move(as)) {}

    // The file named by VELKOR_REGISTRY, else $XDG_CONFIG_HOME/velkor/registry, else
    // ~/.config/velkor/registry. The caller of a privileged run names VELKOR_REGISTRY: when the run
    // acts for a desktop user (platform/PrivilegedRun.h), that file is read and written as that
    // user alone, so that it can be nothing the user could not read or write themselves.
    static SettingsStore ForCurrentUser();

    const std::filesystem::path& File() const { return file_; }

    // The contents; empty when the file does not exist yet. Nothing when it cannot be read
    // or is of a format version this program does not know.
    std::optional<SettingsData> Load() const;

    // Applies change to the current contents under the lock and replaces the file. The
    // folder is made (mode 0700) when missing. A file that is a symbolic link is followed: its
    // target is replaced, in the target's folder. The replacement keeps the replaced file's mode
    // and, where the writer may give it, its group. A privileged process writes a place that
    // another user owns as that user (platform/FsIdentity.h), so what it makes is theirs.
    // False when any step fails (Failure() says which); the file is then as it was. A file that
    // is not ours, of another version, read-only, not a regular file, or of another owner than
    // the writer is never replaced, and such a write touches nothing beside it either (no lock
    // file, no clean-up). The first failure of a run is told on standard error.
    bool Update(const std::function<void(SettingsData&)>& change);

    // Update for one value; while this thread has a batch open for the file
    // (platform/SettingsBatch.h), the value waits for the batch's write and the result is true.
    bool SetValue(std::string_view key, SettingsValue value);

    // Why the last Update failed; empty after one that succeeded.
    const std::string& Failure() const { return failure_; }

    // Starts the run over as far as telling failures goes: the next failure is told again. Tests
    // run many runs' worth of writes in one process.
    static void StartNewRun();

    // Runs hook during each write after the file was checked under the lock, right before the
    // new file is made: a test changes the folder at that moment.
    void SetCheckedHook(std::function<void()> hook) { checkedHook_ = std::move(hook); }

private:
    bool Write(const std::filesystem::path& file, const std::function<void(SettingsData&)>& change);

    std::filesystem::path file_;
    std::optional<Credentials> as_;
    std::string failure_;
    std::function<void()> checkedHook_;
};

}  // namespace velkor
