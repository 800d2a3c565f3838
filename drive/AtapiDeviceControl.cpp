// Unit control: readiness waits.
#include "drive/AtapiDevice.h"
#include "platform/MessagePump.h"

namespace velkor {

void AtapiDevice::WaitNoUnitAttention() {
    // A drive clears a unit attention by reporting it; one that reports it without end is
    // broken, and must not hold the program forever.
    constexpr int kMaxTries = 1000;
    for (int i = 0; i < kMaxTries; ++i) {
        // With no drive open the record would still hold an earlier unit attention.
        if (NoDriveOpen()) return;
        const Cdb12 testUnitReady{};
        if (ExecuteCommand(testUnitReady, TransferDirection::None, 0)) return;
        if (LastCommand.Status != CommandStatus::CheckCondition || LastCommand.SenseKey != 6) return;
        ProcessMessages();
    }
}

}  // namespace velkor
