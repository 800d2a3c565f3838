#include "ui/results/ResultLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace velkor::test {
namespace {

// A DVD pair sample is read per counter: a marker in one count leaves the other count readable.
TEST(ResultListsTest, ADvdPairWithOneMarkedCountIsUnreadableInThatCounterOnly) {
    const BlerSampleList pipo{{0, kUnreadableCount, 7}, {16, 4, 2}};
    ui::ResultLists lists;
    lists.PIPO = &pipo;
    lists.IsDVD = true;
    lists.SameSums = true;

    std::vector<bool> first;
    std::vector<bool> second;
    lists.ForEachSample(true, [&](const ui::CounterSample& s) { first.push_back(s.Unreadable); });
    lists.ForEachSample(false, [&](const ui::CounterSample& s) { second.push_back(s.Unreadable); });
    EXPECT_EQ(first, (std::vector<bool>{true, false}));
    EXPECT_EQ(second, (std::vector<bool>{false, false}));
    EXPECT_EQ(lists.Maximum(true), 4u);
    EXPECT_EQ(lists.Maximum(false), 7u);
}

}  // namespace
}  // namespace velkor::test
