#include "sim/models/DriveModel.h"

#include <algorithm>

namespace velkor {

namespace {
void PutText(std::vector<uint8_t>& data, std::size_t at, std::size_t width, const std::string& text,
             uint8_t pad) {
    for (std::size_t i = 0; i < width; ++i)
        data[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : pad;
}
}  // namespace

std::vector<uint8_t> DriveModel::InquiryData() const {
    std::vector<uint8_t> data(96, 0);
    data[0] = DeviceType & 0x1F;
    data[1] = 0x80;  // removable medium
    data[2] = 0x00;  // no claimed SCSI version, as ATAPI drives answer
    data[3] = 0x32;  // ATAPI, response data format 2
    data[4] = static_cast<uint8_t>(data.size() - 5);
    PutText(data, 8, 8, Vendor, ' ');
    PutText(data, 16, 16, Product, ' ');
    PutText(data, 32, 4, Revision, ' ');
    PutText(data, 36, 20, VendorSpecific, 0);
    return data;
}

}  // namespace velkor
