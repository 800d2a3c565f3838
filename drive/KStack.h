// Last-in first-out stack of bytes; the drive object keeps its saved throw flags here.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor {

class KStack {
public:
    void Push(uint8_t value) { items_.push_back(value); }
    // The top byte, removed; 0 when the stack is empty.
    uint8_t Pop() {
        if (items_.empty()) return 0;
        uint8_t top = items_.back();
        items_.pop_back();
        return top;
    }

private:
    std::vector<uint8_t> items_;
};

}  // namespace velkor
