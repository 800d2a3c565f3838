/*
 * Turns two LBAs into a seek time. Each LBA is mapped to its layer and radial place, and the
 * radial distance over the stroke scales the full-stroke time.
 */
#include "sim/models/SeekModel.h"

#include <algorithm>

#include "sim/models/DiscModel.h"

namespace velkor {

namespace {

bool DualLayer(const DiscModel& disc) { return disc.Layers > 1 && disc.Layer0Size > 0; }

// Blocks from the inside to the outside of the recordable radius.
double Stroke(const DiscModel& disc) {
    // At least one block, so an empty disc cannot divide by zero in Seconds.
    return std::max<double>(DualLayer(disc) ? disc.Layer0Size : disc.Capacity, 1.0);
}

}  // namespace

int SeekModel::Layer(const DiscModel& disc, uint32_t lba) {
    return DualLayer(disc) && lba >= disc.Layer0Size ? 1 : 0;
}

uint32_t SeekModel::Radius(const DiscModel& disc, uint32_t lba) {
    if (Layer(disc, lba) == 0) return lba;
    // With Layer0Size 1000, LBA 1000 maps to radius 999 and LBA 1999 to radius 0. The min keeps
    // LBAs past the end of layer 1 at radius 0.
    const uint32_t intoLayer1 = std::min(lba - disc.Layer0Size, disc.Layer0Size - 1);
    return disc.Layer0Size - 1 - intoLayer1;
}

double SeekModel::Seconds(const DiscModel& disc, uint32_t from, uint32_t to) const {
    const double a = Radius(disc, from), b = Radius(disc, to);
    // The share is capped at 1, so no seek exceeds the settle time plus the full-stroke time plus
    // any layer jump.
    double seconds = SettleSeconds + FullStrokeSeconds * std::min(1.0, (a > b ? a - b : b - a) / Stroke(disc));
    if (Layer(disc, from) != Layer(disc, to)) seconds += LayerJumpSeconds;
    return seconds;
}

}  // namespace velkor
