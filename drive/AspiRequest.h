// Running one execute request through the ASPI manager and waiting for it: on a completion
// event when one can be made, else by polling its status; never longer than the command's
// time-out, so a manager or drive that never answers cannot hang the program.
#pragma once

#include "platform/aspi/wnaspi32.h"

namespace velkor {

// True while the manager still owns the request.
bool AspiRequestPending(const SRB_ExecSCSICmd& srb);

// Waits until srb is finished: on event when given, else by polling. Gives up after
// timeoutSeconds; false when the request is still pending then.
bool AwaitAspiRequest(const SRB_ExecSCSICmd& srb, VelkorAspiEvent* event, double timeoutSeconds);

// Sends the filled request through send, with a completion event in SRB_PostProc (and
// SRB_EVENT_NOTIFY) when one can be made, and waits for it as above.
bool SendAspiRequest(SendASPI32CommandFn send, SRB_ExecSCSICmd& srb, double timeoutSeconds);

}  // namespace velkor
