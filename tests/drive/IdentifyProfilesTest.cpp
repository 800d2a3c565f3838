// Disc and drive identification over the simulated drive and disc profiles.
#include <gtest/gtest.h>

#include "drive/IdentifyParser.h"
#include "sim/SimReplies.h"
#include "support/SimDriveFixture.h"

namespace velkor {
namespace {

using Identify = SimDriveFixture;

struct DriveCase {
    const char* drive;
    uint8_t type;
    bool writesCdr;
};

TEST_F(Identify, DiscoveryStoresEachDrivesTypeAndCdrWriting) {
    const DriveCase cases[] = {{"cdrom", 1, false}, {"dvdrom", 2, false},   {"cdrw", 3, true},    {"combo", 4, true},
                               {"dvdwriter", 11, true}, {"dvdminus", 10, true}, {"novendor", 9, true}};
    int host = 0;
    for (const auto& c : cases) machine_->AddDrive("/dev/sr" + std::to_string(host), ScsiAddress{host++, 0, 0, 0},
                                                  *DriveProfile(c.drive), *DiscProfile("none"));
    AtapiDevice device(InterfaceMode::PassThrough);
    ASSERT_EQ(device.GetDriveCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].drive);
        const DriveEntry& e = device.Drives[i];
        EXPECT_EQ(e.TypeCode, cases[i].type);
        EXPECT_STREQ(e.TypeName, AtapiDevice::DriveTypeName(cases[i].type));
        EXPECT_EQ(e.WritesCdr, cases[i].writesCdr ? 1 : 0);
        EXPECT_STREQ(e.VendorId, "VELKOR  ");
        EXPECT_EQ(std::string(e.VendorProduct, 8), "VELKOR  ");
        EXPECT_EQ(std::string(e.VendorProduct + 8, 16), std::string(e.ProductId));
    }
}

TEST_F(Identify, ProfileListsGiveTheWriterKinds) {
    struct Case {
        std::vector<uint16_t> profiles;
        uint8_t type;
    } const cases[] = {
        {{0x11, 0x10, 0x08}, 5},
        {{0x1B, 0x10}, 6},
        {{0x13, 0x14, 0x10}, 8},   // restricted overwrite is what counts
        {{0x14, 0x10}, 4},         // sequential DVD-RW alone is no writer kind
        {{0x11, 0x1B}, 4},         // sum 5
        {{0x1A, 0x10}, 4},         // DVD+RW alone
        {{0x1A, 0x1B}, 9},
        {{0x11, 0x13}, 10},
        {{0x11, 0x13, 0x1A, 0x1B}, 11},
    };
    for (const auto& c : cases) {
        DriveModel m = *DriveProfile("dvdwriter");
        m.Capabilities.Profiles = c.profiles;
        SimMachine machine;
        machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, m, *DiscProfile("none"));
        AtapiDevice device(InterfaceMode::PassThrough);
        EXPECT_EQ(device.Drives[0].TypeCode, c.type) << testing::PrintToString(c.profiles);
    }
}

TEST_F(Identify, DriveTypeFailures) {
    Use("dvdwriter", "none");
    drive_->AddFault(SimFault::SenseAt(0x46, 1, 0x05, 0x20, 0x00));
    EXPECT_EQ(device_->GetDriveType(), drive_type::Combo);  // no profile list
    drive_->AddFault(SimFault::SenseAt(0x5A, 1, 0x05, 0x24, 0x00));
    EXPECT_EQ(device_->GetDriveType(), drive_type::Unknown);  // no capabilities page
    // A page cut before its capability bytes was not read either.
    drive_->AddFault(SimFault::ShortAnswerAt(0x5A, 1, 11));
    EXPECT_EQ(device_->GetDriveType(), drive_type::Unknown);
}

struct DiscCase {
    const char* drive;
    const char* disc;
    uint8_t type;
    uint8_t bookType;  // GetBookTypeCode
    uint8_t layers;
    bool blank;
    bool complete;
    bool formatted;
    uint32_t leadIn;
    uint32_t leadOut;
    uint8_t material;
    const char* maker;
    const char* mediaId;  // GetMediaIDText
};

// What each profile must give, worked out from the identification rules and the profiles'
// recorded values (ATIP lead-in, ids, states).
const DiscCase kDiscs[] = {
    // drive        disc               type book lay blank  compl  fmt    lead-in  lead-out mat maker
    {"dvdwriter", "none", 0, 0, 0, false, false, false, 0, 0, 0, "", ""},
    {"dvdwriter", "open", 0, 0, 0, false, false, false, 0, 0, 0, "", ""},
    // A pressed CD: no ATIP, so the times come from the disc information (FF FF FF).
    {"dvdwriter", "cd-rom", 2, 1, 0, false, true, false, 2575755, 2575755, 2, "Unknown Manufacturer", ""},
    {"cdrom", "cd-rom", 2, 1, 0, false, true, false, 2575755, 2575755, 2, "Unknown Manufacturer", ""},
    {"dvdwriter", "cdr-blank", 4, 1, 0, true, false, false, 972401, 795974, 1, "Taiyo Yuden Company Limited", ""},
    {"dvdwriter", "cdr", 5, 1, 0, false, true, false, 972666, 795974, 2, "CMC Magnetics Corporation", ""},
    {"cdrw", "cdr-ritek", 10, 1, 0, false, false, false, 973100, 795974, 1, "RiTEK Corporation", ""},
    {"dvdwriter", "cdr-multisession", 3, 1, 0, false, false, false, 973423, 795974, 1,
     "Mitsubishi Chemicals Corporation", ""},
    {"combo", "cdr-lead", 7, 1, 0, true, false, false, 972654, 795974, 1, "Lead Data Inc.", ""},
    {"combo", "cdr-lead55", 8, 1, 0, true, false, false, 972655, 795974, 2, "Lead Data Inc.", ""},
    {"dvdrom", "cdr-unknown", 9, 1, 0, true, false, false, 950000, 795974, 1, "Unknown Manufacturer", ""},
    {"cdrw", "cdrw-blank", 11, 1, 0, true, false, false, 972700, 795974, 3, "Ricoh Company Limited", ""},
    {"cdrw", "cdrw", 11, 1, 0, false, true, false, 972700, 795974, 3, "Ricoh Company Limited", ""},
    {"dvdwriter", "cdrw-hs", 12, 1, 0, true, false, false, 973424, 795974, 3, "Mitsubishi Chemicals Corporation", ""},
    {"dvdwriter", "cdrw-us", 13, 1, 0, true, false, false, 972310, 795974, 3, "Doremi Media Co.,Ltd.", ""},
    {"dvdwriter", "cdrw-us32", 14, 1, 0, false, true, false, 972310, 795974, 3, "Doremi Media Co.,Ltd.", ""},
    {"dvdwriter", "cdrw-odd", 1, 1, 0, true, false, false, 972700, 795974, 0, "", ""},
    {"dvdwriter", "dvd-rom", 15, 15, 2, false, true, false, 2575755, 2575755, 0, "", ""},
    {"dvdwriter", "dvd-ram", 16, 16, 1, false, true, false, 2575755, 2575755, 0, "", ""},
    {"dvdwriter", "dvd-r-blank", 17, 17, 1, true, false, false, 2575755, 2575755, 0, "CMC Magnetics Corporation",
     "CMC MAG. AE1"},
    {"dvdwriter", "dvd-r", 17, 17, 1, false, true, false, 2575755, 2575755, 0, "Mitsubishi Chemical Corporation",
     "MCC 03RG20"},
    {"dvdwriter", "dvd-rw", 18, 18, 1, false, true, true, 2575755, 2575755, 0, "RiTEK Corporation", "RITEKW04"},
    {"dvdminus", "dvd-rw-seq", 18, 18, 1, true, false, false, 2575755, 2575755, 0, "RiTEK Corporation", "RITEKW04"},
    {"dvdwriter", "dvd-rw-packet", 18, 18, 1, false, false, true, 2575755, 2575755, 0,
     "Mitsubishi Chemical Corporation", "MCC 01RW11n9"},
    {"dvdwriter", "dvd+rw", 19, 19, 1, false, true, true, 2575755, 2575755, 0, "Ricoh Company Limited", "RICOHJPNW11"},
    // Not formatted, yet the structure of a DVD+RW reads, which counts as formatted.
    {"dvdwriter", "dvd+rw-blank", 19, 19, 1, true, false, true, 2575755, 2575755, 0, "Ricoh Company Limited",
     "RICOHJPNW11"},
    {"dvdwriter", "dvd+r-blank", 20, 20, 1, true, false, false, 2575755, 2575755, 0, "Taiyo Yuden Company Limited",
     "YUDEN000T02"},
    {"dvdwriter", "dvd+r", 20, 20, 1, false, false, false, 2575755, 2575755, 0, "Mitsubishi Chemical Corporation",
     "MCC004"},
    // A lower-case id is found once upper-cased.
    {"dvdwriter", "dvd+r-closed", 20, 20, 1, false, true, false, 2575755, 2575755, 0, "Ricoh Company Limited",
     "ricohjpnR02"},
    // Book type set to DVD-ROM: the profile still says DVD+R, the book type alone does not.
    {"dvdwriter", "dvd+r-rom", 20, 15, 1, false, true, false, 2575755, 2575755, 0, "Ricoh Company Limited",
     "RICOHJPNR02"},
    {"dvdwriter", "dvd+r-dl", 21, 21, 2, true, false, false, 2575755, 2575755, 0, "Mitsubishi Chemical Corporation",
     "MKM001"},
    // A reader reports every DVD as DVD-ROM; the maker comes from the disc's own ids.
    {"dvdrom", "dvd+r", 15, 20, 1, false, false, false, 2575755, 2575755, 0, "Mitsubishi Chemical Corporation", ""},
    {"dvdrom", "dvd+r-rom", 15, 15, 1, false, true, false, 2575755, 2575755, 0, "Ricoh Company Limited", ""},
    {"dvdrom", "dvd-r", 15, 17, 1, false, true, false, 2575755, 2575755, 0, "Mitsubishi Chemical Corporation",
     "MCC 03RG20"},
    // Without the vendor media id the ids come from the physical format.
    {"novendor", "dvd+r", 20, 20, 1, false, false, false, 2575755, 2575755, 0, "Mitsubishi Chemical Corporation",
     "MCC004"},
    // A drive that reads a DVD+RW as a DVD-ROM: the format type is reserved in the current
    // capacity descriptor, so nothing says formatted.
    {"combo", "dvd+rw", 15, 19, 1, false, true, false, 2575755, 2575755, 0, "Ricoh Company Limited", ""},
};

TEST_F(Identify, EachProfileGivesWhatTheRulesPrescribe) {
    for (const DiscCase& c : kDiscs) {
        SCOPED_TRACE(std::string(c.drive) + " with " + c.disc);
        SimMachine machine;
        machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile(c.drive), *DiscProfile(c.disc));
        AtapiDevice d(InterfaceMode::PassThrough);
        ASSERT_TRUE(d.SelectDrive(0));
        EXPECT_EQ(d.GetDiscType(), c.type);
        EXPECT_EQ(d.GetBookTypeCode(), c.bookType);
        EXPECT_EQ(d.GetLayerCount(), c.layers);
        EXPECT_EQ(d.IsDiscBlank(), c.blank);
        EXPECT_EQ(d.IsDiscComplete(), c.complete);
        EXPECT_EQ(d.IsFormatted(), c.formatted);
        EXPECT_EQ(d.GetATIPTime(1), c.leadIn);
        EXPECT_EQ(d.GetATIPTime(0), c.leadOut);
        EXPECT_EQ(d.GetDiscMaterial(disc_type::Detect), c.material);
        EXPECT_STREQ(d.GetManufacturer(disc_type::Detect), c.maker);
        if (c.type >= disc_type::DvdRom) {
            EXPECT_EQ(d.GetMediaIDText(disc_type::Detect), c.mediaId);
        }
    }
}

TEST_F(Identify, EmptyTrayEndsBeforeAnyDiscCommand) {
    Use("dvdwriter", "open");
    EXPECT_EQ(device_->GetDiscType(), disc_type::NoMedium);
    EXPECT_TRUE(device_->SenseIs(0x02, 0x3A, 0x02));
    EXPECT_EQ(drive_->CountOf(0xAD), 0);
    EXPECT_EQ(drive_->CountOf(0x43), 0);
}

TEST_F(Identify, PressedCdInACdRomDriveNeedsNoConfiguration) {
    Use("cdrom", "cd-rom");
    EXPECT_EQ(device_->GetDiscType(), disc_type::CdRom);
    EXPECT_EQ(drive_->CountOf(0x46), 0);
}

TEST_F(Identify, PressedCdInAWriterFollowsItsProfile) {
    Use("dvdwriter", "cd-rom");
    EXPECT_EQ(device_->GetDiscType(), disc_type::CdRom);
    SimFault noConfiguration = SimFault::SenseAt(0x46, 1, 0x05, 0x20, 0x00);
    noConfiguration.Times = 100;
    drive_->AddFault(noConfiguration);
    EXPECT_EQ(device_->GetDiscType(), disc_type::Unknown);
}

// A drive that reads READ TOC's format from byte 9 (QEMU's ATAPI drive) answers the ATIP
// request with its table of contents. That is no ATIP: every query reads the disc as a drive
// reads it that answers no ATIP, and the disc's kind comes from the drive's current profile.
TEST_F(Identify, ATableOfContentsAnsweredForTheAtipIsNoAtip) {
    struct Seen {
        uint8_t type;
        uint32_t leadIn, leadOut, length, tracks;
        uint8_t material;
        std::string maker;
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [this] {
        AtapiDevice& d = *device_;
        return Seen{d.GetDiscType(), d.GetATIPTime(1), d.GetATIPTime(0), d.GetCDLength(), d.GetTrackCount(),
                    d.GetDiscMaterial(disc_type::Detect), d.GetManufacturer(disc_type::Detect)};
    };
    struct Case {
        const char* drive;
        const char* disc;
        uint8_t type;
    } const cases[] = {
        {"dvdrom", "cd-rom", disc_type::CdRom},  // the reader QEMU's drive is
        {"dvdwriter", "cd-rom", disc_type::CdRom},
        {"dvdwriter", "cdr", 5},              // CD-R by the writer's profile
        {"dvdrom", "cdr", disc_type::CdRom},  // a reader's profile calls it a CD-ROM
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drive) + " with " + c.disc);
        DriveModel drive = DriveNamed(c.drive);
        drive.TocFormatInByte9 = true;
        Use(drive, DiscNamed(c.disc));
        const Seen withToc = seen();
        EXPECT_EQ(withToc.type, c.type);
        // The same disc and drive where the ATIP request fails.
        Use(c.drive, c.disc);
        drive_->AddFault(SimFault::SenseTimes(0x43, 1, SimFault::kForever, 0x05, 0x24, 0x00).On(-1, 0x04));
        EXPECT_EQ(withToc, seen());
    }

    // A real ATIP still gives the disc's kind, on the same drive reading the format from byte 2.
    Use("dvdrom", "cdr-blank");
    EXPECT_EQ(device_->GetDiscType(), 4);
    Use("dvdwriter", "cdrw-hs");
    EXPECT_EQ(device_->GetDiscType(), 12);
}

TEST_F(Identify, StructureThatIsNotADvdsGoesTheCdWay) {
    DiscModel disc = *DiscProfile("dvd-rom");
    disc.DataAreaStart = 0x040000;  // byte 9 reads 4
    Use(*DriveProfile("dvdwriter"), disc);
    EXPECT_EQ(device_->GetDiscType(), disc_type::DvdRom);  // from the profile, after the ATIP was asked
    EXPECT_EQ(drive_->CountOf(0x43), 1);
    EXPECT_EQ(device_->GetBookTypeCode(), disc_type::Unknown);
}

TEST_F(Identify, UnknownBookTypeAndTooShortStructure) {
    DiscModel disc = *DiscProfile("dvd+r");
    disc.BookType = 15;
    Use(*DriveProfile("dvdwriter"), disc);
    EXPECT_EQ(device_->GetBookTypeCode(), disc_type::Unknown);
    EXPECT_EQ(device_->GetDiscType(), disc_type::DvdPlusR);  // the profile decides

    // Fewer than 4 bytes of structure: unknown unless the profile says more.
    SimFault shortStructure = SimFault::ShortAnswerAt(0xAD, 1, 3);
    drive_->AddFault(shortStructure);
    SimFault noConfiguration = SimFault::SenseAt(0x46, 1, 0x05, 0x20, 0x00);
    noConfiguration.Times = 100;
    drive_->AddFault(noConfiguration);
    EXPECT_EQ(device_->GetDiscType(), disc_type::Unknown);
}

TEST_F(Identify, MrwAndTexts) {
    DiscModel disc = *DiscProfile("cdrw");
    disc.FormatDescriptorType = 2;
    Use(*DriveProfile("cdrw"), disc);
    EXPECT_FALSE(device_->IsMRWFormatted());  // the bits it reads are reserved: a drive leaves them 0
    // A drive that puts the format type there (24h: Mount Rainier) is believed.
    drive_->Handle(0x23, [](SimDrive&, const ScsiRequest& request) {
        const std::vector<uint8_t> list{0, 0, 0, 8, 0, 5, 0x7D, 0xD9, 0x24 << 2 | 2, 0, 8, 0};
        return sim_reply::Data(request, list, request.Cdb[7] << 8 | request.Cdb[8]);
    });
    EXPECT_TRUE(device_->IsMRWFormatted());
    EXPECT_TRUE(device_->IsFormatted());
    EXPECT_EQ(device_->GetLeadInText(), "97:27:00");
    EXPECT_EQ(device_->GetLeadOutText(), "79:59:74");
}

// The id queries take the vendor media id under different conditions; what each gives for the
// recordable DVD+ discs on a writer with and without the vendor command.
TEST_F(Identify, MediaIdsOfDvdPlusDiscs) {
    Use("dvdwriter", "dvd+r-blank");  // drive type 11
    EXPECT_EQ(device_->GetDVDManufacturerID(), "YUDEN000");
    EXPECT_EQ(device_->GetDVDMediaTypeID(), "T02");        // vendor id bytes 8-11
    EXPECT_EQ(device_->GetDVDMediaID12(), "YUDEN000T02");  // vendor id bytes 0-11
    drive_->LoadDisc(*DiscProfile("dvd+r-dl"));
    EXPECT_EQ(device_->GetDVDMediaID12(), "MKM");  // the id's NUL padding ends the text
    drive_->LoadDisc(*DiscProfile("dvd+rw"));
    EXPECT_EQ(device_->GetDVDMediaTypeID(), "W11\x01");  // from the physical format for a DVD+RW
    EXPECT_EQ(device_->GetMediaIDText(disc_type::Detect), "RICOHJPNW11");
    EXPECT_GT(drive_->CountOf(0xDF), 0);
    // The same ids as bytes, the revision too; and the format state a blank one differs in.
    const PlusMediaId rw{{'R', 'I', 'C', 'O', 'H', 'J', 'P', 'N'}, {'W', '1', '1'}, 0x01};
    EXPECT_EQ(device_->GetDVDPlusMediaID(), rw);
    EXPECT_EQ(device_->GetCapacityDescriptorType(), 2);
    drive_->LoadDisc(*DiscProfile("dvd+rw-blank"));
    EXPECT_EQ(device_->GetDVDPlusMediaID(), rw);
    EXPECT_EQ(device_->GetCapacityDescriptorType(), 1);

    // Without the vendor command every id comes from the disc's structures.
    SimMachine machine;
    machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("novendor"), *DiscProfile("dvd+r-blank"));
    AtapiDevice device(InterfaceMode::PassThrough);
    ASSERT_TRUE(device.SelectDrive(0));
    EXPECT_EQ(device.GetDVDManufacturerID(), "YUDEN000");
    EXPECT_EQ(device.GetDVDMediaTypeID(), "T02");
    EXPECT_EQ(device.GetDVDMediaID12(), "");  // no pre-recorded id on a DVD+R
}

TEST_F(Identify, InquiryOfZerosIsAskedTenTimes) {
    auto drive = machine_->AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), *DiscProfile("none"));
    drive->Handle(0x12, [](SimDrive&, const ScsiRequest& r) {
        const std::vector<uint8_t> zeros(96, 0);
        return SimAnswer::Good(SimDrive::Reply(r, zeros.data(), zeros.size()));
    });
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_EQ(drive->CountOf(0x12), 10);
    EXPECT_STREQ(device.Drives[0].VendorId, "");
    EXPECT_EQ(device.Drives[0].TypeCode, drive_type::DvdDual);  // still in the table, typed
}

}  // namespace
}  // namespace velkor
