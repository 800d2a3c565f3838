// The program's window from the user's side, on simulated drives and the virtual clock: three
// tests run to their end, then their results are saved and reported.
#include "support/MainWindowFixture.h"
#include "support/QtWait.h"

#include "ui/charts/ChartSeries.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <qcustomplot.h>

namespace velkor::test {
namespace {

class EndToEndTest : public MainWindowTest {
protected:
    bool WaitIdle() {
        return WaitUntil([this] { return window_->cmdStartTest->isEnabled() && !window_->cmdStopTest->isEnabled(); },
                         120000);
    }
    QByteArray Read(const QString& name) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Saves the last result through the toolbar with the dialog's filter (0-based) and name.
    void Save(const QString& name, int filter) {
        desktop_.FileAnswers.push_back({dir_.filePath(name), filter});
        window_->cmdSave->click();
    }
    // Pictures of what the user sees, when asked for (VELKOR_SHOT_DIR).
    void Shot(const QString& name) const {
        const QString folder = qEnvironmentVariable("VELKOR_SHOT_DIR");
        if (!folder.isEmpty()) window_->grab().save(QDir(folder).filePath(name));
    }

    QTemporaryDir dir_;
};

TEST_F(EndToEndTest, ThreeTestsRunToTheirEndAndTheirResultsAreKept) {
    AddDrive("dvdwriter", "dvd+r-dl");
    AddDrive("cdrw", "cdr");
    ui::TfrmMain& w = MakeWindow();
    SizeClientPanel(792, 525);
    w.ReportFolder = dir_.path();

    // A disc-quality scan of the dual-layer DVD with equal sums.
    w.pgFun->setCurrentIndex(0);
    w.optLBAMode0->setChecked(true);
    w.txtLBAS0->setText(QStringLiteral("0"));
    w.txtLBAE0->setText(QStringLiteral("40000"));
    w.txtPISum0->setValue(8);
    w.txtPOSum0->setValue(8);
    w.cmdStartTest->click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
    EXPECT_EQ(w.lblStatusC10->text(), QStringLiteral("PI"));
    EXPECT_EQ(w.lblCurMax0->text(), QStringLiteral("Maximum"));
    ASSERT_TRUE(w.BlerPIPOList && !w.BlerPIPOList->empty());
    EXPECT_EQ(w.BLERSeries1->Count(), static_cast<int>(w.BlerPIPOList->size()));
    const QByteArray report = Read(QStringLiteral("Result.txt"));
    EXPECT_TRUE(report.contains("\r\nSampling count           : ")) << report.constData();
    EXPECT_TRUE(report.contains("\r\nPIF Total                : " + w.lblTotC20->text().toUtf8() + "\r\n"));
    Shot(QStringLiteral("e2e-bler-dvd.png"));

    Save(QStringLiteral("dvd.csv"), 3);
    EXPECT_EQ(Read(QStringLiteral("dvd.csv")).count("\r\n"), static_cast<qsizetype>(w.BlerPIPOList->size()));
    Save(QStringLiteral("dvd.raw"), 4);
    const QByteArray raw = Read(QStringLiteral("dvd.raw"));
    EXPECT_TRUE(raw.startsWith("[SETTINGS]\r\nDVD=1\r\nSPEED=")) << raw.left(80).constData();
    EXPECT_TRUE(raw.contains("\r\nLBAS=0\r\nLBAE=40000\r\n[PI]\r\n"));
    Save(QStringLiteral("dvd"), 0);  // no extension typed: the filter's
    const QImage picture(dir_.filePath(QStringLiteral("dvd.PNG")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(w.chBLER1->width(), 198 + w.chBLER1->height() + w.chBLER2->height()));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    if (!qEnvironmentVariableIsEmpty("VELKOR_SHOT_DIR"))
        picture.save(QDir(qEnvironmentVariable("VELKOR_SHOT_DIR")).filePath(QStringLiteral("e2e-picture-dvd.png")));

    // An ATER scan of the CD-R in the second drive; the report and saves follow the folder.
    w.cboDrives->setCurrentIndex(1);
    w.cboDrivesChange();
    w.pgFun->setCurrentIndex(1);
    w.chkWrite1->setChecked(false);
    w.optLBAMode1->setChecked(true);
    w.txtLBAS1->setText(QStringLiteral("0"));
    w.txtLBAE1->setText(QStringLiteral("3000"));
    w.cmdStartTest->click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
    EXPECT_EQ(w.lblStatusC11->text(), QStringLiteral("ATER"));
    ASSERT_TRUE(w.AtipList && !w.AtipList->empty());
    EXPECT_TRUE(Read(QStringLiteral("Result.txt")).contains("\r\nATER Max                 : "));
    Shot(QStringLiteral("e2e-ater-cdr.png"));
    desktop_.FileRequests.clear();
    Save(QStringLiteral("cd.csv"), 3);
    ASSERT_EQ(desktop_.FileRequests.size(), 1u);
    EXPECT_EQ(desktop_.FileRequests[0].Filters.size(), 4);  // no raw data after an ATER scan
    EXPECT_EQ(Read(QStringLiteral("cd.csv")).count("\r\n"), static_cast<qsizetype>(w.AtipList->size()));

    // A random-seek test: its report holds the four common lines only.
    w.pgFun->setCurrentIndex(2);
    w.cmdRandSeek->click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
    EXPECT_FALSE(w.lblRandAvg->text().isEmpty());
    const QByteArray seekReport = Read(QStringLiteral("Result.txt"));
    EXPECT_EQ(seekReport.count("\r\n"), 4) << seekReport.constData();
    EXPECT_TRUE(seekReport.contains("\r\nSpeed                    : " + w.cboSpeed1->currentText().toUtf8() + "\r\n"));
    Shot(QStringLiteral("e2e-seek.png"));
}

}  // namespace
}  // namespace velkor::test
