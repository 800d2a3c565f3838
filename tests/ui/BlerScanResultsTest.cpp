// A disc-quality scan from the main window's page, on simulated drives and the virtual clock:
// it ends by itself where the disc's recorded area ends, and the totals it shows and reports
// are those of the samples it saves.
#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"
#include "support/QtWait.h"

#include "engines/BlerRecords.h"
#include "engines/EngineReporter.h"
#include "ui/charts/ChartSeries.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <ostream>
#include <string>

namespace velkor::test {
namespace {

constexpr uint32_t kLayer0 = 2086912;  // layer 0 of "dvd+r-dl-full"

class BlerScanResultsTest : public MainWindowTest {
protected:
    ui::TfrmMain& Window(const char* drive, const char* disc) {
        AddDrive(drive, disc);
        ui::TfrmMain& w = MakeWindow();
        w.ReportFolder = dir_.path();
        w.pgFun->setCurrentIndex(0);
        return w;
    }
    // Starts the page's scan and waits for its end; false when it did not end by itself.
    bool RunScan() {
        ui::TfrmMain& w = *window_;
        w.cmdStartTest->click();
        return WaitUntil([&w] { return w.cmdStartTest->isEnabled() && !w.BlerThd; }, 120000);
    }
    QByteArray Read(const QString& name) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The sum of one column of a saved CSV file, unreadable places left out.
    qint64 ColumnSum(const QString& name, int column) const {
        qint64 sum = 0;
        for (const QByteArray& line : Read(name).split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            if (fields.size() <= column) continue;
            const qint64 v = fields[column].toLongLong();
            if (v != kUnreadableCount) sum += v;
        }
        return sum;
    }
    // The value of a report line "<name> Total : <value>".
    QString ReportTotal(const QString& name) const {
        const QRegularExpression line(QStringLiteral("\r\n") + QRegularExpression::escape(name) +
                                      QStringLiteral(" Total *: ([0-9]+)\r\n"));
        return line.match(QString::fromUtf8(Read(QStringLiteral("Result.txt")))).captured(1);
    }

    QTemporaryDir dir_;
};

TEST_F(BlerScanResultsTest, AnAppendableCdROnTheAutomaticRangeEndsWhereItsRecordedAreaEnds) {
    // One closed session of 180000 sectors: the automatic range ends at the next writable
    // address, past the recorded end, where the pickup stops.
    ui::TfrmMain& w = Window("cdrw", "cdr-ritek");
    w.optAutoDetect0->setChecked(true);
    ASSERT_TRUE(RunScan()) << w.SbarPanel0->text().toStdString();
    EXPECT_GT(w.txtLBAE0->text().toUInt(nullptr, 16), 180000u);
    EXPECT_EQ(w.LastResult.Outcome, EngineOutcome::Failed);
    EXPECT_EQ(w.LastResult.Cause, "The drive stopped moving through the disc.");
    EXPECT_EQ(w.SbarPanel0->text(), QStringLiteral("The drive stopped moving through the disc."));
    // What was measured is kept and drawn.
    ASSERT_TRUE(w.BlerCDList);
    ASSERT_GT(w.BlerCDList->size(), 2000u);
    EXPECT_GE(w.BlerCDList->back().LBA + 75, 180000);
    EXPECT_EQ(w.BLERSeries1->Count(), static_cast<int>(w.BlerCDList->size()));
}

struct TotalsCase {
    const char* Name;
    const char* Drive;
    const char* Disc;
    uint32_t Start, End;
    int PISum, POSum;
    const char* Upper;  // the counters' names in the report
    const char* Lower;
};

void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.Name; }

class BlerScanTotalsTest : public BlerScanResultsTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(BlerScanTotalsTest, TotalsShownAndReportedAreTheSumsOfTheSavedSamples) {
    const TotalsCase& c = GetParam();
    AddDrive(c.Drive, c.Disc)->Disc().Errors.BaseSecond = 1;  // PIF or C2 in every block
    ui::TfrmMain& w = MakeWindow();
    w.ReportFolder = dir_.path();
    w.pgFun->setCurrentIndex(0);
    w.optLBAMode0->setChecked(true);
    w.txtLBAS0->setText(QString::number(c.Start, 16));
    w.txtLBAE0->setText(QString::number(c.End, 16));
    w.txtPISum0->setValue(c.PISum);
    w.txtPOSum0->setValue(c.POSum);
    ASSERT_TRUE(RunScan());
    ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;

    desktop_.FileAnswers.push_back({dir_.filePath(QStringLiteral("scan.csv")), 3});
    w.cmdSave->click();
    const bool split = c.PISum != c.POSum;
    const qint64 upper = split ? ColumnSum(QStringLiteral("PI_scan.csv"), 1) : ColumnSum(QStringLiteral("scan.csv"), 1);
    const qint64 lower = split ? ColumnSum(QStringLiteral("PO_scan.csv"), 1) : ColumnSum(QStringLiteral("scan.csv"), 2);
    EXPECT_GT(upper, 0);
    EXPECT_GT(lower, 0);
    EXPECT_EQ(w.lblTotC10->text(), QString::number(upper));
    EXPECT_EQ(w.lblTotC20->text(), QString::number(lower));
    EXPECT_EQ(ReportTotal(QString::fromUtf8(c.Upper)), QString::number(upper));
    EXPECT_EQ(ReportTotal(QString::fromUtf8(c.Lower)), QString::number(lower));
}

// Scans across the layer jump, with equal and with different sums, and a CD scan.
INSTANTIATE_TEST_SUITE_P(
    Scans, BlerScanTotalsTest,
    ::testing::Values(TotalsCase{"DvdDlSums1And1", "dvdwriter", "dvd+r-dl-full", kLayer0 - 30000, kLayer0 + 30000, 1, 1,
                                 "PI", "PIF"},
                      TotalsCase{"DvdDlSums8And1", "dvdwriter", "dvd+r-dl-full", kLayer0 - 30000, kLayer0 + 30000, 8, 1,
                                 "PI", "PIF"},
                      TotalsCase{"CdR", "cdrw", "cdr", 0, 250000, 1, 1, "C1", "C2"}),
    [](const ::testing::TestParamInfo<TotalsCase>& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace velkor::test
