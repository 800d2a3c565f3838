/*
 * Checks that text reported by a drive shows NUL and control bytes as blanks and keeps accented
 * letters.
 */
#include "ui/common/DriveText.h"

#include <gtest/gtest.h>

namespace velkor::ui {
namespace {

TEST(DriveText, DriveTextsShowControlCharactersAndNulAsBlanks) {
    // The explicit length of 11 keeps the embedded NULs, and each of the five control bytes
    // becomes one blank.
    EXPECT_EQ(DriveText(std::string_view("MCC\0\0\x01\x1F" "004\x7F", 11)), "MCC    004 ");
    EXPECT_EQ(DriveText("\xE9t\xE9"), QString::fromUtf8("été"));
}

}  // namespace
}  // namespace velkor::ui
