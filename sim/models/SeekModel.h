// How long a simulated drive takes to move its pickup from one LBA to another: a fixed
// settling time plus a share of the full stroke by the radial distance, plus a focus jump
// when the two addresses lie on different layers. Layer 1 of a dual-layer disc runs back
// from the outside in (opposite track path), so the start of layer 1 lies above the end of
// layer 0. Tests compute the expected seek times with the same function.
#pragma once

#include <cstdint>

namespace velkor {

struct DiscModel;

struct SeekModel {
    double SettleSeconds = 0.015;      // any seek, however short
    double FullStrokeSeconds = 0.12;   // added for a seek across the whole radius
    double LayerJumpSeconds = 0.05;    // added when the seek changes layers

    double Seconds(const DiscModel& disc, uint32_t from, uint32_t to) const;

    // The radial place of lba in blocks from the inside (its position on layer 0 for layer 1),
    // and the layer it lies on.
    static uint32_t Radius(const DiscModel& disc, uint32_t lba);
    static int Layer(const DiscModel& disc, uint32_t lba);
};

}  // namespace velkor
