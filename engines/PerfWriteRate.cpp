// The write transfer-rate tests.
#include "drive/AtapiDevice.h"
#include "engines/PerfThread.h"

namespace velkor {

void PerfThread::WriteRateCD() { WriteRate(kCdWrite); }
void PerfThread::WriteRateDVD() { WriteRate(kDvdWrite); }

void PerfThread::WriteRate(const TxGeometry&) {}

}  // namespace velkor
