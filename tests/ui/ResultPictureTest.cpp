#include "ui/ResultPicture.h"

#include "support/MainWindowFixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace velkor::test {
namespace {

using ui::kBandFill;
using ui::kBandHeight;

// The first column from x on, within rows [top, top + height), whose pixel is neither the
// band's fill nor its frame colour: where a text starts.
int FirstInkColumn(const QImage& image, int x, int top, int height) {
    for (; x < image.width() - 3; ++x)  // inside the frame
        for (int y = top; y < top + height; ++y)
            if (image.pixel(x, y) != kBandFill) return x;
    return -1;
}

TEST(ResultPictureTest, BandFrameFillsAndTextPlaces) {
    TestApplication();
    QImage image(791, kBandHeight + 10, QImage::Format_RGB888);
    image.fill(Qt::white);
    ui::DrawReportBand(image, QStringLiteral("Velkor2"), QStringLiteral("Date : 1/1/26"),
                       {QStringLiteral("Model : a"), QStringLiteral("Disc : b"), QStringLiteral("Speed : c")});
    // Row 0 and column 0 keep the picture's first colour; the frame is black, then filled.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(790, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(400, 197), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), kBandFill);
    EXPECT_EQ(image.pixel(789, 195), ui::kBandFrameFill);  // between the fill and the frame
    EXPECT_EQ(image.pixel(400, kBandHeight), qRgb(255, 255, 255));

    // The date line starts at half the width rounded down, each fact line at its row.
    const int date = FirstInkColumn(image, 200, 5, 13);
    EXPECT_GE(date, 395);
    EXPECT_LE(date, 397);
    for (int n = 1; n <= 3; ++n) {
        const int x = FirstInkColumn(image, 3, ui::FactLineTop(n), 13);
        EXPECT_GE(x, 5) << n;
        EXPECT_LE(x, 7) << n;
        EXPECT_EQ(FirstInkColumn(image, 3, ui::FactLineTop(n) - 2, 2), -1) << "line " << n << " starts lower";
    }
    EXPECT_EQ(FirstInkColumn(image, 3, ui::FactLineTop(4), 13), -1);
}

}  // namespace
}  // namespace velkor::test
