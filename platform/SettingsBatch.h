// Several settings written as one change. While a batch is open, the values this thread sets in
// the batch's file through SettingsStore::SetValue wait in the batch; when it ends they are
// written together: one lock, one re-read and one replacement of the file. A crash during that
// write leaves the file as it was or with every value of the batch, never some of them.
//
// Only this thread and this file are gathered: a value set on another thread, or in another
// file, is written at once as always. A read of the file sees the values of an open batch only
// once the batch has ended. SettingsStore::Update, which a batch ends with, always writes at
// once. A batch opened while this thread has one open for the same file joins it: its values
// are written with the outer batch's.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SettingsStore.h"

namespace velkor {

class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore store);
    // Ends the batch as Commit does, also when an exception leaves the scope: the values set
    // before it are written, as they would have been one by one.
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    // Ends the batch and writes its values (nothing when there are none); later values are
    // written at once again. False when the write failed: Failure() says why, and it is told on
    // standard error as any failed write is. A joined batch gives true; its outer batch writes.
    bool Commit();
    const std::string& Failure() const { return store_.Failure(); }

    // The open batch of this thread for file, or none.
    static SettingsBatch* OpenFor(const std::filesystem::path& file);
    // Keeps value for the batch's write; a later value of the same name replaces it.
    void Gather(std::string_view key, SettingsValue value);

private:
    void Close();

    SettingsStore store_;
    std::vector<std::pair<std::string, SettingsValue>> values_;  // in the order they were set
    bool open_ = false;  // registered as this thread's batch for the file
};

}  // namespace velkor
