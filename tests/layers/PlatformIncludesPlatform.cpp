// Builds: a layer sees its own headers (the check above fails for the right reason only).
#include "platform/ScsiDevice.h"
