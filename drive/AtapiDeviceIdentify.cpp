// Identifying the drives and discs: INQUIRY and the identification pass at the end of
// discovery, drive and disc type, book type, layers, recording and format state, ATIP times,
// dye, media ids and the disc's maker.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "drive/AtapiDevice.h"
#include "drive/CapacityParser.h"
#include "drive/CdrMakerTable.h"
#include "drive/DiscTypeNames.h"
#include "drive/DriveTypeNames.h"
#include "drive/DvdMakerTable.h"
#include "drive/IdentifyParser.h"

namespace velkor {

namespace {

// INQUIRY answer length asked for: the copied fields run from offset 8 up to the vendor-specific
// field at 36, and all must fit inside it.
constexpr uint32_t kInquiryLength = 96;
// A drive can refuse its first INQUIRYs, so IdentifyDrives asks up to this many times before it
// leaves the ids empty.
constexpr int kInquiryAttempts = 10;
constexpr uint8_t kCapabilitiesPage = 0x2A;
constexpr uint32_t kCapabilitiesLength = 42;
constexpr uint32_t kConfigurationLength = 204;
constexpr uint32_t kProfileListLength = 248;
constexpr uint32_t kStructureProbeLength = 16;
constexpr uint32_t kAtipProbeLength = 24;
constexpr uint32_t kAtipLength = 256;
constexpr uint32_t kDiscInfoLength = 32;
constexpr uint32_t kMediaIdLength = 12;
constexpr uint8_t kPhysicalFormat = 0x00;
constexpr uint8_t kPrerecordedInfo = 0x0E;
// Seconds that WaitReady may spend before the disc type or book type is probed.
constexpr int kDiscTypeReadySeconds = 120;
constexpr int kManufacturerReadySeconds = 60;
constexpr uint8_t kNotReady = 0x02;
constexpr uint8_t kMediumNotPresent = 0x3A;

// Characters of the answer from pos, at most n, up to the first NUL: the ids are fixed-width
// fields that a NUL may end early. Bytes the answer does not hold end the text too.
std::string Text(AnswerView answer, size_t pos, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        // An empty optional means the position lies beyond the answer.
        const auto c = answer.U8(pos + i);
        if (!c || *c == 0) break;
        text.push_back(static_cast<char>(*c));
    }
    return text;
}

// Without blanks and control characters at either end.
std::string Trim(const std::string& text) {
    const auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto first = std::find_if(text.begin(), text.end(), keep);
    // base() points one past the last kept character; when nothing is kept it equals begin() while
    // first equals end(), so the test below yields an empty string.
    const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
    return first < last ? std::string(first, last) : std::string();
}

// Copies N-1 bytes from pos and always ends the field with a NUL; bytes outside the answer become
// zeros, so a char[9] field gets bytes pos to pos+7 and then a terminator.
template <size_t N>
void CopyField(char (&to)[N], AnswerView answer, size_t pos) {
    for (size_t i = 0; i + 1 < N; ++i) to[i] = static_cast<char>(answer.U8(pos + i).value_or(0));
    to[N - 1] = 0;
}

}  // namespace

// The four fields are cleared first so that a failed INQUIRY leaves them empty, not stale; the
// result is true only when the vendor or product bytes (8 to 31) hold something.
bool AtapiDevice::ReadInquiry() {
    std::memset(Vendor, 0, sizeof Vendor);
    std::memset(Product, 0, sizeof Product);
    std::memset(Revision, 0, sizeof Revision);
    std::memset(VendorSpecific, 0, sizeof VendorSpecific);
    if (!Inquiry(0, 0, 0, kInquiryLength, 0)) return false;
    // What lies beyond the answer is not the drive's: it reads as zeros.
    const AnswerView answer = inquiry::Announced(LastAnswer(kInquiryLength));
    CopyField(Vendor, answer, 8);
    CopyField(Product, answer, 16);
    CopyField(Revision, answer, 32);
    CopyField(VendorSpecific, answer, 36);
    for (size_t i = 8; i < 32; ++i)
        if (answer.U8(i).value_or(0) != 0) return true;
    return false;
}

// Walks the drive table until the first entry that is not present; each drive is selected, closed
// again at the end, and gets its capability and type even when no INQUIRY succeeded.
void AtapiDevice::IdentifyDrives() {
    for (int j = 0; j < kMaxDrives && Drives[j].Present; ++j) {
        SelectDrive(static_cast<int16_t>(j));
        WaitNoUnitAttention();
        bool identified = false;
        for (int attempt = 0; attempt < kInquiryAttempts && !identified; ++attempt) identified = ReadInquiry();
        DriveEntry& entry = Drives[j];
        if (identified) {
            // Cleared first so that whatever follows the 8 vendor and 16 product bytes stays zero.
            std::memset(entry.VendorProduct, 0, sizeof entry.VendorProduct);
            std::memcpy(entry.Revision, Revision, sizeof entry.Revision);
            std::memcpy(entry.VendorId, Vendor, sizeof entry.VendorId);
            std::memcpy(entry.ProductId, Product, sizeof entry.ProductId);
            std::memcpy(entry.VendorSpecific, VendorSpecific, sizeof entry.VendorSpecific);
            std::memcpy(entry.VendorProduct, Vendor, 8);
            std::memcpy(entry.VendorProduct + 8, Product, 16);
        }
        entry.WritesCdr = CanWriteCDR() ? 1 : 0;
        SetDriveType(j);
        CloseDrive();
    }
}

// A failed or short capabilities page gives Unknown; the profile list is read only when the drive
// reads DVD and writes both CD-R and CD-RW.
uint8_t AtapiDevice::GetDriveType() {
    WaitNoUnitAttention();
    if (!ModeSense10(0, 0, kCapabilitiesPage, kCapabilitiesLength, 0)) return drive_type::Unknown;
    const AnswerView page = capabilities::Announced(LastAnswer(kCapabilitiesLength));
    const auto dvd = capabilities::ReadsDvd(page);
    const auto cdr = capabilities::WritesCdR(page);
    const auto cdrw = capabilities::WritesCdRw(page);
    // A page too short to hold the capability bytes is a page that could not be read.
    if (!dvd || !cdr || !cdrw) return drive_type::Unknown;
    // Example: a DVD reader that writes CD-RW but not CD-R falls past these three checks and goes
    // on to the profile list.
    if (!*cdr && !*dvd) return drive_type::CdRom;
    if (*dvd && !*cdrw) return drive_type::DvdRom;
    if (*cdrw && !*dvd) return drive_type::CdRw;
    // A drive with every capability that cannot report profiles counts as Combo.
    if (!GetConfiguration(2, 0, kProfileListLength, 0)) return drive_type::Combo;
    return DriveTypeFromProfileSum(configuration::ProfileSum(configuration::Announced(LastAnswer(kProfileListLength))));
}

// Only indexes 0 to kMaxDrives-1 are accepted; the drive currently selected is the one asked,
// whatever i says.
bool AtapiDevice::SetDriveType(int i) {
    if (i < 0 || i >= kMaxDrives) return false;
    const uint8_t code = GetDriveType();
    Drives[i].TypeCode = code;
    Drives[i].TypeName = velkor::DriveTypeName(code);
    return true;
}

// A page too short to hold the CD-R bit reads as false.
bool AtapiDevice::CanWriteCDR() {
    if (!ModeSense10(0, 0, kCapabilitiesPage, kCapabilitiesLength, 0)) return false;
    return capabilities::WritesCdR(capabilities::Announced(LastAnswer(kCapabilitiesLength))).value_or(false);
}

// Order of tests: no medium, then the DVD physical format, then the ATIP, then the current
// profile; each branch that returns hands its fallback to byProfile.
uint8_t AtapiDevice::GetDiscType() {
    WaitReady(kDiscTypeReadySeconds);
    if (SenseKeyAscIs(kNotReady, kMediumNotPresent)) return disc_type::NoMedium;
    const uint8_t drive = GetDriveType();

    // The current profile decides where the drive has one the mapping knows.
    const auto byProfile = [this](uint8_t otherwise) {
        if (!GetConfiguration(0, 0, kConfigurationLength, 0)) return otherwise;
        const auto profile = configuration::CurrentProfile(configuration::Announced(LastAnswer(kConfigurationLength)));
        if (!profile) return otherwise;
        return DiscTypeFromProfile(*profile).value_or(otherwise);
    };

    if (ReadDVDStructure(0, 0, kPhysicalFormat, kStructureProbeLength, 0, 0)) {
        // Under 4 bytes there is not even a header, so only the profile can decide.
        if (LastCommand.Transferred < 4) return byProfile(disc_type::Unknown);
        const AnswerView format = LastAnswer(kStructureProbeLength).Announced16();
        // Only a structure whose high data-area start byte is 3 counts as a DVD's; its book type
        // is the fallback that a known profile overrides.
        if (physical_format::DataAreaStartHigh(format) == 3)
            return byProfile(DiscTypeFromBookType(*physical_format::BookType(format)));
    }

    // A CD, or a structure that is not a DVD's: the ATIP tells a recordable CD's kind.
    if (ReadTOC(0, 4, 0, kAtipProbeLength, 0)) {
        if (const auto byte6 = atip::DiscTypeByte(atip::Checked(LastAnswer(kAtipProbeLength))))
            return DiscTypeFromAtip(*byte6);
    }
    // A CD-ROM drive is not asked for a profile.
    if (drive == drive_type::CdRom) return disc_type::CdRom;
    return byProfile(disc_type::Unknown);
}

const char* AtapiDevice::GetDiscTypeName() { return velkor::DiscTypeName(GetDiscType()); }

// Same DVD test as GetDiscType, but with no profile or ATIP fallback.
uint8_t AtapiDevice::GetBookTypeCode() {
    WaitReady(kDiscTypeReadySeconds);
    if (SenseKeyAscIs(kNotReady, kMediumNotPresent)) return disc_type::NoMedium;
    if (!ReadDVDStructure(0, 0, kPhysicalFormat, kStructureProbeLength, 0, 0) || LastCommand.Transferred < 4)
        return disc_type::Unknown;
    const AnswerView format = LastAnswer(kStructureProbeLength).Announced16();
    if (physical_format::DataAreaStartHigh(format) != 3) return disc_type::Unknown;
    return DiscTypeFromBookType(*physical_format::BookType(format));
}

// 0 when the structure cannot be read or is too short for the layer field.
uint8_t AtapiDevice::GetLayerCount() {
    if (!ReadDVDStructure(0, 0, kPhysicalFormat, 36, 0, 0)) return 0;
    return physical_format::LayerCount(LastAnswer(36).Announced16()).value_or(0);
}

// A failed read gives false here and in IsDiscBlank, so both false can mean the status is unknown.
bool AtapiDevice::IsDiscComplete() {
    if (!ReadDiscInfo(kDiscInfoLength, 0)) return false;
    return disc_info::DiscStatus(LastAnswer(kDiscInfoLength).Announced16()) == 2;
}

bool AtapiDevice::IsDiscBlank() {
    if (!ReadDiscInfo(kDiscInfoLength, 0)) return false;
    return disc_info::DiscStatus(LastAnswer(kDiscInfoLength).Announced16()) == 0;
}

// A current capacity descriptor of type 2 with a nonzero format type decides first; otherwise only
// DVD+RW and DVD-RW get a further test.
bool AtapiDevice::IsFormatted() {
    const uint8_t code = GetDiscType();
    // Disc codes up to 10 never count as formatted.
    if (code <= 10) return false;
    if (ReadFormatCapacities(12, 0)) {
        const AnswerView list = format_capacities::Announced(LastAnswer(12));
        const auto type = format_capacities::CurrentDescriptorType(list);
        const auto format = format_capacities::CurrentFormatType(list);
        if (type == 2 && format.value_or(0) != 0) return true;
    }
    // For DVD+RW, a readable physical format structure is taken as formatted.
    if (code == disc_type::DvdPlusRw) return ReadDVDStructure(0, 0, kPhysicalFormat, 256, 0, 0);
    if (code == disc_type::DvdMinusRw)
        return ReadTrackInfo(1, 1, 36, 0) && track_info::FixedPacket(LastAnswer(36).Announced16()).value_or(false);
    return false;
}

std::optional<uint8_t> AtapiDevice::GetCapacityDescriptorType() {
    if (!ReadFormatCapacities(12, 0)) return std::nullopt;
    return format_capacities::CurrentDescriptorType(format_capacities::Announced(LastAnswer(12)));
}

// True only when the current format type is 0x24.
bool AtapiDevice::IsMRWFormatted() {
    if (!ReadFormatCapacities(96, 0)) return false;
    return format_capacities::CurrentFormatType(format_capacities::Announced(LastAnswer(96))) == 0x24;
}

// which == 1 gives the lead-in time and any other value the lead-out; 0 when neither the ATIP nor
// the disc information yields times.
uint32_t AtapiDevice::GetATIPTime(int which) {
    std::optional<atip::Times> times;
    if (ReadTOC(1, 4, 0, kAtipLength, 0)) times = atip::MsfTimes(atip::Checked(LastAnswer(kAtipLength)));
    // No ATIP descriptor: the disc information has the last session's lead-in.
    if (!times && ReadDiscInfo(kAtipLength, 0)) times = disc_info_times::Times(LastAnswer(kAtipLength).Announced16());
    if (!times) return 0;
    return which == 1 ? times->LeadIn : times->LeadOut;
}

std::string AtapiDevice::GetLeadInText() { return AtipTimeText(GetATIPTime(1)); }

std::string AtapiDevice::GetLeadOutText() { return AtipTimeText(GetATIPTime(0)); }

// 0 for codes outside the CD range, 3 for CD-RW codes; a recordable CD gets 1 when its lead-in
// time ends in 0 to 4 and 2 when it ends in 5 to 9.
uint8_t AtapiDevice::GetDiscMaterial(uint8_t code) {
    if (code == disc_type::Detect) code = GetDiscType();
    if (code < disc_type::CdRom || code > disc_type::LastCd) return 0;
    if (code >= disc_type::FirstCdRw) return 3;
    return GetATIPTime(1) % 10 < 5 ? 1 : 2;
}

// The vendor media-id read is tried only for drive codes above Combo and disc codes from DvdPlusRw
// on; otherwise 8 characters come from offset 23 of the physical format.
std::string AtapiDevice::GetDVDManufacturerID() {
    const uint8_t drive = GetDriveType();
    const uint8_t disc = GetDiscType();
    if (drive > drive_type::Combo && disc >= disc_type::DvdPlusRw && VendorReadMediaID())
        return Text(LastAnswer(kMediaIdLength), 0, 8);
    if (ReadDVDStructure(0, 0, kPhysicalFormat, 34, 0, 0)) return Text(LastAnswer(34).Announced16(), 23, 8);
    return {};
}

// Unlike the manufacturer id, the vendor read is used for any disc but DVD+RW; the fallback is 4
// characters at offset 31.
std::string AtapiDevice::GetDVDMediaTypeID() {
    const uint8_t drive = GetDriveType();
    const uint8_t disc = GetDiscType();
    if (drive > drive_type::Combo && disc != disc_type::DvdPlusRw && VendorReadMediaID())
        return Text(LastAnswer(kMediaIdLength), 8, 4);
    if (ReadDVDStructure(0, 0, kPhysicalFormat, 36, 0, 0)) return Text(LastAnswer(36).Announced16(), 31, 4);
    return {};
}

// Needs a drive code above DvdMinusRw for the vendor read; the fallback joins two halves of the
// pre-recorded information.
std::string AtapiDevice::GetDVDMediaID12() {
    const uint8_t drive = GetDriveType();
    const uint8_t disc = GetDiscType();
    if (drive > drive_type::DvdMinusRw && disc >= disc_type::DvdPlusRw && VendorReadMediaID())
        return Text(LastAnswer(kMediaIdLength), 0, 12);
    if (!ReadDVDStructure(0, 0, kPrerecordedInfo, 48, 0, 0)) return {};
    // The two six-character halves, as one 12-character field.
    const AnswerView answer = LastAnswer(48).Announced16();
    // Bytes 21 to 26 and 29 to 34 are joined; Text stops at the first NUL, so a zero in the first
    // half hides the second.
    std::array<uint8_t, 12> id{};
    for (size_t i = 0; i < 6; ++i) {
        id[i] = answer.U8(21 + i).value_or(0);
        id[6 + i] = answer.U8(29 + i).value_or(0);
    }
    return Text(AnswerView(id.data(), id.size()), 0, 12);
}

// nullopt when the structure cannot be read.
std::optional<PlusMediaId> AtapiDevice::GetDVDPlusMediaID() {
    if (!ReadDVDStructure(0, 0, kPhysicalFormat, 36, 0, 0)) return std::nullopt;
    return physical_format::PlusIds(LastAnswer(36).Announced16());
}

// Example: a manufacturer id "ABC  " and type "R01" give "ABCR01", as the first part is trimmed
// before joining.
std::string AtapiDevice::GetMediaIDText(uint8_t code) {
    if (code == disc_type::Detect) code = GetDiscType();
    if (code >= disc_type::DvdPlusRw) {
        const std::string text = Trim(GetDVDManufacturerID());
        return Trim(text + GetDVDMediaTypeID());
    }
    return GetDVDMediaID12();
}

const char* AtapiDevice::GetManufacturer(uint8_t code) {
    WaitReady(kManufacturerReadySeconds);
    if (code == disc_type::Detect) code = GetDiscType();
    // Unknown and no-medium codes get an empty name.
    if (code <= disc_type::Unknown) return "";
    // CD makers are looked up by the ATIP lead-in time.
    if (code <= disc_type::LastCd) return velkor::FindCDRManufacturer(GetATIPTime(1));

    // DVD-RAM through DVD-RW codes use the 12-character id; a DVD-ROM uses it only when the
    // pre-recorded information can be read.
    bool minusWay = code >= disc_type::DvdRam && code <= disc_type::DvdMinusRw;
    if (code == disc_type::DvdRom) minusWay = ReadDVDStructure(0, 0, kPrerecordedInfo, 48, 0, 0);
    const char* name = nullptr;
    if (minusWay) {
        name = FindDvdMakerContainedIn(GetDVDMediaID12());
    } else {
        const std::string id = GetDVDManufacturerID();
        (void)GetDVDMediaTypeID();  // read as well, as the drive has always been asked
        name = FindDvdMakerExactOrContainedIn(id);
    }
    // Never null: an unknown maker gives an empty string.
    return name ? name : "";
}

}  // namespace velkor
