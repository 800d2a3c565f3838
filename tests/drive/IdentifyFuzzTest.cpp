// The identification queries against answers of random bytes and random or cut lengths. A
// drive's answer is outside input: nothing may read past it (the sanitizer build checks the
// buffers), every result stays in its range, and bytes past what the drive moved change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {
namespace {

// Every value the identification queries produce, gathered so that two runs can be compared in one
// step.
struct Results {
    uint8_t Drive = 0, Disc = 0, Book = 0, Layers = 0, Material = 0;
    bool Inquiry = false, Blank = false, Complete = false, Formatted = false, Mrw = false, Cdr = false;
    uint32_t LeadIn = 0, LeadOut = 0;
    std::string Vendor, Product, LeadInText, Mfr, Type, Id12, MediaText, Maker;

    // Tie lists all 21 fields. A field added to Results but not to Tie is ignored by operator==.
    auto Tie() const {
        return std::tie(Drive, Disc, Book, Layers, Material, Inquiry, Blank, Complete, Formatted, Mrw, Cdr, LeadIn,
                        LeadOut, Vendor, Product, LeadInText, Mfr, Type, Id12, MediaText, Maker);
    }
    bool operator==(const Results& o) const { return Tie() == o.Tie(); }
};

// ReadInquiry runs first, and Vendor and Product are copied after it. A null manufacturer is
// recorded as "(null)", so the comparison still works after the EXPECT fails.
Results RunAll(AtapiDevice& d) {
    Results r;
    r.Inquiry = d.ReadInquiry();
    r.Vendor = d.Vendor;
    r.Product = d.Product;
    r.Drive = d.GetDriveType();
    r.Disc = d.GetDiscType();
    r.Book = d.GetBookTypeCode();
    r.Layers = d.GetLayerCount();
    r.Blank = d.IsDiscBlank();
    r.Complete = d.IsDiscComplete();
    r.Formatted = d.IsFormatted();
    r.Mrw = d.IsMRWFormatted();
    r.Cdr = d.CanWriteCDR();
    r.LeadIn = d.GetATIPTime(1);
    r.LeadOut = d.GetATIPTime(0);
    r.LeadInText = d.GetLeadInText();
    r.Material = d.GetDiscMaterial(disc_type::Detect);
    r.Mfr = d.GetDVDManufacturerID();
    r.Type = d.GetDVDMediaTypeID();
    r.Id12 = d.GetDVDMediaID12();
    r.MediaText = d.GetMediaIDText(disc_type::Detect);
    const char* maker = d.GetManufacturer(disc_type::Detect);
    EXPECT_NE(maker, nullptr);
    r.Maker = maker ? maker : "(null)";
    return r;
}

// Drive is at most 11 but never 7. Book is 0, 1 or 15-21, and the lead-in time is at most 2575755.
// Each string is capped at its field width, for example Vendor at 8 and Product at 16 characters.
void ExpectInRange(const Results& r) {
    EXPECT_LE(r.Drive, 11);
    EXPECT_NE(r.Drive, 7);
    EXPECT_LE(r.Disc, 21);
    EXPECT_TRUE(r.Book <= 1 || (r.Book >= 15 && r.Book <= 21)) << int(r.Book);
    EXPECT_LE(r.Layers, 4);
    EXPECT_LE(r.Material, 3);
    EXPECT_LE(r.LeadIn, 2575755u);
    EXPECT_LE(r.LeadInText.size(), 8u);
    EXPECT_LE(r.Vendor.size(), 8u);
    EXPECT_LE(r.Product.size(), 16u);
    EXPECT_LE(r.Mfr.size(), 8u);
    EXPECT_LE(r.Type.size(), 4u);
    EXPECT_LE(r.Id12.size(), 12u);
    EXPECT_LE(r.MediaText.size(), 12u);
}

const std::pair<const char*, const char*> kSetups[] = {
    {"dvdwriter", "dvd+r-dl"}, {"dvdwriter", "dvd-r"}, {"cdrw", "cdr-blank"}, {"novendor", "dvd+rw"},
    {"dvdrom", "cd-rom"},      {"cdrom", "cd-rom"},
};

// A fresh machine is built for each run, so no state carries over between runs. The fault is added
// only after SelectDrive succeeds, so it affects only the queries in RunAll. The profile names
// must exist, because their results are dereferenced.
Results RunWithFault(const char* driveName, const char* discName, const SimFault& fault) {
    SimMachine machine;
    auto drive = machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile(driveName), *DiscProfile(discName));
    AtapiDevice device(InterfaceMode::PassThrough);
    EXPECT_TRUE(device.SelectDrive(0));
    drive->AddFault(fault);
    return RunAll(device);
}

TEST(IdentifyFuzz, RandomAnswersStayInRangeAndBytesPastTheAnswerChangeNothing) {
    // 40 seeds for each of the six setups, with the seed multiplied by 7919 to spread the fault's
    // seeds. The fault's count of 1 << 20 applies it to many answers in each run.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (const auto& [driveName, discName] : kSetups) {
            SCOPED_TRACE(testing::Message() << driveName << ":" << discName << " seed " << seed);
            SimFault garbage = SimFault::GarbageTimes(1 << 20, seed * 7919);
            const Results noisy = RunWithFault(driveName, discName, garbage);
            ExpectInRange(noisy);
            // The same answers with zeros where the drive moved nothing.
            garbage.ZeroTail = true;
            const Results clean = RunWithFault(driveName, discName, garbage);
            EXPECT_TRUE(noisy == clean);
        }
    }
}

TEST(IdentifyFuzz, CutAnswersStayInRange) {
    const uint32_t cuts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20,
                             22, 23, 24, 25, 27, 29, 30, 31, 33, 34, 35, 36, 40, 52};
    for (uint32_t cut : cuts) {
        for (const auto& [driveName, discName] : kSetups) {
            SCOPED_TRACE(testing::Message() << driveName << ":" << discName << " cut at " << cut);
            SimFault shortAnswers = SimFault::ShortAnswerAt(-1, 1, cut);
            // The count is raised to 1 << 20, so that every answer in the run is cut.
            shortAnswers.Times = 1 << 20;
            ExpectInRange(RunWithFault(driveName, discName, shortAnswers));
        }
    }
}

TEST(IdentifyFuzz, ParsersTakeAnyBytes) {
    // Every reader over every prefix of a buffer of extreme values.
    std::vector<uint8_t> bytes(300);
    for (int fill : {0x00, 0xFF, 0x80, 0x7F}) {
        std::fill(bytes.begin(), bytes.end(), static_cast<uint8_t>(fill));
        // Every prefix length from 0 to 300 is tried for each of the four fills, including the
        // empty view.
        for (size_t n = 0; n <= bytes.size(); ++n) {
            const AnswerView v(bytes.data(), n);
            (void)inquiry::Announced(v);
            (void)capabilities::ReadsDvd(capabilities::Announced(v));
            // ProfileSum must stay at 15 or below, whatever the bytes.
            EXPECT_LE(configuration::ProfileSum(configuration::Announced(v)), 15u);
            (void)configuration::CurrentProfile(configuration::Announced(v));
            (void)physical_format::LayerCount(v.Announced16());
            (void)atip::MsfTimes(atip::Checked(v));
            (void)disc_info_times::Times(v.Announced16());
        }
    }
}

}  // namespace
}  // namespace velkor
