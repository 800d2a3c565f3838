/*
 * Checks the named drive and disc profiles and the simulation spec built from them.
 * ParseSimulateSpec reads a comma-separated list of drive names, each optionally followed by a
 * colon and a disc name. It rejects unknown names, empty items and DVDs in CD-only drives, and
 * gives the reason through an optional string. InstallSimulation turns a spec into a simulated bus
 * that becomes the current drive bus, so each test that installs one puts back a null bus
 * afterwards. InstallSimulationFromEnvironment does the same from VELKOR_SIMULATE.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/ScsiDevice.h"
#include "sim/SimDrive.h"
#include "sim/SimEnvironment.h"
#include "support/ScopedRegistry.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

TEST(Profiles, EveryNamedProfileResolves) {
    // Every listed name must resolve, and a disc profile carries the name it was looked up by.
    for (const std::string& name : DriveProfileNames()) EXPECT_TRUE(DriveProfile(name)) << name;
    for (const std::string& name : DiscProfileNames()) {
        const auto disc = DiscProfile(name);
        ASSERT_TRUE(disc) << name;
        EXPECT_EQ(disc->Name, name);
    }
    // Names outside the lists give an empty result rather than a default profile.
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
    // A drive with no disc named keeps its tray closed, unlike the explicit open of the next test.
    EXPECT_FALSE((*drives)[2].Disc.TrayOpen);

    // Rejected, one each: an empty spec, an unknown disc, a trailing comma that leaves an empty
    // item, and an unknown drive.
    EXPECT_FALSE(ParseSimulateSpec(""));
    EXPECT_FALSE(ParseSimulateSpec("dvdwriter:floppy"));
    EXPECT_FALSE(ParseSimulateSpec("dvdwriter,"));
    EXPECT_FALSE(ParseSimulateSpec("zip:none"));
    // A CD drive never reads a DVD as if it could; a DVD reader takes CDs and DVDs.
    for (const char* spec : {"cdrw:dvd+r", "cdrom:dvd-rom", "cdrw:dvd+rw-blank"}) EXPECT_FALSE(ParseSimulateSpec(spec)) << spec;
    EXPECT_TRUE(ParseSimulateSpec("dvdrom:dvd+r,combo:dvd-rom,cdrw:cdr,cdrom:none"));
}

TEST(Profiles, SimulationStandsInForTheMachinesDrives) {
    // Drives take /dev/sr0, /dev/sr1 and so on in the spec's order. The disc name open gives an
    // open tray with no medium.
    const SimulationSetup setup = InstallSimulation("dvdwriter:dvd+r-dl,cdrw:open");
    ASSERT_TRUE(setup.Bus);
    EXPECT_EQ(CurrentDriveBus().get(), setup.Bus.get());
    EXPECT_EQ(CurrentDriveBus()->ListCdRoots(), (std::vector<std::string>{"/dev/sr0", "/dev/sr1"}));
    const auto second = setup.Bus->DriveAt("/dev/sr1");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->TrayOpen());
    EXPECT_FALSE(second->MediumPresent());
    EXPECT_TRUE(setup.Bus->DriveAt("/dev/sr0")->MediumPresent());
    // Puts back a null bus so the simulated drives do not carry over into later tests.
    InstallDriveBus(nullptr);

    const SimulationSetup bad = InstallSimulation("dvdwriter:floppy");
    EXPECT_FALSE(bad.Bus);
    EXPECT_NE(bad.Error.find("floppy"), std::string::npos);
    EXPECT_FALSE(InstallSimulation("").Bus);
}

// The error names the item that cannot be used, not the whole value.
TEST(Profiles, AnUnusableItemIsNamedInTheError) {
    const struct {
        const char* value;
        const char* named;
    } cases[] = {
        {"dvdwriter:dvd+r-dl,zip", "unknown drive \"zip\""},
        {"dvdwriter:floppy,cdrw", "unknown disc \"floppy\""},
        {"dvdwriter,cdrw:dvd+r", "\"cdrw\" reads no DVD"},
        {"dvdwriter,,cdrw", "empty item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const SimulationSetup setup = InstallSimulation(c.value);
        EXPECT_FALSE(setup.Bus);
        EXPECT_NE(setup.Error.find(c.named), std::string::npos) << setup.Error;
        // The error quotes the failing item, but it never quotes the whole value.
        EXPECT_EQ(setup.Error.find('"' + std::string(c.value) + '"'), std::string::npos) << setup.Error;
        std::string why;
        // The parser reports the same reason through its optional out-string.
        EXPECT_FALSE(ParseSimulateSpec(c.value, &why));
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
    }
}

TEST(Profiles, TheProgramsSimulatedDrivesKeepABoundedLog) {
    // A scan polls for hours (or, polling a drive that stopped, without end): each command
    // kept would grow the program without bound.
    VirtualClock clock;
    ScopedClock virtualTime(clock);
    const SimulationSetup setup = InstallSimulation("dvdwriter:dvd+r-dl");
    ASSERT_TRUE(setup.Bus);
    SimDrive& drive = *setup.Bus->DriveAt("/dev/sr0");
    ScsiRequest poll;
    poll.Cdb = {0xF3, 0x0E, 0, 0, 0, 0, 0, 0, 0x10};
    // 50000 polls are followed by one different command. The log must stay at or below 10000
    // entries and still end with that last command, so the oldest entries are the ones dropped.
    for (int i = 0; i < 50000; ++i) drive.Execute(poll);
    ScsiRequest last;
    last.Cdb = {0x1B};
    drive.Execute(last);
    const std::vector<SimCommand> log = drive.Log();
    EXPECT_LE(log.size(), 10000u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().Cdb[0], 0x1B);  // the newest are kept
    InstallDriveBus(nullptr);
}

TEST(Profiles, NoneIsAMachineWithoutDrivesAndAnEmptyValueIsAnError) {
    // The word none gives a bus with no drives, not an error.
    const SimulationSetup none = InstallSimulation("none");
    ASSERT_TRUE(none.Bus);
    EXPECT_EQ(CurrentDriveBus().get(), none.Bus.get());
    EXPECT_TRUE(CurrentDriveBus()->ListCdRoots().empty());
    InstallDriveBus(nullptr);

    {
        // A set but empty VELKOR_SIMULATE is an error that mentions it is empty. An unset variable
        // means no simulation at all: no bus and an empty error.
        test::ScopedEnv empty("VELKOR_SIMULATE", "");
        const SimulationSetup setup = InstallSimulationFromEnvironment();
        EXPECT_FALSE(setup.Bus);
        EXPECT_NE(setup.Error.find("empty"), std::string::npos);
    }
    test::ScopedEnv unset("VELKOR_SIMULATE", nullptr);
    const SimulationSetup setup = InstallSimulationFromEnvironment();
    EXPECT_FALSE(setup.Bus);
    EXPECT_TRUE(setup.Error.empty());
}

}  // namespace
}  // namespace velkor
