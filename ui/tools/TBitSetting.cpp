/*
 * Works in two stages that share checked_. Query reads the disc type, the book type and, for
 * DVD+R, the next writable address; when every check passes, it stores a CheckedDisc and enables
 * the change controls. Change and Write Now go through Confirmed, which calls SameDiscAsQueried
 * before and after the Yes/No question, and only then send SetBookType. DisableChanges clears
 * checked_ along with the controls, so any refusal requires a new query. Each handler runs its
 * drive work inside a BusyScope.
 */
#include "ui/tools/TBitSetting.h"

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "ui/common/Desktop.h"

namespace velkor::ui {

namespace {

// Msg(n) looks up the key "Str" followed by n, so each entry's number is the one the code uses. In
// Str12 and Str13, %1 is the disc name and %2 is the chosen book type.
const QStringList kMessages = {
    QStringLiteral("Str0=Querying booktype settings ..."),
    QStringLiteral("Str1=Disc is not empty !"),
    QStringLiteral("Str2=F/W not support !"),
    QStringLiteral("Str3=It's for DVD+R/+RW disc only."),
    QStringLiteral("Str4=Failed to change booktype setting."),
    QStringLiteral("Str5=BookType changed successfully !"),
    QStringLiteral("Str6=Please wait ..."),
    QStringLiteral("Str7=Cannot write to unformatted medium !"),
    QStringLiteral("Str8=Failed to change booktype setting !"),
    QStringLiteral("Str9=Tray opened !"),
    QStringLiteral("Str10=Tray closed, waiting for drive ready ..."),
    QStringLiteral("Str11=Disc changed, please query again !"),
    QStringLiteral("Str12=Change the drive's book type setting for %1 discs to %2 ?"),
    QStringLiteral("Str13=Write the book type %2 onto the %1 disc in the drive now ?"),
};

// First argument of SetBookType: Change sends 1, Write Now sends 2.
constexpr int kChangeMode = 1;
constexpr int kWriteNowMode = 2;

QString DiscName(uint8_t code) { return QString::fromLatin1(AtapiDevice::DiscTypeName(code)); }

bool IsDvdPlusR(uint8_t code) { return code == disc_type::DvdPlusR || code == disc_type::DvdPlusRDl; }

}  // namespace

TBitSetting::TBitSetting(QWidget* owner)
    : ToolWindow(QStringLiteral("TBitSetting"), QStringLiteral("BitSetting"), owner) {
    setWindowTitle(QStringLiteral("Bit Setting"));
    setFixedSize(309, 178);

    TeGroupBox1 = AddComponent(new QGroupBox(this), QStringLiteral("TeGroupBox1"));
    TeGroupBox1->setGeometry(0, 32, 305, 121);
    const auto label = [this](const char* name, const char* text, int right, int top) {
        auto* l = AddComponent(new QLabel(QString::fromLatin1(text), TeGroupBox1), QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(0, top, right, 17);  // the whole width left of the edits: fonts differ
        return l;
    };
    Label4 = label("Label4", "Current Disc Type", 114, 10);
    Label2 = label("Label2", "Current BookType", 112, 34);
    Label5 = label("Label5", "Change BookType To", 114, 58);
    txtDiscType = AddComponent(new QLineEdit(TeGroupBox1), QStringLiteral("txtDiscType"));
    txtDiscType->setGeometry(140, 8, 153, 21);
    txtDiscType->setReadOnly(true);
    txtDiscType->setToolTip(QStringLiteral("Current disc type"));
    txtBookType = AddComponent(new QLineEdit(TeGroupBox1), QStringLiteral("txtBookType"));
    txtBookType->setGeometry(140, 32, 153, 21);
    txtBookType->setReadOnly(true);
    txtBookType->setToolTip(QStringLiteral("Current book type"));
    cboBookTypeTo = AddComponent(new QComboBox(TeGroupBox1), QStringLiteral("cboBookTypeTo"));
    cboBookTypeTo->setGeometry(140, 56, 153, 21);
    cboBookTypeTo->setToolTip(QStringLiteral("You can select the booktype you want to change to"));
    // The combo's index is sent as the book type setting, so the order NORMAL, DVD-ROM, DVD+RW
    // matches setting values 0, 1 and 2.
    cboBookTypeTo->addItems({QStringLiteral("NORMAL"), QStringLiteral("DVD-ROM"), QStringLiteral("DVD+RW")});
    cboBookTypeTo->setCurrentIndex(0);
    Label4->setBuddy(txtDiscType);
    Label2->setBuddy(txtBookType);
    Label5->setBuddy(cboBookTypeTo);
    const auto button = [this](QWidget* parent, const char* name, const char* text, QRect geometry) {
        auto* b = AddComponent(new QPushButton(QString::fromLatin1(text), parent), QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };
    cmdChangeNow = button(TeGroupBox1, "cmdChangeNow", " Write Now !", {14, 84, 91, 25});
    cmdSave = button(TeGroupBox1, "cmdSave", " Change", {108, 84, 91, 25});
    cmdQuery = button(TeGroupBox1, "cmdQuery", " Query", {202, 84, 91, 25});
    cmdExit = button(this, "cmdExit", "Exit", {216, 4, 77, 25});
    cmdExit->setToolTip(QStringLiteral("Quit Bit Setting"));
    cmdExit->setDefault(true);
    Sbar = MakeStatusBar(QStringLiteral("Sbar"));
    Sbar->setGeometry(0, height() - 23, width(), 23);
    Sbar->setStyleSheet(QStringLiteral("QStatusBar { background: #c0dcc0; }"));

    connect(cmdQuery, &QPushButton::clicked, this, &TBitSetting::cmdQueryClick);
    connect(cmdSave, &QPushButton::clicked, this, &TBitSetting::cmdSaveClick);
    connect(cmdChangeNow, &QPushButton::clicked, this, &TBitSetting::cmdChangeNowClick);
    connect(cmdExit, &QPushButton::clicked, this, &TBitSetting::cmdExitClick);
    // Only Query: the busy guard would give Change and Write Now back the state they had before
    // the work, undoing what a query or a refusal decided. A click on them while busy is refused.
    AddCommandButton(cmdQuery);
    // Both write buttons start disabled; only a query that passes every check enables them.
    cmdSave->setEnabled(false);
    cmdChangeNow->setEnabled(false);

    smlFrm = MakeFormLanguage();
    smlMsg = MakeMessageTable(kMessages);
    ApplyLanguage({smlFrm, smlMsg});
}

QString TBitSetting::Msg(int n) const { return smlMsg->GetResString(QStringLiteral("Str%1").arg(n)); }

void TBitSetting::DisableChanges() {
    // With checked_ empty, SameDiscAsQueried returns false until a new query passes.
    checked_.reset();
    cmdSave->setEnabled(false);
    cmdChangeNow->setEnabled(false);
    cboBookTypeTo->setEnabled(false);
}

void TBitSetting::cmdQueryClick() {
    BusyScope busy(*this);
    // When the scope was not entered, the click does nothing.
    if (busy.Entered()) Query();
}

void TBitSetting::Query() {
    // Everything is reset first, so each early return below leaves the window with no change
    // possible.
    txtBookType->clear();
    txtDiscType->clear();
    DisableChanges();
    if (!Device) return;
    SetStatus(Msg(0));
    const uint8_t code = Device->GetDiscType();
    txtDiscType->setText(DiscName(code));
    // A disc that is not a DVD shows only its type, and the status is cleared.
    if (!disc_type::IsDvd(code)) {
        SetStatus(QString());
        return;
    }
    txtBookType->setText(DiscName(Device->GetBookTypeCode()));
    // Codes outside the DvdPlusRw to DvdPlusRDl range get the "DVD+R/+RW only" message.
    if (code < disc_type::DvdPlusRw || code > disc_type::DvdPlusRDl) {
        SetStatus(Msg(3));
        return;
    }
    CheckedDisc seen;
    if (code == disc_type::DvdPlusRw) {
        // A DVD+RW whose recorded book type reads Unknown shows its disc type name in the book
        // type field.
        if (Device->GetBookTypeCode() == disc_type::Unknown) txtBookType->setText(DiscName(code));
    } else {
        // A DVD+R counts as empty only when the next writable address is 0. The value is kept in
        // seen so the check before writing can compare against it.
        seen.NextWritable = Device->GetLastTrackNWA();
        if (seen.NextWritable != 0) {  // data written, or no address readable
            SetStatus(Msg(1));
            return;
        }
    }
    // Both the probe and the read must succeed; if either fails, the window reports that the
    // firmware lacks support.
    if (!Device->ProbeBookType() || !Device->GetBookType()) {
        SetStatus(Msg(2));
        return;
    }
    // The drive's current setting is the first byte of the last answer; it is absent if the answer
    // was shorter.
    const auto setting = Device->LastAnswer(1).U8(0);
    seen.Disc = Identify(code);
    checked_ = seen;
    cboBookTypeTo->setEnabled(true);
    cmdSave->setEnabled(true);
    // Write Now is offered only for a DVD+RW; a DVD+R can only have the drive setting changed.
    cmdChangeNow->setEnabled(code == disc_type::DvdPlusRw);
    // A setting of 1 or 2 selects DVD-ROM or DVD+RW. A setting of 0, any other value or a missing
    // byte selects NORMAL.
    cboBookTypeTo->setCurrentIndex(setting && (*setting == 1 || *setting == 2) ? *setting : 0);
    SetStatus(QString());
}

TBitSetting::DiscIdentity TBitSetting::Identify(uint8_t code) {
    // FormatState stays empty except on a DVD+RW, so two non-RW identities compare on type and ids
    // alone.
    DiscIdentity disc{code, Device->GetDVDPlusMediaID(), std::nullopt};
    if (code == disc_type::DvdPlusRw) disc.FormatState = Device->GetCapacityDescriptorType();
    return disc;
}

bool TBitSetting::SameDiscAsQueried() {
    if (!checked_) return false;
    const CheckedDisc before = *checked_;
    Device->WaitNoUnitAttention();
    const uint8_t code = Device->GetDiscType();
    // Holds the number of the refusal message, or -1 for none. The checks run in order: identity
    // (Str11), then data written to a DVD+R since the query (Str1), then firmware support (Str2).
    int refusal = -1;
    // Compared as the drive reports them: texts made of the ids hide a revision byte and where
    // one id ends and the next begins.
    if (code != before.Disc.DiscType || Identify(code) != before.Disc)
        refusal = 11;
    else if (IsDvdPlusR(code) && Device->GetLastTrackNWA() != before.NextWritable)
        refusal = 1;
    else if (!Device->ProbeBookType())
        refusal = 2;
    if (refusal < 0) return true;
    DisableChanges();
    SetStatus(Msg(refusal));
    return false;
}

bool TBitSetting::Confirmed(int question) {
    // Checked before asking, so that the question names the disc in the drive, and again after
    // the Yes: the disc may be swapped or written while the question is open.
    if (!SameDiscAsQueried()) return false;
    // The trimmed disc name fills %1 of the question.
    const QString disc = DiscName(checked_->Disc.DiscType).trimmed();
    // Answering No returns false and leaves the status and controls unchanged.
    if (!AskYesNo(this, Msg(question).arg(disc, cboBookTypeTo->currentText()), windowTitle())) return false;
    return SameDiscAsQueried();
}

void TBitSetting::cmdSaveClick() {
    BusyScope busy(*this);
    // The checks short-circuit: while busy or without a device, no question is asked.
    if (!busy.Entered() || !Device || !Confirmed(12)) return;
    // The combo index is sent as the new setting.
    if (Device->SetBookType(kChangeMode, cboBookTypeTo->currentIndex())) {
        SetStatus(Msg(5));
    } else {
        // On failure, an access-denied report is made first, then the generic failure message is
        // shown.
        ReportAccessDenied();
        SetStatus(Msg(4));
    }
}

void TBitSetting::cmdChangeNowClick() {
    BusyScope busy(*this);
    if (!busy.Entered() || !Device || !Confirmed(13)) return;
    // Shown during the write, which may take a while.
    SetStatus(Msg(6));
    if (Device->SetBookType(kWriteNowMode, cboBookTypeTo->currentIndex())) {
        // Query re-reads the disc so the fields show the written book type and checked_ matches
        // the changed disc. Str5 then replaces the status that Query cleared.
        Query();
        SetStatus(Msg(5));
        return;
    }
    // Two particular sense answers get their own messages: unformatted medium (Str7) and no
    // firmware support (Str2). Any other failure is handled like a failed Change.
    if (Device->SenseIs(0x05, 0x30, 0x05))
        SetStatus(Msg(7));
    else if (Device->SenseIs(0x05, 0x24, 0x00))
        SetStatus(Msg(2));
    else {
        ReportAccessDenied();
        SetStatus(Msg(4));
    }
}

// Closing goes through done, which ToolWindow handles.
void TBitSetting::cmdExitClick() { close(); }

}  // namespace velkor::ui
