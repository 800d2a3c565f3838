// Several settings written as one change. While a batch is open, the values this thread sets in
// the batch's file through SettingsStore::SetValue wait in the batch; when it ends they are
// written together: one lock, one re-read and one replacement of the file. A crash during that
// write leaves the file as it was or with every value of the batch, never some of them.
//
// Only this thread and this file are gathered: a value set on another thread, or in another
// file, is written at once as always. A read of the file sees the values of an open batch only
// once the batch has ended. A name that another thread writes into the file after the batch took
// its value (through SettingsStore::SetValue, or its own batch's end) keeps that later value: the
// batch leaves it out. A write of another process meanwhile is not known here; the batch's value
// replaces it, as any later write does. SettingsStore::Update, which a batch ends with, always
// writes at once. A batch opened while this thread has one open for the same file joins it: its
// values are written with the outer batch's.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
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
    // Called under the file's lock by a write of the value name of key into file: the batches
    // that gathered it before leave it out.
    static void Written(const std::filesystem::path& file, std::string_view key, std::string_view name);

private:
    struct Gathered {
        std::string Key;
        SettingsValue Value;
        bool Overtaken = false;  // written into the file by another since
    };
    // These need the lock of the list of batches.
    static SettingsBatch* FindOpen(const std::filesystem::path& file);
    static void MarkOvertaken(const std::filesystem::path& file, std::string_view key, std::string_view name,
                              const SettingsBatch* writer);
    void Unlist();

    SettingsStore store_;
    const std::thread::id thread_;
    // Under the lock of the list of batches, as another thread's write marks them.
    std::vector<Gathered> values_;  // in the order they were set
    bool open_ = false;    // this thread's batch for the file: its values are gathered here
    bool listed_ = false;  // in the list of batches: others' writes mark its values until it wrote
};

}  // namespace velkor
