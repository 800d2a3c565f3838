// The media event of GET EVENT STATUS NOTIFICATION (class 10h): byte 5 is the media status,
// its bit 0 the tray-open bit.
#pragma once

#include <optional>

#include "drive/AnswerView.h"

namespace velkor {

inline std::optional<bool> ParseTrayOpen(AnswerView answer) {
    const auto status = answer.U8(5);
    if (!status) return std::nullopt;
    return (*status & 1) != 0;
}

}  // namespace velkor
