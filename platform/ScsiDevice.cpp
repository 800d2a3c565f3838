#include "platform/ScsiDevice.h"

#include <mutex>
#include <utility>

#include "platform/linux/LinuxDriveBus.h"

namespace velkor {

namespace {
std::mutex g_busMutex;
std::shared_ptr<DriveBus> g_installedBus;
}  // namespace

std::array<uint8_t, 40> MakeStorageDescriptor(uint32_t busType) {
    std::array<uint8_t, 40> d{};
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);  // Version: the size of the structure
    put32(4, 40);  // Size of the data returned
    d[8] = 5;      // device type: CD/DVD
    d[10] = 1;     // removable media
    put32(28, busType);
    return d;
}

std::shared_ptr<DriveBus> CurrentDriveBus() {
    static const std::shared_ptr<DriveBus> machine = std::make_shared<LinuxDriveBus>();
    std::lock_guard lock(g_busMutex);
    return g_installedBus ? g_installedBus : machine;
}

void InstallDriveBus(std::shared_ptr<DriveBus> bus) {
    std::shared_ptr<DriveBus> previous;  // released after the lock: its destructor may be long
    std::lock_guard lock(g_busMutex);
    previous = std::exchange(g_installedBus, std::move(bus));
}

}  // namespace velkor
