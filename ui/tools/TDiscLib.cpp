/*
 * Lists the media kinds the drive's firmware knows. It reads them with one vendor command as
 * 16-byte records. cmdQueryClick refuses drives whose type is unknown or from DvdMinusR up, clears
 * the read buffer, sends ReadMediaList and walks the answer one record at a time. MediaRecord
 * turns each record into a row's text and maker, or into nothing, and flags the record that ends
 * the list. The rows go to the three-column grid built in the constructor, and the first two
 * columns are then widened to fit their contents.
 */
#include "ui/tools/TDiscLib.h"

#include <QPushButton>
#include <QTableWidget>

#include <tuple>

#include <cstring>

#include "drive/AccessDenied.h"
#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "ui/common/DriveText.h"

namespace velkor::ui {
namespace {

constexpr int kGridTop = 32;
constexpr int kGridBottomMargin = 3;
constexpr uint32_t kListLength = 0xFFFE;
// The loop visits 4096 record positions. The last one runs past the requested length, and bytes
// there read as zero.
constexpr size_t kRecord = 16;

const QStringList kMessages = {
    "Str0=Sorry ! For safety consideration , this function cannot work on a ",
    "Str1=DVD burner until the F/W's bug is solved !",
    "Str2=Supported Media List ",
};

// A BCD byte as its two digits, and as its value.
QString Digits(uint8_t bcd) { return QStringLiteral("%1").arg(bcd, 2, 16, QChar(u'0')).toUpper(); }
// Digits shows the byte's two hex digits, so 0x97 gives "97". BcdValue gives 9*10+7 = 97.
uint32_t BcdValue(uint8_t bcd) { return (bcd >> 4) * 10u + (bcd & 0x0F); }

// Three BCD bytes joined by colons: 0x97, 0x24, 0x10 give "97:24:10".
QString Time(const uint8_t* b) { return Digits(b[0]) + u':' + Digits(b[1]) + u':' + Digits(b[2]); }

}  // namespace

std::optional<MediaRecordRow> MediaRecord(const uint8_t (&r)[16], bool* end) {
    *end = false;
    // This test runs before the kind is read. A record with byte 2 at zero is skipped and never
    // ends the list, even with kind 0.
    if (r[2] == 0) return std::nullopt;
    const uint8_t kind = r[0];
    if (kind == 0) {
        *end = true;
        return std::nullopt;
    }
    // Byte 1 is shown as two decimal digits: 8 gives " (08 x)".
    const QString speed = QStringLiteral(" (%1 x)").arg(r[1], 2, 10, QChar(u'0'));
    const QString first = Time(r + 2);
    // Joins the times at bytes 2-4 and 5-7. Kinds 2 and 4 show only the first.
    const QString both = first + u'/' + Time(r + 5);
    MediaRecordRow row;
    switch (kind) {
    case 1: row.Text = both + " CD-R" + speed; break;
    case 2: row.Text = first + " CD-RW" + speed; break;
    case 3: row.Text = both + " LS-CDR" + speed; break;
    case 4: row.Text = first + " US-RW" + speed; break;
    case 5: row.Text = both + " HS-RW" + speed; break;
    case 10:
    case 11:
    case 12:
    case 13: {
        // The identifier's characters as they stand; a NUL or control byte shows as a blank.
        const QString id = DriveText(std::string_view(reinterpret_cast<const char*>(r + 2), 11));
        // Kinds 12 and 13 both read DVD-R. DVD rows return here with no maker.
        row.Text = id + (kind == 10 ? " DVD+R" : kind == 11 ? " DVD+RW" : " DVD-R") + speed;
        return row;
    }
    default: return std::nullopt;
    }
    // Turns the first time into one decimal number for the maker lookup: 0x97, 0x24, 0x10 give
    // 97*10000 + 24*100 + 10 = 972410.
    const uint32_t leadIn = BcdValue(r[2]) * 10000 + BcdValue(r[3]) * 100 + BcdValue(r[4]);
    row.Maker = DriveText(AtapiDevice::FindCDRManufacturer(leadIn));
    return row;
}

TDiscLib::TDiscLib(QWidget* owner) : ToolWindow("TDiscLib", "DiscLib", owner) {
    setWindowTitle("DiscLib");
    resize(497, 340);
    setMinimumSize(300, 120);
    std::tie(cmdQuery, cmdCopy) = MakeQueryAndCopy();
    QTableWidget* grid = MakeGrid(3, {4, kGridTop, 489, 305}, 130, QStringLiteral("Supported media"));
    grid->setColumnWidth(1, 180);
    grid->setColumnWidth(2, 300);
    KeepGridMargin(kGridBottomMargin);
    smlFrm = MakeFormLanguage();
    smlMsg = MakeMessageTable(kMessages);
    connect(cmdQuery, &QPushButton::clicked, this, &TDiscLib::cmdQueryClick);
    ApplyLanguage({smlFrm, smlMsg});
    UseStoredSize("DISCLIB_WIDTH", "DISCLIB_HEIGHT");
}

void TDiscLib::cmdQueryClick() {
    BusyScope busy(*this);
    if (!busy.Entered()) return;
    BeginRows();
    if (!Device) return;
    AtapiDevice& d = *Device;
    // Only drives known not to write DVDs get the vendor command: a drive whose type cannot be
    // read may be a DVD writer.
    const uint8_t type = d.GetDriveType();
    // With an unknown type, a refusal reported by ReportAccessDenied ends the query instead of the
    // warning below.
    if (type == drive_type::Unknown && ReportAccessDenied()) return;
    if (type == drive_type::Unknown || type >= drive_type::DvdMinusR) {
        ShowWarning(smlMsg->GetResString(u"Str0") + "\n\n" + smlMsg->GetResString(u"Str1") + "\n");
        return;
    }
    // The buffer must be cleared before ReadMediaList fills it.
    if (uint8_t* buffer = d.GetReadBuffer()) std::memset(buffer, 0, d.GetReadLength());
    if (!d.ReadMediaList(0, kListLength)) {
        ReportAccessDenied();
        return;
    }
    // Bytes the drive did not send read as zeros, as the cleared buffer holds them.
    const AnswerView answer = d.LastAnswer(kListLength);
    const QString label = smlMsg->GetResString(u"Str2") + " ";
    // n counts every record position, shown or not, so each label carries its record's place in
    // the list. If the second record is skipped, the third row is still labelled 3.
    int n = 0;
    for (size_t p = 0; p < kListLength; p += kRecord) {
        ++n;
        uint8_t record[kRecord] = {};
        for (size_t i = 0; i < kRecord; ++i) record[i] = answer.U8(p + i).value_or(0);
        bool end = false;
        const auto row = MediaRecord(record, &end);
        if (end) break;
        if (row) AddRow(label + QString::number(n), row->Text, row->Maker);
    }
    // The texts are wider than the layout's columns in most fonts: widen, never narrow them.
    for (int c = 0; c < 2; ++c) {
        // Only columns 0 and 1 are fitted. The maker column keeps the 300 set in the constructor.
        const int layoutWidth = Grid()->columnWidth(c);
        Grid()->resizeColumnToContents(c);
        if (Grid()->columnWidth(c) < layoutWidth) Grid()->setColumnWidth(c, layoutWidth);
    }
}

}  // namespace velkor::ui
