#include "platform/SettingsBatch.h"

#include <algorithm>
#include <mutex>

namespace velkor {

namespace {

// The listed batches of every thread, and what they gathered.
std::mutex& BatchesLock() {
    static std::mutex lock;
    return lock;
}

std::vector<SettingsBatch*>& Batches() {
    static std::vector<SettingsBatch*> batches;
    return batches;
}

}  // namespace

SettingsBatch::SettingsBatch(SettingsStore store) : store_(std::move(store)), thread_(std::this_thread::get_id()) {
    const std::lock_guard lock(BatchesLock());
    if (FindOpen(store_.File())) return;  // joins the one already open
    Batches().push_back(this);
    open_ = true;
    listed_ = true;
}

SettingsBatch::~SettingsBatch() {
    try {
        Commit();
    } catch (...) {
        // Out of memory while writing: the file is as it was (Commit closed the batch first),
        // and nothing may leave a destructor.
    }
    const std::lock_guard lock(BatchesLock());
    Unlist();
}

SettingsBatch* SettingsBatch::FindOpen(const std::filesystem::path& file) {
    for (SettingsBatch* batch : Batches())
        if (batch->open_ && batch->thread_ == std::this_thread::get_id() && batch->store_.File() == file) return batch;
    return nullptr;
}

SettingsBatch* SettingsBatch::OpenFor(const std::filesystem::path& file) {
    const std::lock_guard lock(BatchesLock());
    return FindOpen(file);
}

void SettingsBatch::Gather(std::string_view key, SettingsValue value) {
    const std::lock_guard lock(BatchesLock());
    values_.push_back({std::string(key), std::move(value)});
}

void SettingsBatch::Written(const std::filesystem::path& file, std::string_view key, std::string_view name) {
    const std::lock_guard lock(BatchesLock());
    MarkOvertaken(file, key, name, nullptr);
}

void SettingsBatch::MarkOvertaken(const std::filesystem::path& file, std::string_view key, std::string_view name,
                                  const SettingsBatch* writer) {
    const auto& batches = Batches();
    const auto holds = [&](const SettingsBatch* b) {
        return b != writer && !b->values_.empty() && b->store_.File() == file;
    };
    if (std::none_of(batches.begin(), batches.end(), holds)) return;
    // Names match as the file matches them (case, the key's spelling).
    SettingsData written;
    written.Set(key, {std::string(name), SettingsType::String, {}});
    for (SettingsBatch* batch : batches)
        if (holds(batch))
            for (Gathered& gathered : batch->values_)
                if (written.Find(gathered.Key, gathered.Value.Name)) gathered.Overtaken = true;
}

void SettingsBatch::Unlist() {
    open_ = false;
    values_.clear();
    if (!listed_) return;
    listed_ = false;
    auto& batches = Batches();
    batches.erase(std::remove(batches.begin(), batches.end(), this), batches.end());
}

bool SettingsBatch::Commit() {
    {
        // Closed first: whatever happens below, later values are written at once again.
        const std::lock_guard lock(BatchesLock());
        open_ = false;
        if (values_.empty()) {
            Unlist();
            return true;
        }
    }
    // Still listed until its values are in the file, under the file's lock: a name another
    // thread wrote until then keeps that later write.
    const bool written = store_.Update([&](SettingsData& data) {
        const std::lock_guard lock(BatchesLock());
        for (const Gathered& gathered : values_) {
            if (gathered.Overtaken) continue;
            data.Set(gathered.Key, gathered.Value);
            MarkOvertaken(store_.File(), gathered.Key, gathered.Value.Name, this);
        }
        Unlist();
    });
    const std::lock_guard lock(BatchesLock());
    Unlist();
    return written;
}

}  // namespace velkor
