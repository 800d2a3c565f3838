#include "TestForm.h"

#include <QVBoxLayout>

namespace velkor {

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
    cboSpeed->setCurrentIndex(1);
    lstItems = AddComponent(new QListWidget(this), "lstItems");
    lstItems->addItems({"one", "two"});
    pgMain = AddComponent(new QTabWidget(this), "pgMain");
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
    cmdOk = AddComponent(new QPushButton("OK", this), "cmdOk");
    for (QWidget* w : {static_cast<QWidget*>(lblTitle), static_cast<QWidget*>(grpBox),
                       static_cast<QWidget*>(cboSpeed), static_cast<QWidget*>(lstItems),
                       static_cast<QWidget*>(pgMain), static_cast<QWidget*>(tabBar),
                       static_cast<QWidget*>(txtEdit), static_cast<QWidget*>(splMain),
                       static_cast<QWidget*>(cmdOk)})
        layout->addWidget(w);
    tmrCheck = AddComponent(new QTimer(this), "tmrCheck");

    // As the window's layout sets them up: file name and switches first, Active last.
    smlFrm = AddComponent(new TsmlFormLangRes(this), "smlFrm");
    smlFrm->SetAutoCreateMode(false);
    smlMsg = AddComponent(new TsmlMsgLangRes(this), "smlMsg");
    smlMsg->SetAutoCreateMode(false);
    smlMsg->SetMsgList({"Str0=No Drive Detected!", "Str1=Value = x", "Str2=Ready"});
}

}  // namespace velkor
