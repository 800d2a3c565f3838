// The operation codes of the commands the program sends (byte 0 of the block), and the
// sub-codes that pick one of the chipset's vendor commands. The command templates and the
// simulated drive both name them from here, so the two cannot drift apart; tests that check
// whole blocks keep their own bytes.
#pragma once

#include <cstdint>

namespace velkor {

namespace opcode {
constexpr uint8_t TestUnitReady = 0x00;
constexpr uint8_t RequestSense = 0x03;
constexpr uint8_t FormatUnit = 0x04;
constexpr uint8_t Inquiry = 0x12;
constexpr uint8_t StartStopUnit = 0x1B;
constexpr uint8_t ReadFormatCapacities = 0x23;
constexpr uint8_t ReadCapacity = 0x25;
constexpr uint8_t Read10 = 0x28;
constexpr uint8_t Write10 = 0x2A;
constexpr uint8_t Seek10 = 0x2B;
constexpr uint8_t SynchronizeCache = 0x35;
constexpr uint8_t ReadBuffer = 0x3C;
constexpr uint8_t ReadTOC = 0x43;
constexpr uint8_t GetConfiguration = 0x46;
constexpr uint8_t GetEventStatus = 0x4A;
constexpr uint8_t ReadDiscInfo = 0x51;
constexpr uint8_t ReadTrackInfo = 0x52;
constexpr uint8_t ModeSelect10 = 0x55;
constexpr uint8_t ModeSense10 = 0x5A;
constexpr uint8_t CloseTrackSession = 0x5B;
constexpr uint8_t SendKey = 0xA3;
constexpr uint8_t ReportKey = 0xA4;
constexpr uint8_t GetPerformance = 0xAC;
constexpr uint8_t ReadDVDStructure = 0xAD;
constexpr uint8_t SetCDSpeed = 0xBB;
constexpr uint8_t ReadCD = 0xBE;
constexpr uint8_t VendorDF = 0xDF;  // the chipset's commands; byte 1 says which (df)
constexpr uint8_t VendorF3 = 0xF3;  // byte 1 says which (f3)
}  // namespace opcode

// Byte 1 of a DF command; those named by their number are known only as steps of the scans.
namespace df {
constexpr uint8_t Media = 0x00;       // byte 2 says what (df_media)
constexpr uint8_t ScanRun = 0x01;     // byte 2: 0 runs the scan, 1 stops it
constexpr uint8_t Sub07 = 0x07;
constexpr uint8_t FlashId = 0x11;
constexpr uint8_t ScanReport = 0x82;  // byte 2 says what (df_report)
constexpr uint8_t ReadMemory = 0x83;
constexpr uint8_t Sub90 = 0x90;
constexpr uint8_t Sub97 = 0x97;
constexpr uint8_t Sub98 = 0x98;
constexpr uint8_t Seek = 0xA0;
}  // namespace df

// Byte 2 of DF 00.
namespace df_media {
constexpr uint8_t Ids = 0x03;  // byte 3: 1 the media id, 0 the media list
constexpr uint8_t LaserPower = 0x04;
constexpr uint8_t BookType = 0x0F;
}  // namespace df_media

// Byte 2 of DF 82.
namespace df_report {
constexpr uint8_t Counters = 0x05;
constexpr uint8_t Position = 0x09;
}  // namespace df_report

// Byte 1 of F3.
namespace f3 {
constexpr uint8_t ScanReport = 0x0E;  // position and counts in one answer
}  // namespace f3

}  // namespace velkor
