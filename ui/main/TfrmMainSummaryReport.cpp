// The summary report "Result.txt" written after every test, and the facts it shares with the
// result picture's band.
#include "ui/main/TfrmMain.h"

#include "drive/AtapiDevice.h"
#include "drive/IdentifyParser.h"
#include "ui/results/ResultFiles.h"
#include "ui/results/SummaryReport.h"
#include "ui/common/Desktop.h"
#include "ui/common/DriveText.h"
#include "ui/common/IntegerText.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>

namespace velkor::ui {
namespace {

// How much of a note made from message format is never cut: the message's text before its first
// ':', which says what became of the report, when no argument stands in it.
qsizetype NoteHead(const QString& format) {
    const qsizetype colon = format.indexOf(QLatin1Char(':'));
    const qsizetype argument = format.indexOf(QLatin1Char('%'));
    return colon < 0 || (argument >= 0 && argument < colon) ? 0 : colon;
}

}  // namespace

QString TfrmMain::ReportDiscValue(uint8_t code) {
    QString description;
    if (code == disc_type::NoMedium) {
        description = Msg(11);
    } else if (code == disc_type::Unknown) {
        description = Msg(10);
    } else {
        if (!disc_type::IsDvd(code))
            description = QString::number(Device->GetATIPTime(1)) + QLatin1Char(':') + QString::number(Device->GetATIPTime(0));
        else
            description = DriveText(Device->GetMediaIDText(code));
        description += QStringLiteral(" [") + DriveText(Device->GetManufacturer(code)) + QLatin1Char(']');
    }
    return QString::fromLatin1(AtapiDevice::DiscTypeName(code)).trimmed() + QStringLiteral(" , ") + description;
}

ReportFacts TfrmMain::CollectReportFacts(int page) {
    ReportFacts f;
    f.Date = {Msg(26), ReportDateText(QDateTime::currentDateTime(), QLocale::system())};
    f.MaxWord = Msg(33);
    f.AverageWord = Msg(43);
    f.TotalWord = Msg(44);
    if (!test_page::IsTest(page)) return f;

    // Asked once: each ask waits for readiness and sends 4-6 commands.
    const uint8_t code = Device ? Device->GetDiscType() : disc_type::NoMedium;
    const bool dvd = disc_type::IsDvd(code);
    f.Facts.push_back({Msg(27), cboDrives->currentText().trimmed()});
    f.Facts.push_back({Msg(28), ReportDiscValue(code)});
    f.Facts.push_back({Msg(29), (page == test_page::Bler ? cboSpeed0 : cboSpeed1)->currentText()});
    // A box's text as the keyboard could have left it; one set another way (a line break through
    // the accessibility interface, say) is left out of the report's lines.
    const auto text = [](const auto* box) { return HoldsTypableText(*box) ? box->text() : QString(); };
    const auto cdRange = [&](QSpinBox* m, QSpinBox* s, QSpinBox* fr, QLineEdit* lba, QLabel* pos) {
        return text(m) + QLatin1Char(':') + text(s) + QLatin1Char(':') + text(fr) + QStringLiteral(" (") + text(lba) +
               QStringLiteral(") - ") + pos->text();
    };
    const auto figures = [](QLabel* name, QLabel* max, QLabel* avg, QLabel* total) {
        return ReportFigures{name->text(), max->text(), avg->text(), total->text()};
    };
    if (page == test_page::Bler) {
        if (dvd) {
            f.Facts.push_back({Msg(30), text(txtPISum0) + QLatin1Char('/') + text(txtPOSum0)});
            f.Facts.push_back({Msg(31), text(txtLBAS0) + QStringLiteral(" - ") + lblCurPos0->text()});
            f.Facts.push_back({Msg(32), QString::number(SampleCount->load())});
            f.Facts.push_back({Msg(45), QString::number(ErrorCount->load())});
        } else {
            f.Facts.push_back({Msg(31), cdRange(txtMS0, txtSS0, txtFS0, txtLBAS0, lblCurPos0)});
        }
        f.Figures = {figures(lblStatusC10, lblCurC10, lblAvgC10, lblTotC10),
                     figures(lblStatusC20, lblCurC20, lblAvgC20, lblTotC20)};
    } else if (page == test_page::Atip) {
        f.Facts.push_back({Msg(31), dvd ? text(txtLBAS1) + QStringLiteral(" - ") + lblCurPos1->text()
                                        : cdRange(txtMS1, txtSS1, txtFS1, txtLBAS1, lblCurPos1)});
        f.Figures = {figures(lblStatusC11, lblCurC11, lblAvgC11, lblTotC11),
                     figures(lblStatusC21, lblCurC21, lblAvgC21, lblTotC21)};
    }
    return f;
}

void TfrmMain::WriteSummaryReport(int page) {
    // The report asks the drive: no disc refresh or new test may interleave with it.
    DriveOperation operation(*this);
    const QString path = QDir(ReportFolder).filePath(QStringLiteral("Result.txt"));
    // A report that is not written says where and why, beside the test's closing text, which
    // stays: the user would otherwise look for it, or for an old one, in vain.
    QString why;
    const auto notWritten = [&] {
        ShowReportNote(Msg(55).arg(QDir::toNativeSeparators(path), why), NoteHead(Msg(55)));
    };
    if (!IsPlainFileTarget(path, &why)) return notWritten();
    const ReportFacts facts = CollectReportFacts(page);
    QByteArray bytes = test_page::IsTest(page) ? SummaryReportBytes(facts) : QByteArray();
    // A test that failed or was stopped is not passed off as a whole result.
    if (LastResult.Outcome != EngineOutcome::Finished && test_page::IsTest(page))
        bytes += SummaryReportBytes({{Msg(50), QString::fromStdString(LastResult.Cause)}, {}, {}, {}, {}, {}});
    if (!WriteResultFile(path, bytes, &why)) return notWritten();
    // A privileged run that may not open it on the desktop says where it is instead: beside
    // the test's closing text, which stays.
    if (ShowSummaryRpt && CurrentDesktop().OpenUrl(QUrl::fromLocalFile(path)) == OpenResult::Withheld)
        ShowReportNote(Msg(54).arg(QDir::toNativeSeparators(path)), NoteHead(Msg(54)));
}

}  // namespace velkor::ui
