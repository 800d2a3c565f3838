// The outcome of one drive command and the values that describe how it was sent.
#pragma once

#include <array>
#include <cstdint>

namespace velkor {

// A command block: 12 bytes, as every command of the drive layer is sent.
using Cdb12 = std::array<uint8_t, 12>;

// Where the data of a command goes; the values are those of the pass-through interface.
enum class TransferDirection : uint8_t {
    Out = 0,   // from the write buffer to the drive
    In = 1,    // from the drive into the read buffer
    None = 2,  // no data
};

enum class CommandStatus : uint8_t {
    Failed = 0,          // transport failure, time-out, or a status other than GOOD / CHECK CONDITION
    Good = 1,            // the drive completed the command
    CheckCondition = 2,  // the drive answered CHECK CONDITION (sense fields below)
};

struct CommandRecord {
    CommandStatus Status = CommandStatus::Failed;
    uint8_t SenseKey = 0;  // low 4 bits of sense byte 2
    uint8_t Asc = 0;       // additional sense code
    uint8_t Ascq = 0;      // its qualifier
    double Seconds = 0.0;  // duration of the request
    uint32_t Transferred = 0;  // bytes moved; 0 on failure
    uint8_t TimedOut = 0;      // 1 when this command timed out
    Cdb12 Cdb{};               // the command block sent
};

}  // namespace velkor
