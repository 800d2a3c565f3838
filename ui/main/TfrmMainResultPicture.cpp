// The result picture: the charts of the last test under a band with the report's facts.
#include "ui/main/TfrmMain.h"

#include "ui/results/ResultFiles.h"
#include "ui/results/ResultPicture.h"
#include "ui/results/SummaryReport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <qcustomplot.h>

namespace velkor::ui {

void TfrmMain::SavePicture(int page, int filterIndex, const QString& fileName) {
    QCustomPlot* upper = page == test_page::Bler ? chBLER1 : page == test_page::Atip ? chATIP1 : page == test_page::Performance ? chPERF : nullptr;
    QCustomPlot* lower = page == test_page::Bler ? chBLER2 : page == test_page::Atip ? chATIP2 : nullptr;
    if (!upper) return;
    // The lower chart is hidden while the two are combined in the upper one.
    const bool withLower = lower && !lower->isHidden();
    const int upperHeight = upper->height();
    QImage bitmap(upper->width(), kBandHeight + upperHeight + (withLower ? lower->height() : 0), QImage::Format_RGB888);
    // A new image holds whatever memory it was given: what nothing covers stays white.
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.drawPixmap(0, kBandHeight, upper->toPixmap(upper->width(), upperHeight));
        if (withLower) painter.drawPixmap(0, kBandHeight + upperHeight, lower->toPixmap(lower->width(), lower->height()));
    }
    DrawReportHeader(page, bitmap);

    const char* format = filterIndex == 1 ? "png" : filterIndex == 2 ? "bmp" : filterIndex == 3 ? "jpg" : nullptr;
    if (!format) return;
    // Encoded in memory first, so a failed write leaves no half file behind.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (filterIndex == 3) writer.setQuality(90);
    if (!writer.write(bitmap)) return ShowSaveFailed(fileName, writer.errorString());
    if (QString why; !WriteResultFile(fileName, bytes, &why)) ShowSaveFailed(fileName, why);
}

void TfrmMain::DrawReportHeader(int page, QImage& bitmap) {
    // The disc line asks the drive, as the report does.
    DriveOperation operation(*this);
    const ReportFacts facts = CollectReportFacts(page);
    const bool withFacts = test_page::IsTest(page);
    DrawReportBand(bitmap, windowTitle(), withFacts ? PictureDateLine(facts) : QString(),
                   withFacts ? PictureFactLines(facts) : std::vector<QString>{});
}

}  // namespace velkor::ui
