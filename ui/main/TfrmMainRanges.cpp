// The "Test Range" groups of the BLER and ATER/ADER pages: measuring the disc, and bringing
// the MSF and LBA forms of a range into agreement before a test.
#include "ui/main/TfrmMain.h"

#include "drive/AddressUtils.h"
#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/DriveHelpers.h"
#include "ui/common/IntegerText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cctype>
#include <cstdint>
#include <optional>

namespace velkor::ui {
namespace {

constexpr int kMaxHexDigits = 8;

// Upper-case hexadecimal of the 32 bits of value, at least digits long.
QString HexText(std::int64_t value, int digits) {
    return QStringLiteral("%1").arg(static_cast<std::uint32_t>(value), digits, 16, QLatin1Char('0')).toUpper();
}

// An LBA edit's text as a 32-bit LBA: 1 to 8 hexadecimal digits; anything else (an empty
// text, a longer one that would lose its high digits) is no number.
std::optional<int> ParseLba(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxHexDigits) return std::nullopt;
    for (const QChar c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F) return std::nullopt;
    }
    bool ok = false;
    const std::uint32_t value = text.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return static_cast<int>(value);
}

void SetMsf(QSpinBox* m, QSpinBox* s, QSpinBox* f, int lba) {
    m->setValue(LBAToMinutes(lba));
    s->setValue(LBAToSeconds(lba));
    f->setValue(LBAToFrames(lba));
}

// Shows what is being measured and waits up to 60 s for the drive; false, with the reason in
// panel 0 (the sense text, or what kept the command from the drive), when it is not ready.
bool ReadyForSize(TfrmMain& w, const QString& measuring) {
    w.SetStatus(measuring + QStringLiteral(" ..."));
    w.Device->WaitReady(60);
    if (!w.Device->TestUnitReady()) {
        w.SetStatus(QString::fromStdString(CommandFailureText(*w.Device)));
        return false;
    }
    w.ClearStatus();
    return true;
}

}  // namespace

struct TfrmMain::RangeEdits {
    QSpinBox *Ms, *Ss, *Fs, *Me, *Se, *Fe;
    QLineEdit *LbaStart, *LbaEnd;
    QRadioButton *AutoDetect, *MsfMode, *LbaMode;
};

TfrmMain::RangeEdits TfrmMain::RangeOf(int page) {
    if (page == test_page::Bler)
        return {txtMS0, txtSS0, txtFS0, txtME0, txtSE0, txtFE0, txtLBAS0, txtLBAE0, optAutoDetect0, optMSFMode0, optLBAMode0};
    return {txtMS1, txtSS1, txtFS1, txtME1, txtSE1, txtFE1, txtLBAS1, txtLBAE1, optAutoDetect1, optMSFMode1, optLBAMode1};
}

void TfrmMain::ConnectRangeHandlers() {
    // A size button waits for no one: while another drive operation runs it does nothing.
    OnAction(cmdChkDiscSize0, &QPushButton::clicked, [this] {
        if (!DriveBusy()) cmdChkDiscSize0Click();
    });
    OnAction(cmdChkDiscSize1, &QPushButton::clicked, [this] {
        if (!DriveBusy()) cmdChkDiscSize1Click();
    });
}

int TfrmMain::DetectDiscSize() {
    if (!Device) return 0;
    DriveOperation operation(*this);
    if (!ReadyForSize(*this, Msg(14))) return 0;
    const int code = DiscTypeOfStart();
    std::int64_t size = 0;
    if (code == disc_type::DvdPlusRw) {
        if (!Device->IsFormatted()) {
            SetStatus(Msg(15));
            return 0;
        }
        size = Device->GetFormattedCapacity();
    } else if (Device->IsDiscComplete()) {
        size = Device->GetDiscSize();
    } else {
        size = Device->GetLastTrackNWA();
        if (size == -1) size = std::int64_t{Device->GetTrackStart(Device->GetLastTrackNumber())} + Device->GetLastTrackSize();
    }
    const int layers = Device->GetLayerCount();
    QString message = Msg(16) + QStringLiteral(" : ") + QString::number(static_cast<int>(size)) + QLatin1Char(' ') + Msg(17);
    if (layers != 1 && disc_type::IsDvd(code)) {
        // Signed: a failed layer query (size 0) shows -1, not 4294967295.
        const std::int64_t lastOfLayer0 = std::int64_t{Device->GetLayer0Size(true)} - 1;
        message += QStringLiteral(", ") + Msg(18) + QStringLiteral(" : ") + QString::number(lastOfLayer0);
    }
    SetStatus(message);
    return static_cast<int>(size);
}

int TfrmMain::DetectDiscRawSize() {
    if (!Device) return 0;
    DriveOperation operation(*this);
    if (!ReadyForSize(*this, Msg(19))) return 0;
    const int size = static_cast<int>(Device->GetCapacity());
    QString message = Msg(20) + QStringLiteral(" : ") + QString::number(size) + QLatin1Char(' ') + Msg(17);
    if (DiscTypeOfStart() == disc_type::DvdPlusRw && !Device->IsFormatted()) message += QStringLiteral(" (") + Msg(21) + QLatin1Char(')');
    SetStatus(message);
    return size;
}

void TfrmMain::FillRange(int page, int size) {
    const RangeEdits r = RangeOf(page);
    r.LbaStart->setText(QStringLiteral("0"));
    r.LbaEnd->setText(HexText(size, 6));
    r.Ms->setValue(0);
    r.Ss->setValue(2);
    r.Fs->setValue(0);
    SetMsf(r.Me, r.Se, r.Fe, size);
}

void TfrmMain::FillRangeBler(int size) { FillRange(test_page::Bler, size); }
void TfrmMain::FillRangeAtip(int size) { FillRange(test_page::Atip, size); }

void TfrmMain::cmdChkDiscSize0Click() {
    if (const int size = DetectDiscSize()) FillRangeBler(size);
}

void TfrmMain::cmdChkDiscSize1Click() {
    if (const int size = DetectDiscRawSize()) FillRangeAtip(size);
}

bool TfrmMain::AllTypable(std::initializer_list<const QWidget*> boxes) {
    const auto text = UntypableText(boxes);
    if (text) ShowError(NotAnIntegerText(*text));
    return !text;
}

bool TfrmMain::SyncRange(int page) {
    const RangeEdits r = RangeOf(page);
    if (r.AutoDetect->isChecked()) {
        const int size = page == test_page::Bler ? DetectDiscSize() : DetectDiscRawSize();
        r.LbaEnd->setText(HexText(size, 6));
        SetMsf(r.Me, r.Se, r.Fe, size);
    } else if (r.MsfMode->isChecked()) {
        if (!AllTypable({r.Ms, r.Ss, r.Fs, r.Me, r.Se, r.Fe})) return false;
        const int start = MSFToLBA(r.Ms->value(), r.Ss->value(), r.Fs->value());
        const int end = MSFToLBA(r.Me->value(), r.Se->value(), r.Fe->value());
        r.LbaStart->setText(HexText(start, 1));
        r.LbaEnd->setText(HexText(end, 1));
    } else if (r.LbaMode->isChecked()) {
        // Both are read before anything is written: a bad text changes no edit.
        const std::optional<int> start = ParseLba(r.LbaStart->text());
        const std::optional<int> end = ParseLba(r.LbaEnd->text());
        for (const auto& [value, edit] : {std::pair{start, r.LbaStart}, std::pair{end, r.LbaEnd}}) {
            if (!value) {
                ShowError(NotAnIntegerText(edit->text()));
                return false;
            }
        }
        SetMsf(r.Ms, r.Ss, r.Fs, *start);
        SetMsf(r.Me, r.Se, r.Fe, *end);
    }
    return true;
}

bool TfrmMain::SyncRangeBler() { return SyncRange(test_page::Bler); }
bool TfrmMain::SyncRangeAtip() { return SyncRange(test_page::Atip); }

}  // namespace velkor::ui
