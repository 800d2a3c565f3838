// The disc information window: what the disc in the current drive reports about itself, as
// label and value rows, filled once before the window shows and again on Query.
#pragma once

#include "ui/tools/ToolWindow.h"

#include <cstdint>

class QPushButton;

namespace velkor {
class TsmlFormLangRes;
class TsmlMsgLangRes;
}  // namespace velkor

namespace velkor::ui {

class TDiscInfo : public ToolWindow {
    Q_OBJECT

public:
    explicit TDiscInfo(QWidget* owner = nullptr);

    void cmdQueryClick();
    void AddRow(const QString& label, const QString& value) { AddGridRow({label, value}); }
    uint8_t GetDiscTypeCode() const { return DiscType; }

    QPushButton* cmdQuery;
    QPushButton* cmdCopy;
    TsmlFormLangRes* smlFrm;
    TsmlMsgLangRes* smlMsg;

private:
    QString Msg(int n) const;
    void DvdRows();
    void CdRows();
    // Rows of MODE SENSE page 2Ah; dvd selects the speed unit. maxRead adds the CD's read row.
    void CapabilityRows(bool dvd, bool readRow, bool writeRows);

    uint8_t DiscType = 1;
};

}  // namespace velkor::ui
