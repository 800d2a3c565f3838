#include <gtest/gtest.h>

#include "sim/models/Profiles.h"

namespace velkor {
namespace {

TEST(Profiles, EveryNamedProfileResolves) {
    for (const std::string& name : DriveProfileNames()) EXPECT_TRUE(DriveProfile(name)) << name;
    for (const std::string& name : DiscProfileNames()) {
        const auto disc = DiscProfile(name);
        ASSERT_TRUE(disc) << name;
        EXPECT_EQ(disc->Name, name);
    }
    EXPECT_FALSE(DriveProfile("plextor"));
    EXPECT_FALSE(DiscProfile("dvd+r-tl"));
}

TEST(Profiles, SimulateSpecNamesDrivesAndDiscs) {
    const auto drives = ParseSimulateSpec("dvdwriter:dvd+r-dl,cdrw:cdr-blank,dvdrom");
    ASSERT_TRUE(drives);
    ASSERT_EQ(drives->size(), 3u);
    EXPECT_EQ((*drives)[0].DriveName, "dvdwriter");
    EXPECT_EQ((*drives)[0].Disc.Kind, DiscKind::DvdPlusRDl);
    EXPECT_EQ((*drives)[1].Disc.Atip.LeadInStart, (Msf{97, 24, 1}));
    EXPECT_EQ((*drives)[2].Disc.Kind, DiscKind::None);  // no disc named: an empty tray
    EXPECT_FALSE((*drives)[2].Disc.TrayOpen);

    EXPECT_FALSE(ParseSimulateSpec(""));
    EXPECT_FALSE(ParseSimulateSpec("dvdwriter:floppy"));
    EXPECT_FALSE(ParseSimulateSpec("dvdwriter,"));
    EXPECT_FALSE(ParseSimulateSpec("zip:none"));
}

}  // namespace
}  // namespace velkor
