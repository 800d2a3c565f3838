// Test control: starting the test of the page shown, stopping it, and what follows its end.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "engines/AtipThread.h"
#include "engines/BlerThread.h"
#include "engines/EngineFormat.h"
#include "engines/HandOverQueue.h"
#include "engines/PerfThread.h"
#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"
#include "ui/common/IntegerText.h"
#include "ui/main/PageReporter.h"
#include "ui/common/Desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace velkor::ui {
namespace {

// The closing text of a stopped test, as the engines show it.
constexpr char kCancelledText[] = "Cancelled.";

// An LBA edit: its text read as hexadecimal, the low 32 bits of the number; nothing for a text
// no key could have typed there.
std::optional<uint32_t> HexLba(const QLineEdit* edit) {
    if (!HoldsTypableText(*edit)) return std::nullopt;
    const auto value = ParseInteger(QStringLiteral("0x") + edit->text());
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(static_cast<uint64_t>(*value));
}

// A speed list: 0 for its first item (the drive's maximum), else the item's number ("16x").
std::optional<float> ListSpeed(const QComboBox* combo) {
    if (combo->currentIndex() == 0) return 0.0f;
    const QString text = combo->currentText();
    bool ok = false;
    const float speed = text.left(text.size() - 1).toFloat(&ok);
    if (!ok) return std::nullopt;
    return speed;
}

// The two LBA edits of a range; false, with the conversion error shown, when one holds no number.
bool ReadRange(TfrmMain& window, const QLineEdit* startEdit, const QLineEdit* endEdit, uint32_t& start, uint32_t& end) {
    for (const QLineEdit* edit : {startEdit, endEdit}) {
        if (!HexLba(edit)) {
            window.ShowError(NotAnIntegerText(edit->text()));
            return false;
        }
    }
    start = *HexLba(startEdit);
    end = *HexLba(endEdit);
    return true;
}

// What a write does to a disc depends on its kind, not on a CD's dye (ATIP sub-type): the codes
// of one CD-R or CD-RW family are one kind.
uint8_t WriteKind(uint8_t code) {
    if (code >= disc_type::FirstCdR && code < disc_type::FirstCdRw) return disc_type::FirstCdR;
    if (code >= disc_type::FirstCdRw && code <= disc_type::LastCd) return disc_type::FirstCdRw;
    return code;
}

QString NotAFloatText(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

}  // namespace

void TfrmMain::ConnectTestControl() {
    // Stop too: no test runs while a file dialog is open (Save and the setup window are refused
    // during one).
    OnAction(cmdStartTest, &QToolButton::clicked, [this] { cmdStartTestClick(); });
    OnAction(cmdStopTest, &QToolButton::clicked, [this] { cmdStopTestClick(); });
    OnAction(cmdSave, &QToolButton::clicked, [this] { cmdSaveClick(); });
    OnAction(cmdTxRate, &QToolButton::clicked, [this] { cmdTxRateClick(); });
    OnAction(cmdSeekTest, &QToolButton::clicked, [this] { cmdSeekTestClick(); });
    OnAction(cmdRandSeek, &QPushButton::clicked, [this] { cmdRandSeekClick(); });
    OnAction(cmd13Seek, &QPushButton::clicked, [this] { cmd13SeekClick(); });
    OnAction(cmdFullSeek, &QPushButton::clicked, [this] { cmdFullSeekClick(); });
    OnAction(cmdLTLSeek, &QPushButton::clicked, [this] { cmdLTLSeekClick(); });
    ReportFolder = QDir::currentPath();
}

void TfrmMain::cmdStartTestClick() {
    // A disc refresh or size detection is talking to the drive: a test must not interleave.
    if (DriveBusy()) return;
    DisableUI();
    std::optional<uint8_t> discType;
    startDiscType_ = &discType;
    const auto forget = qScopeGuard([this] { startDiscType_ = nullptr; });
    bool started = false;
    switch (pgFun->currentIndex()) {
    case test_page::Bler: started = StartBlerTest(); break;
    case test_page::Atip: started = StartAtipTest(); break;
    case test_page::Performance: started = StartPerfTest(); break;
    default: break;
    }
    if (!started) {
        PerfKind = ptStartTest;
        EnableUI();
        return;
    }
    // The test ends with a report of its own: the note on the last one goes.
    ShowReportNote(QString());
}

bool TfrmMain::StartBlerTest() {
    if (!SyncRangeBler()) return false;
    // Every check comes before the last scan's lists, series and counters are replaced: a
    // refused start leaves its result to the charts, the report and Save.
    BlerParam prm{};
    const bool dvd = disc_type::IsDvd(DiscTypeOfStart());
    prm.IsDVD = dvd;
    prm.Device = Device.get();
    prm.RealTime = 0;
    if (!ReadRange(*this, txtLBAS0, txtLBAE0, prm.StartLBA, prm.EndLBA)) return false;
    const auto speed = ListSpeed(cboSpeed0);
    if (!speed) {
        ShowError(NotAFloatText(cboSpeed0->currentText()));
        return false;
    }
    prm.Speed = *speed;
    if (!AllTypable({txtPISum0, txtPOSum0})) return false;
    const auto piSum = static_cast<int16_t>(txtPISum0->value());
    const auto poSum = static_cast<int16_t>(txtPOSum0->value());
    prm.PIPOSum = piSum;
    prm.PISum = piSum;
    prm.POSum = poSum;
    // A sum counts ECC blocks: below one (or a number whose low 16 bits are 0 or negative)
    // would make the scan divide by it.
    if (!(prm.StartLBA < prm.EndLBA) || piSum < 1 || poSum < 1) {
        SetStatus(Msg(4));
        return false;
    }

    FreeBlerList();
    FreeDvdLists();
    BlerCDList = std::make_unique<BlerSampleList>();
    BlerPIPOList = std::make_unique<BlerSampleList>();
    BlerPIList = std::make_unique<BlerSingleSampleList>();
    BlerPOList = std::make_unique<BlerSingleSampleList>();
    BLERSeries1->Clear();
    BLERSeries2->Clear();
    *SampleCount = 0;
    SameSums = piSum == poSum;
    prm.SampleCount = SampleCount.get();
    prm.ErrorCount = ErrorCount.get();
    prm.Reporter = Reporter(test_page::Bler);
    prm.CDList = BlerCDList.get();
    prm.PIPOList = BlerPIPOList.get();
    prm.PIList = BlerPIList.get();
    prm.POList = BlerPOList.get();
    prm.Color1 = Bler1Color;
    prm.Color2 = Bler2Color;
    prm.ErrorColor = BlerErrorColor;
    BlerPrm = prm;

    ShowFreshResults(test_page::Bler, dvd);
    ShowMessage(lblCurMax0, 5);
    const QString first = dvd ? QStringLiteral("PI") : QStringLiteral("C1");
    const QString second = dvd ? QStringLiteral("PIF") : QStringLiteral("C2");
    lblStatusC10->setText(first);
    lblStatusC20->setText(second);
    SetChartTitleText(chBLER1, first);
    SetChartTitleText(chBLER2, second);
    BlerThd = std::make_unique<BlerThread>(&BlerPrm);
    LastTestPage = test_page::Bler;
    BlerThd->Start();
    return true;
}

bool TfrmMain::StartAtipTest() {
    if (!SyncRangeAtip()) return false;
    // As on the BLER page: the last scan's list and series stay until the start is sure.
    AtipParam prm{};
    const bool dvd = disc_type::IsDvd(DiscTypeOfStart());
    prm.Device = Device.get();
    prm.IsDVD = dvd;
    prm.RealTime = chkRTChart1->isChecked();
    prm.WriteMode = chkWrite1->isChecked();
    if (!ReadRange(*this, txtLBAS1, txtLBAE1, prm.StartLBA, prm.EndLBA)) return false;
    const auto speed = ListSpeed(cboSpeed1);
    if (!speed) {
        ShowError(NotAFloatText(cboSpeed1->currentText()));
        return false;
    }
    prm.Speed = *speed;
    if (!(prm.StartLBA < prm.EndLBA)) {
        SetStatus(Msg(4));
        return false;
    }
    // The write scan writes (and may format) the disc: nothing is sent before the user agreed.
    if (prm.WriteMode) {
        if (!ConfirmDiscWrite(false)) return false;
        prm.WriteConfirmed = true;
    }

    FreeAtipList();
    AtipList = std::make_unique<AtipSampleList>();
    ATIPSeries1->Clear();
    ATIPSeries2->Clear();
    prm.Reporter = Reporter(test_page::Atip);
    prm.List = AtipList.get();
    prm.Color1 = Atip1Color;
    prm.Color2 = Atip2Color;
    prm.ErrorColor = AtipErrorColor;
    AtipPrm = prm;

    ShowFreshResults(test_page::Atip, dvd);
    ShowMessage(lblCurMax1, 5);
    lblStatusC11->setText(dvd ? QStringLiteral("ADER") : QStringLiteral("ATER"));
    lblStatusC21->setText(QStringLiteral("Cont."));
    SetChartTitleText(chATIP1, dvd ? QStringLiteral("ADER %") : QStringLiteral("ATER %"));
    SetChartTitleText(chATIP2, dvd ? QStringLiteral("Cont. ADER") : QStringLiteral("Cont. ATER"));
    AtipThd = std::make_unique<AtipThread>(&AtipPrm);
    LastTestPage = test_page::Atip;
    AtipThd->Start();
    return true;
}

bool TfrmMain::StartPerfTest() {
    PerfParam prm{};
    const bool blank = Device && Device->IsDiscBlank();
    QLineEdit* startEdit = blank ? txtLBAS1 : txtLBAS0;
    QLineEdit* endEdit = blank ? txtLBAE1 : txtLBAE0;
    if (!(blank ? SyncRangeAtip() : SyncRangeBler())) return false;
    if (blank) chkWrite2->setChecked(true);
    prm.WriteMode = blank || chkWrite2->isChecked();
    uint32_t end = 0;
    if (!ReadRange(*this, startEdit, endEdit, prm.StartLBA, end)) return false;
    // The tests stop 32 blocks before the end, on a multiple of 32; an end below that has no
    // range left (and must not wrap around to the top of the address space).
    const uint32_t aligned = end - end % 32;
    const bool endTooLow = aligned < 32;
    prm.EndLBA = endTooLow ? 0 : aligned - 32;
    prm.Device = Device.get();
    prm.IsDVD = disc_type::IsDvd(DiscTypeOfStart());
    prm.TestWrite = chkTestWrite->isChecked();
    prm.Reporter = Reporter(test_page::Performance);
    prm.Color = PerfColor;
    prm.TestKind = PerfKind;

    if (endTooLow || !(prm.StartLBA < prm.EndLBA)) {
        SetStatus(Msg(4));
        return false;
    }
    // Only the transfer-rate test writes; the seek tests read.
    const bool writes = prm.WriteMode && (PerfKind == ptStartTest || PerfKind == ptTxRate);
    if (writes) {
        if (!ConfirmDiscWrite(prm.TestWrite)) return false;
        prm.WriteConfirmed = true;
    }
    // Only the kinds that draw the transfer-rate curve start it afresh; a refused start keeps it.
    if (PerfKind == ptStartTest || PerfKind == ptTxRate) ClearPerfChart();
    ShowFreshResults(test_page::Performance, prm.IsDVD);
    PerfPrm = prm;
    PerfThd = std::make_unique<PerfThread>(&PerfPrm);
    LastTestPage = test_page::Performance;
    PerfThd->Start();
    return true;
}

uint8_t TfrmMain::DiscTypeOfStart() {
    if (startDiscType_ && *startDiscType_) return **startDiscType_;
    const uint8_t code = Device ? Device->GetDiscType() : disc_type::NoMedium;
    if (startDiscType_) *startDiscType_ = code;
    return code;
}

bool TfrmMain::ConfirmDiscWrite(bool simulation) {
    const uint8_t code = DiscTypeOfStart();
    const bool cdR = WriteKind(code) == disc_type::FirstCdR;
    const bool cdRw = WriteKind(code) == disc_type::FirstCdRw;
    const bool writeOnce =
        cdR || code == disc_type::DvdMinusR || code == disc_type::DvdPlusR || code == disc_type::DvdPlusRDl;
    // A pressed disc takes no write, nor does a write-once disc or a CD-RW the drive gives no next
    // writable address (closed; full, closed or not; its last track damaged by a burn cut short):
    // a CD-RW is written after what it holds, never blanked; only a rewritable DVD is formatted or
    // overwritten. The test would end without a result, so it does not start. The test reads the
    // address again when it starts: the disc may be changed while the question is open.
    const bool pressed = code == disc_type::CdRom || code == disc_type::DvdRom;
    const bool appends = writeOnce || cdRw;
    if (pressed || (appends && Device && Device->GetLastTrackNWA() < 0)) {
        SetStatus(Msg(53));
        return false;
    }
    // A simulated write (the drive's test-write bit) leaves a CD-R or DVD-R untouched; other discs
    // (a DVD+R has no test write) ignore the bit or are formatted first, so they are asked about.
    if (simulation && (cdR || code == disc_type::DvdMinusR)) return true;
    const QString disc = QString::fromLatin1(AtapiDevice::DiscTypeName(code)).trimmed();
    const QString consequence = cdRw ? Msg(57) : writeOnce ? Msg(47) : Msg(48);
    const QString text = Msg(46) + QStringLiteral("\n\n") + Msg(27) + QStringLiteral(" : ") +
                         cboDrives->currentText().trimmed() + QStringLiteral("\n") + Msg(28) +
                         QStringLiteral(" : ") + disc + QStringLiteral("\n\n") + consequence +
                         QStringLiteral("\n\n") + Msg(49);
    if (!AskYesNo(this, text, AppTitle)) return false;
    // The tray may have been opened while the question was open: what the answer agreed to holds
    // only for a disc of the kind it named (a CD-R of another dye is still a CD-R).
    const uint8_t now = Device ? Device->GetDiscType() : disc_type::NoMedium;
    if (WriteKind(now) != WriteKind(code)) {
        SetStatus(Msg(56));
        return false;
    }
    return true;
}

void TfrmMain::cmdStopTestClick() {
    EngineThread* worker = nullptr;
    switch (pgFun->currentIndex()) {
    case test_page::Bler: worker = BlerThd.get(); break;
    case test_page::Atip: worker = AtipThd.get(); break;
    case test_page::Performance: worker = PerfThd.get(); break;
    default: break;
    }
    if (worker) worker->Terminate();
}

void TfrmMain::cmdTxRateClick() {
    PerfKind = ptTxRate;
    cmdStartTestClick();
}

void TfrmMain::cmdSeekTestClick() {
    PerfKind = ptSeekTest;
    cmdStartTestClick();
}

void TfrmMain::cmdRandSeekClick() {
    PerfKind = ptRandSeek;
    cmdStartTestClick();
}

void TfrmMain::cmd13SeekClick() {
    PerfKind = pt13Seek;
    cmdStartTestClick();
}

void TfrmMain::cmdFullSeekClick() {
    PerfKind = ptFullSeek;
    cmdStartTestClick();
}

void TfrmMain::cmdLTLSeekClick() {
    PerfKind = ptLTLSeek;
    cmdStartTestClick();
}

void TfrmMain::ThreadDone(const EngineResult& result) {
    LastResult = result;
    const int page = pgFun->currentIndex();
    // The text the test closed with: the chart rebuild below ends with "Done.", which must not
    // pass an unfinished test off as complete.
    const QString closing = SbarPanel0->text();
    // The worker's thread has returned: its object can go.
    BlerThd.reset();
    AtipThd.reset();
    PerfThd.reset();
    if (closing_) return;

    if (page == test_page::Bler) {
        ShowMessage(lblCurMax0, 6);
        RebuildChart(test_page::Bler, true);
        RebuildChart(test_page::Bler, false);
        if (chkRmvSP0->isChecked()) RemoveSpike();
    } else if (page == test_page::Atip) {
        ShowMessage(lblCurMax1, 42);
        if (!chkRTChart1->isChecked()) {
            RebuildChart(test_page::Atip, true);
            RebuildChart(test_page::Atip, false);
        } else if (AtipList) {
            // The worker drew the points itself; the maxima come from the list.
            ShowAtipMaximum(true);
            ShowAtipMaximum(false);
        }
    } else if (page == test_page::Performance) {
        PerfKind = ptStartTest;
    }
    // A test that did not complete says how it ended; a failure its cause, even where its last
    // status text was another. The report repeats it.
    const bool failed = result.Outcome == EngineOutcome::Failed;
    // A stopped test keeps the text it closed with (a seek test's "Cancelled", a stopped
    // format's "Disc is unformatted!"); one stopped during the drive's start-up showed none.
    if (result.Outcome == EngineOutcome::Cancelled && result.Cause.empty()) LastResult.Cause = kCancelledText;
    else if (failed && result.Cause.empty()) LastResult.Cause = closing.toStdString();
    if (result.Outcome != EngineOutcome::Finished) SetStatus(QString::fromStdString(LastResult.Cause));

    EnableUI();
    const QString sound = QString::fromStdString(OSInfo::ReadStr("Velkor", "ScanDone_SoundFile", ""));
    WriteSummaryReport(page);
    // The scan-done sound would tell a user away from the screen that all went well.
    if (!sound.isEmpty() && !failed) PlaySoundFile(sound);
}

std::vector<QLabel*> TfrmMain::ResultLabels(int page, int perfKind) const {
    if (page == test_page::Bler)
        return {lblCurC10, lblCurC20, lblAvgC10, lblAvgC20, lblTotC10, lblTotC20,
                lblCurPos0, lblCurSpeedX0, lblCurSpeedKB0, lblProgress0, lblSampling0, lblErrors0};
    if (page == test_page::Atip)
        return {lblCurC11, lblCurC21, lblAvgC11, lblAvgC21, lblTotC11, lblTotC21,
                lblCurPos1, lblCurSpeedX1, lblCurSpeedKB1, lblProgress1};
    if (page != test_page::Performance) return {};
    // Each test of the page has figures of its own; a seek test leaves the others' figures, as
    // it leaves their curve.
    const std::vector<QLabel*> rate{lblTxStart, lblTxCur, lblTxEnd, lblTxAvg};
    const std::vector<QLabel*> full{lblFullMax, lblFullAvg}, third{lbl13Max, lbl13Avg}, random{lblRandMax, lblRandAvg},
        layers{lblLTLMax, lblLTLAvg};
    std::vector<QLabel*> labels{lblProgress2};
    const auto add = [&labels](const std::vector<QLabel*>& group) { labels.insert(labels.end(), group.begin(), group.end()); };
    switch (perfKind) {
    case ptStartTest: add(rate), add(full), add(third), add(random), add(layers); break;
    case ptTxRate: add(rate); break;
    case ptSeekTest: add(full), add(third), add(random), add(layers); break;
    case ptFullSeek: add(full); break;
    case pt13Seek: add(third); break;
    case ptRandSeek: add(random); break;
    case ptLTLSeek: add(layers); break;
    default: break;
    }
    return labels;
}

std::vector<QLabel*> TfrmMain::FigureLabels() const {
    std::vector<QLabel*> labels;
    for (const int page : {test_page::Bler, test_page::Atip, test_page::Performance}) {
        const std::vector<QLabel*> shown = ResultLabels(page, ptStartTest);
        labels.insert(labels.end(), shown.begin(), shown.end());
    }
    return labels;
}

void TfrmMain::KeepFreshResults() {
    for (QLabel* label : FigureLabels()) freshResults_.insert(label, label->text());
}

void TfrmMain::ShowFreshResults(int page, bool dvd) {
    for (QLabel* label : ResultLabels(page, PerfKind)) label->setText(freshResults_.value(label));
    if (page != test_page::Bler && page != test_page::Atip) return;
    // As the scans print their figures for the disc in the drive, so that a test stopped before
    // its first sample reports its range and averages in the form a finished one does.
    const QString noAverage = QString::fromStdString(FloatToStrF(0.0, ffFixed, 4, 2));
    const bool bler = page == test_page::Bler;
    for (QLabel* average : {bler ? lblAvgC10 : lblAvgC11, bler ? lblAvgC20 : lblAvgC21}) average->setText(noAverage);
    // The disc's start: a CD time; a DVD's address, in decimal on the BLER page and in
    // hexadecimal on the ATER/ADER page.
    (bler ? lblCurPos0 : lblCurPos1)
        ->setText(!dvd ? QString::fromStdString(CdPositionText(0)) : bler ? QStringLiteral("0") : QStringLiteral("0h"));
}

void TfrmMain::EnableUI() {
    tmrCheckDisc->start();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStartTest, cmdSave, cmdCombine, cmdSplit}) w->setEnabled(true);
    cmdStopTest->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{chkRTChart0, mnuMain, pgSetting, pgInfo, pgFun, cboDrives,
                                                      cmdSetup, cmdChkUpdate})
        w->setEnabled(true);
    tmrUpdateTray->stop();
    AppTitle = QStringLiteral("Velkor2");
    if (TrayIcon) TrayIcon->setToolTip(AppTitle);
}

void TfrmMain::DisableUI() {
    tmrCheckDisc->stop();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStartTest, cmdSave, cmdCombine, cmdSplit}) w->setEnabled(false);
    cmdStopTest->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{chkRTChart0, mnuMain, pgSetting, pgInfo, pgFun, cboDrives,
                                                      cmdSetup, cmdChkUpdate})
        w->setEnabled(false);
}

void TfrmMain::FreeBlerList() { BlerCDList.reset(); }

void TfrmMain::FreeDvdLists() {
    BlerPIPOList.reset();
    BlerPIList.reset();
    BlerPOList.reset();
}

void TfrmMain::FreeAtipList() { AtipList.reset(); }

void TfrmMain::EndRunningTest() {
    closing_ = true;
    const auto running = [this]() -> EngineThread* {
        if (BlerThd) return BlerThd.get();
        if (AtipThd) return AtipThd.get();
        return PerfThd.get();
    };
    if (EngineThread* worker = running()) {
        worker->Terminate();
        // Hand-overs keep running so the worker reaches its end; its completion resets it.
        QDeadlineTimer deadline(CloseWaitMs);
        while (running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    CloseHandOvers();
    if (!running()) return;
    // Still inside a drive command: joining would hang the program. The worker is left behind
    // with everything it may still touch, and frees it when the command returns; until then its
    // hand-overs, status texts and completion go into the closed queue.
    //
    // What it may touch is what its record points at. A field added to a record changes the
    // record's size and stops the build here: when it points at something of the window's, its
    // owner goes into Leftovers too, or the worker would use it after the window freed it.
    static_assert(sizeof(void*) != 8 || sizeof(BlerParam) == 112,
                  "BlerParam changed: hand the owner of anything it points at over below");
    static_assert(sizeof(void*) != 8 || sizeof(AtipParam) == 56,
                  "AtipParam changed: hand the owner of anything it points at over below");
    static_assert(sizeof(void*) != 8 || sizeof(PerfParam) == 40,
                  "PerfParam changed: hand the owner of anything it points at over below");
    struct Leftovers {
        std::unique_ptr<AtapiDevice> Device;
        std::unique_ptr<BlerSampleList> BlerCDList, BlerPIPOList;
        std::unique_ptr<BlerSingleSampleList> BlerPIList, BlerPOList;
        std::unique_ptr<AtipSampleList> AtipList;
        std::shared_ptr<std::atomic<int32_t>> SampleCount, ErrorCount;
        std::unique_ptr<HandOverQueue> HandOvers;
        std::array<std::unique_ptr<PageReporter>, 3> Reporters;
    };
    auto left = std::make_shared<Leftovers>();
    left->Device = std::move(Device);
    left->BlerCDList = std::move(BlerCDList);
    left->BlerPIPOList = std::move(BlerPIPOList);
    left->BlerPIList = std::move(BlerPIList);
    left->BlerPOList = std::move(BlerPOList);
    left->AtipList = std::move(AtipList);
    left->SampleCount = SampleCount;
    left->ErrorCount = ErrorCount;
    left->HandOvers = std::move(handOvers_);
    left->Reporters = std::move(reporters_);
    std::unique_ptr<EngineThread> worker;
    if (BlerThd) worker = std::move(BlerThd);
    else if (AtipThd) worker = std::move(AtipThd);
    else worker = std::move(PerfThd);
    EngineThread::LeaveBehind(std::move(worker), std::move(left));
}

}  // namespace velkor::ui
