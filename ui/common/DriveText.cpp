#include "ui/common/DriveText.h"

#include "lang/codepage/Windows1252.h"

namespace velkor::ui {

QString DriveText(std::string_view bytes) {
    QString text = DecodeWindows1252(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // C1 controls remain only where the code page leaves a byte unassigned.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = u' ';
    return text;
}

}  // namespace velkor::ui
