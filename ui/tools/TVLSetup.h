// The setup window: the sound played when a test ends, the language file and whether the
// summary report opens after each test. The two paths are stored by Save; the summary switch
// and the size whenever the window closes.
#pragma once

#include "ui/tools/ToolWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velkor {
class TsmlFormLangRes;
}

namespace velkor::ui {

class TVLSetup : public ToolWindow {
    Q_OBJECT

public:
    explicit TVLSetup(QWidget* owner = nullptr);
    // Stores the summary switch (the size is stored by the base).
    ~TVLSetup() override;

    void cmdRmvSnd0Click();
    void cmdSelSnd0Click();
    void cmdSelLangFile0Click();
    void cmdSaveClick();

    QCheckBox* chkShowSummaryRpt;
    QGroupBox* grpSound;
    QLabel* lblScanDone;
    QLineEdit* txtScanDone;
    QToolButton* cmdRmvSnd0;
    QToolButton* cmdSelSnd0;
    QGroupBox* grpLanguage;
    QLabel* lblPath;
    QLineEdit* txtLangFile;
    QToolButton* cmdSelLangFile0;
    QPushButton* cmdSave;
    TsmlFormLangRes* smlFrm;

private:
    // The open dialog with one filter; the chosen file's full path, or nothing when cancelled.
    QString ChooseFile(const QString& filter, const QString& current);
};

}  // namespace velkor::ui
