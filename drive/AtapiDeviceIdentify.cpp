// Identifying the drives: INQUIRY and the identification pass at the end of discovery.
#include <algorithm>
#include <cstring>

#include "drive/AtapiDevice.h"

namespace velkor {

namespace {
constexpr uint32_t kInquiryLength = 96;
}

bool AtapiDevice::ReadInquiry() {
    std::memset(Vendor, 0, sizeof Vendor);
    std::memset(Product, 0, sizeof Product);
    std::memset(Revision, 0, sizeof Revision);
    std::memset(VendorSpecific, 0, sizeof VendorSpecific);
    const Cdb12 cdb{0x12, 0, 0, 0, kInquiryLength, 0, 0, 0, 0, 0, 0, 0};
    if (!ExecuteCommand(cdb, TransferDirection::In, kInquiryLength)) return false;
    uint8_t* data = ReadBuf.get();
    // A short answer: what lies beyond it is not the drive's, so it reads as zeros.
    const uint32_t got = std::min(LastCommand.Transferred, kInquiryLength);
    std::memset(data + got, 0, kInquiryLength - got);
    std::memcpy(Vendor, data + 8, 8);
    std::memcpy(Product, data + 16, 16);
    std::memcpy(Revision, data + 32, 4);
    std::memcpy(VendorSpecific, data + 36, 16);
    return std::any_of(data + 8, data + 32, [](uint8_t b) { return b != 0; });
}

void AtapiDevice::IdentifyDrives() {
    for (int j = 0; j < kMaxDrives && Drives[j].Present; ++j) {
        SelectDrive(static_cast<int16_t>(j));
        WaitNoUnitAttention();
        bool identified = false;
        for (int attempt = 0; attempt < 10 && !identified; ++attempt) identified = ReadInquiry();
        if (identified) {
            DriveEntry& entry = Drives[j];
            std::memset(entry.VendorProduct, 0, sizeof entry.VendorProduct);
            std::memcpy(entry.Revision, Revision, sizeof entry.Revision);
            std::memcpy(entry.VendorId, Vendor, sizeof entry.VendorId);
            std::memcpy(entry.ProductId, Product, sizeof entry.ProductId);
            std::memcpy(entry.VendorSpecific, VendorSpecific, sizeof entry.VendorSpecific);
            std::memcpy(entry.VendorProduct, Vendor, 8);
            std::memcpy(entry.VendorProduct + 8, Product, 16);
        }
        CloseDrive();
    }
}

uint8_t AtapiDevice::GetDriveType() {
    WaitNoUnitAttention();
    return 0;  // unknown until the capabilities page is read
}

}  // namespace velkor
