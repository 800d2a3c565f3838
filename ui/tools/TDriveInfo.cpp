/*
 * Fills a two-column grid with facts about the current drive, gathered by a chain of commands in
 * cmdQueryClick. In order these are the bus type, identity and serial, flash chip ID, DVD region
 * state, ATA IDENTIFY capabilities, and a burst rate timed over repeated buffer reads. Each step
 * adds its rows only when its commands succeed. IdentityRows, IdentifyRows and BurstRateRow set
 * denied_ when a failure came from a refused permission, and the query ends with one error for it.
 * Timer1 runs the query once, and resizeEvent keeps the status bar, grid, copy button and column
 * widths fitted to the window.
 */
#include "ui/tools/TDriveInfo.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include <cstring>
#include <tuple>

#include "drive/AccessDenied.h"
#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "ui/common/DriveText.h"
#include "ui/tools/InfoFormat.h"

namespace velkor::ui {
namespace {

constexpr int kGridTop = 40;
constexpr int kStatusHeight = 19;
constexpr int kGridBottomMargin = 10;  // between the grid and the status bar at the layout's size
constexpr uint32_t kInquiryLength = 96;
constexpr uint32_t kConfigurationLength = 256;
constexpr uint32_t kRpcLength = 127;
// Together with kBurstLength this means 100 reads of 0xFF00 = 65280 bytes each, 6528000 bytes in
// all.
constexpr int kBurstReads = 100;
constexpr uint32_t kBurstLength = 0xFF00;

const QStringList kMessages = {
    "Str0=Bus Type", "Str1=Unknown", "Str2=F/W Revision", "Str3=Date Code", "Str4=FlashROM Manufacturer ID",
    "Str5=FlashROM Device ID", "Str6=FlashROM Type", "Str7=Region", "Str8=Unset", "Str9=Vendor Resets Available",
    "Str10=User Resets Available", "Str11=RPC Scheme", "Str12=Region free", "Str13=Burst Rate",
    "Str19=Retrieving drive information ... please wait", "Str20=Interleaved DMA", "Str21=Supported",
    "Str22=Not Supported", "Str23=Command queuing", "Str24=Overlap operation", "Str25=IORDY may be disabled",
    "Str26=Multiword DMA mode", "Str27=PIO mode", "Str28=Ultra DMA Mode",
    "Str29=Minimum Multiword DMA transfer cycle time per word",
    "Str30=Manufacturer\u2019s recommended Multiword DMA transfer cycle time",
    "Str31=Minimum PIO transfer cycle time without flow control",
    "Str32=Minimum PIO transfer cycle time with IORDY flow control", "Str33=Major version number",
    "Str34=SMART feature set", "Str35=Security Mode feature set", "Str36=Removable Media feature set",
    "Str37=Power Management feature set",
};

// Characters from pos up to the first NUL, at most n, within the answer; blanks and control
// characters trimmed at both ends.
QString AnswerText(AnswerView answer, size_t pos, size_t n) {
    std::string text;
    // A byte beyond the answer ends the text the same way a NUL does.
    for (size_t i = 0; i < n; ++i) {
        const auto c = answer.U8(pos + i);
        if (!c || *c == 0) break;
        text.push_back(static_cast<char>(*c));
    }
    QString shown = DriveText(text);
    return shown.trimmed();
}

QString BusName(int8_t type, const QString& unknown) {
    // The type is signed, so a byte of 0x80 or more is negative. Like 9 and up, it yields an empty
    // name and therefore no row.
    switch (type) {
    case 0: return unknown;
    case 1: return "SCSI";
    case 2: return "ATAPI";
    case 3: return "ATA";
    case 4: return "1394";
    case 5: return "SSA";
    case 6: return "Fibre";
    case 7: return "USB";
    case 8: return "RAID";
    default: return {};
    }
}

}  // namespace

TDriveInfo::TDriveInfo(QWidget* owner) : ToolWindow("TDriveInfo", "DriveInfo", owner) {
    setWindowTitle("DriveInfo");
    resize(497, 406);
    setMinimumSize(320, 160);
    std::tie(cmdQuery, cmdCopy) = MakeQueryAndCopy();
    MakeGrid(2, {4, kGridTop, 489, 337}, 300, QStringLiteral("Drive information"));
    tsbar = MakeStatusBar("tsbar");
    smlFrm = MakeFormLanguage();
    smlMsg = MakeMessageTable(kMessages);
    Timer1 = AddComponent(new QTimer(this), "Timer1");
    // The timer is only set up here. It runs when the opener starts it.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TDriveInfo::Timer1Timer);
    connect(cmdQuery, &QPushButton::clicked, this, &TDriveInfo::cmdQueryClick);
    // Only the form table is applied here.
    ApplyLanguage({smlFrm});
    // The message table takes the file the window's texts came from.
    smlMsg->SetFileName(smlFrm->GetFileName());
    UseStoredSize("DRIVEINFO_WIDTH", "DRIVEINFO_HEIGHT");
}

QString TDriveInfo::Msg(int n) const { return smlMsg->GetResString(QStringLiteral("Str%1").arg(n)); }

void TDriveInfo::resizeEvent(QResizeEvent* event) {
    ToolWindow::resizeEvent(event);
    // A resize that arrives before the grid exists only reaches the base class.
    if (!Grid()) return;
    tsbar->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
    const int gridWidth = std::max(0, width() - 8);
    Grid()->setGeometry(Grid()->x(), kGridTop, gridWidth,
                        std::max(0, height() - kGridTop - kStatusHeight - kGridBottomMargin));
    cmdCopy->move(Grid()->x() + gridWidth - cmdCopy->width(), cmdCopy->y());
    // At the layout width of 497 the grid is 489 wide, giving columns of 293 and 195. Truncation
    // leaves one pixel unused.
    Grid()->setColumnWidth(0, gridWidth * 3 / 5);
    Grid()->setColumnWidth(1, gridWidth * 2 / 5);
}

void TDriveInfo::Timer1Timer() {
    // Stopping first makes each start of the timer run the query exactly once.
    Timer1->stop();
    cmdQueryClick();
}

void TDriveInfo::cmdQueryClick() {
    BusyScope busy(*this);
    if (!busy.Entered()) return;
    BeginRows();
    // Reset on every query, so a refusal from an earlier query is not reported again.
    denied_ = false;
    if (Device) {
        BusRow();
        IdentityRows();
        RegionRows();
        // The wait text shows only during the slow IDENTIFY and burst steps and is cleared after
        // them.
        SetStatus(Msg(19));
        IdentifyRows();
        BurstRateRow();
    }
    SetStatus(QString());
    // The vendor commands need a right the program may lack: say so rather than show a grid
    // without their rows.
    if (denied_) ShowError(QString::fromStdString(AccessDeniedText(*Device)));
}

void TDriveInfo::BusRow() {
    const DriveEntry* entry = Device->GetSelectedDrive();
    if (Device->UseAspi || !entry) return;
    // The bus code is read from the selected drive's storage descriptor. There is no row under
    // ASPI or without a selected drive.
    const QString bus = BusName(static_cast<int8_t>(entry->StorageDescriptor[28]), Msg(1));
    if (!bus.isEmpty()) AddRow(Msg(0), bus);
}

void TDriveInfo::IdentityRows() {
    AtapiDevice& d = *Device;
    AddRow("VID", FieldText(d.Vendor));
    AddRow("PID", FieldText(d.Product));
    AddRow(Msg(2), FieldText(d.Revision));

    if (d.ReadInquiry()) {
        const AnswerView inquiry = d.LastAnswer(kInquiryLength);
        // The date code spans INQUIRY bytes 36-55, which overlaps the serial text read next.
        AddRow(Msg(3), AnswerText(inquiry, 36, 20));
        // The serial number: the drive's serial-number feature when it has one, else the
        // text many drives keep in INQUIRY bytes 46-55.
        QString serial = AnswerText(inquiry, 46, 10);
        if (d.GetConfiguration(2, 0x0108, kConfigurationLength, 0)) {
            const AnswerView config = d.LastAnswer(kConfigurationLength).Announced32();
            // The first feature descriptor follows the 8-byte header of the GET CONFIGURATION
            // answer: its code is at 8-9, its additional length at 11, and its text starts at 12.
            // An empty feature text keeps the INQUIRY serial.
            const auto code = config.BE16(8);
            const auto length = config.U8(11);
            if (code == 0x0108u && length) {
                const QString feature = AnswerText(config, 12, *length);
                if (!feature.isEmpty()) serial = feature;
            }
        }
        if (!serial.isEmpty()) AddRow("Serial Number", serial);
    }

    if (d.ReadFlashID()) {
        const AnswerView flash = d.LastAnswer(d.LastCommand.Transferred);
        // Bytes the answer lacks show as 00. A byte of 0xC2 shows as "C2".
        const uint8_t maker = flash.U8(0).value_or(0), device = flash.U8(1).value_or(0);
        AddRow(Msg(4), QStringLiteral("%1").arg(maker, 2, 16, QChar(u'0')).toUpper());
        AddRow(Msg(5), QStringLiteral("%1").arg(device, 2, 16, QChar(u'0')).toUpper());
        const char* chip = AtapiDevice::FindFlashChip(maker, device);
        // An unknown maker/device pair still gets the row, with an empty value.
        AddRow(Msg(6), chip ? DriveText(chip) : QString());
    } else if (LastCommandDenied(d)) {
        denied_ = true;
    }
}

void TDriveInfo::RegionRows() {
    AtapiDevice& d = *Device;
    // REPORT KEY with key format 08h asks for the drive's RPC state.
    if (d.ReportKey(0, 0, kRpcLength, 0, 0x08, 0)) {
        const AnswerView rpc = d.LastAnswer(kRpcLength);
        // Byte 4 packs the type code in bits 7-6, vendor resets in bits 5-3 and user changes in
        // bits 2-0. For example 0x4A gives type 1, 1 reset and 2 changes. Byte 5 is the region
        // mask and byte 6 the scheme.
        const auto state = rpc.U8(4), mask = rpc.U8(5), scheme = rpc.U8(6);
        if (state && mask && scheme) {
            const QString regions = RegionList(*mask);
            // A type code of 0 shows "Unset" whatever the mask holds.
            AddRow(Msg(7), (*state >> 6) != 0 && !regions.isEmpty() ? regions : Msg(8));
            AddRow(Msg(9), QString::number((*state >> 3) & 7));
            AddRow(Msg(10), QString::number(*state & 7));
            AddRow(Msg(11), *scheme == 1 ? QStringLiteral("RPC II") : Msg(1));
            return;
        }
    }
    // This is reached when the state is unreadable or short. Drives of a known type other than
    // CD-ROM and CD-RW get "Region free"; the rest get no region row.
    const uint8_t type = d.GetDriveType();
    if (type != drive_type::Unknown && type != drive_type::CdRom && type != drive_type::CdRw) AddRow(Msg(7), Msg(12));
}

void TDriveInfo::IdentifyRows() {
    AtapiDevice& d = *Device;
    if (!d.ReadIdentifyBlock()) {
        if (LastCommandDenied(d)) denied_ = true;
        return;
    }
    const uint8_t* b = d.GetReadBuffer();
    // IDENTIFY words are little-endian: bytes 0x34, 0x12 give the word 0x1234.
    const auto word = [b](int w) { return static_cast<uint16_t>(b[2 * w] | b[2 * w + 1] << 8); };
    const auto bit = [&](int w, int n) { return ((word(w) >> n) & 1) != 0; };
    const QString yes = Msg(21), no = Msg(22);
    const auto supported = [&](int w, int n) { return bit(w, n) ? yes : no; };
    // The highest set bit among `bits` of word w, or "Not Supported".
    const auto highest = [&](int w, int bits) {
        for (int n = bits - 1; n >= 0; --n)
            if (bit(w, n)) return QString::number(n);
        return no;
    };

    // These rows cover word 49, bits 15 down to 8, in that order.
    AddRow(Msg(20), supported(49, 15));
    AddRow(Msg(23), supported(49, 14));
    AddRow(Msg(24), supported(49, 13));
    AddRow("IORDY", supported(49, 11));
    AddRow(Msg(25), supported(49, 10));
    AddRow("LBA", supported(49, 9));
    AddRow("DMA", supported(49, 8));
    AddRow(Msg(26), highest(63, 3));
    // Word 53 bit 1 marks words 64-70 valid and gates the PIO mode and cycle-time rows. Bit 2
    // marks word 88 valid and gates the Ultra DMA row.
    const bool timesValid = bit(53, 1);
    // Bit 1 gives PIO mode 4. Otherwise bit 0 gives mode 3.
    if (timesValid) AddRow(Msg(27), bit(64, 1) ? "4" : bit(64, 0) ? "3" : no);
    if (bit(53, 2)) AddRow(Msg(28), highest(88, 6));
    // Words 65-68 pair with Str29-Str32 and are shown in nanoseconds.
    if (timesValid)
        for (int i = 0; i < 4; ++i) AddRow(Msg(29 + i), QString::number(word(65 + i)) + " ns");
    // The lowest version the drive claims.
    QString version = no;
    // Finds the lowest claimed version: with bits 4-7 set this gives "ATA/ATAPI-4". Only bit 3 is
    // named ATA-3.
    for (int n = 3; n <= 14; ++n)
        if (bit(80, n)) {
            version = n == 3 ? QStringLiteral("ATA-3") : QStringLiteral("ATA/ATAPI-%1").arg(n);
            break;
        }
    AddRow(Msg(33), version);
    // Bits 0-3 of word 82 pair with Str34-Str37.
    for (int i = 0; i < 4; ++i) AddRow(Msg(34 + i), supported(82, i));
}

void TDriveInfo::BurstRateRow() {
    AtapiDevice& d = *Device;
    double seconds = 0;
    for (int i = 0; i < kBurstReads; ++i) {
        // Any failed read ends the step with no row, even if earlier reads were timed.
        if (!d.ReadBuffer(0, kBurstLength)) {
            if (LastCommandDenied(d)) denied_ = true;
            return;
        }
        seconds += d.LastCommand.Seconds;
    }
    // Without a measured time there is no rate to show.
    if (!(seconds > 0)) return;
    // For example, 0.5 s in total gives 6528000 / (1048576 × 0.5) ≈ 12.45 MB/S.
    const double rate = double(kBurstReads) * kBurstLength / (1048576.0 * seconds);
    AddRow(Msg(13), Fixed(rate, 4, 2) + " MB/S");
}

}  // namespace velkor::ui
