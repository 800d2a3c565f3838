// Chart settings read at start and written back at the end.
#include "support/MainWindowFixture.h"

#include "drive/OSInfo.h"
#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>

#include <qcustomplot.h>

namespace velkor::test {
namespace {

class SettingsTest : public MainWindowTest {
protected:
    static void Store(const char* name, int value) { OSInfo::WriteInt("Velkor", name, value); }
    static int Stored(const char* name) {
        int value = 0x5A5A5A5A;
        EXPECT_TRUE(OSInfo::QueryInt("Velkor", name, &value)) << name;
        return value;
    }
};

TEST_F(SettingsTest, AFixedMaximumAppliesToItsOwnChartOnly) {
    Store("BLER1_YAUTO", 1);
    Store("BLER2_YAUTO", 0);
    Store("BLER2_YMAX", 500);
    Store("ATIP1_YAUTO", 0);
    Store("ATIP1_YMAX", -1);  // 0xFFFFFFFF
    ui::TfrmMain& w = MakeWindow();
    EXPECT_TRUE(w.cmdAutoYC10->isChecked());
    EXPECT_FALSE(w.cmdSetYMaxC10->isEnabled());
    EXPECT_FALSE(w.cmdAutoYC20->isChecked());
    EXPECT_TRUE(w.cmdSetYMaxC20->isEnabled());
    EXPECT_EQ(w.chBLER2->yAxis->range().upper, 500);
    EXPECT_FALSE(w.cmdAutoYC11->isChecked());
    EXPECT_EQ(w.chATIP1->yAxis->range().upper, 4294967295.0) << "read unsigned, not -1";
    EXPECT_TRUE(w.cmdAutoYC21->isChecked());

    window_.reset();
    EXPECT_EQ(Stored("BLER1_YAUTO"), 1);
    EXPECT_EQ(Stored("BLER2_YAUTO"), 0);
    EXPECT_EQ(Stored("BLER2_YMAX"), 500);
    EXPECT_EQ(Stored("ATIP1_YMAX"), -1) << "written back as it was read";
}

TEST_F(SettingsTest, ScalesMarksColoursSumsAndOptionsComeBackAsStored) {
    Store("BLER1_LOGARITHMIC", 1);
    Store("ATIP2_MARK", 1);
    Store("BLER1_COLOR", 0x123456);
    Store("ATIP_ERROR_VALUE", 7);
    OSInfo::WriteStr("Velkor", "PI_SUM", "16");
    Store("BLER_REMOVE_SINGULAR", 0);
    Store("PERF_WRITE", 1);
    ui::TfrmMain& w = MakeWindow();
    EXPECT_TRUE(ui::ChartLogarithmic(w.chBLER1));
    EXPECT_EQ(w.chBLER1->yAxis2->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_TRUE(w.cmdLogC10->isChecked());
    EXPECT_FALSE(w.cmdLogC20->isChecked());
    EXPECT_TRUE(w.ATIPSeries2->MarksVisible());
    EXPECT_TRUE(w.cmdShowMarksC21->isChecked());
    EXPECT_EQ(w.Bler1Color, 0x123456u);
    EXPECT_EQ(w.BLERSeries1->Color(), 0x123456u);
    EXPECT_EQ(w.AtipErrorValue, 7);
    EXPECT_EQ(w.txtPISum0->text(), QStringLiteral("16"));
    EXPECT_FALSE(w.chkRmvSP0->isChecked());
    EXPECT_TRUE(w.chkWrite2->isChecked());

    window_.reset();
    EXPECT_EQ(Stored("BLER1_LOGARITHMIC"), 1);
    EXPECT_EQ(Stored("BLER2_LOGARITHMIC"), 0);
    EXPECT_EQ(Stored("ATIP2_MARK"), 1);
    EXPECT_EQ(Stored("BLER1_COLOR"), 0x123456);
    EXPECT_EQ(Stored("ATIP_ERROR_VALUE"), 7);
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PI_SUM", "?"), "16");
    EXPECT_EQ(Stored("BLER_REMOVE_SINGULAR"), 0);
    EXPECT_EQ(Stored("PERF_WRITE"), 1);
}

}  // namespace
}  // namespace velkor::test
