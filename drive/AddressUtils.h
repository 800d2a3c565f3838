// CD addressing (MSF <-> LBA), packed BCD and column padding.
// All arithmetic is signed 32-bit with truncating division, as the drive reports it.
#pragma once

#include <string>

namespace velkor {

// Fills text up to width with fill, after it (or before it when left); never cuts.
// At most 255 fill characters are added.
std::string PadString(const std::string& text, int width, char fill = ' ', bool left = false);

// (m * 60 + s) * 75 + f - 150: LBA 0 is MSF 00:02:00.
int MSFToLBA(int m, int s, int f);
// The minute, second and frame parts of the frame count lba + 150.
int LBAToMinutes(int lba);
int LBAToSeconds(int lba);
int LBAToFrames(int lba);
// Packed BCD of |n|; callers pass 0 to 99.
int BinToBCD(int n);
int IntAbs(int n);

// A CD address in minutes, seconds and frames.
struct Msf {
    int Minutes = 0;
    int Seconds = 0;
    int Frames = 0;

    static Msf FromLba(int lba) { return {LBAToMinutes(lba), LBAToSeconds(lba), LBAToFrames(lba)}; }
    int ToLba() const { return MSFToLBA(Minutes, Seconds, Frames); }
    bool operator==(const Msf&) const = default;
};

}  // namespace velkor
