/*
 * Keeps simulated drive slots in a list behind one mutex and answers the DriveBus queries from
 * that list. Every public method takes the lock, and Find is called only while it is held. Drives
 * are shared pointers, so the SimDrive that AddDrive returns can be changed after the bus hands
 * out devices.
 */
#include "sim/SimBus.h"

#include <cerrno>

namespace velkor {

std::shared_ptr<SimDrive> SimBus::AddDrive(const std::string& root, std::optional<ScsiAddress> address,
                                           DriveModel model, std::optional<uint32_t> busType) {
    // The bus type is read from the model before the model is moved into the drive.
    const uint32_t bus = busType.value_or(model.BusType);
    auto drive = std::make_shared<SimDrive>(std::move(model));
    std::lock_guard lock(mutex_);
    // A root added twice gets two slots. Find, and so Open and the queries, use the first one,
    // while SetOpenError changes both.
    slots_.push_back(SimSlot{root, address, bus, 0, drive});
    return drive;
}

void SimBus::SetOpenError(const std::string& root, int error) {
    std::lock_guard lock(mutex_);
    for (SimSlot& slot : slots_)
        if (slot.Root == root) slot.OpenError = error;
}

std::vector<SimSlot> SimBus::Slots() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can walk it without holding the lock.
    return slots_;
}

std::shared_ptr<SimDrive> SimBus::DriveAt(const std::string& root) const {
    std::lock_guard lock(mutex_);
    const SimSlot* slot = Find(root);
    return slot ? slot->Drive : nullptr;
}

const SimSlot* SimBus::Find(const std::string& root) const {
    for (const SimSlot& slot : slots_)
        if (slot.Root == root) return &slot;
    return nullptr;
}

std::vector<std::string> SimBus::ListCdRoots() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> roots;
    for (const SimSlot& slot : slots_)
        if (slot.Drive->Model().DeviceType == 5) roots.push_back(slot.Root);
    return roots;
}

std::unique_ptr<ScsiDevice> SimBus::Open(const std::string& root, int* errorOut) {
    std::lock_guard lock(mutex_);
    const SimSlot* slot = Find(root);
    // An unknown root fails like a missing node, with ENOENT.
    const int error = !slot ? ENOENT : slot->OpenError;
    if (errorOut) *errorOut = error;
    if (error) return nullptr;
    return OpenSimDevice(slot->Drive);
}

std::optional<ScsiAddress> SimBus::QueryAddress(const std::string& root) {
    std::lock_guard lock(mutex_);
    const SimSlot* slot = Find(root);
    return slot ? slot->Address : std::nullopt;
}

std::array<uint8_t, 40> SimBus::QueryStorageDescriptor(const std::string& root) {
    std::lock_guard lock(mutex_);
    const SimSlot* slot = Find(root);
    // An unknown root gets an all-zero descriptor, as on the machine's bus.
    return slot ? MakeStorageDescriptor(slot->BusType) : std::array<uint8_t, 40>{};
}

}  // namespace velkor
