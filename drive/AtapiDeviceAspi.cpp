// The ASPI manager side of the drive object. For now no ASPI layer is available: discovery
// through it finds nothing and its commands fail.
#include <dlfcn.h>

#include "drive/AtapiDevice.h"

namespace velkor {

void LibraryCloser::operator()(void* handle) const {
    if (handle) dlclose(handle);
}

bool AtapiDevice::IsASPIAvailable() { return false; }

bool AtapiDevice::LoadASPI() { return false; }

void AtapiDevice::UnloadASPI() {
    AspiModule.reset();
    GetSupportInfoEntry = nullptr;
    SendCommandEntry = nullptr;
}

void AtapiDevice::ScanASPI() {}

bool AtapiDevice::ExecuteAspi(const Cdb12& cdb, TransferDirection, uint32_t) {
    return FailCommand(cdb, CommandStatus::Failed, device_error::TransportFailed);
}

void AtapiDevice::SendAspiTimeout(float) {}

}  // namespace velkor
