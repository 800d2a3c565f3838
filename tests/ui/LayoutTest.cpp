#include "support/MainWindowFixture.h"

#include <QCheckBox>

#include <qcustomplot.h>

namespace velkor::test {
namespace {

class LayoutTest : public MainWindowTest {};

TEST_F(LayoutTest, ClientPanelOf792x525PlacesThePagesAsComputed) {
    MakeWindow();
    SizeClientPanel(792, 525);
    ui::TfrmMain& w = *window_;
    ASSERT_EQ(w.pnlBG->size(), QSize(792, 525));
    EXPECT_EQ(w.pgFun->geometry(), QRect(5, 5, 588, 515));
    EXPECT_EQ(w.pgSetting->geometry(), QRect(598, 5, 189, 305));
    EXPECT_EQ(w.pgInfo->pos(), QPoint(598, 310));
    EXPECT_EQ(w.pgInfo->height(), 200);
}

}  // namespace
}  // namespace velkor::test
