/*
 * Loads an ASPI manager shared library, resolves its two entry points and walks its host adapters,
 * targets and LUNs the way a Win32 ASPI client would, filling an AspiProbe. Any failure before the
 * scan stores a message in Error and returns at once.
 */
#include "VmAspiProbe.h"

#include <dlfcn.h>

#include <memory>

#include "platform/aspi/wnaspi32.h"

namespace velkor::vm {

AspiProbe ProbeAspi(const std::string& libraryPath) {
    AspiProbe probe;
    // The unique_ptr with dlclose closes the library on every return path, so the resolved
    // function pointers are only used before the function returns.
    std::unique_ptr<void, int (*)(void*)> library(dlopen(libraryPath.c_str(), RTLD_NOW), dlclose);
    if (!library) {
        probe.Error = std::string("dlopen: ") + dlerror();
        return probe;
    }
    auto info = reinterpret_cast<GetASPI32SupportInfoFn>(dlsym(library.get(), "GetASPI32SupportInfo"));
    auto send = reinterpret_cast<SendASPI32CommandFn>(dlsym(library.get(), "SendASPI32Command"));
    if (!info || !send) {
        probe.Error = "entry points missing";
        return probe;
    }
    uint32_t support = info();
    // The status sits in bits 8 to 15 of the support info: 0x00AB05 gives status 0xAB.
    if (((support >> 8) & 0xFF) != SS_COMP) {
        probe.Error = "support info status " + std::to_string((support >> 8) & 0xFF);
        return probe;
    }
    SRB_HAInquiry inquiry{};
    inquiry.SRB_Cmd = SC_HA_INQUIRY;
    if (send(&inquiry) != SS_COMP) {
        // The message shows the status the request block was left with, not the value send
        // returned.
        probe.Error = "host adapter inquiry status " + std::to_string(inquiry.SRB_Status);
        return probe;
    }
    probe.HostCount = inquiry.HA_Count;
    // HostCount keeps the count the manager gave even when a failed adapter inquiry stops the scan
    // of that adapter and all later ones.
    for (int host = 0; host < probe.HostCount; ++host) {
        SRB_HAInquiry adapter{};
        adapter.SRB_Cmd = SC_HA_INQUIRY;
        adapter.SRB_HaId = static_cast<uint8_t>(host);
        if (send(&adapter) != SS_COMP) break;
        // Every target 0 to 15 and LUN 0 to 7 is asked, 128 requests per adapter; only requests
        // that complete with device type 5 add a drive.
        for (int target = 0; target < 16; ++target) {
            for (int lun = 0; lun < 8; ++lun) {
                SRB_GDEVBlock device{};
                device.SRB_Cmd = SC_GET_DEV_TYPE;
                device.SRB_HaId = static_cast<uint8_t>(host);
                device.SRB_Target = static_cast<uint8_t>(target);
                device.SRB_Lun = static_cast<uint8_t>(lun);
                if (send(&device) == SS_COMP && device.SRB_DeviceType == 5)
                    probe.CdDrives.push_back({host, target, lun});
            }
        }
    }
    return probe;
}

}  // namespace velkor::vm
