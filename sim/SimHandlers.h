// The command handlers of the simulated drive, one installer per concern. The SimDrive
// constructor calls each of them.
#pragma once

#include <cstdint>

namespace velkor {

class SimDrive;

// How fast the drive's scan reads on from lba, in kB/s of 2 KB sectors, under the speed last set
// with SET CD SPEED: along the data, or along the groove (a DVD's no faster than its ADIP scan).
double ScanReadKBps(const SimDrive& drive, uint32_t lba, bool groove);

// TEST UNIT READY, INQUIRY, REQUEST SENSE.
void InstallCoreHandlers(SimDrive& drive);
// Reading and recording state: SEEK(10), READ(10), READ CD, READ CAPACITY, READ DISC
// INFORMATION, READ TRACK INFORMATION, READ FORMAT CAPACITIES.
void InstallStandardHandlers(SimDrive& drive);
// What the drive and disc are: MODE SENSE(10) (capabilities page), GET CONFIGURATION,
// READ DVD STRUCTURE, READ TOC/PMA/ATIP (TOC, session, full TOC, ATIP).
void InstallIdentifyHandlers(SimDrive& drive);
// The chipset's DF and F3 commands and READ BUFFER.
void InstallVendorHandlers(SimDrive& drive);
// Speed, recording and unit control: SET CD SPEED, GET PERFORMANCE, the write parameters page
// (MODE SENSE / MODE SELECT), REPORT KEY / SEND KEY (region), GET EVENT STATUS, START STOP
// UNIT, FORMAT UNIT, WRITE(10), SYNCHRONIZE CACHE; reads timed by the speed profile. Installed
// last: it wraps the handlers it extends.
void InstallControlHandlers(SimDrive& drive);
// Finishing a recording: CLOSE TRACK/SESSION; WRITE(10) honouring the test-write bit and
// checking the blocks' address stamps. Installed after the control handlers, which it wraps.
void InstallRecordingHandlers(SimDrive& drive);

}  // namespace velkor
