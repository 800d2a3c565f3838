// How the drive object's query, control and timing files send a built command and read its
// answer. The answer is bounded by what was asked for, what the drive moved and the read
// buffer in use, so a short answer never shows bytes of an earlier command.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "drive/AnswerView.h"
#include "drive/AtapiDevice.h"
#include "drive/CdbTemplates.h"

namespace velkor::exchange {

inline Cdb12 ToCdb12(const Cdb& block) {
    Cdb12 cdb{};
    std::copy(block.Bytes.begin(), block.Bytes.end(), cdb.begin());
    return cdb;
}

inline bool Send(AtapiDevice& device, const CommandSpec& spec) {
    return device.ExecuteCommand(ToCdb12(spec.Block), static_cast<TransferDirection>(spec.Direction),
                                 spec.Length);
}

// A builder that can refuse its arguments gives no command: that is a failed command.
inline bool Send(AtapiDevice& device, const std::optional<CommandSpec>& spec) {
    return spec && Send(device, *spec);
}

// The answer of the last data-in command that asked for `asked` bytes.
inline AnswerView Answer(const AtapiDevice& device, uint32_t asked) {
    const uint32_t n = std::min({asked, device.LastCommand.Transferred, device.ReadLength});
    return AnswerView(device.ReadBuf.get(), device.ReadBuf ? n : 0);
}

// The same, narrowed to the length its leading 16-bit field announces.
inline AnswerView Answer16(const AtapiDevice& device, uint32_t asked) {
    return Answer(device, asked).Announced16();
}

}  // namespace velkor::exchange
