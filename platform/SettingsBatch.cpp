#include "platform/SettingsBatch.h"

#include <algorithm>

namespace velkor {

namespace {

// The open batches of this thread, at most one for each file.
std::vector<SettingsBatch*>& OpenBatches() {
    thread_local std::vector<SettingsBatch*> open;
    return open;
}

}  // namespace

SettingsBatch::SettingsBatch(SettingsStore store) : store_(std::move(store)) {
    if (OpenFor(store_.File())) return;  // joins the one already open
    OpenBatches().push_back(this);
    open_ = true;
}

SettingsBatch::~SettingsBatch() {
    try {
        Commit();
    } catch (...) {
        // Out of memory while writing: the file is as it was (Commit closed the batch first),
        // and nothing may leave a destructor.
    }
}

SettingsBatch* SettingsBatch::OpenFor(const std::filesystem::path& file) {
    for (SettingsBatch* batch : OpenBatches())
        if (batch->store_.File() == file) return batch;
    return nullptr;
}

void SettingsBatch::Gather(std::string_view key, SettingsValue value) {
    values_.emplace_back(std::string(key), std::move(value));
}

void SettingsBatch::Close() {
    if (!open_) return;
    open_ = false;
    auto& open = OpenBatches();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool SettingsBatch::Commit() {
    // Closed first: whatever happens below, later values are written at once again.
    Close();
    const auto values = std::move(values_);
    values_.clear();
    if (values.empty()) return true;
    return store_.Update([&](SettingsData& data) {
        for (const auto& [key, value] : values) data.Set(key, value);
    });
}

}  // namespace velkor
