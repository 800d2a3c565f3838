// The drive information window: the bus, identity, firmware flash chip, DVD region state, ATA
// capabilities and burst rate of the current drive. Its query starts by itself half a second
// after the opener switches Timer1 on, and again on Query.
#pragma once

#include "ui/tools/ToolWindow.h"

class QPushButton;
class QStatusBar;
class QTimer;

namespace velkor {
class TsmlFormLangRes;
class TsmlMsgLangRes;
}  // namespace velkor

namespace velkor::ui {

class TDriveInfo : public ToolWindow {
    Q_OBJECT

public:
    explicit TDriveInfo(QWidget* owner = nullptr);

    void Timer1Timer();
    void cmdQueryClick();
    void AddRow(const QString& label, const QString& value) { AddGridRow({label, value}); }

    QPushButton* cmdQuery;
    QPushButton* cmdCopy;
    QStatusBar* tsbar;
    TsmlFormLangRes* smlFrm;
    TsmlMsgLangRes* smlMsg;
    QTimer* Timer1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString Msg(int n) const;
    void BusRow();
    void IdentityRows();
    void RegionRows();
    void IdentifyRows();
    void BurstRateRow();

    bool denied_ = false;  // a command of this query was refused for lack of permission
};

}  // namespace velkor::ui
