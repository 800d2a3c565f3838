/*
 * Every reading goes through Counters, so ForEachSample, SampleCountOf and Maximum always pick the
 * same list for a counter. Maximum folds the visits of ForEachSample into one value, and
 * AtipMaximaOf runs AtipPercent over each ATIP sample.
 */
#include "ui/results/ResultLists.h"

#include "engines/EngineFormat.h"

#include <algorithm>

namespace velkor::ui {

// A CD always takes the CD list, whatever SameSums holds; only a DVD looks at SameSums to choose
// PIPO or the pair PI and PO.
CounterLists ResultLists::Counters() const {
    if (!IsDVD) return {CD, nullptr, nullptr};
    if (SameSums) return {PIPO, nullptr, nullptr};
    return {nullptr, PI, PO};
}

bool ResultLists::ForEachSample(bool first, const std::function<void(const CounterSample&)>& visit) const {
    const CounterLists lists = Counters();
    if (lists.Pairs) {
        for (const BlerSample& s : *lists.Pairs) {
            const std::int32_t count = first ? s.Count1 : s.Count2;
            // A CD place is unreadable when both counts hold the marker, a DVD one when its own count does.
            const bool unreadable =
                IsDVD ? count == kUnreadableCount : s.Count1 == kUnreadableCount && s.Count2 == kUnreadableCount;
            // The count is passed on as it stands, marker included, so callers must look at
            // Unreadable before using it.
            visit(CounterSample{s.LBA, count, unreadable});
        }
        return true;
    }
    const BlerSingleSampleList* singles = first ? lists.First : lists.Second;
    if (!singles) return false;
    for (const BlerSingleSample& s : *singles) visit(CounterSample{s.LBA, s.Count, s.Count == kUnreadableCount});
    return true;
}

std::size_t ResultLists::SampleCountOf(bool first) const {
    const CounterLists lists = Counters();
    if (lists.Pairs) return lists.Pairs->size();
    const BlerSingleSampleList* singles = first ? lists.First : lists.Second;
    return singles ? singles->size() : 0;
}

std::optional<std::uint32_t> ResultLists::Maximum(bool first) const {
    // Starting at 0 means an empty list, or one of unreadable samples only, gives 0 rather than
    // none; none comes only when there is no list.
    std::uint32_t highest = 0;
    const bool any = ForEachSample(first, [&](const CounterSample& s) {
        if (!s.Unreadable) highest = std::max(highest, static_cast<std::uint32_t>(s.Count));
    });
    if (!any) return std::nullopt;
    return highest;
}

AtipMaxima ResultLists::AtipMaximaOf() const {
    AtipMaxima maxima;
    if (!Atip) return maxima;
    for (const AtipSample& s : *Atip) {
        maxima.Percent = std::max(maxima.Percent, AtipPercent(s));
        maxima.ContErrors = std::max(maxima.ContErrors, static_cast<std::uint32_t>(s.ContErrors));
    }
    return maxima;
}

float AtipPercent(const AtipSample& s) {
    const auto frames = static_cast<std::uint32_t>(s.Frames);
    if (frames == 0) return 0.0f;
    // The product is formed in double before narrowing: 3 errors in 75 frames give 300 / 75 = 4.0.
    return static_cast<float>(static_cast<std::uint32_t>(s.Errors) * 100.0 / frames);
}

QString PercentText(float percent) { return QString::fromStdString(FloatToStrF(percent, ffFixed, 3, 1)); }

}  // namespace velkor::ui
