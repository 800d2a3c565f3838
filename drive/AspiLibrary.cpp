#include "drive/AspiLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/ExecutableFolder.h"
#include "platform/ScsiDevice.h"
#include "platform/aspi/AspiResult.h"
#include "platform/aspi/wnaspi32.h"

namespace velkor {

namespace {

constexpr char kLibraryName[] = "libwnaspi32.so";

std::mutex g_mutex;
std::string g_path;
std::optional<VelkorAspiBackend> g_override;

// The simulated bus through the library's backend table. Every call holds the bus that is
// installed at that moment for as long as it uses it, so nothing here outlives a bus.
std::optional<std::string> RootAt(DriveBus& bus, int host, int target, int lun) {
    for (const std::string& root : bus.ListCdRoots()) {
        const auto a = bus.QueryAddress(root);
        if (a && a->Channel == 0 && a->Host == host && a->Id == target && a->Lun == lun) return root;
    }
    return std::nullopt;
}

int BusHostCount(void*) {
    const std::shared_ptr<DriveBus> bus = CurrentDriveBus();
    int highest = -1;
    for (const std::string& root : bus->ListCdRoots()) {
        const auto a = bus->QueryAddress(root);
        if (a && a->Channel == 0 && a->Host >= 0 && a->Host < 255) highest = std::max(highest, a->Host);
    }
    return highest + 1;
}

// As on the machine: a drive that cannot be opened is not listed, and the errno says why.
int BusDeviceType(void*, int host, int target, int lun, int* error) {
    *error = 0;
    const std::shared_ptr<DriveBus> bus = CurrentDriveBus();
    const auto root = RootAt(*bus, host, target, lun);
    if (!root) return -1;
    if (!bus->Open(*root, error)) return -1;
    return 5;  // the bus lists CD/DVD drives only
}

void BusExecute(void*, int host, int target, int lun, const VelkorAspiCommand* command,
                VelkorAspiResult* result) {
    *result = VelkorAspiResult{};
    const std::shared_ptr<DriveBus> bus = CurrentDriveBus();
    const auto root = RootAt(*bus, host, target, lun);
    if (!root) return;
    std::unique_ptr<ScsiDevice> device = bus->Open(*root, &result->Error);
    if (!device) return;
    ScsiRequest request;
    std::memcpy(request.Cdb.data(), command->Cdb, std::min<size_t>(command->CdbLength, request.Cdb.size()));
    request.Direction = static_cast<DataDirection>(std::min<uint8_t>(command->Direction, 2));
    request.Data = command->Data;
    request.Length = command->Length;
    request.TimeoutSeconds = static_cast<uint32_t>((uint64_t{command->TimeoutMs} + 999) / 1000);
    *result = AspiResultFrom(device->Execute(request));
}

const VelkorAspiBackend kBusBackend{nullptr, nullptr, BusHostCount, BusDeviceType, BusExecute};

}  // namespace

std::string AspiLibraryPath() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_path.empty()) return g_path;
    }
    const std::string folder = ExecutableFolder();
    return folder.empty() ? std::string() : folder + kLibraryName;
}

void SetAspiLibraryPath(std::string path) {
    std::lock_guard lock(g_mutex);
    g_path = std::move(path);
}

void OverrideAspiBackend(const VelkorAspiBackend* backend) {
    std::lock_guard lock(g_mutex);
    if (backend)
        g_override = *backend;
    else
        g_override.reset();
}

void* OpenAspiLibrary() {
    // Only a path names the file: dlopen would look a bare name up in LD_LIBRARY_PATH and
    // the system's folders, and load whatever library of that name it finds there.
    const std::string path = AspiLibraryPath();
    if (path.find('/') == std::string::npos) return nullptr;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    // A library without the entry point is not ours (or is a stand-in): it keeps its devices.
    if (auto attach = reinterpret_cast<VelkorAspiAttachBackendFn>(::dlsym(handle, "VelkorAspiAttachBackend"))) {
        std::optional<VelkorAspiBackend> backend;
        {
            std::lock_guard lock(g_mutex);
            backend = g_override;
        }
        const bool machine = CurrentDriveBus()->IsMachine();
        attach(backend ? &*backend : machine ? nullptr : &kBusBackend);
    }
    return handle;
}

}  // namespace velkor
