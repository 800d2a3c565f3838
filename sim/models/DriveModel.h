// What a simulated drive is: its SCSI device type and what INQUIRY tells about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ScsiDevice.h"
#include "sim/models/DriveControlState.h"
#include "sim/models/DriveFeatures.h"
#include "sim/models/SeekModel.h"

namespace velkor {

struct DriveModel {
    uint8_t DeviceType = 5;  // 5: CD/DVD
    std::string Vendor = "VELKOR";         // 8 characters, blank-padded in the answer
    std::string Product = "SIM DVD-RW";    // 16
    std::string Revision = "1.00";         // 4
    std::string VendorSpecific;            // INQUIRY bytes 36-55 (date code, serial), NUL-padded
    // GET CONFIGURATION feature 0108h (logical unit serial number); empty: no such feature.
    std::string SerialNumber;
    uint32_t BusType = bus_type::Atapi;    // the storage descriptor's bus
    AtaIdentity Ata;                       // the IDENTIFY data its memory holds
    DriveCapabilities Capabilities;        // media it reads and writes
    VendorSupport VendorCommands;          // the chipset commands it answers
    DriveControlState Control;             // speeds, write parameters, region, formatting
    SeekModel Seek;                        // how long the pickup takes to move
    // READ TOC takes its format from CDB byte 9 bits 7-6, where drives of the older ATAPI
    // command set (and QEMU's ATAPI drive) keep it, and not from byte 2: asked for the ATIP
    // (format 4 in byte 2, byte 9 zero) such a drive answers with its table of contents.
    bool TocFormatInByte9 = false;

    // The standard INQUIRY data: 96 bytes.
    std::vector<uint8_t> InquiryData() const;
};

}  // namespace velkor
