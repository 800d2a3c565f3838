// The supported-media window: the media kinds the drive's firmware knows (recordable CD types
// with their ATIP times, speed and maker; DVD types with their media identifier and speed),
// read with one vendor command on Query. DVD writers are refused: their firmware may
// misbehave on that command.
#pragma once

#include "ui/tools/ToolWindow.h"

#include <cstdint>
#include <optional>

class QPushButton;

namespace velkor {
class TsmlFormLangRes;
class TsmlMsgLangRes;
}  // namespace velkor

namespace velkor::ui {

// One 16-byte record of the list as a row: its text and maker; nothing for a record that is
// not shown. `end` is set by a record that ends the list.
struct MediaRecordRow {
    QString Text;
    QString Maker;
};
std::optional<MediaRecordRow> MediaRecord(const uint8_t (&record)[16], bool* end);

class TDiscLib : public ToolWindow {
    Q_OBJECT

public:
    explicit TDiscLib(QWidget* owner = nullptr);

    void cmdQueryClick();
    void AddRow(const QString& label, const QString& text, const QString& maker) { AddGridRow({label, text, maker}); }

    QPushButton* cmdQuery;
    QPushButton* cmdCopy;
    TsmlFormLangRes* smlFrm;
    TsmlMsgLangRes* smlMsg;
};

}  // namespace velkor::ui
