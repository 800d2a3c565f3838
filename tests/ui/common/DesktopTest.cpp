#include "support/RecordingDesktop.h"

#include <gtest/gtest.h>

using velkor::test::RecordingDesktop;
namespace ui = velkor::ui;

TEST(Desktop, ScopedDesktopReplacesAndRestores) {
    RecordingDesktop outer, inner;
    ui::ScopedDesktop a(outer);
    {
        ui::ScopedDesktop b(inner);
        ui::ShowError(nullptr, "disk full");
    }
    ui::ShowWarning(nullptr, "careful", "Caption");
    ASSERT_EQ(inner.Boxes.size(), 1u);
    EXPECT_EQ(inner.Boxes[0].Request.Icon, ui::BoxIcon::Error);
    ASSERT_EQ(outer.Boxes.size(), 1u);
    EXPECT_EQ(outer.Boxes[0].Request.Caption, "Caption");
}

TEST(Desktop, AQuestionDefaultsToNo) {
    RecordingDesktop d;
    ui::ScopedDesktop scope(d);
    EXPECT_FALSE(ui::AskYesNo(nullptr, "Write the disc?", "Velkor"));
    EXPECT_EQ(d.Boxes.at(0).Request.Default, ui::BoxResult::No);
    EXPECT_EQ(d.Boxes.at(0).Request.Buttons, ui::BoxButtons::YesNo);
    d.BoxAnswers.push_back(ui::BoxResult::Yes);
    EXPECT_TRUE(ui::AskYesNo(nullptr, "Write the disc?", "Velkor"));
}
