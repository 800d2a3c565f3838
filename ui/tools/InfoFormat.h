// How the information windows write numbers and drive texts.
#pragma once

#include <QString>

#include <cstdint>

namespace velkor::ui {

// value rounded to at most `precision` significant digits and at most `decimals` decimals,
// written with exactly `decimals` decimals and the user's decimal separator (702.826 with 4, 2:
// "702.80").
QString Fixed(double value, int precision, int decimals);
// 2048-byte blocks as "702.80 MB" and "4.38 GB".
QString MegaBytes(uint32_t blocks);
QString GigaBytes(uint32_t blocks);
// A DVD speed in kB/s as its factor with one decimal (1385 kB/s = 1x), a CD speed as its whole
// factor (176 kB/s = 1x); both without the "x".
QString DvdSpeed(double kBs);
QString CdSpeed(uint32_t kBs);
// "CAV" when either of the two low bits of the rotation control is set, else "CLV".
QString Rotation(uint8_t control);
// The regions a mask allows (bit i clear: region i + 1), "1,2,5"; empty when none.
QString RegionList(uint8_t mask);

}  // namespace velkor::ui
