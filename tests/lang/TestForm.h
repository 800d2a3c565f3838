// A small window with one control of each kind the language components meet.
#pragma once

#include "lang/Form.h"
#include "lang/SMLFormLangRes.h"
#include "lang/SMLMsgLangRes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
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
    TsmlFormLangRes* smlFrm;
    TsmlMsgLangRes* smlMsg;
};

}  // namespace velkor
