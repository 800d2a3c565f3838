/*
 * Converts between code page 1252 bytes and Qt strings. Decoding maps each byte to one character:
 * bytes 0x80 to 0x9F go through kHigh, and every other byte becomes the character of the same
 * value. Encoding keeps characters below 0x80 and from 0xA0 to 0xFF as their own byte, searches
 * kHigh for the rest, and writes '?' when nothing matches.
 */
#include "lang/codepage/Windows1252.h"

#include <array>

namespace velkor {
namespace {

// Bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
    return text;
}

QByteArray EncodeWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A character beyond the basic plane is one '?', not one for each half.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        char out = '?';
        // A character from 0x80 to 0x9F falls to the table search and comes back as its own byte
        // only where the table maps that byte to itself.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out = static_cast<char>(u);
        } else {
            // This is a linear search; the index found is the byte's offset from 0x80.
            for (size_t k = 0; k < kHigh.size(); ++k) {
                if (kHigh[k] == u) {
                    out = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        bytes.append(out);
    }
    return bytes;
}

}  // namespace velkor
