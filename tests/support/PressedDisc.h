// A small pressed disc for tests that need a disc of a given size and layout.
#pragma once

#include <cstdint>

#include "sim/models/Profiles.h"

namespace velkor {

// `blocks` blocks in one track: a CD, or a DVD with `layer0` blocks on layer 0 when given.
inline DiscModel PressedDisc(uint32_t blocks, uint32_t layer0 = 0) {
    DiscModel d = *DiscProfile(layer0 ? "dvd-rom" : "cd-rom");
    d.Capacity = d.RecordedEnd = blocks;
    d.Tracks = {TrackModel{.Number = 1, .Session = 1, .Start = 0, .Size = blocks}};
    d.Layers = layer0 ? 2 : 1;
    d.Layer0Size = layer0;
    return d;
}

}  // namespace velkor
