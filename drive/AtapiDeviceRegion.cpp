// The DVD region of the drive: read through REPORT KEY, set through SEND KEY.
#include <algorithm>

#include "drive/AtapiDevice.h"
#include "drive/CdbTemplates.h"
#include "drive/RegionState.h"

namespace velkor {

namespace {
// REPORT KEY format that returns the RPC state.
constexpr uint32_t kRpcStateFormat = 0x08;
// SEND KEY format that sets the region.
constexpr uint32_t kRpcStructureFormat = 0x06;
}  // namespace

// Fails without sending when the region has no key data or the write buffer is missing or too
// short for it.
bool AtapiDevice::SetRegion(int region) {
    const auto data = RegionKeyData(region);
    if (!data || !WriteBuf || WriteLength < data->size()) return false;
    std::copy(data->begin(), data->end(), WriteBuf.get());
    return SendKey(0, kRpcDataLength, 0, kRpcStructureFormat, 0);
}

// -1 when the RPC state cannot be read.
int AtapiDevice::GetRegion() {
    const auto state = ReadRpcState();
    return state ? RegionFromMask(state->RegionMask) : -1;
}

std::optional<RpcState> AtapiDevice::ReadRpcState() {
    if (!ReportKey(0, 0, kRpcDataLength, 0, kRpcStateFormat, 0)) return std::nullopt;
    return ParseRpcState(LastAnswer(kRpcDataLength).Announced16());
}

}  // namespace velkor
