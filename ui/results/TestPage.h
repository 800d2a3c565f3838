// The pages of the test page control (pgFun), by index: which test a start runs, and whose
// reporter, lists, charts and range edits a page number means. The settings and info page
// controls follow the same order.
#pragma once

namespace velkor::ui::test_page {

inline constexpr int Bler = 0;         // disc quality: C1/C2 or PI/PIF
inline constexpr int Atip = 1;         // ATIP/ADIP errors
inline constexpr int Performance = 2;  // seek and transfer-rate tests
inline constexpr int Count = 3;        // the test pages; the fourth page is never shown
inline constexpr int None = 127;       // the last test's page before any test ran

constexpr bool IsTest(int page) { return page >= Bler && page < Count; }
// The pages whose scans keep sample lists and draw two charts.
constexpr bool IsScan(int page) { return page == Bler || page == Atip; }

}  // namespace velkor::ui::test_page
