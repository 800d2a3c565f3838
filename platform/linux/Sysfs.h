// Reading what the kernel says about SCSI devices in sysfs: shared by the machine's drive bus
// and the ASPI library, so that both read names, numbers and addresses the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ScsiDevice.h"

namespace velkor {

// The first line of a sysfs file without its trailing blanks; empty when it cannot be read.
std::optional<std::string> ReadSysfsLine(const std::filesystem::path& file);

// A whole decimal number of at most 9 digits; empty for anything else (signs, blanks, "").
std::optional<int> ParseDecimal(const std::string& text);

// The number after prefix when name is prefix followed by a decimal number ("sr10" -> 10).
std::optional<int> NumberAfter(const std::string& name, const std::string& prefix);

// Parses a SCSI device name "host:channel:id:lun".
std::optional<ScsiAddress> ParseScsiAddress(const std::string& name);

}  // namespace velkor
