// A fixed-width display name, padded with blanks and NUL-terminated, built at compile time.
#pragma once

#include <cstddef>

namespace velkor {

template <std::size_t Width>
struct PaddedName {
    char Text[Width + 1]{};

    template <std::size_t N>
    consteval PaddedName(const char (&name)[N]) {  // NOLINT: built from literals on purpose
        static_assert(N - 1 <= Width, "name wider than its column");
        std::size_t i = 0;
        for (; i + 1 < N; ++i) Text[i] = name[i];
        for (; i < Width; ++i) Text[i] = ' ';
        Text[Width] = '\0';
    }
};

}  // namespace velkor
