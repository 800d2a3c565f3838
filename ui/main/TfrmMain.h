// The main window: its components under their names, its members and its message table.
//
// The class is one header; its definitions are split over files by concern (each group of
// declarations below names the file that defines it). Handlers are plain member functions,
// connected with lambdas or member-function pointers in the file that defines them (a user's
// action through OnAction); the window's components are built in TfrmMain.cpp in layout order.
#pragma once

#include "drive/OSInfo.h"
#include "engines/AtipRecords.h"
#include "engines/BlerRecords.h"
#include "engines/EngineReporter.h"
#include "engines/PerfParam.h"
#include "lang/Form.h"
#include "ui/main/PageControl.h"
#include "ui/charts/TColor.h"
#include "ui/results/TestPage.h"

#include <QColor>
#include <QHash>
#include <QMainWindow>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QCustomPlot;
class QCPGraph;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace velkor {

class AtapiDevice;
class AtipThread;
class BlerThread;
class HandOverQueue;
class PerfThread;
class TsmlFormLangRes;
class TsmlMsgLangRes;

namespace ui {

class ChartSeries;
class ElidedLabel;
class PageReporter;
struct ReportFacts;
struct ResultLists;
class SeriesBars;

class TfrmMain : public Form<QMainWindow> {
public:
    // Builds every component with its layout values, applies "English.ini" from the
    // program's folder and runs a first layout. Start-up (drives, settings) is not run here.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- Components, in layout order ------------------------------------------------------
    // Top bar: menu bar, drive list and toolbar.
    QWidget* SeSkinCtrlBar = nullptr;
    QMenuBar* mnuMain = nullptr;
    QMenu* File1 = nullptr;
    QAction* cmdBitSetting = nullptr;
    QAction* cmdRPC = nullptr;
    QAction* N2 = nullptr;
    QAction* cmdExit = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* cmdDiscInfo = nullptr;
    QAction* cmdDriveInfo = nullptr;
    QAction* cmdDiscLib = nullptr;
    QMenu* Help1 = nullptr;
    QAction* cmdAbout = nullptr;
    QAction* cmdThanks = nullptr;
    QMenu* CustomItem1 = nullptr;
    QAction* optSPTIDriver = nullptr;  // checkable, no exclusive group (UpdateDriverMenu ticks)
    QAction* optASPIDriver = nullptr;
    QComboBox* cboDrives = nullptr;
    QToolBar* TeToolBar1 = nullptr;
    QToolButton* cmdStartTest = nullptr;
    QToolButton* cmdStopTest = nullptr;
    QToolButton* cmdSave = nullptr;
    QToolButton* cmdSplit = nullptr;
    QToolButton* cmdCombine = nullptr;
    QToolButton* cmdSetup = nullptr;
    QToolButton* cmdChkUpdate = nullptr;

    // Client panel: everything inside is placed by LayoutPanels, not by Qt layouts.
    QWidget* pnlBG = nullptr;

    // Test pages and their charts.
    PageControl* pgFun = nullptr;
    QWidget* tabBLER = nullptr;
    QCustomPlot* chBLER1 = nullptr;
    QCustomPlot* chBLER2 = nullptr;
    QWidget* tabATIP = nullptr;
    QCustomPlot* chATIP1 = nullptr;
    QCustomPlot* chATIP2 = nullptr;
    QWidget* tabPERF = nullptr;
    QCustomPlot* chPERF = nullptr;
    QWidget* tabDOW = nullptr;
    // The bar series: sample models shared by a chart and the combined view.
    ChartSeries* BLERSeries1 = nullptr;
    ChartSeries* BLERSeries2 = nullptr;
    ChartSeries* ATIPSeries1 = nullptr;
    ChartSeries* ATIPSeries2 = nullptr;
    QCPGraph* PERFSeries = nullptr;

    // Settings pages.
    PageControl* pgSetting = nullptr;
    QWidget* TeTabSheet1 = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* txtPISum0 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* txtPOSum0 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cboSpeed0 = nullptr;
    QCheckBox* chkRmvSP0 = nullptr;
    QCheckBox* chkRTChart0 = nullptr;
    QGroupBox* TeGroupBox1 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QSpinBox* txtMS0 = nullptr;
    QSpinBox* txtSS0 = nullptr;
    QSpinBox* txtFS0 = nullptr;
    QSpinBox* txtME0 = nullptr;
    QSpinBox* txtSE0 = nullptr;
    QSpinBox* txtFE0 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* txtLBAS0 = nullptr;  // up to 8 hexadecimal digits
    QLineEdit* txtLBAE0 = nullptr;
    QRadioButton* optAutoDetect0 = nullptr;
    QRadioButton* optMSFMode0 = nullptr;
    QRadioButton* optLBAMode0 = nullptr;
    QPushButton* cmdChkDiscSize0 = nullptr;

    QWidget* TeTabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboSpeed1 = nullptr;
    QCheckBox* chkRTChart1 = nullptr;
    QCheckBox* chkWrite1 = nullptr;
    QGroupBox* TeGroupBox3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QSpinBox* txtMS1 = nullptr;
    QSpinBox* txtSS1 = nullptr;
    QSpinBox* txtFS1 = nullptr;
    QSpinBox* txtME1 = nullptr;
    QSpinBox* txtSE1 = nullptr;
    QSpinBox* txtFE1 = nullptr;
    QLineEdit* txtLBAS1 = nullptr;
    QLineEdit* txtLBAE1 = nullptr;
    QRadioButton* optAutoDetect1 = nullptr;
    QRadioButton* optMSFMode1 = nullptr;
    QRadioButton* optLBAMode1 = nullptr;
    QPushButton* cmdChkDiscSize1 = nullptr;

    QWidget* TeTabSheet3 = nullptr;
    QGroupBox* TeGroupBox8 = nullptr;
    QToolButton* cmdTxRate = nullptr;
    QCheckBox* chkWrite2 = nullptr;
    QCheckBox* chkTestWrite = nullptr;
    QLabel* Label45 = nullptr;
    QLabel* Label59 = nullptr;
    QLabel* Label46 = nullptr;
    QLabel* Label49 = nullptr;
    QLabel* lblTxStart = nullptr;
    QLabel* lblTxCur = nullptr;
    QLabel* lblTxEnd = nullptr;
    QLabel* lblTxAvg = nullptr;
    QLabel* Label36 = nullptr;
    QLabel* Label62 = nullptr;
    QLabel* Label38 = nullptr;
    QLabel* Label39 = nullptr;
    QGroupBox* TeGroupBox7 = nullptr;
    QPushButton* cmdRandSeek = nullptr;
    QPushButton* cmd13Seek = nullptr;
    QPushButton* cmdFullSeek = nullptr;
    QPushButton* cmdLTLSeek = nullptr;
    QToolButton* cmdSeekTest = nullptr;
    QLabel* lblRandMax = nullptr;
    QLabel* lblRandAvg = nullptr;
    QLabel* lbl13Max = nullptr;
    QLabel* lbl13Avg = nullptr;
    QLabel* lblFullMax = nullptr;
    QLabel* lblFullAvg = nullptr;
    QLabel* lblLTLMax = nullptr;
    QLabel* lblLTLAvg = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label33 = nullptr;
    QLabel* Label41 = nullptr;
    QLabel* Label58 = nullptr;
    QLabel* Label35 = nullptr;
    QLabel* Label37 = nullptr;
    QLabel* Label42 = nullptr;
    QLabel* Label64 = nullptr;
    QLabel* Label40 = nullptr;
    QLabel* Label43 = nullptr;
    QLabel* Label44 = nullptr;
    QLabel* Label47 = nullptr;
    QLabel* Label48 = nullptr;
    QLabel* Label50 = nullptr;
    QLabel* Label65 = nullptr;
    QLabel* Label66 = nullptr;

    QWidget* TeTabSheet4 = nullptr;

    // Status pages.
    PageControl* pgInfo = nullptr;
    QWidget* TeTabSheet7 = nullptr;
    QLabel* lblCurMax0 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* lblStatusC10 = nullptr;
    QLabel* lblCurC10 = nullptr;
    QLabel* lblAvgC10 = nullptr;
    QLabel* lblTotC10 = nullptr;
    QLabel* lblStatusC20 = nullptr;
    QLabel* lblCurC20 = nullptr;
    QLabel* lblAvgC20 = nullptr;
    QLabel* lblTotC20 = nullptr;
    QGroupBox* TeGroupBox2 = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* lblCurSpeedX0 = nullptr;
    QLabel* Label30 = nullptr;
    QLabel* lblCurSpeedKB0 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* lblCurPos0 = nullptr;
    QLabel* Label32 = nullptr;
    QLabel* lblProgress0 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label51 = nullptr;
    QLabel* lblSampling0 = nullptr;
    QLabel* Label53 = nullptr;
    QLabel* lblErrors0 = nullptr;

    QWidget* TeTabSheet8 = nullptr;
    QLabel* lblCurMax1 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* lblStatusC11 = nullptr;
    QLabel* lblCurC11 = nullptr;
    QLabel* lblAvgC11 = nullptr;
    QLabel* lblTotC11 = nullptr;
    QLabel* lblStatusC21 = nullptr;
    QLabel* lblCurC21 = nullptr;
    QLabel* lblAvgC21 = nullptr;
    QLabel* lblTotC21 = nullptr;
    QGroupBox* TeGroupBox4 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* lblCurSpeedX1 = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* lblCurSpeedKB1 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* lblCurPos1 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* lblProgress1 = nullptr;
    QLabel* Label34 = nullptr;

    QWidget* TeTabSheet9 = nullptr;
    QGroupBox* TeGroupBox10 = nullptr;
    QLabel* Label61 = nullptr;
    QLabel* lblProgress2 = nullptr;
    QLabel* Label63 = nullptr;

    QWidget* TeTabSheet5 = nullptr;

    // Status bar: three fixed-width panels (progress, disc, driver), and beside the first,
    // shown only then, where a report that was not opened on the desktop lies.
    QStatusBar* Sbar = nullptr;
    QLabel* SbarPanel0 = nullptr;
    ElidedLabel* SbarReport = nullptr;
    QLabel* SbarPanel1 = nullptr;
    QLabel* SbarPanel2 = nullptr;

    // Chart pop-up menus (items named cmd<Kind>C10 ... cmd<Kind>C21).
    QMenu* mnuPopC10 = nullptr;
    QAction* cmdSetTitleC10 = nullptr;
    QAction* cmdSetLineColorC10 = nullptr;
    QAction* cmdLogC10 = nullptr;
    QAction* cmdShowMarksC10 = nullptr;
    QAction* cmdAutoYC10 = nullptr;
    QAction* cmdSetYMaxC10 = nullptr;
    QAction* cmdSetErrColorC10 = nullptr;
    QAction* cmdSetErrValueC10 = nullptr;
    QAction* cmdDelHighestC10 = nullptr;
    QMenu* mnuPopC20 = nullptr;
    QAction* cmdSetTitleC20 = nullptr;
    QAction* cmdSetLineColorC20 = nullptr;
    QAction* cmdLogC20 = nullptr;
    QAction* cmdShowMarksC20 = nullptr;
    QAction* cmdAutoYC20 = nullptr;
    QAction* cmdSetYMaxC20 = nullptr;
    QAction* cmdSetErrColorC20 = nullptr;
    QAction* cmdSetErrValueC20 = nullptr;
    QAction* cmdDelHighestC20 = nullptr;
    QMenu* mnuPopC11 = nullptr;
    QAction* cmdSetTitleC11 = nullptr;
    QAction* cmdSetLineColorC11 = nullptr;
    QAction* cmdLogC11 = nullptr;
    QAction* cmdShowMarksC11 = nullptr;
    QAction* cmdAutoYC11 = nullptr;
    QAction* cmdSetYMaxC11 = nullptr;
    QMenu* mnuPopC21 = nullptr;
    QAction* cmdSetTitleC21 = nullptr;
    QAction* cmdSetLineColorC21 = nullptr;
    QAction* cmdLogC21 = nullptr;
    QAction* cmdShowMarksC21 = nullptr;
    QAction* cmdAutoYC21 = nullptr;
    QAction* cmdSetYMaxC21 = nullptr;

    // Non-visual components.
    QTimer* tmrCheckDisc = nullptr;   // 2000 ms, off
    QTimer* tmrUpdateTray = nullptr;  // 1000 ms, off
    QSystemTrayIcon* TrayIcon = nullptr;  // null where the desktop has no tray
    // The program's title as the tray shows it: "Velkor2" when idle, the progress of the
    // running test while the window sits in the tray.
    QString AppTitle = QStringLiteral("Velkor2");
    TsmlFormLangRes* smlFrm = nullptr;
    TsmlMsgLangRes* smlMsg = nullptr;

    // ---- Members, in order, with their start values -------------------------------------
    OSInfo OsInfo;
    bool Initializing = true;
    QWidget* Splash = nullptr;  // the start-up splash or the last about window shown
    std::unique_ptr<AtapiDevice> Device;
    // Sample lists: null until the first test of their kind; the records point into them.
    std::unique_ptr<BlerSampleList> BlerCDList;
    std::unique_ptr<BlerSampleList> BlerPIPOList;
    std::unique_ptr<BlerSingleSampleList> BlerPIList;
    std::unique_ptr<BlerSingleSampleList> BlerPOList;
    std::unique_ptr<AtipSampleList> AtipList;
    // The running workers (null when none); the window owns them and deletes a worker once
    // its completion arrived. One path differs: closing while the worker is stuck in a drive
    // command past CloseWaitMs hands the worker, with what it uses, over to itself
    // (EndRunningTest); it deletes itself when the command returns.
    std::unique_ptr<BlerThread> BlerThd;
    std::unique_ptr<AtipThread> AtipThd;
    std::unique_ptr<PerfThread> PerfThd;
    BlerParam BlerPrm;
    AtipParam AtipPrm;
    PerfParam PerfPrm;
    int LastTestPage = test_page::None;
    bool DiscInfoLoaded = false;
    TColor Bler1Color = 0xFF0000;
    TColor Bler2Color = 255;
    TColor BlerErrorColor = 0x8000;
    int BlerErrorValue = 0;
    TColor Atip1Color = 0xFF0000;
    TColor Atip2Color = 255;
    TColor AtipErrorColor = 0x8000;
    int AtipErrorValue = 0;
    TColor PerfColor = 0xFF0000;
    int PerfKind = 0;
    bool ShowSummaryRpt = false;
    // Counted by the BLER worker; shared, so a worker left behind at close counts into memory
    // it keeps (EndRunningTest).
    std::shared_ptr<std::atomic<int32_t>> SampleCount = std::make_shared<std::atomic<int32_t>>(0);
    std::shared_ptr<std::atomic<int32_t>> ErrorCount = std::make_shared<std::atomic<int32_t>>(0);
    int BlerSpeedCD = 0;
    int BlerSpeedDVD = 0;
    int AtipSpeedCD = 0;
    int AtipSpeedDVD = 0;
    bool SameSums = false;
    int SettingHeight = 305;
    int InfoHeight = 200;
    int InfoTop = 310;

    // The text of message "Str<n>" of the window's table.
    QString Msg(int n) const;

    // ---- What a running test reports: TfrmMainReporter.cpp ------------------------------
    // The reporter of test page 0 (BLER), 1 (ATER/ADER) or 2 (Performance) for the records'
    // Reporter field. Its labels, status texts, chart points and completion reach the window on
    // its own thread; the completion calls ThreadDone with the test's result.
    EngineReporter* Reporter(int page);
    // The window is closing: hand-overs still pending or asked for later return at once.
    void CloseHandOvers();
    // Empties the performance curve (before a performance test starts).
    void ClearPerfChart();

    // ---- Page layout and chart arrangement: TfrmMainLayout.cpp ---------------------------
    void LayoutPanels();
    void FormResize();
    void pgFunChange();
    void cmdCombineClick();
    void cmdSplitClick();

    // ---- Status bar, boxes, tray and sound: TfrmMainStatus.cpp ---------------------------
    void SetStatus(const QString& text);
    void SetDiscStatus(const QString& text);
    void SetDriverStatus(const QString& text);
    void ClearStatus();
    // The note beside panel 0 that names where the last report lies, or why it was not written;
    // empty hides it. Its first head characters (what became of the report) are never cut.
    void ShowReportNote(const QString& text, qsizetype head = 0);
    void ShowError(const QString& text);
    void ShowWarning(const QString& text);
    void SeSkinForm1MinToTray();
    void SeSkinForm1Resize();
    void tmrUpdateTrayTimer();
    void PlaySoundFile(const QString& fileName);
    void chkRTChart0Click();
    void cmdExitClick();

    // ---- Result charts: TfrmMainCharts.cpp -----------------------------------------------
    // page 0 BLER, 1 ATER/ADER (others only show the status texts); upper or lower chart.
    void RebuildChart(int page, bool upper);

    // ---- Chart menus and spike removal: TfrmMainChartMenus.cpp ---------------------------
    void RemoveSpike();
    void cmdSetTitleC10Click();
    void cmdSetTitleC20Click();
    void cmdSetTitleC11Click();
    void cmdSetTitleC21Click();
    void cmdSetLineColorC10Click();
    void cmdSetLineColorC20Click();
    void cmdSetLineColorC11Click();
    void cmdSetLineColorC21Click();
    void cmdLogC10Click();
    void cmdLogC20Click();
    void cmdLogC11Click();
    void cmdLogC21Click();
    void cmdShowMarksC10Click();
    void cmdShowMarksC20Click();
    void cmdShowMarksC11Click();
    void cmdShowMarksC21Click();
    void cmdAutoYC10Click();
    void cmdAutoYC20Click();
    void cmdAutoYC11Click();
    void cmdAutoYC21Click();
    void cmdSetYMaxC10Click();
    void cmdSetYMaxC20Click();
    void cmdSetYMaxC11Click();
    void cmdSetYMaxC21Click();
    void cmdSetErrColorC10Click();
    void cmdSetErrColorC20Click();
    void cmdSetErrValueC10Click();
    void cmdSetErrValueC20Click();
    void cmdDelHighestC10Click();
    void cmdDelHighestC20Click();

    // ---- Start-up and end: TfrmMainStartup.cpp -------------------------------------------
    // The start road the constructor ends with: splash, drive object, drive list, settings,
    // driver menu and disc timer; or, without drives, the no-drive box.
    void StartUp();
    void FormCreate();
    // The language file the settings choose (an empty setting keeps the current language), and
    // the texts the program shows in place of the file's.
    void ApplyChosenLanguage();
    // Shows message n in label, and again in the language applied next.
    void ShowMessage(QLabel* label, int n);
    // Run by the destructor: each step guarded on its own.
    void FormDestroy();
    // True after a start that found no drive: the program ends instead of running the window.
    bool Terminating() const { return terminating_; }

    // ---- Settings: TfrmMainSettings.cpp --------------------------------------------------
    void LoadSettings();
    void SaveSettings();
    void cboSpeed0Change();
    void cboSpeed1Change();

    // ---- Drive list and driver switching: TfrmMainDrives.cpp -----------------------------
    void cboDrivesChange();
    void UpdateDriverMenu();
    void SwitchDriver(int mode);
    void optSPTIDriverClick();
    void optASPIDriverClick();
    // The busy rule: while a drive operation runs on the main thread (its status texts and
    // waits pump messages), a drive pick, a driver switch, a size button or a disc-timer tick
    // does not start a second command sequence on the drive. Hold a DriveOperation for the
    // operation's length; DriveBusy() tells a handler to refuse.
    bool DriveBusy() const { return driveBusy_ > 0; }
    class DriveOperation {
    public:
        explicit DriveOperation(TfrmMain& window) : window_(window) { ++window_.driveBusy_; }
        ~DriveOperation() { --window_.driveBusy_; }
        DriveOperation(const DriveOperation&) = delete;
        DriveOperation& operator=(const DriveOperation&) = delete;

    private:
        TfrmMain& window_;
    };

    // ---- Disc detection and description: TfrmMainDisc.cpp -------------------------------
    void RefreshDiscInfo();
    void tmrCheckDiscTimer();
    // The BLER counter names of the disc family last described ("C1"/"C2" or "PI"/"PIF").
    void ShowCounterNames();

    // ---- Test ranges and disc size: TfrmMainRanges.cpp -----------------------------------
    int DetectDiscSize();
    int DetectDiscRawSize();
    void FillRangeBler(int size);
    void FillRangeAtip(int size);
    // False, with the error shown and no edit written, when an edit the mode reads holds no
    // number.
    bool SyncRangeBler();
    bool SyncRangeAtip();
    void cmdChkDiscSize0Click();
    void cmdChkDiscSize1Click();

    // ---- Test control: TfrmMainTestControl.cpp ------------------------------------------
    void cmdStartTestClick();
    void cmdStopTestClick();
    void cmdTxRateClick();
    void cmdSeekTestClick();
    void cmdRandSeekClick();
    void cmd13SeekClick();
    void cmdFullSeekClick();
    void cmdLTLSeekClick();
    // The completion of the running test, on the window's thread, after its worker returned.
    void ThreadDone(const EngineResult& result);
    void EnableUI();
    void DisableUI();
    void FreeBlerList();
    void FreeDvdLists();
    void FreeAtipList();
    // The window is closing: asks a running test to stop and waits for it with the event loop
    // running; a worker stuck inside a drive command is left behind rather than waited for.
    void EndRunningTest();
    // How long a closing window waits for a stopped test before leaving its worker behind: a
    // drive stuck inside one command must not keep the program from ending.
    int CloseWaitMs = 10000;
    // How the last test ended (the report says when it did not complete); for a test that did
    // not complete, Cause holds the text it closed with.
    EngineResult LastResult;

    // ---- Summary report: TfrmMainSummaryReport.cpp ---------------------------------------
    void WriteSummaryReport(int page);
    // Where "Result.txt" goes: the folder the program started in, then the folder of the last
    // confirmed save.
    QString ReportFolder;

    // ---- Saving results: TfrmMainSaveResults.cpp -----------------------------------------
    void cmdSaveClick();
    void SaveCsv(int page, const QString& fileName);
    void SaveRaw(int page, const QString& fileName);

    // ---- Result picture: TfrmMainResultPicture.cpp ---------------------------------------
    // filterIndex: 1 PNG, 2 BMP, 3 JPEG.
    void SavePicture(int page, int filterIndex, const QString& fileName);
    void DrawReportHeader(int page, QImage& bitmap);

    // ---- Tool-window launchers: TfrmMainTools.cpp ----------------------------------------
    void cmdBitSettingClick();
    void cmdRPCClick();
    void cmdDiscInfoClick();
    void cmdDriveInfoClick();
    void cmdDiscLibClick();
    void cmdAboutClick();
    void cmdThanksClick();
    void cmdSetupClick();
    void cmdChkUpdateClick();
    // Wires the menu items and toolbar buttons above to their handlers.
    void ConnectToolHandlers();
    // Runs the window's own start, then shows it modally: the disc-check timer is off from the
    // start until it closed, and the disc is looked at once after.
    void ShowToolWindow(QDialog& window, const std::function<void()>& start = nullptr);
    // True while the drive is in use (a test's worker, or a drive operation of this window):
    // a window that works on the drive does not open then.
    bool DriveInUse() const { return DriveBusy() || BlerThd || AtipThd || PerfThd; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A worker's request to drain the hand-over queue (TfrmMainReporter.cpp).
    void customEvent(QEvent* event) override;

private:
    // Connects a user's action on the window (a click, a menu item, a pick) to its handler. None
    // runs while a file dialog is open (ActionsHeld): a run for a desktop user runs this thread as
    // that user meanwhile, and the dialog's modality holds back keys and the mouse but not a
    // screen reader's press or an item's trigger. A refused check box or checkable item gets its
    // tick back; refused, when given, puts back what else the user changed (a list's pick).
    template <typename Sender, typename Signal>
    void OnAction(Sender* sender, Signal signal, std::function<void()> action,
                  std::function<void()> refused = nullptr) {
        connect(sender, signal, this, [this, sender, action = std::move(action), refused = std::move(refused)] {
            if (!ActionsHeld()) return action();
            if (refused) {
                refused();
            } else if constexpr (requires { sender->toggle(); }) {
                if (sender->isCheckable()) sender->toggle();
            }
        });
    }
    bool ActionsHeld() const;

    // TfrmMain.cpp: the components by area.
    void BuildTopBar();
    void BuildTestPages();
    void BuildSettingPages();
    void BuildInfoPages();
    void BuildStatusBar();
    // The panels' widths while no report note shows (panel 0's is its least).
    static constexpr int kProgressPanelWidth = 300;
    static constexpr int kProgressPanelMaxWidth = 600;
    static constexpr int kDiscPanelWidth = 360;
    static constexpr int kDriverPanelWidth = 100;
    // TfrmMainStatus.cpp: panel 0's widest while the note shows, what the window leaves beside the
    // note's head.
    void FitProgressPanel();
    void BuildChartMenus();
    void BuildLanguage();
    // TfrmMainCharts.cpp: one chart's look and its bar views.
    void SetUpBarChart(QCustomPlot* chart, ChartSeries* own, ChartSeries* lower);
    // TfrmMainCharts.cpp: fits the value axes of the page's charts that follow their bars
    // (automatic Y), with fitKeys the key axes to all bars, and redraws them (queued: once the
    // event loop is idle, so a stream of live points redraws once per turn of the loop).
    void RedrawCharts(int page, bool fitKeys = false, bool queued = false);
    // TfrmMainCharts.cpp: the transfer-rate chart's axes on the scale of the disc's family
    // (RateScale), each widened just enough for a curve that goes beyond it.
    void FitRateAxes();
    struct RateScale {
        double Points = 100;  // bottom axis
        double X = 60;        // left and right axes
    } rateScale_;
    void RebuildBlerChart(bool upper);
    void RebuildAtipChart(bool upper);
    // The largest error rate (upper) or continuous-error count of the last ATIP/ADIP scan.
    void ShowAtipMaximum(bool upper);

    // TfrmMainChartMenus.cpp: the pop-up menus' items to their handlers, and what the
    // handlers share; chart 0 is C10 (chBLER1), 1 C20 (chBLER2), 2 C11 (chATIP1), 3 C21.
    struct ChartMenu;
    void ConnectChartMenus();
    ChartMenu MenuOf(int chart);
    void SetTitle(int chart);
    void SetLineColor(int chart);
    void SetLogarithmic(int chart);
    void SetMarks(int chart);
    void SetAutoY(int chart);
    void SetYMax(int chart);
    bool DeleteHighest(int chart);
    // The colour dialog starts from the colour it last returned, as one shared dialog does.
    QColor dialogColor_ = Qt::black;

    // TfrmMainReporter.cpp.
    friend class PageReporter;
    void MakeReporters();
    std::unique_ptr<HandOverQueue> handOvers_;
    std::array<std::unique_ptr<PageReporter>, 3> reporters_;
    ChartSeries* perfLabels_ = nullptr;  // axis texts of the performance curve's points

    // TfrmMainStartup.cpp: the no-drive box and exit.
    QString NoDriveText(bool accessDenied);
    void NoDriveExit(bool accessDenied);
    // TfrmMainDrives.cpp: a drive object of mode 1 (ASPI when usable) or 2 (SPTI), null when
    // making it failed; accessDenied tells whether its discovery was refused a drive.
    std::unique_ptr<AtapiDevice> MakeDevice(int mode, bool& accessDenied);
    void FillDriveList();
    void TickDriverMenu();
    void ConnectDriveHandlers();
    // TfrmMainSettings.cpp: the four charts' settings.
    struct ChartSetting;
    std::array<ChartSetting, 4> ChartSettings();
    // TfrmMainSettings.cpp, TfrmMainDisc.cpp, TfrmMainRanges.cpp: their widgets' handlers.
    void ConnectSettingHandlers();
    void ConnectDiscHandlers();
    void ConnectRangeHandlers();
    // TfrmMainRanges.cpp: one page's range controls, and what both pages' routines share.
    struct RangeEdits;
    RangeEdits RangeOf(int page);
    bool SyncRange(int page);
    void FillRange(int page, int size);
    int driveBusy_ = 0;
    int pickedDrive_ = 0;  // the line of cboDrives last selected, restored when a pick is refused
    bool terminating_ = false;
    bool drivesFound_ = false;  // the start found drives: the settings were loaded, and are saved
    bool discIsDvd_ = false;     // the family RefreshDiscInfo last described

    // TfrmMainTestControl.cpp: each page's start (false: refused, the reason shown), the
    // question before a test that writes to the disc (false, with the reason in the status bar,
    // for a disc that cannot be written), the handlers' connections.
    void ConnectTestControl();
    bool StartBlerTest();
    bool StartAtipTest();
    bool StartPerfTest();
    // After a Yes the disc in the drive is checked again: one of another kind (or none) starts
    // nothing.
    bool ConfirmDiscWrite(bool simulation);
    // The labels a test of page fills (on the Performance page those of the test kind), and the
    // texts they had when the window was made. An accepted start shows them again (the position
    // and the averages in the form the page's test prints for the disc, dvd or not), so that a
    // test that ends before its first sample never reports another test's figures.
    std::vector<QLabel*> ResultLabels(int page, int perfKind) const;
    // Every page's result labels: the figures a test writes.
    std::vector<QLabel*> FigureLabels() const;
    void KeepFreshResults();
    void ShowFreshResults(int page, bool dvd);
    QHash<const QLabel*, QString> freshResults_;
    // Labels showing a message of the table (ShowMessage), by its number.
    QHash<QLabel*, int> messageLabels_;
    // The disc's type, asked of the drive once per start (a wait for readiness of up to 120 s,
    // then 4-6 commands): the range detection, the parameter record and the write question
    // share it. Outside a start every call asks the drive.
    uint8_t DiscTypeOfStart();
    std::optional<uint8_t>* startDiscType_ = nullptr;
    bool closing_ = false;
    // TfrmMainSummaryReport.cpp: what the report and the picture's band say about the last test.
    ReportFacts CollectReportFacts(int page);
    QString ReportDiscValue(uint8_t code);
    // TfrmMainSaveResults.cpp: the last tests' lists as the charts, the files and the maxima read them.
    ResultLists CurrentResultLists() const;
    // True, after saying so, when the last test of page left no sample to write.
    bool NothingToSave(int page);
    // A save that could not write path: the box says so, and why on a line below.
    void ShowSaveFailed(const QString& path, const QString& why);
    // False, after the box a typed text that is no number gets, when one of boxes (line edits and
    // spin boxes) holds a text no key could have typed (ui/common/IntegerText.h). A box keeps its
    // last number while its text is none: such a text is refused, not passed over for that number.
    bool AllTypable(std::initializer_list<const QWidget*> boxes);

    // TfrmMainLayout.cpp: the view of the lower series inside the upper chart.
    SeriesBars* combinedBLER_ = nullptr;
    SeriesBars* combinedATIP_ = nullptr;
};

}  // namespace ui
}  // namespace velkor
