/*
 * Turns bytes a disc supplies into one-line text; each byte becomes one Latin-1 character, so the
 * length matches the byte count.
 */
#include "ui/DiscText.h"

namespace velkor::ui {

QString PrintableDiscText(const std::string& bytes) {
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    }
    return text;
}

}  // namespace velkor::ui
