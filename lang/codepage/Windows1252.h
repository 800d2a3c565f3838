// Windows code page 1252, the single-byte text of older language files.
#pragma once

#include <QByteArray>
#include <QString>

namespace velkor {

// Every byte maps to one character; the five bytes the code page leaves unassigned map to the
// control characters of the same value, as Windows converts them.
QString DecodeWindows1252(QByteArrayView bytes);
// Characters the code page cannot hold become '?'.
QByteArray EncodeWindows1252(QStringView text);

}  // namespace velkor
