// The sample lists of the last tests and the one reading of them that the charts, the result
// files and the window's maxima share: which list holds which counter, when a sample is
// unreadable, and what an ATIP/ADIP sample's error rate is.
#pragma once

#include "engines/AtipRecords.h"
#include "engines/BlerRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velkor::ui {

// One sample of one disc-quality counter.
struct CounterSample {
    std::int32_t LBA = 0;
    std::int32_t Count = 0;
    bool Unreadable = false;
};

// The disc-quality lists the last scan filled: one list of pairs (a CD, or a DVD with equal PI
// and PIF sums) or one list per counter (a DVD with different sums); null where none exists.
struct CounterLists {
    const BlerSampleList* Pairs = nullptr;
    const BlerSingleSampleList* First = nullptr;   // PI
    const BlerSingleSampleList* Second = nullptr;  // PIF
};

// The largest ATIP/ADIP error rate and continuous-error count of a scan.
struct AtipMaxima {
    float Percent = 0.0f;
    std::uint32_t ContErrors = 0;
};

// The sample lists of the last tests and how the last disc-quality scan filled them.
struct ResultLists {
    const BlerSampleList* CD = nullptr;
    const BlerSampleList* PIPO = nullptr;     // DVD with equal PI and PIF sums
    const BlerSingleSampleList* PI = nullptr;  // DVD with different sums
    const BlerSingleSampleList* PO = nullptr;
    const AtipSampleList* Atip = nullptr;
    bool IsDVD = false;
    bool SameSums = false;

    // The lists of the last disc-quality scan, chosen by its disc and sums.
    CounterLists Counters() const;

    // Calls visit(CounterSample) for each sample of the first counter (C1 or PI) or the second
    // (C2 or PIF) in scan order. False when the scan left no list for that counter.
    bool ForEachSample(bool first, const std::function<void(const CounterSample&)>& visit) const;

    // How many samples ForEachSample visits.
    std::size_t SampleCountOf(bool first) const;

    // The largest readable count of a counter (counts taken as unsigned); none without a list.
    std::optional<std::uint32_t> Maximum(bool first) const;

    // Zeros without a list.
    AtipMaxima AtipMaximaOf() const;
};

// A sample's error rate in percent; a sample of no frames has none and counts as 0.
float AtipPercent(const AtipSample& s);

// A rate as the maximum label shows it: 3 significant digits, one decimal.
QString PercentText(float percent);

}  // namespace velkor::ui
