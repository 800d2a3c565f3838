// Number and position texts of the test pages, progress and speed, shared by the three workers.
#pragma once

#include <cstdint>
#include <string>

namespace velkor {

enum FloatFormat { ffFixed };

// The value rounded to precision significant digits and to digits decimals, written with
// exactly digits decimals and the locale's decimal separator (702.826, 4, 2: "702.80").
// When the rounded value has more integer digits than precision it is written in scientific
// form instead: one digit, the separator, precision - 1 digits, "E", the sign and at least two
// exponent digits (12345.6, 4, 2: "1.235E+04"). Not-a-number gives "NAN", infinities "INF"
// and "-INF".
std::string FloatToStrF(double value, FloatFormat format, int precision, int digits);

// Progress in percent of lba through StartLBA..EndLBA, differences taken as unsigned 32-bit
// values; 0 for an empty or inverted range.
float ProgressPercent(uint32_t lba, uint32_t startLba, uint32_t endLba);

// Read speed in kB/s from the sectors (2 KB each) read in seconds; previous when no time
// passed (or the clock went back).
float MeasureSpeedKBs(float previous, int64_t sectors, double seconds);

// "mm:ss:ff (LBAh)": minutes, seconds and frames of lba, then lba in hexadecimal.
std::string CdPositionText(int32_t lba);

// The LBA of a CD position in minutes, seconds and frames: M * 4500 + (S - 2) * 75 + F, taken
// at 32 bits.
int32_t CdPositionToLba(int minutes, int seconds, int frames);

// A formatted text, as snprintf writes it.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velkor
