// Saving the last test's result: as a picture, comma-separated values or a raw data file.
#include "ui/main/TfrmMain.h"

#include "ui/results/ResultFiles.h"
#include "ui/common/Desktop.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace velkor::ui {
namespace {

struct SaveFilter {
    const char* Description;
    const char* Extension;
};

// In the order of the dialog's filter index: 1-3 pictures, 4 values, 5 raw data.
constexpr SaveFilter kSaveFilters[] = {
    {"Portable Network Graphics", "png"}, {"Bit Map Files", "bmp"},      {"Jpeg Files", "jpg"},
    {"Comma Separated Values", "csv"},    {"Raw Data", "raw"},
};

// The filters a page's result can be saved with: pictures for every test, values for the two
// scans, raw data for the disc-quality scan.
int FilterCountOf(int page) {
    switch (page) {
    case test_page::Bler: return 5;
    case test_page::Atip: return 4;
    case test_page::Performance: return 3;
    default: return 0;
    }
}

// "Portable Network Graphics(*.png) (*.png *.PNG)": the extension in both cases.
QStringList NameFilters(int count) {
    QStringList filters;
    for (int i = 0; i < count; ++i) {
        const QString ext = QString::fromLatin1(kSaveFilters[i].Extension);
        filters << QStringLiteral("%1(*.%2) (*.%2 *.%3)").arg(QLatin1String(kSaveFilters[i].Description), ext, ext.toUpper());
    }
    return filters;
}

}  // namespace

ResultLists TfrmMain::CurrentResultLists() const {
    ResultLists lists;
    lists.CD = BlerCDList.get();
    lists.PIPO = BlerPIPOList.get();
    lists.PI = BlerPIList.get();
    lists.PO = BlerPOList.get();
    lists.Atip = AtipList.get();
    lists.IsDVD = BlerPrm.IsDVD != 0;
    lists.SameSums = SameSums;
    return lists;
}

void TfrmMain::cmdSaveClick() {
    const int count = FilterCountOf(LastTestPage);
    if (count == 0) return;  // no test yet
    FileDialogRequest request;
    request.Folder = ReportFolder;
    request.Filters = NameFilters(count);
    request.FilterIndex = 0;
    // A run for a desktop user runs this thread as that user while the dialog is open: the
    // disc-check timer, whose tick may open a drive, waits meanwhile.
    const FileDialogResult chosen = [&] {
        const DriveOperation waiting(*this);
        return SaveFileDialog(this, request);
    }();
    if (chosen.Path.isEmpty()) return;
    QString path = chosen.Path;
    const int index = chosen.FilterIndex + 1;
    // A name typed without an extension gets the chosen filter's.
    if (QFileInfo(path).suffix().isEmpty() && index >= 1 && index <= count)
        path += QLatin1Char('.') + QString::fromLatin1(kSaveFilters[index - 1].Extension).toUpper();
    // The next report goes where the user saved, as the dialog moves the process's folder.
    ReportFolder = QFileInfo(path).absolutePath();
    if (index >= 1 && index <= 3) {
        SavePicture(LastTestPage, index, path);
    } else if (index == 4) {
        SaveCsv(LastTestPage, path);
    } else if (index == 5) {
        SaveRaw(LastTestPage, path);
    }
}

bool TfrmMain::NothingToSave(int page) {
    if (HoldsSamples(page, CurrentResultLists())) return false;
    // Empty files would pass for a result.
    ShowWarning(Msg(52));
    return true;
}

void TfrmMain::SaveCsv(int page, const QString& fileName) {
    if (test_page::IsScan(page) && NothingToSave(page)) return;
    const QFileInfo chosen(fileName);
    for (const CsvFile& file : CsvFiles(page, CurrentResultLists())) {
        const QString path = file.Prefix.isEmpty() ? fileName : chosen.dir().filePath(file.Prefix + chosen.fileName());
        // The dialog asked about the chosen name only; a derived name asks for itself.
        if (!file.Prefix.isEmpty() && ResultFileExists(path) &&
            !AskYesNo(this, path + QLatin1Char(' ') + Msg(51), AppTitle))
            return;
        if (QString why; !WriteResultFile(path, file.Bytes, &why)) {
            ShowSaveFailed(path, why);
            return;
        }
    }
}

void TfrmMain::SaveRaw(int page, const QString& fileName) {
    // Only the disc-quality scan has a raw file.
    if (page != test_page::Bler || NothingToSave(page)) return;
    // A text no key could have typed (set through the accessibility interface, say) is saved
    // nowhere: the file is not written, as a start with it is refused.
    if (!AllTypable({txtPISum0, txtPOSum0, txtLBAS0, txtLBAE0})) return;
    const RawSettings settings{BlerPrm.IsDVD != 0, cboSpeed0->currentText(), txtPISum0->text(),
                               txtPOSum0->text(),  txtLBAS0->text(),        txtLBAE0->text()};
    // Nothing when a setting holds a line break after all: the file is not written then either.
    const auto bytes = RawFileBytes(page, settings, CurrentResultLists());
    if (!bytes) {
        ShowSaveFailed(fileName, QStringLiteral("a setting holds a line break"));
        return;
    }
    if (QString why; !WriteResultFile(fileName, *bytes, &why)) ShowSaveFailed(fileName, why);
}

void TfrmMain::ShowSaveFailed(const QString& path, const QString& why) {
    ShowError(Msg(25) + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
}

}  // namespace velkor::ui
