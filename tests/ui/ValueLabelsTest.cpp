// The figures a test shows: each fits its field at the widest text it can take, in the window's
// font, and stays in the normal text colour while the page is disabled during the test.
#include "support/MainWindowFixture.h"

#include "ui/tools/TBitSetting.h"
#include "ui/tools/TDriveInfo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextLayout>

namespace velkor::test {
namespace {

struct Widest {
    QLabel* label;
    QString text;
};

// The widest text of every label that shows a value or a changing name.
std::vector<Widest> WidestTexts(ui::TfrmMain& w) {
    const QString count = QStringLiteral("4294967295");        // ten digits
    const QString figure = QStringLiteral("999.0");            // speeds, progress, percentages, seek times
    const QString average = QStringLiteral("9999.00");         // an average of the counts
    const QString cdPosition = QStringLiteral("99:59:74 (FFFFFFFFh)");
    return {
        {w.lblCurMax0, QStringLiteral("Maximum")}, {w.lblCurMax1, QStringLiteral("Max.")},
        {w.lblStatusC10, QStringLiteral("PIF")}, {w.lblStatusC20, QStringLiteral("PIF")},
        {w.lblStatusC11, QStringLiteral("ADER")}, {w.lblStatusC21, QStringLiteral("Cont.")},
        // A count of one sample: 16 bits from the drive, or a sum over eight ECC blocks.
        {w.lblCurC10, QStringLiteral("999999")}, {w.lblCurC20, QStringLiteral("999999")},
        {w.lblAvgC10, average}, {w.lblAvgC20, average},
        {w.lblTotC10, count}, {w.lblTotC20, count},
        {w.lblCurC11, figure}, {w.lblCurC21, QStringLiteral("255")},
        {w.lblAvgC11, QStringLiteral("255.00")}, {w.lblAvgC21, QStringLiteral("255.00")},
        {w.lblTotC11, count}, {w.lblTotC21, count},
        {w.lblCurSpeedX0, figure}, {w.lblCurSpeedX1, figure},
        {w.lblCurPos0, cdPosition}, {w.lblCurPos1, cdPosition},
        {w.lblProgress0, QStringLiteral("100.0")}, {w.lblProgress1, QStringLiteral("100.0")},
        {w.lblProgress2, QStringLiteral("100.0")},
        {w.lblSampling0, count}, {w.lblErrors0, count},
        {w.lblTxStart, figure}, {w.lblTxCur, figure}, {w.lblTxEnd, figure}, {w.lblTxAvg, figure},
        {w.lblRandMax, figure}, {w.lblRandAvg, figure}, {w.lblFullMax, figure}, {w.lblFullAvg, figure},
        {w.lbl13Max, figure}, {w.lbl13Avg, figure}, {w.lblLTLMax, figure}, {w.lblLTLAvg, figure},
    };
}

bool Fits(const QLabel& label) {
    return QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.contentsRect().width();
}

class ValueLabelsTest : public MainWindowTest {
protected:
    ValueLabelsTest() {
        MakeWindow();
        SizeClientPanel(792, 525);
    }
};

TEST_F(ValueLabelsTest, EveryValueShowsItsWidestTextWholeWithoutCoveringItsNeighbours) {
    for (const Widest& v : WidestTexts(*window_)) {
        SCOPED_TRACE(v.label->objectName().toStdString() + " " + v.text.toStdString());
        v.label->setText(v.text);
        EXPECT_TRUE(Fits(*v.label)) << QFontMetrics(v.label->font()).horizontalAdvance(v.text) << " > "
                                    << v.label->contentsRect().width();
        const QWidget* parent = v.label->parentWidget();
        EXPECT_TRUE(parent->rect().contains(v.label->geometry())) << "outside " << parent->objectName().toStdString();
        for (const QLabel* other : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (other == v.label || other->isHidden()) continue;
            EXPECT_FALSE(other->geometry().intersects(v.label->geometry())) << "covers " << other->objectName().toStdString();
        }
    }
}

TEST_F(ValueLabelsTest, ValuesKeepTheNormalTextColourWhileATestDisablesTheirPage) {
    ui::TfrmMain& w = *window_;
    // The darkest pixel of the label's text as drawn.
    const auto ink = [](QLabel* label) {
        const QImage image = label->grab().toImage();
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < qGray(darkest.rgb())) darkest = image.pixelColor(x, y);
        return darkest;
    };
    std::vector<std::pair<QLabel*, QColor>> idle;
    for (const Widest& v : WidestTexts(w)) {
        v.label->setText(QStringLiteral("888"));
        idle.emplace_back(v.label, ink(v.label));
    }
    w.DisableUI();  // as a test starts
    ASSERT_FALSE(w.pgInfo->isEnabled());
    for (const auto& [label, colour] : idle) {
        SCOPED_TRACE(label->objectName().toStdString());
        ASSERT_FALSE(label->isEnabled());
        EXPECT_EQ(ink(label).name(), colour.name());
    }
    // What takes input still looks disabled.
    EXPECT_NE(w.txtPISum0->palette().color(QPalette::Disabled, QPalette::Text),
              w.txtPISum0->palette().color(QPalette::Active, QPalette::Text));
    w.EnableUI();
}

// Tool windows opened from the main window take its style and font.
TEST_F(ValueLabelsTest, ToolWindowTextsFitTheirFields) {
    ui::TBitSetting bits(window_.get());
    for (QLabel* label : {bits.Label4, bits.Label2, bits.Label5}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_TRUE(Fits(*label)) << label->text().toStdString();
    }

    ui::TDriveInfo info(window_.get());
    info.SetDevice(window_->Device.get());
    info.show();
    info.cmdQueryClick();
    QTableWidget& grid = *info.Grid();
    ASSERT_GT(info.GetRows(), 20);
    // Rows as long as the drive's longest label: wrapped within the column, the row as tall as
    // the lines.
    info.AddRow(QStringLiteral("Manufacturer\u2019s recommended Multiword DMA transfer cycle time"), QStringLiteral("120 ns"));
    for (int width : {info.width(), 360}) {
        info.resize(width, info.height());
        for (int r = 0; r < info.GetRows(); ++r) {
            for (int c = 0; c < 2; ++c) {
                const QString text = grid.item(r, c)->text();
                SCOPED_TRACE(text.toStdString());
                const int room = grid.columnWidth(c) - 8;  // the cell's text margins
                QTextLayout layout(text, grid.font());
                QTextOption wrap;
                wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(wrap);
                layout.beginLayout();
                qreal height = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(room);
                    EXPECT_LE(line.naturalTextWidth(), room);
                    height += line.height();
                }
                layout.endLayout();
                EXPECT_LE(height, grid.rowHeight(r));
            }
        }
    }
}

}  // namespace
}  // namespace velkor::test
