// Named simulated drives and discs, for tests and for VELKOR_SIMULATE.
//
// VELKOR_SIMULATE lists drives separated by commas, each a drive profile name optionally
// followed by ':' and a disc profile name, for example "dvdwriter:dvd+r-dl,cdrw:cdr-blank".
// A drive without a disc has an empty, closed tray.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/models/DiscModel.h"
#include "sim/models/DriveModel.h"

namespace velkor {

// Drive profiles: "cdrom", "dvdrom", "cdrw", "combo", "dvdwriter", "dvdminus", "novendor".
std::optional<DriveModel> DriveProfile(std::string_view name);
std::vector<std::string> DriveProfileNames();

// Disc profiles: "none", "open", CDs ("cd-rom", "cdr-blank", "cdr", ...), DVDs ("dvd-rom",
// "dvd+r-dl", ...); see DiscProfileNames.
std::optional<DiscModel> DiscProfile(std::string_view name);
std::vector<std::string> DiscProfileNames();

struct SimulatedDrive {
    std::string DriveName;
    DriveModel Drive;
    DiscModel Disc;
};

// The drives a VELKOR_SIMULATE value names; nothing when a name is unknown, a DVD is put in a
// drive that reads only CDs, or the text or an item is empty. Then why, when given, names the
// item at fault and what is wrong with it.
std::optional<std::vector<SimulatedDrive>> ParseSimulateSpec(std::string_view text, std::string* why = nullptr);

}  // namespace velkor
