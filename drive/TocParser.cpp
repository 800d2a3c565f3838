/*
 * Reads a full TOC answer. DescriptorCount bounds every loop, DescriptorAt decodes one 11-byte
 * entry, and the session queries scan all entries for the requested session, converting MSF fields
 * to LBAs. TrackCountFromTocLength trusts only the announced length, not the answer's size.
 */
#include "drive/TocParser.h"

#include <algorithm>

#include "drive/AddressUtils.h"

namespace velkor::full_toc {

size_t DescriptorCount(AnswerView answer) {
    const auto length = answer.BE16(0);
    if (!length || *length < 2) return 0;
    // E.g. length 46 announces (46-2)/11 = 4 descriptors, but a 37-byte answer holds only
    // (37-4)/11 = 3, so 3 are read.
    const size_t announced = (*length - 2) / kDescriptorLength;
    const size_t present =
        answer.Size() > kHeaderLength ? (answer.Size() - kHeaderLength) / kDescriptorLength : 0;
    return std::min(announced, present);
}

Descriptor DescriptorAt(AnswerView answer, size_t index) {
    // No bounds check here: the caller keeps index below DescriptorCount.
    const uint8_t* d = answer.Data() + kHeaderLength + index * kDescriptorLength;
    return {d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10]};
}

std::optional<int32_t> SessionStart(AnswerView answer, uint32_t session) {
    const size_t count = DescriptorCount(answer);
    for (size_t i = 0; i < count; ++i) {
        const Descriptor d = DescriptorAt(answer, i);
        if (d.Session == session && d.Point <= kLastTrackPoint) return MSFToLBA(d.PMin, d.PSec, d.PFrame);
    }
    return std::nullopt;
}

std::optional<uint32_t> SessionLastTrackLength(AnswerView answer, uint32_t session) {
    const size_t count = DescriptorCount(answer);
    int32_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const Descriptor d = DescriptorAt(answer, i);
        if (d.Session != session) continue;
        // Each track entry overwrites start, so at B0h it holds the last track seen before it, or
        // 0 if there was none.
        if (d.Point <= kLastTrackPoint) start = MSFToLBA(d.PMin, d.PSec, d.PFrame);
        if (d.Point == kNextProgramAreaPoint) {
            const int32_t leadOutAndLeadIn = session == 1 ? 11250 : 6750;
            // E.g. next area at 50000, last start 1000, session 1: 50000 - 1000 - 11250 = 37750;
            // the int64 keeps a negative result from wrapping.
            const int64_t length = int64_t{MSFToLBA(d.Min, d.Sec, d.Frame)} - start - leadOutAndLeadIn;
            if (length < 0) return std::nullopt;
            return static_cast<uint32_t>(length);
        }
    }
    return std::nullopt;
}

}  // namespace velkor::full_toc

namespace velkor {
std::optional<uint32_t> TrackCountFromTocLength(AnswerView answer) {
    const auto length = answer.BE16(0);
    if (!length || *length < 2) return std::nullopt;
    const uint32_t descriptors = (*length - 2) / full_toc::kDescriptorLength;
    if (descriptors == 0) return std::nullopt;
    return descriptors - 1;
}
}  // namespace velkor
