/*
 * Turns numbers and disc positions into the texts the test pages show, and works out progress and
 * speed figures. Format writes printf-style text into a string. FloatToStrF builds on it: it
 * rounds to significant digits first, then picks fixed or scientific form and puts in the locale's
 * decimal separator.
 */
#include "engines/EngineFormat.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "drive/AddressUtils.h"

namespace velkor {

namespace {

// Falls back to '.' when the locale gives no separator or an empty one.
char DecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

// snprintf writes the C locale's point only when the C locale is set; put the locale's in.
std::string WithSeparator(std::string text) {
    const char sep = DecimalSeparator();
    for (char& c : text)
        if (c == '.' || c == ',') c = sep;
    return text;
}

}  // namespace

std::string Format(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up args, so a copy is kept for a second pass when the text does not fit the
    // 256-byte buffer.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte for the NUL that vsnprintf writes; the string is trimmed back to n
        // afterwards.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return out;
}

std::string FloatToStrF(double value, FloatFormat, int precision, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    // Rounding to significant digits first tells how many integer digits the value has.
    const std::string sig = Format("%.*e", precision - 1, value);
    const char* e = sig.c_str() + sig.find('e');
    const int exponent = std::atoi(e + 1);
    // With 12345.6 and precision 4, sig is "1.235e+04" and the exponent is 4; 4 + 1 > 4 selects
    // the scientific form.
    if (value != 0.0 && exponent + 1 > precision) {
        std::string mantissa = sig.substr(0, static_cast<size_t>(e - sig.c_str()));
        return WithSeparator(mantissa) + Format("E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    // Parsing the rounded text back makes the fixed form start from the significant-digit value.
    // For example, 702.826 at precision 4 becomes 702.8, which prints as "702.80".
    const double rounded = std::strtod(sig.c_str(), nullptr);
    return WithSeparator(Format("%.*f", digits, rounded));
}

float ProgressPercent(uint32_t lba, uint32_t startLba, uint32_t endLba) {
    if (endLba <= startLba) return 0.0f;
    const uint32_t done = lba - startLba;
    const uint32_t span = endLba - startLba;
    return static_cast<float>(static_cast<double>(done) * 100.0 / static_cast<double>(span));
}

float MeasureSpeedKBs(float previous, int64_t sectors, double seconds) {
    if (!(seconds > 0.0)) return previous;
    // Each sector counts as 2 kB, so 1000 sectors in 4 s gives 500 kB/s.
    return static_cast<float>(2.0 * static_cast<double>(sectors) / seconds);
}

std::string CdPositionText(int32_t lba) {
    const Msf m = Msf::FromLba(lba);
    return Format("%2.2d:%2.2d:%2.2d (%Xh)", m.Minutes, m.Seconds, m.Frames, static_cast<uint32_t>(lba));
}

int32_t CdPositionToLba(int minutes, int seconds, int frames) {
    // Subtracts a two-second lead-in: 00:02:00 maps to 0, and 01:00:00 maps to 4500 - 150 = 4350.
    const uint32_t lba = static_cast<uint32_t>(minutes) * 4500u + static_cast<uint32_t>(seconds - 2) * 75u +
                         static_cast<uint32_t>(frames);
    return static_cast<int32_t>(lba);
}

}  // namespace velkor
