/*
 * Shows and changes the drive's DVD region through a read-only report, a region list and two
 * buttons. cmdQueryClick waits out any unit attention and then writes the report through
 * ReportState. cmdSetRgnClick reads the state through StateForChange, asks the user, reads it
 * again, and sends SetRegion only if both reads agree. On the failure paths, FailureLine and
 * AnswerCutShort tell a refused permission, the drive's sense and a too-short answer apart. Texts
 * are looked up by number through Msg.
 */
#include "ui/tools/TRPC.h"

#include "drive/AccessDenied.h"
#include "drive/AtapiDevice.h"
#include "platform/MessagePump.h"
#include "ui/common/Desktop.h"

namespace velkor::ui {

namespace {

const QStringList kMessages = {
    QStringLiteral("Str0=Clear Unit Attention ..."),
    QStringLiteral("Str1=Type Code : No drive region setting"),
    QStringLiteral("Str2=Type Code : Drive region is set"),
    QStringLiteral("Str3=Type Code : Drive region is set, with additional restrictions required to make a change"),
    QStringLiteral("Str4=Type Code : Drive region has been set permanently, but may be reset by the vendor if necessary"),
    QStringLiteral("Str5=# of Vendor Resets Available : "),
    QStringLiteral("Str6=# of User Controlled Changes Available : "),
    QStringLiteral("Str7=Drive region not set yet."),
    QStringLiteral("Str8=Drive DVD region : "),
    QStringLiteral("Str9=RPC maybe disabled."),
    QStringLiteral("Str13=Set DVD Region OK."),
    QStringLiteral("Str14=Set DVD Region failed."),
    QStringLiteral("Str15=No region is selected."),
    QStringLiteral("Str16=The drive region has been set permanently: it cannot be changed."),
    QStringLiteral("Str17=No user controlled change is left: the drive region cannot be changed."),
    QStringLiteral("Str18=The drive region is %1 already."),
    QStringLiteral("Str19=Change the drive region from %1 to %2 ?\n\nUser controlled changes left before this change: %3."),
    QStringLiteral("Str20=This is the last change: the drive region will stay %1 for good."),
    QStringLiteral("Str21=none"),
    QStringLiteral("Str22=The drive's answer about its region state was incomplete."),
    QStringLiteral("Str23=The drive's region state changed while the question was open."),
    QStringLiteral("Str24=The drive region was not changed."),
};

// Type code 3 is the permanent state, whose text is Str4.
constexpr uint8_t kPermanentType = 3;
// The settable regions run from 1 to this value.
constexpr int kRegions = 8;

}  // namespace

TRPC::TRPC(QWidget* owner) : ToolWindow(QStringLiteral("TRPC"), QStringLiteral("RPC"), owner) {
    setWindowTitle(QStringLiteral("RPC Setting"));
    // A fixed size, so there is no stored size or resize handling.
    setFixedSize(379, 174);

    memStatus = AddComponent(new QPlainTextEdit(this), QStringLiteral("memStatus"));
    memStatus->setGeometry(4, 4, 249, 165);
    memStatus->setReadOnly(true);
    memStatus->setAccessibleName(QStringLiteral("Drive region state"));
    memStatus->setPlainText(QStringLiteral("memStatus"));
    cmdQuery = AddComponent(new QPushButton(QStringLiteral("Query"), this), QStringLiteral("cmdQuery"));
    cmdQuery->setGeometry(256, 4, 117, 25);
    cboRgn = AddComponent(new QComboBox(this), QStringLiteral("cboRgn"));
    cboRgn->setGeometry(256, 90, 37, 21);
    cmdSetRgn = AddComponent(new QPushButton(QStringLiteral("Set Rgn"), this), QStringLiteral("cmdSetRgn"));
    cmdSetRgn->setGeometry(296, 88, 77, 25);
    connect(cmdQuery, &QPushButton::clicked, this, &TRPC::cmdQueryClick);
    connect(cmdSetRgn, &QPushButton::clicked, this, &TRPC::cmdSetRgnClick);
    AddCommandButton(cmdQuery);
    AddCommandButton(cmdSetRgn);

    smlFrm = MakeFormLanguage();
    smlMsg = MakeMessageTable(kMessages);
    ApplyLanguage({smlFrm, smlMsg});
}

void TRPC::SetDevice(AtapiDevice* device) {
    ToolWindow::SetDevice(device);
    memStatus->clear();
    cboRgn->clear();
    for (int r = 1; r <= kRegions; ++r) cboRgn->addItem(QString::number(r));
    cboRgn->setCurrentIndex(0);
}

QString TRPC::Msg(int n) const { return smlMsg->GetResString(QStringLiteral("Str%1").arg(n)); }

void TRPC::AddLine(const QString& line) { memStatus->appendPlainText(line); }

QString TRPC::FailureLine() {
    // A refused permission takes precedence over the sense text.
    if (LastCommandDenied(*Device)) return QString::fromStdString(AccessDeniedText(*Device));
    return QString::fromStdString(Device->GetSenseText());
}

void TRPC::cmdQueryClick() {
    BusyScope busy(*this);
    if (!busy.Entered() || !Device) return;
    memStatus->clear();
    // Lets the waiting line paint before WaitNoUnitAttention blocks.
    ProcessMessages();
    AddLine(Msg(0));
    Device->WaitNoUnitAttention();
    // Clears the waiting line before the report is written.
    memStatus->clear();
    ReportState();
}

bool TRPC::AnswerCutShort() const { return Device->LastCommand.Status == CommandStatus::Good; }

void TRPC::ReportState() {
    const std::optional<RpcState> state = Device->ReadRpcState();
    if (!state) {
        // A completed command without a state means a short answer, so the line is Str22 with no
        // sense text.
        if (AnswerCutShort()) {
            AddLine(Msg(22));
            return;
        }
        AddLine(FailureLine());
        // Sense key 5 with ASC 24h, ASCQ 0 (illegal request, invalid field in CDB) adds the hint
        // that RPC may be disabled.
        if (Device->SenseIs(0x05, 0x24, 0x00)) AddLine(Msg(9));
        return;
    }
    // Type codes 0-3 map to Str1-Str4.
    AddLine(Msg(1 + state->TypeCode));
    AddLine(Msg(5) + QString::number(state->VendorResets));
    AddLine(Msg(6) + QString::number(state->UserChanges));
    const int region = Device->GetRegion();
    // A negative region adds no region line.
    if (region == 0) AddLine(Msg(7));
    if (region > 0) AddLine(Msg(8) + QString::number(region));
}

std::optional<RpcState> TRPC::StateForChange(int region) {
    Device->WaitNoUnitAttention();
    const std::optional<RpcState> state = Device->ReadRpcState();
    if (!state) {
        memStatus->clear();
        if (AnswerCutShort()) {
            AddLine(Msg(22));
            ShowError(Msg(22) + QStringLiteral("\n\n") + Msg(24));
            return std::nullopt;
        }
        AddLine(FailureLine());
        // When ReportAccessDenied shows no refusal, the generic failure box follows.
        if (!ReportAccessDenied()) ShowError(Msg(14));
        return std::nullopt;
    }
    // The checks run in this order: permanent type, no user changes left, region already set. Each
    // one shows its own message and stops.
    if (state->TypeCode == kPermanentType) {
        ShowError(Msg(16));
        return std::nullopt;
    }
    if (state->UserChanges == 0) {
        ShowError(Msg(17));
        return std::nullopt;
    }
    if (RegionFromMask(state->RegionMask) == region) {
        ShowError(Msg(18).arg(region));
        return std::nullopt;
    }
    return state;
}

void TRPC::cmdSetRgnClick() {
    BusyScope busy(*this);
    if (!busy.Entered() || !Device) return;
    // An empty list gives index -1, so region is 0, which the range test rejects.
    const int region = cboRgn->currentIndex() + 1;
    if (region < 1 || region > kRegions) {
        ShowError(Msg(15));
        return;
    }
    // The state the question is about; the tray may have been opened, or another program may
    // have changed the region, since the last query.
    const std::optional<RpcState> asked = StateForChange(region);
    if (!asked) return;
    const int current = RegionFromMask(asked->RegionMask);
    // In Str19, %1 is the current region or "none", %2 the target and %3 the changes left.
    QString question = Msg(19).arg(current > 0 ? QString::number(current) : Msg(21)).arg(region).arg(asked->UserChanges);
    // Adds the last-change warning when only one change is left.
    if (asked->UserChanges == 1) question += QStringLiteral("\n\n") + Msg(20).arg(region);
    if (!AskYesNo(this, question, windowTitle())) return;

    // The question may have stood open for long: the change is sent only for the state the
    // user was asked about, read again right before it.
    const std::optional<RpcState> now = StateForChange(region);
    if (!now) return;
    // Any difference between the two reads, by RpcState's operator!=, cancels the change.
    if (*now != *asked) {
        ShowError(Msg(23) + QStringLiteral("\n\n") + Msg(24));
        return;
    }

    if (Device->SetRegion(region)) {
        memStatus->clear();
        // After success the report is rebuilt from a fresh read before the confirmation shows.
        ReportState();
        ShowInfo(Msg(13));
    } else {
        memStatus->clear();
        // On failure the report is replaced by the failure line.
        AddLine(FailureLine());
        if (!ReportAccessDenied()) ShowError(Msg(14));
    }
}

}  // namespace velkor::ui
