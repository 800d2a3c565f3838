// Chart settings read at start and written back at the end.
#include "support/MainWindowFixture.h"

#include "drive/OSInfo.h"
#include "platform/FileReplace.h"
#include "platform/UniqueFd.h"
#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartSeries.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>

#include <qcustomplot.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace velkor::test {
namespace {

// Store writes an integer under the "Velkor" section. Stored reads one back and fails the test if
// it was never written.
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
    // BLER1 uses automatic maximum, BLER2 is fixed at 500, and ATIP1 is fixed at the all-ones
    // pattern. ATIP2 is left unstored, so it keeps its default.
    Store("BLER1_YAUTO", 1);
    Store("BLER2_YAUTO", 0);
    Store("BLER2_YMAX", 500);
    Store("ATIP1_YAUTO", 0);
    Store("ATIP1_YMAX", -1);  // 0xFFFFFFFF
    ui::TfrmMain& w = MakeWindow();
    EXPECT_TRUE(w.cmdAutoYC10->isChecked());
    // The set-maximum button is enabled only when that chart's automatic maximum is off.
    EXPECT_FALSE(w.cmdSetYMaxC10->isEnabled());
    EXPECT_FALSE(w.cmdAutoYC20->isChecked());
    EXPECT_TRUE(w.cmdSetYMaxC20->isEnabled());
    EXPECT_EQ(w.chBLER2->yAxis->range().upper, 500);
    EXPECT_FALSE(w.cmdAutoYC11->isChecked());
    EXPECT_EQ(w.chATIP1->yAxis->range().upper, 4294967295.0) << "read unsigned, not -1";
    EXPECT_TRUE(w.cmdAutoYC21->isChecked());

    // Destroying the window is the close that writes the settings back.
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
    // PI_SUM is stored as a string, and comes back as the text of the sum box.
    OSInfo::WriteStr("Velkor", "PI_SUM", "16");
    Store("BLER_REMOVE_SINGULAR", 0);
    Store("PERF_WRITE", 1);
    ui::TfrmMain& w = MakeWindow();
    EXPECT_TRUE(ui::ChartLogarithmic(w.chBLER1));
    // The logarithmic setting also switches the chart's right value axis.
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
    // BLER2 had no stored scale, so the close writes its default of 0.
    EXPECT_EQ(Stored("BLER2_LOGARITHMIC"), 0);
    EXPECT_EQ(Stored("ATIP2_MARK"), 1);
    EXPECT_EQ(Stored("BLER1_COLOR"), 0x123456);
    EXPECT_EQ(Stored("ATIP_ERROR_VALUE"), 7);
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PI_SUM", "?"), "16");
    EXPECT_EQ(Stored("BLER_REMOVE_SINGULAR"), 0);
    EXPECT_EQ(Stored("PERF_WRITE"), 1);
}

// The close writes all its values in one replacement of the settings file: one temporary file,
// renamed once over it, seen by the file system. A value the close does not write stays.
TEST_F(SettingsTest, TheCloseReplacesTheFileOnce) {
    Store("BLER_SPEED_CD", 3);
    MakeWindow();
    const UniqueFd events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(events.ok());
    // The watch is set up after the window is built, so only file events from the close are
    // counted. With IN_NONBLOCK, the read loop stops once the queue is empty.
    ASSERT_GE(::inotify_add_watch(events.get(), registry_.File().parent_path().c_str(), IN_CREATE | IN_MOVED_TO), 0);

    window_.reset();
    int temporaries = 0, renames = 0;
    // The alignment lets the buffer be read as inotify_event records. Each record is a header
    // followed by len name bytes, which is why at advances by both.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(events.get(), buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A record with len 0 carries no name.
            const std::string name = event->len ? event->name : "";
            if ((event->mask & IN_CREATE) && IsTemporaryFileOf("registry", name)) ++temporaries;
            if ((event->mask & IN_MOVED_TO) && name == "registry") ++renames;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    EXPECT_EQ(temporaries, 1);
    EXPECT_EQ(renames, 1);
    // BLER_SPEED_CD is not written by the close, yet it survives the replacement. The other three
    // values are defaults the close writes.
    EXPECT_EQ(Stored("BLER_SPEED_CD"), 3);
    EXPECT_EQ(Stored("LAST_DRIVE"), 0);
    EXPECT_EQ(Stored("PERF_TESTWRITE"), 1);
    EXPECT_EQ(OSInfo::ReadStr("Velkor", "PO_SUM", "?"), "1");
}

}  // namespace
}  // namespace velkor::test
