/*
 * Checks the full-TOC readers against answers built in memory. FullToc writes a four-byte header
 * and one eleven-byte descriptor per entry. The tests ask for a session's first track address, its
 * last track's length, the descriptor count and a track count taken from the length field. Short,
 * truncated or inconsistent answers must yield nothing rather than a wrong number.
 */
#include "drive/TocParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "drive/AddressUtils.h"

namespace velkor {
namespace {

struct Entry {
    uint8_t session, point, min, sec, frame, pmin, psec, pframe;
};

std::vector<uint8_t> FullToc(const std::vector<Entry>& entries, int lengthAdjust = 0) {
    std::vector<uint8_t> a(4, 0);
    for (const auto& e : entries) {
        const uint8_t d[11] = {e.session, 0x14, 0, e.point, e.min, e.sec, e.frame, 0, e.pmin, e.psec, e.pframe};
        a.insert(a.end(), d, d + 11);
    }
    // The length counts the bytes after the field itself: eight entries make 4 + 88 = 92 bytes and
    // a length of 90, and lengthAdjust inflates it without adding data.
    const int length = int(a.size()) - 2 + lengthAdjust;
    a[0] = uint8_t(length >> 8);
    a[1] = uint8_t(length);
    a[2] = 1;
    a[3] = entries.empty() ? 1 : entries.back().session;
    return a;
}

AnswerView View(const std::vector<uint8_t>& a) { return AnswerView(a.data(), a.size()); }

// Two sessions: track 1 at 00:02:00, B0h of session 1 at 25:00:00; track 2 at 26:32:00.
const std::vector<Entry> kTwoSessions = {
    {1, 0xA0, 0, 0, 0, 1, 0, 0},   {1, 0xA1, 0, 0, 0, 1, 0, 0},  {1, 0xA2, 0, 0, 0, 23, 30, 0},
    {1, 0x01, 0, 0, 0, 0, 2, 0},   {1, 0xB0, 25, 0, 0, 79, 59, 74},
    {2, 0xA0, 0, 0, 0, 2, 0, 0},   {2, 0x02, 0, 0, 0, 26, 32, 0}, {2, 0xB0, 40, 0, 0, 79, 59, 74},
};

TEST(TocParser, SessionStartIsTheFirstTrackEntryOfTheSession) {
    const auto a = FullToc(kTwoSessions);
    // Track 1 at 00:02:00 gives LBA 0, because the MSF address includes the 150-sector offset.
    EXPECT_EQ(full_toc::SessionStart(View(a), 1), 0);
    EXPECT_EQ(full_toc::SessionStart(View(a), 2), MSFToLBA(26, 32, 0));
    EXPECT_FALSE(full_toc::SessionStart(View(a), 3));
}

TEST(TocParser, LastTrackLengthSubtractsLeadOutAndLeadIn) {
    const auto a = FullToc(kTwoSessions);
    // Session 1 loses 11250 sectors to lead-out and lead-in, a later session 6750.
    EXPECT_EQ(full_toc::SessionLastTrackLength(View(a), 1), uint32_t(MSFToLBA(25, 0, 0) - 11250));
    EXPECT_EQ(full_toc::SessionLastTrackLength(View(a), 2),
              uint32_t(MSFToLBA(40, 0, 0) - MSFToLBA(26, 32, 0) - 6750));
}

TEST(TocParser, MissingOrShortTocGivesNothing) {
    const auto closed = FullToc({{1, 0x01, 0, 0, 0, 0, 2, 0}});  // no B0h entry
    EXPECT_FALSE(full_toc::SessionLastTrackLength(View(closed), 1));

    std::vector<uint8_t> bare = {0x00, 0x02, 0x01, 0x01};  // length 2: no descriptors
    EXPECT_EQ(full_toc::DescriptorCount(View(bare)), 0u);
    EXPECT_FALSE(full_toc::SessionStart(View(bare), 1));
    EXPECT_FALSE(full_toc::SessionLastTrackLength(View(bare), 1));

    // A length that announces more descriptors than the answer holds reads only the real ones.
    auto overlong = FullToc(kTwoSessions, 11 * 50);
    EXPECT_EQ(full_toc::DescriptorCount(View(overlong)), kTwoSessions.size());
    // Cutting five bytes leaves the last descriptor incomplete, so only seven whole ones count.
    overlong.resize(overlong.size() - 5);
    EXPECT_EQ(full_toc::DescriptorCount(View(overlong)), kTwoSessions.size() - 1);
}

TEST(TocParser, NegativeLastTrackLengthIsAFailure) {
    // B0h earlier than the track start plus lead-out and lead-in: no wrapped length.
    const auto a = FullToc({{1, 0x01, 0, 0, 0, 0, 2, 0}, {1, 0xB0, 1, 0, 0, 79, 59, 74}});
    EXPECT_FALSE(full_toc::SessionLastTrackLength(View(a), 1));
}

TEST(TocParser, TrackCountFromLength) {
    struct Case {
        uint16_t length;
        std::optional<uint32_t> count;
    } cases[] = {{0, std::nullopt}, {2, std::nullopt}, {12, std::nullopt}, {13, 0u}, {24, 1u}, {90, 7u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::vector<uint8_t> a = {uint8_t(c.length >> 8), uint8_t(c.length), 0, 0};
        EXPECT_EQ(TrackCountFromTocLength(View(a)), c.count);
    }
    EXPECT_FALSE(TrackCountFromTocLength(AnswerView()));
}

}  // namespace
}  // namespace velkor
