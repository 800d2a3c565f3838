/*
 * cmdQueryClick clears the grid and, by disc type, fills it with DVD or CD rows. Both can end in
 * CapabilityRows, which reads the drive's capabilities mode page to add speed rows. Row labels
 * come from the message table by number, and values are formatted by the InfoFormat helpers.
 * DiscType is set in cmdQueryClick and read by every row builder.
 */
#include "ui/tools/TDiscInfo.h"

#include <QPushButton>
#include <QTableWidget>

#include <tuple>

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "ui/common/DriveText.h"
#include "ui/tools/InfoFormat.h"

namespace velkor::ui {
namespace {

constexpr int kGridTop = 40;
constexpr int kGridBottomMargin = 6;  // below the grid at the layout's size
// Buffer sizes requested from the drive; each answer is then cut to what the drive sent and
// announced.
constexpr uint32_t kStructureLength = 4096;
constexpr uint32_t kModeSenseLength = 4096;
constexpr size_t kPage = 8;  // the capabilities page follows the mode parameter header

// Str3 "Unknown" does double duty: material code 0 in CdRows, and a book type that BookTypeName
// cannot name.
const QStringList kMessages = {
    "Str0=Disc Type", "Str1=Manufacturer", "Str2=Material", "Str3=Unknown", "Str4=Cyanine",
    "Str5=Phthalocyanine", "Str6=Phase Change", "Str7=Media ID", "Str8=Length", "Str9=Capacity",
    "Str10=Free Size", "Str11=Free Blocks", "Str12=Total Tracks", "Str13=Format Capacity",
    "Str14=Formatted", "Str15=MRW Formatted", "Str16=Maximum Read Speed", "Str17=Maximum Write Speed",
    "Str18=Current Write Speed", "Str19=Write Speed Performance Descriptor ", "Str20=Book Type",
    "Str21=Protection System", "Str22=Region", "Str23=Number of Layers", "Str24=Track Path",
    "Str25=Linear Density", "Str26=Track Density", "Str27=Yes", "Str28=No", "Str29=Layer 0 Capacity",
};

// Any other code yields an empty text, which DvdRows shows as Msg(3).
QString BookTypeName(uint8_t code) {
    switch (code) {
    case disc_type::DvdRom: return "DVD-ROM";
    case disc_type::DvdRam: return "DVD-RAM";
    case disc_type::DvdMinusR: return "DVD-R";
    case disc_type::DvdMinusRw: return "DVD-RW";
    case disc_type::DvdPlusRw: return "DVD+RW";
    case disc_type::DvdPlusR: return "DVD+R";
    case disc_type::DvdPlusRDl: return "DVD+R DL";
    default: return {};
    }
}

QString ProtectionName(uint8_t type) {
    switch (type) {
    case 0: return "None";
    case 1: return "CSS/CPPM";
    case 2: return "CPRM";
    default: return "Reserved";
    }
}

QString LinearDensity(uint8_t code) {
    switch (code) {
    case 0: return "0.267 um/bit";
    case 1: return "0.293 um/bit";
    case 2: return "0.409~0.435 um/bit";
    case 4: return "0.280~0.291 um/bit";
    case 8: return "0.353 um/bit";
    default: return "Reserved";
    }
}

QString TrackDensity(uint8_t code) {
    switch (code) {
    case 0: return "0.74 um/track";
    case 1: return "0.80 um/track";
    case 2: return "0.615 um/track";
    default: return "Reserved";
    }
}

// The structure's bytes as far as the drive sent them and announced them.
AnswerView StructureAnswer(AtapiDevice& d, uint32_t format) {
    // A failed read gives an empty view, whose reads yield nothing, so the rows that depend on it
    // are skipped.
    if (!d.ReadDVDStructure(0, 0, format, kStructureLength, 0, 0)) return {};
    return d.LastAnswer(kStructureLength).Announced16();
}

}  // namespace

TDiscInfo::TDiscInfo(QWidget* owner) : ToolWindow("TDiscInfo", "DiscInfo", owner) {
    setWindowTitle("DiscInfo");
    resize(497, 391);
    setMinimumSize(300, 150);
    std::tie(cmdQuery, cmdCopy) = MakeQueryAndCopy();
    MakeGrid(2, {4, kGridTop, 489, 345}, 230, QStringLiteral("Disc information"));
    KeepGridMargin(kGridBottomMargin);
    smlFrm = MakeFormLanguage();
    smlMsg = MakeMessageTable(kMessages);
    connect(cmdQuery, &QPushButton::clicked, this, &TDiscInfo::cmdQueryClick);
    ApplyLanguage({smlFrm, smlMsg});
    // The window's size is kept under these two setting keys.
    UseStoredSize("DISCINFO_WIDTH", "DISCINFO_HEIGHT");
}

QString TDiscInfo::Msg(int n) const { return smlMsg->GetResString(QStringLiteral("Str%1").arg(n)); }

void TDiscInfo::cmdQueryClick() {
    BusyScope busy(*this);
    if (!busy.Entered()) return;
    // The grid is cleared before the device check, so a window with no device shows no stale rows.
    BeginRows();
    if (!Device) return;
    DiscType = Device->GetDiscType();
    if (disc_type::IsDvd(DiscType))
        DvdRows();
    else
        CdRows();
}

void TDiscInfo::DvdRows() {
    AtapiDevice& d = *Device;
    const QString yes = Msg(27), no = Msg(28);
    AddRow(Msg(0), DriveText(AtapiDevice::DiscTypeName(DiscType)));
    const QString book = BookTypeName(d.GetBookTypeCode());
    AddRow(Msg(20), book.isEmpty() ? Msg(3) : book);
    AddRow(Msg(1), DriveText(d.GetManufacturer(DiscType)));
    AddRow(Msg(7), DriveText(d.GetMediaIDText(DiscType)));

    // Structure format 0x01: byte 4 is the protection type and byte 5 the region mask. Both rows
    // appear only when both bytes arrived.
    const AnswerView copyright = StructureAnswer(d, 0x01);
    const auto protection = copyright.U8(4);
    const auto regions = copyright.U8(5);
    if (protection && regions) {
        AddRow(Msg(21), ProtectionName(*protection));
        AddRow(Msg(22), RegionList(*regions));
    }
    // Format rows apply only to rewritable DVD-RW and DVD+RW discs.
    if (DiscType == disc_type::DvdMinusRw || DiscType == disc_type::DvdPlusRw) {
        AddRow(Msg(13), GigaBytes(d.GetFormattedCapacity()));
        AddRow(Msg(14), d.IsFormatted() ? yes : no);
    }
    AddRow(Msg(9), GigaBytes(d.GetCapacity()));
    if (d.GetLayerCount() == 2) {
        // The size counts one block too many; a failed read (0) stays 0 instead of wrapping.
        const uint32_t layer0 = d.GetLayer0Size(true);
        AddRow(Msg(29), GigaBytes(layer0 ? layer0 - 1 : 0));
    }
    AddRow(Msg(10), GigaBytes(d.GetFreeBlocks()));
    // The same free-block count as above, written as a raw number.
    AddRow(Msg(11), QString::number(d.GetFreeBlocks()));
    const uint8_t layers = d.GetLayerCount();
    AddRow(Msg(23), QString::number(layers));

    const AnswerView physical = StructureAnswer(d, 0x00);
    // The track-path bit (byte 6, bit 4) is shown only for more than one layer: set means OTP,
    // clear means PTP.
    if (const auto path = physical.Bit(6, 4); path && layers > 1) AddRow(Msg(24), *path ? "OTP" : "PTP");
    if (const auto densities = physical.U8(7)) {
        // Byte 7 holds the linear density in its high nibble and the track density in its low one.
        // For 0x10, the codes are 1 and 0: "0.293 um/bit" and "0.74 um/track".
        AddRow(Msg(25), LinearDensity(*densities >> 4));
        AddRow(Msg(26), TrackDensity(*densities & 0x0F));
    }

    AddRow(Msg(16), DvdSpeed(d.GetMaxReadSpeed()) + "x");
    if (DiscType != disc_type::DvdRom) {
        AddRow(Msg(17), DvdSpeed(d.GetMaxWriteSpeed()) + "x");
        CapabilityRows(true, false, true);
    }
}

void TDiscInfo::CdRows() {
    AtapiDevice& d = *Device;
    const QString yes = Msg(27), no = Msg(28);
    AddRow(Msg(0), DriveText(AtapiDevice::DiscTypeName(DiscType)));
    // With no medium, only the type row is shown.
    if (DiscType == disc_type::NoMedium) return;
    AddRow(Msg(1), DriveText(d.GetManufacturer(DiscType)));
    const uint8_t material = d.GetDiscMaterial(DiscType);
    // Material codes 0 to 3 map to Msg(3) to Msg(6); a higher code adds no row.
    if (material <= 3) AddRow(Msg(2), Msg(3 + material));
    AddRow(Msg(7), DriveText(d.GetLeadInText()));
    AddRow(Msg(8), DriveText(d.GetLeadOutText()));
    AddRow(Msg(9), MegaBytes(d.GetCDLength()));
    AddRow(Msg(10), MegaBytes(d.GetCDFreeBlocks()));
    AddRow(Msg(11), QString::number(d.GetCDFreeBlocks()));
    AddRow(Msg(12), QString::number(d.GetTrackCount()));
    // Depends on every CD-RW type code lying at or above FirstCdRw.
    if (DiscType >= disc_type::FirstCdRw) {
        AddRow(Msg(13), MegaBytes(d.GetFormattedCapacity()));
        AddRow(Msg(14), d.IsFormatted() ? yes : no);
        AddRow(Msg(15), d.IsMRWFormatted() ? yes : no);
    }
    // For a CD, the read speed comes from the capabilities page; write rows appear unless the disc
    // is a pressed CD-ROM.
    CapabilityRows(false, true, DiscType != disc_type::CdRom);
}

void TDiscInfo::CapabilityRows(bool dvd, bool readRow, bool writeRows) {
    AtapiDevice& d = *Device;
    // If the mode sense fails, no capability rows are added.
    if (!d.ModeSense10(1, 0, 0x2A, kModeSenseLength, 0)) return;
    // Only what the drive sent and announced: a descriptor count beyond it makes no rows.
    const AnswerView page = d.LastAnswer(kModeSenseLength).Announced16();
    const auto speed = [&](uint32_t kBs) { return dvd ? DvdSpeed(kBs) : CdSpeed(kBs); };
    const auto rotation = [&](size_t pos) { return Rotation(page.U8(pos).value_or(0)); };
    // Bytes beyond the answer read as 0, so such a speed shows as "0x".
    const auto be16 = [&](size_t pos) { return page.BE16(pos).value_or(0); };
    if (readRow) AddRow(Msg(16), speed(be16(kPage + 8)) + "x");
    if (!writeRows) return;
    // Kept to filter out write-speed descriptors faster than the maximum.
    const uint32_t maxWrite = be16(kPage + 18);
    // For a DVD, the maximum write row was already added from GetMaxWriteSpeed.
    if (!dvd) AddRow(Msg(17), speed(maxWrite) + "x");
    // The current write speed is at page byte 28, with its rotation control in byte 27.
    AddRow(Msg(18), speed(be16(kPage + 28)) + "x " + rotation(kPage + 27));
    int shown = 0;
    // The descriptor count is at page byte 30; 4-byte descriptors start at byte 32, with rotation
    // in the second byte and speed in the last two. For i = 1, at = 44: rotation at 45, speed at
    // 46.
    for (uint32_t i = 0; i < be16(kPage + 30); ++i) {
        const size_t at = kPage + 32 + 4 * static_cast<size_t>(i);
        const auto kBs = page.BE16(at + 2);
        // A descriptor beyond the answer ends the list.
        if (!kBs) break;
        if (*kBs > maxWrite) continue;  // faster than the maximum: not counted
        // Counted only for shown rows, so skipped descriptors leave no gaps in the numbering.
        ++shown;
        AddRow(Msg(19) + " " + QString::number(shown), speed(*kBs) + "x " + rotation(at + 1));
    }
}

}  // namespace velkor::ui
