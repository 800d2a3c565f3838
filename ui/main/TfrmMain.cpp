// The window's components, built in layout order with their layout values.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "engines/AtipThread.h"
#include "engines/BlerThread.h"
#include "engines/HandOverQueue.h"
#include "engines/PerfThread.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"
#include "ui/BuiltInStyle.h"
#include "ui/charts/ChartSeries.h"
#include "ui/main/PageControl.h"
#include "ui/main/PageReporter.h"
#include "ui/ToolIcons.h"
#include "ui/common/AccessibleNames.h"
#include "ui/common/Desktop.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/WindowFont.h"
#include "ui/tools/LanguageComponents.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <qcustomplot.h>

namespace velkor::ui {
namespace {

// Message texts for the language resource, each written as "StrN=text". BuildLanguage hands them
// to smlMsg in this order, and Msg(n) looks them up by the key "Str" followed by n. The key, not
// the position, names an entry, so the same text under two keys ("Str9" and "Str33" are both
// "Max") stays two messages.
const char* const kMessages[] = {
    "Str0=No Drive Detected!",
    "Str1=Please verify the power and IDE connections to drive and make sure IDE settings in BIOS are correct.",
    "Str2=Switching driver",
    "Str3=Done.",
    "Str4=Test range error !",
    "Str5=Cur.",
    "Str6=Maximum",
    "Str7=Updating chart",
    "Str8=DVD Transfer Rate",
    "Str9=Max",
    "Str10=Unknown disc type",
    "Str11=No disc",
    "Str12=Pressed disc",
    "Str13=CD Transfer Rate",
    "Str14=Detecting disc size",
    "Str15=Disc is unformatted.",
    "Str16=Disc size",
    "Str17=blocks",
    "Str18=layer 0 end address",
    "Str19=Detecting disc raw size",
    "Str20=Disc raw size",
    "Str21=Unformatted",
    "Str22=Tray ejected.",
    "Str23=Detecting disc type",
    "Str24=Ready",
    "Str25=Unable to create file !",
    "Str26=Date",
    "Str27=Model",
    "Str28=Disc",
    "Str29=Speed",
    "Str30=ECC blocks sum (PI/PIF)",
    "Str31=canned range",
    "Str32=Sampling count",
    "Str33=Max",
    "Str34=Set chart title",
    "Str35=Please input the chart title",
    "Str36=Set error value",
    "Str37=Please input the value for error reading",
    "Str38=Set Y axis maximum",
    "Str39=Please input the Y axis maximum",
    "Str40=It will reduce the precision of your scan seriously.",
    "Str41=It is recommended to uncheck this option.",
    "Str42=Max.",
    "Str43=Average",
    "Str44=Total",
    "Str45=Errors",
    "Str46=This test writes to the disc.",
    "Str47=The disc will be written; what is written cannot be removed.",
    "Str48=Everything on the disc will be erased and overwritten.",
    "Str49=Start the test?",
    "Str50=Test not completed",
    "Str51=already exists. Replace it?",
    "Str52=No test result to save !",
    "Str53=The disc in the drive cannot be written.",
    "Str54=Report not opened on the desktop: %1",
    "Str55=Report not written: %1: %2",
    "Str56=The disc was changed: the test did not start.",
    "Str57=The disc will be written from its next writable address; nothing on it is erased.",
};

// Tooltip put on the four bar charts by BuildTestPages' chart helper; chPERF is made without that
// helper and gets no tooltip.
const QString kChartHint = QStringLiteral("You can click right mouse button to change the settings.");

}  // namespace

// The order of steps matters. Every Build step must run before BuildLanguage, which reads
// cboDrives, cboSpeed0, cboSpeed1, FigureLabels and the four counter-name labels. The window gets
// its starting size before LayoutPanels, and StartUp and FormCreate come last, once every control,
// reporter and connection exists.
TfrmMain::TfrmMain(QWidget* parent) : Form(QStringLiteral("TfrmMain"), QStringLiteral("frmMain"), parent) {
    setWindowTitle(QStringLiteral("Velkor2"));
    setWindowIcon(MakeToolIcon(ToolIcon::Program));
    // The built-in style sheet goes on first, so the font steps below can follow the rule that a
    // styled window's controls take the application font.
    setStyleSheet(BuiltInStyleSheet());
    // Under a style sheet a window's font does not reach its controls: they take the
    // application's, so that is where the window font goes.
    QApplication::setFont(WindowFont());
    // The window itself still gets the same font, so its own text (such as the menu widget it
    // hosts) matches its controls.
    setFont(WindowFont());
    // Only a minimum width is set; the starting size comes from the resize call below.
    setMinimumWidth(200);

    // The top bar comes first: it provides cboDrives, which BuildLanguage later adds to the
    // controls a language file may not fill.
    BuildTopBar();
    BuildTestPages();
    BuildSettingPages();
    BuildInfoPages();
    BuildStatusBar();
    BuildChartMenus();
    KeepFreshResults();

    // Interval in milliseconds: two seconds between disc checks. The constructor does not start
    // the timer.
    tmrCheckDisc = AddComponent(new QTimer(this), QStringLiteral("tmrCheckDisc"));
    tmrCheckDisc->setInterval(2000);
    // A one-second timer whose timeout runs tmrUpdateTrayTimer. It is not started here.
    tmrUpdateTray = AddComponent(new QTimer(this), QStringLiteral("tmrUpdateTray"));
    tmrUpdateTray->setInterval(1000);
    connect(tmrUpdateTray, &QTimer::timeout, this, [this] { tmrUpdateTrayTimer(); });
    // A tray icon is made only where the desktop offers a system tray. Any activation of it (click
    // or double click alike) restores the window from minimised and brings it to the front.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(windowIcon(), this);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this] {
            showNormal();
            activateWindow();
        });
    }

    NameControlsByHint(*this);
    BuildLanguage();
    MakeReporters();
    ConnectTestControl();

    // Client area 792 x 573 at the desktop's centre (the window system places a new window).
    resize(792, 573);
    // Runs once the window has its starting size, so the panels are laid out for 792 x 573.
    LayoutPanels();

    // StartUp runs before FormCreate; both come after every component, reporter and connection
    // above is in place.
    StartUp();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // A running test is stopped and waited for before the lists it appends to go.
    EndRunningTest();
    // The three test threads are released only after EndRunningTest has stopped and waited for any
    // running test. Their order here is BLER, ATIP, then Performance.
    BlerThd.reset();
    AtipThd.reset();
    PerfThd.reset();
    // FormDestroy runs last, after the threads are gone.
    FormDestroy();
}

// Builds the key from n and asks the message resource for it. For example, Msg(24) looks up
// "Str24", whose text in kMessages is "Ready" unless a loaded language replaces it.
QString TfrmMain::Msg(int n) const { return smlMsg->GetResString(QStringLiteral("Str%1").arg(n)); }

// Builds one row, held in SeSkinCtrlBar: the menu bar, the drive list, then the tool bar, with a
// stretch taking the width left over. The whole row becomes the window's menu widget.
void TfrmMain::BuildTopBar() {
    SeSkinCtrlBar = AddComponent(new QWidget(this), QStringLiteral("SeSkinCtrlBar"));
    auto* row = new QHBoxLayout(SeSkinCtrlBar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);

    mnuMain = AddComponent(new QMenuBar(SeSkinCtrlBar), QStringLiteral("mnuMain"));
    // Keeps the menus inside this row. On a platform with a global menu bar, a native menu bar
    // would move them out of the window and leave the row without them.
    mnuMain->setNativeMenuBar(false);
    // Each menu is registered by name through AddComponent and added to mnuMain in the order it is
    // made. That order is the left-to-right order of the menus.
    auto menu = [this](const QString& name, const QString& caption) {
        QMenu* m = AddComponent(new QMenu(caption, mnuMain), name);
        mnuMain->addMenu(m);
        return m;
    };
    // Each item is registered by name and appended to its menu, so calling order is display order.
    auto item = [this](QMenu* m, const QString& name, const QString& caption) {
        QAction* a = AddComponent(new QAction(caption, m), name);
        m->addAction(a);
        return a;
    };
    // Menu icons come from the desktop's theme; a theme without them leaves the items plain.
    auto themed = [](QAction* a, const char* icon) { a->setIcon(QIcon::fromTheme(QString::fromLatin1(icon))); };
    // Captions use "&" to mark the Alt-key letter. Tools, Info, Help and Driver appear in that
    // order.
    File1 = menu(QStringLiteral("File1"), QStringLiteral("&Tools"));
    cmdBitSetting = item(File1, QStringLiteral("cmdBitSetting"), QStringLiteral("&Bit Setting"));
    cmdRPC = item(File1, QStringLiteral("cmdRPC"), QStringLiteral("&Region Setting"));
    // Made like any other item so it has a name, then turned into a separator line. Its "-"
    // caption is never shown as text.
    N2 = item(File1, QStringLiteral("N2"), QStringLiteral("-"));
    N2->setSeparator(true);
    cmdExit = item(File1, QStringLiteral("cmdExit"), QStringLiteral("E&xit"));
    Edit1 = menu(QStringLiteral("Edit1"), QStringLiteral("&Info"));
    cmdDiscInfo = item(Edit1, QStringLiteral("cmdDiscInfo"), QStringLiteral("Dis&c"));
    cmdDriveInfo = item(Edit1, QStringLiteral("cmdDriveInfo"), QStringLiteral("Dri&ve"));
    cmdDiscLib = item(Edit1, QStringLiteral("cmdDiscLib"), QStringLiteral("Supported &Media"));
    Help1 = menu(QStringLiteral("Help1"), QStringLiteral("&Help"));
    cmdAbout = item(Help1, QStringLiteral("cmdAbout"), QStringLiteral("&About..."));
    cmdThanks = item(Help1, QStringLiteral("cmdThanks"), QStringLiteral("Thanks ..."));
    CustomItem1 = menu(QStringLiteral("CustomItem1"), QStringLiteral("&Driver"));
    themed(cmdBitSetting, "document-properties");
    themed(cmdRPC, "preferences-desktop-locale");
    themed(cmdExit, "application-exit");
    themed(cmdDiscInfo, "media-optical");
    themed(cmdDriveInfo, "drive-optical");
    themed(cmdDiscLib, "view-list-details");
    themed(cmdAbout, "help-about");
    // The two driver items are checkable, and ASPI starts checked. This method puts them in no
    // action group, so checking one does not by itself uncheck the other.
    optSPTIDriver = item(CustomItem1, QStringLiteral("optSPTIDriver"), QStringLiteral("SPTI"));
    optSPTIDriver->setCheckable(true);
    optASPIDriver = item(CustomItem1, QStringLiteral("optASPIDriver"), QStringLiteral("ASPI"));
    optASPIDriver->setCheckable(true);
    optASPIDriver->setChecked(true);
    row->addWidget(mnuMain);

    // A fixed-pitch font at a fixed width of 334 pixels: the combo's width does not follow the
    // length of its entries.
    cboDrives = AddComponent(new QComboBox(SeSkinCtrlBar), QStringLiteral("cboDrives"));
    cboDrives->setFont(QFont(QStringLiteral("Courier New"), 9));
    cboDrives->setFixedWidth(334);
    row->addWidget(cboDrives);

    // Icons at 20 x 20. The helper below adds each button as a widget, with an icon, a tooltip and
    // a flat (auto-raise) look until hovered.
    TeToolBar1 = AddComponent(new QToolBar(SeSkinCtrlBar), QStringLiteral("TeToolBar1"));
    TeToolBar1->setIconSize(QSize(20, 20));
    auto tool = [this](const QString& name, ToolIcon icon, const QString& hint) {
        QToolButton* b = AddComponent(new QToolButton(TeToolBar1), name);
        b->setIcon(MakeToolIcon(icon));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        TeToolBar1->addWidget(b);
        return b;
    };
    // Start and Stop come first, then a separator, then Save, Split and Combine, then another
    // separator, then Setup and Check Update.
    cmdStartTest = tool(QStringLiteral("cmdStartTest"), ToolIcon::Start, QStringLiteral("Start test "));
    cmdStopTest = tool(QStringLiteral("cmdStopTest"), ToolIcon::Stop, QStringLiteral("Stop test !"));
    TeToolBar1->addSeparator();
    cmdSave = tool(QStringLiteral("cmdSave"), ToolIcon::Save, QStringLiteral("Save test result"));
    cmdSplit = tool(QStringLiteral("cmdSplit"), ToolIcon::Split, QStringLiteral("Split charts"));
    cmdCombine = tool(QStringLiteral("cmdCombine"), ToolIcon::Combine, QStringLiteral("Combine charts"));
    TeToolBar1->addSeparator();
    cmdSetup = tool(QStringLiteral("cmdSetup"), ToolIcon::Setup, QStringLiteral("Setup"));
    cmdChkUpdate = tool(QStringLiteral("cmdChkUpdate"), ToolIcon::Update, QStringLiteral("Check new version of Velkor"));
    row->addWidget(TeToolBar1);
    row->addStretch(1);

    // Puts the whole row, not just the menus, in the window's menu area.
    setMenuWidget(SeSkinCtrlBar);

    // Only Exit, Split and Combine are connected in this method.
    OnAction(cmdExit, &QAction::triggered, [this] { cmdExitClick(); });
    OnAction(cmdSplit, &QToolButton::clicked, [this] { cmdSplitClick(); });
    OnAction(cmdCombine, &QToolButton::clicked, [this] { cmdCombineClick(); });
}

// Builds the test page control on pnlBG, the window's central widget. It has four tabs (BLER,
// ATER/ADER, Performance, DOW), their charts, and the series the bar charts draw.
void TfrmMain::BuildTestPages() {
    pnlBG = AddComponent(new QWidget(this), QStringLiteral("pnlBG"));
    setCentralWidget(pnlBG);

    pgFun = AddComponent(new PageControl(pnlBG), QStringLiteral("pgFun"));
    // The page widget is made without a parent. addTab gives it the tab widget as its parent, so
    // it is owned by the tab widget from then on.
    auto page = [this](QTabWidget* tabs, const QString& name, const QString& caption) {
        QWidget* w = AddComponent(new QWidget, name);
        tabs->addTab(w, caption);
        return w;
    };
    // Every chart made here carries the right-click hint as its tooltip.
    auto chart = [this](QWidget* parent, const QString& name) {
        QCustomPlot* c = AddComponent(new QCustomPlot(parent), name);
        c->setToolTip(kChartHint);
        return c;
    };
    tabBLER = page(pgFun, QStringLiteral("tabBLER"), QStringLiteral("BLER"));
    chBLER1 = chart(tabBLER, QStringLiteral("chBLER1"));
    chBLER2 = chart(tabBLER, QStringLiteral("chBLER2"));
    tabATIP = page(pgFun, QStringLiteral("tabATIP"), QStringLiteral("ATER/ADER"));
    chATIP1 = chart(tabATIP, QStringLiteral("chATIP1"));
    chATIP2 = chart(tabATIP, QStringLiteral("chATIP2"));
    tabPERF = page(pgFun, QStringLiteral("tabPERF"), QStringLiteral("Performance"));
    // Made directly rather than through the chart helper, so the Performance chart has no hint
    // tooltip.
    chPERF = AddComponent(new QCustomPlot(tabPERF), QStringLiteral("chPERF"));
    tabDOW = page(pgFun, QStringLiteral("tabDOW"), QStringLiteral("DOW"));

    // The four series are owned by the window, not by a chart. Each one is coloured before the
    // charts are set up with it.
    BLERSeries1 = AddComponent(new ChartSeries(this), QStringLiteral("BLERSeries1"));
    BLERSeries2 = AddComponent(new ChartSeries(this), QStringLiteral("BLERSeries2"));
    ATIPSeries1 = AddComponent(new ChartSeries(this), QStringLiteral("ATIPSeries1"));
    ATIPSeries2 = AddComponent(new ChartSeries(this), QStringLiteral("ATIPSeries2"));
    BLERSeries1->SetColor(Bler1Color);
    BLERSeries2->SetColor(Bler2Color);
    ATIPSeries1->SetColor(Atip1Color);
    ATIPSeries2->SetColor(Atip2Color);
    // The upper chart of each test gets both of that test's series, and the lower chart only the
    // second. chBLER1 takes BLERSeries1 and BLERSeries2, while chBLER2 takes BLERSeries2 alone.
    SetUpBarChart(chBLER1, BLERSeries1, BLERSeries2);
    SetUpBarChart(chBLER2, BLERSeries2, nullptr);
    SetUpBarChart(chATIP1, ATIPSeries1, ATIPSeries2);
    SetUpBarChart(chATIP2, ATIPSeries2, nullptr);

    // The Performance chart draws a plain QCustomPlot graph. It is registered as a component and
    // drawn with PerfColor.
    PERFSeries = AddComponent(chPERF->addGraph(), QStringLiteral("PERFSeries"));
    PERFSeries->setPen(QPen(FromTColor(PerfColor)));
    // Only the vertical grid lines are hidden; the horizontal ones keep the chart's default.
    chPERF->xAxis->grid()->setVisible(false);

    // Index 3 is tabDOW, the fourth page added above. The index must stay in step with the order
    // of the page() calls.
    pgFun->setTabVisible(3, false);
    // Every change of the current test page goes to pgFunChange.
    connect(pgFun, &QTabWidget::currentChanged, this, [this] { pgFunChange(); });
}

// Builds the settings page control: one page per test, each with its controls placed at fixed
// pixel positions. The fourth page is empty and hidden.
void TfrmMain::BuildSettingPages() {
    pgSetting = AddComponent(new PageControl(pnlBG), QStringLiteral("pgSetting"));
    pgSetting->resize(189, SettingHeight);

    // Every settings page has the same caption, "Settings"; the pages are told apart only by
    // position.
    auto page = [this](const QString& name) {
        QWidget* w = AddComponent(new QWidget, name);
        pgSetting->addTab(w, QStringLiteral("Settings"));
        return w;
    };
    // Captions are placed at a point and sized to fit their starting text.
    auto label = [this](QWidget* parent, const QString& name, const QString& text, int x, int y) {
        QLabel* l = AddComponent(new QLabel(text, parent), name);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    // Figures get a fixed box 16 pixels high, right-aligned, so changing digits do not move their
    // right edge.
    auto value = [this](QWidget* parent, const QString& name, const QString& text, int x, int y, int w) {
        QLabel* l = AddComponent(new QLabel(text, parent), name);
        l->setGeometry(x, y, w, 16);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        KeepTextColourWhenDisabled(*l);  // a live figure on a page disabled during the test
        return l;
    };
    // The range is 0 to max, and the start value is set after the range so it is not clipped by
    // the default maximum. The arrows are removed, and callers put them back where wanted.
    auto spin = [this](QWidget* parent, const QString& name, int max, int start, int x, int y, int w) {
        QSpinBox* s = AddComponent(new QSpinBox(parent), name);
        s->setRange(0, max);
        s->setValue(start);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s->setGeometry(x, y, w, 20);
        return s;
    };
    // The validator accepts zero to eight hex digits in either case. "1A2b" is accepted, "G" is
    // refused, and a ninth digit is refused. An empty field passes the validator, and the edit
    // starts as "0".
    auto hex = [this](QWidget* parent, const QString& name, int x, int y) {
        QLineEdit* e = AddComponent(new QLineEdit(QStringLiteral("0"), parent), name);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), e));
        e->setGeometry(x, y, 96, 20);
        return e;
    };
    auto check = [this](QWidget* parent, const QString& name, const QString& text, int x, int y) {
        QCheckBox* c = AddComponent(new QCheckBox(text, parent), name);
        c->setGeometry(x, y, 165, 18);
        return c;
    };
    auto radio = [this](QWidget* parent, const QString& name, const QString& text, int x, int y) {
        QRadioButton* r = AddComponent(new QRadioButton(text, parent), name);
        r->setGeometry(x, y, 80, 18);
        return r;
    };
    // Groups take a fixed geometry. Controls made inside one are placed relative to the group's
    // top-left corner.
    auto group = [this](QWidget* parent, const QString& name, const QString& title, int x, int y, int w, int h) {
        QGroupBox* g = AddComponent(new QGroupBox(title, parent), name);
        g->setGeometry(x, y, w, h);
        return g;
    };
    auto button = [this](QWidget* parent, const QString& name, const QString& text, int x, int y, int w) {
        QPushButton* b = AddComponent(new QPushButton(text, parent), name);
        b->setGeometry(x, y, w, 22);
        return b;
    };
    // A square tool button with the Run icon, used as the Performance page's start buttons.
    auto glyph = [this](QWidget* parent, const QString& name, int x, int y) {
        QToolButton* b = AddComponent(new QToolButton(parent), name);
        b->setIcon(MakeToolIcon(ToolIcon::Run));
        b->setGeometry(x, y, 26, 26);
        return b;
    };
    // A page's "Test Range" group at y: MSF rows, LBA rows, the three modes and the size button.
    // The members to set. Their names: the group's and the six captions' as given
    // (blank-separated), the others the page's digit on a common stem.
    struct Range {
        // Reference members: assigning through a Range sets the window's own pointer fields. The
        // brace list at each call must therefore name those fields in exactly this member order.
        QGroupBox*& group;
        QLabel *&l1, *&l2, *&l3, *&l4, *&h1, *&h2;
        QSpinBox *&ms, *&ss, *&fs, *&me, *&se, *&fe;
        QLineEdit *&lbas, *&lbae;
        QRadioButton *&autoDetect, *&msf, *&lba;
        QPushButton*& size;
    };
    // Builds the name list first: 7 given names, then 12 stems with the page digit added, 19 in
    // all. After the group's name is taken off, n[0] to n[5] are the six captions and n[6] to
    // n[17] the stemmed names. With digit '0', n[6] is "txtMS0" and n[17] is "cmdChkDiscSize0".
    auto range = [&](QWidget* p, char digit, const char* names, int y, const QString& sizeCaption, const Range& r) {
        QStringList n = QString::fromLatin1(names).split(QLatin1Char(' '));
        for (const char* stem : {"txtMS", "txtSS", "txtFS", "txtME", "txtSE", "txtFE", "txtLBAS", "txtLBAE",
                                 "optAutoDetect", "optMSFMode", "optLBAMode", "cmdChkDiscSize"})
            n << QLatin1String(stem) + QLatin1Char(digit);
        // takeFirst shifts every later name down by one, which is why the captions start at n[0].
        QGroupBox* g = r.group = group(p, n.takeFirst(), QStringLiteral(" Test Range "), 4, y, 173, 174);
        // Caption order in the given names: MSF Start, MSF End, LBA Start, LBA End, then the two
        // "h" suffixes. On the BLER page, Label9 is the MSF Start caption and Label12 the LBA End
        // caption.
        r.l1 = label(g, n[0], QStringLiteral("Start"), 6, 22);
        // The start spins begin at 0, 2 and 0, giving 00:02:00. The end spins all begin at 0, and
        // each field accepts up to 9999.
        r.ms = spin(g, n[6], 9999, 0, 40, 20, 44);
        r.ss = spin(g, n[7], 9999, 2, 86, 20, 36);
        r.fs = spin(g, n[8], 9999, 0, 124, 20, 36);
        r.l2 = label(g, n[1], QStringLiteral("End"), 6, 46);
        r.me = spin(g, n[9], 9999, 0, 40, 44, 44);
        r.se = spin(g, n[10], 9999, 0, 86, 44, 36);
        r.fe = spin(g, n[11], 9999, 0, 124, 44, 36);
        r.l3 = label(g, n[2], QStringLiteral("Start"), 6, 72);
        r.lbas = hex(g, n[12], 40, 70);
        r.h1 = label(g, n[4], QStringLiteral("h"), 140, 72);
        r.l4 = label(g, n[3], QStringLiteral("End"), 6, 96);
        r.lbae = hex(g, n[13], 40, 94);
        r.h2 = label(g, n[5], QStringLiteral("h"), 140, 96);
        // The three mode buttons share the group as their parent, so Qt's auto-exclusivity keeps
        // exactly one checked; Auto Detect starts checked.
        r.autoDetect = radio(g, n[14], QStringLiteral("Auto Detect"), 4, 114);
        r.autoDetect->setFixedWidth(100);
        r.autoDetect->setChecked(true);
        r.msf = radio(g, n[15], QStringLiteral("MSF Mode"), 4, 132);
        r.lba = radio(g, n[16], QStringLiteral("LBA Mode"), 4, 150);
        // The size button's caption is the one part that differs between pages ("Check Size" or
        // "Chk Raw Size").
        r.size = button(g, n[17], sizeCaption, 86, 142, 84);
        // The fields have no caption of their own: their row's and their part's.
        const auto name = [](QWidget* field, const QLabel* row, const char* part) {
            field->setAccessibleName(row->text() + QLatin1Char(' ') + QLatin1String(part));
        };
        // The comma operator runs the three calls left to right, like three statements.
        name(r.ms, r.l1, "minute"), name(r.ss, r.l1, "second"), name(r.fs, r.l1, "frame");
        name(r.me, r.l2, "minute"), name(r.se, r.l2, "second"), name(r.fe, r.l2, "frame");
        name(r.lbas, r.l3, "LBA"), name(r.lbae, r.l4, "LBA");
    };

    // BLER.
    TeTabSheet1 = page(QStringLiteral("TeTabSheet1"));
    // The BLER page: the two ECC-block sums, the speed, the spike and realtime options, then the
    // test range at y 102.
    Label5 = label(TeTabSheet1, QStringLiteral("Label5"), QStringLiteral("PI Sum"), 8, 10);
    // 0 to 99999 ECC blocks, starting at 8. The arrows the spin helper removed are restored just
    // below.
    txtPISum0 = spin(TeTabSheet1, QStringLiteral("txtPISum0"), 99999, 8, 60, 7, 48);
    txtPISum0->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Label6 = label(TeTabSheet1, QStringLiteral("Label6"), QStringLiteral("ECC Blocks"), 114, 10);
    Label7 = label(TeTabSheet1, QStringLiteral("Label7"), QStringLiteral("PIF Sum"), 8, 34);
    txtPOSum0 = spin(TeTabSheet1, QStringLiteral("txtPOSum0"), 99999, 1, 60, 31, 48);
    txtPOSum0->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Label8 = label(TeTabSheet1, QStringLiteral("Label8"), QStringLiteral("ECC Blocks"), 114, 34);
    // Buddies tie each caption to its field; Qt also reports the caption to assistive technology
    // as the field's label.
    Label5->setBuddy(txtPISum0);
    Label7->setBuddy(txtPOSum0);
    Label4 = label(TeTabSheet1, QStringLiteral("Label4"), QStringLiteral("Speed"), 8, 58);
    // The speed list is empty when made. BuildLanguage marks it as filled by the program, so no
    // language file sets its items.
    cboSpeed0 = AddComponent(new QComboBox(TeTabSheet1), QStringLiteral("cboSpeed0"));
    cboSpeed0->setGeometry(60, 55, 110, 22);
    Label4->setBuddy(cboSpeed0);
    // Starts checked, so spike removal is on unless the user turns it off.
    chkRmvSP0 = check(TeTabSheet1, QStringLiteral("chkRmvSP0"), QStringLiteral("Remove the spike"), 8, 82);
    chkRmvSP0->setChecked(true);
    chkRmvSP0->setToolTip(QStringLiteral("Auto remove the spike(chipset bug)"));
    // Made and connected but hidden on the BLER page; the ATER/ADER page shows its own realtime
    // option.
    chkRTChart0 = check(TeTabSheet1, QStringLiteral("chkRTChart0"), QStringLiteral("Realtime Chart"), 8, 100);
    chkRTChart0->setVisible(false);
    OnAction(chkRTChart0, &QCheckBox::clicked, [this] { chkRTChart0Click(); });
    range(TeTabSheet1, '0', "TeGroupBox1 Label9 Label10 Label11 Label12 Label13 Label14", 102,
          QStringLiteral("Check Size"),
          {TeGroupBox1, Label9, Label10, Label11, Label12, Label13, Label14, txtMS0, txtSS0, txtFS0, txtME0, txtSE0,
           txtFE0, txtLBAS0, txtLBAE0, optAutoDetect0, optMSFMode0, optLBAMode0, cmdChkDiscSize0});

    // ATER/ADER.
    TeTabSheet2 = page(QStringLiteral("TeTabSheet2"));
    // The ATER/ADER page: speed, the realtime and write options, then the test range at y 78,
    // higher than BLER's because this page has no sum rows.
    Label1 = label(TeTabSheet2, QStringLiteral("Label1"), QStringLiteral("Speed"), 8, 10);
    cboSpeed1 = AddComponent(new QComboBox(TeTabSheet2), QStringLiteral("cboSpeed1"));
    cboSpeed1->setGeometry(60, 7, 110, 22);
    Label1->setBuddy(cboSpeed1);
    chkRTChart1 = check(TeTabSheet2, QStringLiteral("chkRTChart1"), QStringLiteral("Realtime Chart"), 8, 34);
    // The tooltip's two sentences are separated by a carriage return.
    chkRTChart1->setToolTip(
        QStringLiteral("Realtime chart - It will reduce the precision of your scan seriously.\r"
                       "It is recommended not to check this option."));
    chkWrite1 = check(TeTabSheet2, QStringLiteral("chkWrite1"), QStringLiteral("Write"), 8, 54);
    range(TeTabSheet2, '1', "TeGroupBox3 Label2 Label3 Label16 Label19 Label20 Label21", 78,
          QStringLiteral("Chk Raw Size"),
          {TeGroupBox3, Label2, Label3, Label16, Label19, Label20, Label21, txtMS1, txtSS1, txtFS1, txtME1, txtSE1,
           txtFE1, txtLBAS1, txtLBAE1, optAutoDetect1, optMSFMode1, optLBAMode1, cmdChkDiscSize1});

    // Performance.
    TeTabSheet3 = page(QStringLiteral("TeTabSheet3"));
    TeGroupBox8 = group(TeTabSheet3, QStringLiteral("TeGroupBox8"), QStringLiteral(" Transfer Rate "), 4, 4, 173, 140);
    cmdTxRate = glyph(TeGroupBox8, QStringLiteral("cmdTxRate"), 8, 22);
    // A fixed width of 130 pixels replaces the 165 the check helper set, so the box fits beside
    // the Run button at x 8.
    chkWrite2 = check(TeGroupBox8, QStringLiteral("chkWrite2"), QStringLiteral("Write Transfer Rate"), 40, 18);
    chkWrite2->setFixedWidth(130);
    chkTestWrite = check(TeGroupBox8, QStringLiteral("chkTestWrite"), QStringLiteral("Simulation"), 40, 38);
    chkTestWrite->setFixedWidth(130);
    Label45 = label(TeGroupBox8, QStringLiteral("Label45"), QStringLiteral("Start "), 10, 62);
    Label59 = label(TeGroupBox8, QStringLiteral("Label59"), QStringLiteral("Cur "), 10, 80);
    Label46 = label(TeGroupBox8, QStringLiteral("Label46"), QStringLiteral("End "), 10, 98);
    Label49 = label(TeGroupBox8, QStringLiteral("Label49"), QStringLiteral("Avg "), 10, 116);
    // The four transfer-rate figures start as "0.0" in 60-pixel right-aligned boxes, each followed
    // by an "X" unit caption at x 126.
    lblTxStart = value(TeGroupBox8, QStringLiteral("lblTxStart"), QStringLiteral("0.0"), 60, 62, 60);
    lblTxCur = value(TeGroupBox8, QStringLiteral("lblTxCur"), QStringLiteral("0.0"), 60, 80, 60);
    lblTxEnd = value(TeGroupBox8, QStringLiteral("lblTxEnd"), QStringLiteral("0.0"), 60, 98, 60);
    lblTxAvg = value(TeGroupBox8, QStringLiteral("lblTxAvg"), QStringLiteral("0.0"), 60, 116, 60);
    Label36 = label(TeGroupBox8, QStringLiteral("Label36"), QStringLiteral("X"), 126, 62);
    Label62 = label(TeGroupBox8, QStringLiteral("Label62"), QStringLiteral("X"), 126, 80);
    Label38 = label(TeGroupBox8, QStringLiteral("Label38"), QStringLiteral("X"), 126, 98);
    Label39 = label(TeGroupBox8, QStringLiteral("Label39"), QStringLiteral("X"), 126, 116);

    // Four seek buttons 44 pixels apart (y 18, 62, 106, 150), each with its result row just below.
    // cmdSeekTest is the group's Run button.
    TeGroupBox7 = group(TeTabSheet3, QStringLiteral("TeGroupBox7"), QStringLiteral(" Seek Time Test "), 4, 148, 173, 200);
    cmdRandSeek = button(TeGroupBox7, QStringLiteral("cmdRandSeek"), QStringLiteral("Random"), 6, 18, 90);
    cmdRandSeek->setToolTip(QStringLiteral("Random access time"));
    cmd13Seek = button(TeGroupBox7, QStringLiteral("cmd13Seek"), QStringLiteral("1/3 Stroke"), 6, 62, 90);
    cmd13Seek->setToolTip(QStringLiteral("1/3 stroke access time"));
    cmdFullSeek = button(TeGroupBox7, QStringLiteral("cmdFullSeek"), QStringLiteral("Full Stroke"), 6, 106, 90);
    cmdFullSeek->setToolTip(QStringLiteral("Full stroke access time"));
    cmdLTLSeek = button(TeGroupBox7, QStringLiteral("cmdLTLSeek"), QStringLiteral("LTL Random"), 6, 150, 90);
    cmdLTLSeek->setToolTip(QStringLiteral("Layer to layer random access time"));
    cmdSeekTest = glyph(TeGroupBox7, QStringLiteral("cmdSeekTest"), 140, 16);
    // One row per seek test under its button: "Max " value "ms"  "Avg " value "ms".
    const char* rows[4][8] = {
        {"Label25", "lblRandMax", "Label40", "Label35", "lblRandAvg", "Label43", nullptr, nullptr},
        {"Label33", "lbl13Max", "Label44", "Label37", "lbl13Avg", "Label47", nullptr, nullptr},
        {"Label41", "lblFullMax", "Label48", "Label42", "lblFullAvg", "Label50", nullptr, nullptr},
        {"Label58", "lblLTLMax", "Label65", "Label64", "lblLTLAvg", "Label66", nullptr, nullptr},
    };
    // Zero-filled, so a row that is not built stays null instead of holding garbage.
    QLabel* made[4][6] = {};
    for (int k = 0; k < 4; ++k) {
        // Each row sits under its button. For k = 1, y = 86, just below the 1/3 Stroke button at
        // 62, which is 22 pixels high and ends at 84.
        const int y = 42 + k * 44;
        // Columns: "Max " caption at x 6, figure at 30, "ms" at 68, "Avg " at 90, figure at 112,
        // "ms" at 150.
        made[k][0] = label(TeGroupBox7, QString::fromLatin1(rows[k][0]), QStringLiteral("Max "), 6, y);
        made[k][1] = value(TeGroupBox7, QString::fromLatin1(rows[k][1]), QStringLiteral("0.0"), 30, y, 36);
        made[k][2] = label(TeGroupBox7, QString::fromLatin1(rows[k][2]), QStringLiteral("ms"), 68, y);
        made[k][3] = label(TeGroupBox7, QString::fromLatin1(rows[k][3]), QStringLiteral("Avg "), 90, y);
        made[k][4] = value(TeGroupBox7, QString::fromLatin1(rows[k][4]), QStringLiteral("0.0"), 112, y, 36);
        made[k][5] = label(TeGroupBox7, QString::fromLatin1(rows[k][5]), QStringLiteral("ms"), 150, y);
    }
    // Copies each row out to its fields in the table's column order: Max caption, Max figure, ms,
    // Avg caption, Avg figure, ms.
    Label25 = made[0][0], lblRandMax = made[0][1], Label40 = made[0][2], Label35 = made[0][3];
    lblRandAvg = made[0][4], Label43 = made[0][5];
    Label33 = made[1][0], lbl13Max = made[1][1], Label44 = made[1][2], Label37 = made[1][3];
    lbl13Avg = made[1][4], Label47 = made[1][5];
    Label41 = made[2][0], lblFullMax = made[2][1], Label48 = made[2][2], Label42 = made[2][3];
    lblFullAvg = made[2][4], Label50 = made[2][5];
    Label58 = made[3][0], lblLTLMax = made[3][1], Label65 = made[3][2], Label64 = made[3][3];
    lblLTLAvg = made[3][4], Label66 = made[3][5];

    // An empty fourth page, hidden like the fourth test page, so both controls have four tabs at
    // the same indexes.
    TeTabSheet4 = page(QStringLiteral("TeTabSheet4"));
    pgSetting->setTabVisible(3, false);
}

// Builds the status page control: two scan pages with counter tables and a " Current " group, one
// page with only progress, and a hidden empty fourth page.
void TfrmMain::BuildInfoPages() {
    pgInfo = AddComponent(new PageControl(pnlBG), QStringLiteral("pgInfo"));
    pgInfo->setGeometry(0, InfoTop, 189, InfoHeight);

    // Every status page has the same caption, "Status".
    auto page = [this](const QString& name) {
        QWidget* w = AddComponent(new QWidget, name);
        pgInfo->addTab(w, QStringLiteral("Status"));
        return w;
    };
    // Captions fit their text; values get the width of their widest text. The page takes no
    // input: it stays readable while a test runs with it disabled.
    auto label = [this](QWidget* parent, const char* name, const QString& text, int x, int y, int w = 0) {
        QLabel* l = AddComponent(new QLabel(text, parent), QString::fromLatin1(name));
        if (w > 0) {
            l->setGeometry(x, y, w, 16);
            FillWithPageColour(*l);
        } else {
            l->move(x, y);
            l->adjustSize();
        }
        KeepTextColourWhenDisabled(*l);
        return l;
    };
    // Every " Current " group spans the page's width (x 4, 179 pixels); only its top and height
    // vary.
    auto group = [this](QWidget* parent, const char* name, int y, int h) {
        QGroupBox* g = AddComponent(new QGroupBox(QStringLiteral(" Current "), parent), QString::fromLatin1(name));
        g->setGeometry(4, y, 179, h);
        return g;
    };
    // The " Current " rows: caption, value, unit.
    constexpr int kValueX = 62;
    // The unit column follows the figure with a 2-pixel gap: 62 + 30 + 2 = 94.
    constexpr int kFigureW = 30;  // "999.0"
    constexpr int kUnitX = kValueX + kFigureW + 2;
    constexpr int kPositionW = 112;  // "99:59:74 (FFFFFFFFh)"
    constexpr int kCountW = 70;  // ten digits

    // A scan's status page: the counter table (header, then the upper and the lower chart's row,
    // in columns (left, width) for the name, Cur., Avg. and Total; a Total takes up to ten
    // digits), then its " Current " group with the speed, position and progress rows (the speed
    // in KB/s hidden). The members to set, in the order they are made. Their names: those of the
    // page, the Avg. and Total headers, the group and the five captions as given (blank-separated),
    // the others the page's digit on a common stem.
    struct Column {
        // A column's left edge and width in pixels.
        int x, w;
    };
    // Like Range, these are references to the window's fields, so the brace list at each call must
    // follow this member order.
    struct ScanStatus {
        QWidget*& page;
        QLabel *&curHead, *&avgHead, *&totalHead, *&status1, *&cur1, *&avg1, *&total1, *&status2, *&cur2, *&avg2,
            *&total2;
        QGroupBox*& group;
        QLabel *&speedCaption, *&speed, *&speedUnit, *&speedKB, *&positionCaption, *&position, *&progressCaption,
            *&progress, *&percent;
    };
    // The nine given names are the page, the Avg. and Total headers, the group, then the Speed,
    // "X", Position, Progress and "%" captions. All other names are built from stems.
    auto scanStatus = [&](char digit, const char* names, const QString& c1, const QString& c2,
                          const Column (&nameAndCur)[2], int groupHeight, const ScanStatus& s) {
        const QList<QByteArray> n = QByteArray(names).split(' ');
        Q_ASSERT(n.size() == 9);
        QWidget* p = s.page = page(QString::fromLatin1(n[0]));
        // Adds row and digit to a stem: figure("lblCurC", "1") with digit '0' gives "lblCurC10".
        // The string returned lives until the end of the full call, so its c_str() stays valid
        // while label() reads the name.
        const auto figure = [digit](const char* stem, const char* row = "") { return std::string(stem) + row + digit; };
        // Name and Cur. columns come from the caller; Avg. is fixed at x 78 (width 42) and Total
        // at x 121 (width 64), so the table ends at x 185.
        const Column col[4] = {nameAndCur[0], nameAndCur[1], {78, 42}, {121, 64}};
        // The Cur. header is the only header named from a stem; Avg. and Total take the given
        // names.
        s.curHead = label(p, figure("lblCurMax").c_str(), QStringLiteral("Cur."), col[1].x, 6, col[1].w);
        s.avgHead = label(p, n[1].constData(), QStringLiteral("Avg."), col[2].x, 6, col[2].w);
        s.totalHead = label(p, n[2].constData(), QStringLiteral("Total"), col[3].x, 6, col[3].w);
        // Pointers to the reference members, so the loop below sets the window's fields for both
        // rows.
        QLabel** const row1[4] = {&s.status1, &s.cur1, &s.avg1, &s.total1};
        QLabel** const row2[4] = {&s.status2, &s.cur2, &s.avg2, &s.total2};
        const char* const stems[4] = {"lblStatusC", "lblCurC", "lblAvgC", "lblTotC"};
        // Each row starts with its counter name in the name column, then "0", "0.0" and "0".
        const QString starts[4] = {c1, QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0")};
        const QString starts2[4] = {c2, QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0")};
        // Every table cell gets a width, so all of them take the value branch and are filled with
        // the page colour. Row 1 is at y 24 and row 2 at y 42.
        for (int i = 0; i < 4; ++i) {
            *row1[i] = label(p, figure(stems[i], "1").c_str(), starts[i], col[i].x, 24, col[i].w);
            *row2[i] = label(p, figure(stems[i], "2").c_str(), starts2[i], col[i].x, 42, col[i].w);
        }
        // The group starts below the table at y 62; its height comes from the caller, so BLER can
        // add rows.
        QGroupBox* g = s.group = group(p, n[3].constData(), 62, groupHeight);
        s.speedCaption = label(g, n[4].constData(), QStringLiteral("Speed -"), 6, 18);
        s.speed = label(g, figure("lblCurSpeedX").c_str(), QStringLiteral("00.0"), kValueX, 18, kFigureW);
        s.speedUnit = label(g, n[5].constData(), QStringLiteral("X"), kUnitX, 18);
        // The KB/s figure sits 10 pixels right of the unit column, at x 104, and starts hidden.
        s.speedKB = label(g, figure("lblCurSpeedKB").c_str(), QStringLiteral("(0 KB/s)"), kUnitX + 10, 18);
        s.speedKB->setVisible(false);
        s.positionCaption = label(g, n[6].constData(), QStringLiteral("Position -"), 6, 36);
        // The position box is wide enough for an MSF time with its LBA in hex.
        s.position = label(g, figure("lblCurPos").c_str(), QStringLiteral("00:02:00 (0)"), kValueX, 36, kPositionW);
        s.progressCaption = label(g, n[7].constData(), QStringLiteral("Progress -"), 6, 54);
        s.progress = label(g, figure("lblProgress").c_str(), QStringLiteral("000.0"), kValueX, 54, kFigureW);
        s.percent = label(g, n[8].constData(), QStringLiteral("%"), kUnitX, 54);
    };

    // BLER: "PIF" beside "Maximum" over six-digit maxima.
    scanStatus('0', "TeTabSheet7 Label17 Label18 TeGroupBox2 Label23 Label30 Label27 Label32 Label15",
               QStringLiteral("C1"), QStringLiteral("C2"), {{6, 18}, {25, 51}}, 110,
               {TeTabSheet7, lblCurMax0, Label17, Label18, lblStatusC10, lblCurC10, lblAvgC10, lblTotC10, lblStatusC20,
                lblCurC20, lblAvgC20, lblTotC20, TeGroupBox2, Label23, lblCurSpeedX0, Label30, lblCurSpeedKB0, Label27,
                lblCurPos0, Label32, lblProgress0, Label15});
    // BLER's group was made 110 pixels high so these two extra rows (y 72 and 90) fit below
    // Progress. The ATER/ADER group stops at 74 after its three rows.
    Label51 = label(TeGroupBox2, "Label51", QStringLiteral("Sampling -"), 6, 72);
    // The sampling and error counts get room for ten digits.
    lblSampling0 = label(TeGroupBox2, "lblSampling0", QStringLiteral("0"), kValueX, 72, kCountW);
    Label53 = label(TeGroupBox2, "Label53", QStringLiteral("Errors -"), 6, 90);
    lblErrors0 = label(TeGroupBox2, "lblErrors0", QStringLiteral("0"), kValueX, 90, kCountW);

    // ATER/ADER: "ADER" beside percentages and continuous counts.
    scanStatus('1', "TeTabSheet8 Label26 Label29 TeGroupBox4 Label22 Label28 Label24 Label31 Label34",
               QStringLiteral("ATER"), QStringLiteral("Cont."), {{6, 31}, {39, 36}}, 74,
               {TeTabSheet8, lblCurMax1, Label26, Label29, lblStatusC11, lblCurC11, lblAvgC11, lblTotC11, lblStatusC21,
                lblCurC21, lblAvgC21, lblTotC21, TeGroupBox4, Label22, lblCurSpeedX1, Label28, lblCurSpeedKB1, Label24,
                lblCurPos1, Label31, lblProgress1, Label34});

    // Performance.
    TeTabSheet9 = page(QStringLiteral("TeTabSheet9"));
    // The Performance status page has only a group at y 6 with a single Progress row.
    TeGroupBox10 = group(TeTabSheet9, "TeGroupBox10", 6, 42);
    Label61 = label(TeGroupBox10, "Label61", QStringLiteral("Progress -"), 6, 18);
    lblProgress2 = label(TeGroupBox10, "lblProgress2", QStringLiteral("000.0"), kValueX, 18, kFigureW);
    Label63 = label(TeGroupBox10, "Label63", QStringLiteral("%"), kUnitX, 18);

    // The fourth status page is hidden, matching the test and settings controls.
    TeTabSheet5 = page(QStringLiteral("TeTabSheet5"));
    pgInfo->setTabVisible(3, false);
}

// Builds the status bar with a size grip: three sunken panels, and a report label that stays
// hidden until shown.
void TfrmMain::BuildStatusBar() {
    Sbar = AddComponent(new QStatusBar(this), QStringLiteral("Sbar"));
    setStatusBar(Sbar);
    Sbar->setSizeGripEnabled(true);
    // Panels are made and named directly, not through AddComponent. Each has a minimum and maximum
    // width and is added in calling order.
    auto panel = [this](const QString& name, int width, int max) {
        auto* l = new QLabel(Sbar);
        l->setObjectName(name);
        l->setMinimumWidth(width);
        l->setMaximumWidth(max);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        Sbar->addWidget(l);
        return l;
    };
    // The progress panel may grow from its minimum to its maximum; the disc and driver panels have
    // equal limits, so their widths are fixed.
    SbarPanel0 = panel(QStringLiteral("SbarPanel0"), kProgressPanelWidth, kProgressPanelMaxWidth);
    SbarPanel1 = panel(QStringLiteral("SbarPanel1"), kDiscPanelWidth, kDiscPanelWidth);
    SbarPanel2 = panel(QStringLiteral("SbarPanel2"), kDriverPanelWidth, kDriverPanelWidth);
    // An eliding label for the report line, hidden at first.
    SbarReport = new ElidedLabel(Sbar);
    SbarReport->setObjectName(QStringLiteral("SbarReport"));
    SbarReport->setFrameShape(QFrame::Panel);
    SbarReport->setFrameShadow(QFrame::Sunken);
    SbarReport->hide();
    // Inserted at index 1, between the progress panel and the disc panel. Its stretch of 1 gives
    // it the spare width whenever it is shown.
    Sbar->insertWidget(1, SbarReport, 1);
}

// Builds the four charts' right-click menus, named by suffix (C10, C20, C11, C21), and copies each
// menu's actions into the window's fields before connecting them.
void TfrmMain::BuildChartMenus() {
    auto item = [this](QMenu* m, const QString& name, const QString& caption) {
        QAction* a = AddComponent(new QAction(caption, m), name);
        m->addAction(a);
        return a;
    };
    // Value-initialised in the helper, so on a non-BLER menu the three BLER-only actions stay
    // null.
    struct Menu {
        QMenu* Popup;
        QAction *Title, *LineColor, *Log, *Marks, *AutoY, *YMax, *ErrColor, *ErrValue, *DelHighest;
    };
    // Items are appended in a fixed order: title, line colour, log scale, marks, Auto Y, Y
    // maximum, then, for BLER only, error colour, error value and delete-highest.
    auto menu = [&](const QString& suffix, bool bler) {
        Menu m{};
        m.Popup = AddComponent(new QMenu(this), QStringLiteral("mnuPop") + suffix);
        m.Title = item(m.Popup, QStringLiteral("cmdSetTitle") + suffix, QStringLiteral("Set title"));
        m.LineColor = item(m.Popup, QStringLiteral("cmdSetLineColor") + suffix, QStringLiteral("Set line color"));
        m.Log = item(m.Popup, QStringLiteral("cmdLog") + suffix, QStringLiteral("Logrithm diagram"));
        m.Log->setCheckable(true);
        m.Marks = item(m.Popup, QStringLiteral("cmdShowMarks") + suffix, QStringLiteral("Show marks"));
        m.Marks->setCheckable(true);
        // Auto Y axis starts checked while the Y-axis-maximum item starts disabled, so the two
        // begin consistent.
        m.AutoY = item(m.Popup, QStringLiteral("cmdAutoY") + suffix, QStringLiteral("Auto Y axis"));
        m.AutoY->setCheckable(true);
        m.AutoY->setChecked(true);
        m.YMax = item(m.Popup, QStringLiteral("cmdSetYMax") + suffix, QStringLiteral("Set Y axis maximum"));
        m.YMax->setEnabled(false);
        if (bler) {
            m.ErrColor = item(m.Popup, QStringLiteral("cmdSetErrColor") + suffix, QStringLiteral("Set error color"));
            m.ErrValue = item(m.Popup, QStringLiteral("cmdSetErrValue") + suffix, QStringLiteral("Set error value"));
            m.DelHighest =
                item(m.Popup, QStringLiteral("cmdDelHighest") + suffix, QStringLiteral("Delete the highest value"));
        }
        return m;
    };
    // Both BLER menus get all ten actions. The ATER/ADER menus (C11, C21) have no error items, and
    // their error fields are not set here.
    const Menu c10 = menu(QStringLiteral("C10"), true);
    mnuPopC10 = c10.Popup, cmdSetTitleC10 = c10.Title, cmdSetLineColorC10 = c10.LineColor, cmdLogC10 = c10.Log;
    cmdShowMarksC10 = c10.Marks, cmdAutoYC10 = c10.AutoY, cmdSetYMaxC10 = c10.YMax;
    cmdSetErrColorC10 = c10.ErrColor, cmdSetErrValueC10 = c10.ErrValue, cmdDelHighestC10 = c10.DelHighest;
    const Menu c20 = menu(QStringLiteral("C20"), true);
    mnuPopC20 = c20.Popup, cmdSetTitleC20 = c20.Title, cmdSetLineColorC20 = c20.LineColor, cmdLogC20 = c20.Log;
    cmdShowMarksC20 = c20.Marks, cmdAutoYC20 = c20.AutoY, cmdSetYMaxC20 = c20.YMax;
    cmdSetErrColorC20 = c20.ErrColor, cmdSetErrValueC20 = c20.ErrValue, cmdDelHighestC20 = c20.DelHighest;
    const Menu c11 = menu(QStringLiteral("C11"), false);
    mnuPopC11 = c11.Popup, cmdSetTitleC11 = c11.Title, cmdSetLineColorC11 = c11.LineColor, cmdLogC11 = c11.Log;
    cmdShowMarksC11 = c11.Marks, cmdAutoYC11 = c11.AutoY, cmdSetYMaxC11 = c11.YMax;
    const Menu c21 = menu(QStringLiteral("C21"), false);
    mnuPopC21 = c21.Popup, cmdSetTitleC21 = c21.Title, cmdSetLineColorC21 = c21.LineColor, cmdLogC21 = c21.Log;
    cmdShowMarksC21 = c21.Marks, cmdAutoYC21 = c21.AutoY, cmdSetYMaxC21 = c21.YMax;
    // Runs only after every menu field above is assigned.
    ConnectChartMenus();
}

// Actions are held exactly while a file dialog is open.
bool TfrmMain::ActionsHeld() const { return FileDialogOpen(); }

// Sets up the two language resources: the message list from kMessages, and which form controls a
// language file may not set. Then it starts both resources together.
void TfrmMain::BuildLanguage() {
    smlFrm = AddComponent(new TsmlFormLangRes(this), QStringLiteral("smlFrm"));
    smlMsg = AddComponent(new TsmlMsgLangRes(this), QStringLiteral("smlMsg"));
    QStringList lines;
    // Each entry is read as UTF-8 and passed in kMessages' order.
    for (const char* line : kMessages) lines << QString::fromUtf8(line);
    smlMsg->SetMsgList(lines);
    smlFrm->SetIgnoreFormCaption(true);
    // The lists the program fills from the machine are never a language file's: a file that an
    // earlier version wrote back carries the drives and speeds of the machine it ran on. Nor are
    // the figures a test writes and the counter names the disc decides: the file's values for
    // them are start values, which a language applied after a test would put in their place.
    QStringList programTexts{cboDrives->objectName(), cboSpeed0->objectName(), cboSpeed1->objectName()};
    // All figure labels and the four counter-name labels (C1, C2, ATER, Cont.) are added by object
    // name, along with the three lists.
    for (const QLabel* label : FigureLabels()) programTexts << label->objectName();
    for (const QLabel* label : {lblStatusC10, lblStatusC20, lblStatusC11, lblStatusC21}) programTexts << label->objectName();
    smlFrm->SetIgnoreControls(programTexts);
    // Starts only after both resources are configured, so the ignore list and messages apply from
    // the first language loaded.
    StartLanguageComponents({smlFrm, smlMsg});
}

}  // namespace velkor::ui
