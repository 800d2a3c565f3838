// Which way a command's data moves. The values are those of the pass-through seam
// (0 out of the write buffer, 1 into the read buffer, 2 no data), so a command's
// direction goes to the seam unchanged.
#pragma once

#include "platform/ScsiDevice.h"

namespace velkor {

using TransferDirection = DataDirection;

}  // namespace velkor
