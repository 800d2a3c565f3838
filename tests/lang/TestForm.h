// A small window with one control of each kind the language components meet.
#pragma once

#include "lang/Form.h"
#include "lang/ListControls.h"
#include "lang/TsmlFormLangRes.h"
#include "lang/TsmlMsgLangRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace velkor {

class TTestForm : public Form<QDialog> {
    Q_OBJECT

public:
    explicit TTestForm(QWidget* parent = nullptr);

    QLabel* lblTitle;
    QPushButton* cmdOk;
    QCheckBox* chkOpt;
    QGroupBox* grpBox;
    QComboBox* cboSpeed;
    QListWidget* lstItems;
    QTabWidget* pgMain;
    QWidget* tabFirst;
    QWidget* tabSecond;
    QTabBar* tabBar;
    QLineEdit* txtEdit;
    QSplitter* splMain;
    QTimer* tmrCheck;
    QMenu* mnuFile;
    QAction* mnuOpen;
    QMenu* mnuRecent;       // a sub-menu of mnuFile
    QAction* mnuRecent1;
    QAction* mnuSep;        // a separator, then an item below it in mnuFile
    QAction* mnuQuit;
    TListView* lvwDrives;   // two columns: caption and one sub-item
    TTreeView* tvwParts;    // two top-level nodes, the first with two children
    QHeaderView* hdrCols;   // three sections
    QTableView* dbgRows;    // two column titles
    TsmlFormLangRes* smlFrm;
    TsmlMsgLangRes* smlMsg;
};

}  // namespace velkor
