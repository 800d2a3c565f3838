/*
 * Builds a dialog that holds one control of each kind the language components meet, so widget
 * tests can find each one by name. Every control, menu item, timer and language component is
 * passed through AddComponent with its name, and the returned pointer is kept in the matching
 * member. Only the nine widgets in the final loop go into the vertical layout. The other controls
 * get parents but no place in that layout. The two language components come last, after every
 * control they could meet exists.
 */
#include "TestForm.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

namespace velkor {

// The two name strings are passed to Form as they stand.
TTestForm::TTestForm(QWidget* parent) : Form("TTestForm", "TestForm", parent) {
    setWindowTitle("Test window");
    auto* layout = new QVBoxLayout(this);
    lblTitle = AddComponent(new QLabel("Title", this), "lblTitle");
    grpBox = AddComponent(new QGroupBox("Options", this), "grpBox");
    auto* grpLayout = new QVBoxLayout(grpBox);
    chkOpt = AddComponent(new QCheckBox("Option", grpBox), "chkOpt");
    grpLayout->addWidget(chkOpt);
    cboSpeed = AddComponent(new QComboBox(this), "cboSpeed");
    cboSpeed->addItems({"Max", "8x", "4x"});
    // Index 1 selects "8x", the second of the three speeds.
    cboSpeed->setCurrentIndex(1);
    lstItems = AddComponent(new QListWidget(this), "lstItems");
    lstItems->addItems({"one", "two"});
    pgMain = AddComponent(new QTabWidget(this), "pgMain");
    // Both pages are created without a parent; QTabWidget::addTab below makes pgMain their parent.
    tabFirst = AddComponent(new QWidget, "tabFirst");
    tabSecond = AddComponent(new QWidget, "tabSecond");
    pgMain->addTab(tabFirst, "First");
    pgMain->addTab(tabSecond, "Second");
    tabBar = AddComponent(new QTabBar(this), "tabBar");
    tabBar->addTab("BLER");
    tabBar->addTab("ATIP");
    txtEdit = AddComponent(new QLineEdit("edit text", this), "txtEdit");
    splMain = AddComponent(new QSplitter(this), "splMain");
    mnuFile = AddComponent(new QMenu("File", this), "mnuFile");
    mnuOpen = AddComponent(new QAction("Open", this), "mnuOpen");
    mnuFile->addAction(mnuOpen);
    mnuRecent = AddComponent(new QMenu("Recent", this), "mnuRecent");
    mnuFile->addMenu(mnuRecent);
    mnuRecent1 = AddComponent(new QAction("First", this), "mnuRecent1");
    mnuRecent->addAction(mnuRecent1);
    // addSeparator returns the separator's own QAction, so the separator itself is registered as
    // "mnuSep" and mnuQuit, added after it, sits below it.
    mnuSep = AddComponent(mnuFile->addSeparator(), "mnuSep");
    mnuQuit = AddComponent(new QAction("Quit", this), "mnuQuit");
    mnuFile->addAction(mnuQuit);
    lvwDrives = AddComponent(new TListView(this), "lvwDrives");
    lvwDrives->setHeaderLabels({"Drive", "Type"});
    lvwDrives->addTopLevelItem(new QTreeWidgetItem(QStringList{"sr0", "DVD"}));
    lvwDrives->addTopLevelItem(new QTreeWidgetItem(QStringList{"sr1", "CD"}));
    tvwParts = AddComponent(new TTreeView(this), "tvwParts");
    auto* scans = new QTreeWidgetItem(QStringList{"Scans"});
    scans->addChild(new QTreeWidgetItem(QStringList{"C1/C2"}));
    scans->addChild(new QTreeWidgetItem(QStringList{"PI/PIF"}));
    tvwParts->addTopLevelItem(scans);
    tvwParts->addTopLevelItem(new QTreeWidgetItem(QStringList{"Tools"}));
    // Zero rows and three columns: the header gets its three sections from the labels alone.
    // Parenting to the form gives it the form's lifetime.
    auto* sections = new QStandardItemModel(0, 3, this);
    sections->setHorizontalHeaderLabels({"Start", "End", "Size"});
    hdrCols = AddComponent(new QHeaderView(Qt::Horizontal, this), "hdrCols");
    hdrCols->setModel(sections);
    dbgRows = AddComponent(new QTableView(this), "dbgRows");
    // One row of two columns, titled by the two labels.
    auto* table = new QStandardItemModel(1, 2, this);
    table->setHorizontalHeaderLabels({"LBA", "Errors"});
    dbgRows->setModel(table);
    cmdOk = AddComponent(new QPushButton("OK", this), "cmdOk");
    // The casts give the braced list one element type; pointers of mixed widget types could not
    // form an initializer list otherwise.
    for (QWidget* w : {static_cast<QWidget*>(lblTitle), static_cast<QWidget*>(grpBox),
                       static_cast<QWidget*>(cboSpeed), static_cast<QWidget*>(lstItems),
                       static_cast<QWidget*>(pgMain), static_cast<QWidget*>(tabBar),
                       static_cast<QWidget*>(txtEdit), static_cast<QWidget*>(splMain),
                       static_cast<QWidget*>(cmdOk)})
        layout->addWidget(w);
    // Parented to the form and never started here.
    tmrCheck = AddComponent(new QTimer(this), "tmrCheck");

    // As the window's layout sets them up: file name and switches first, Active last.
    smlFrm = AddComponent(new TsmlFormLangRes(this), "smlFrm");
    smlFrm->SetAutoCreateMode(false);
    smlMsg = AddComponent(new TsmlMsgLangRes(this), "smlMsg");
    smlMsg->SetAutoCreateMode(false);
    // Each entry reads "Name=Value"; Str1's value holds a second "=" after the first one.
    smlMsg->SetMsgList({"Str0=No Drive Detected!", "Str1=Value = x", "Str2=Ready"});
}

}  // namespace velkor
