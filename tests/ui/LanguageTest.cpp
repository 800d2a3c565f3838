#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"
#include "support/QtWait.h"

#include "drive/OSInfo.h"
#include "lang/ProgramFolder.h"
#include "lang/TsmlMsgLangRes.h"
#include "lang/Smlpublic.h"

#include "ui/results/ResultPicture.h"
#include "ui/tools/TVLSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>
#include <QToolButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

namespace velkor::test {
namespace {

// Every captioned component's text (menu items are never translated) and every message of a
// window made with the program's folder at folder.
std::map<QString, QString> WindowTexts(const QString& folder) {
    TestApplication();
    ScopedProgramFolder programFolder(folder + QLatin1Char('/'));
    // The window starts on a simulated drive, with its boxes recorded and settings of its own.
    ScopedRegistry registry;
    RecordingDesktop desktop;
    ui::ScopedDesktop guard(desktop);
    SimMachine machine;
    machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, *DriveProfile("dvdwriter"), *DiscProfile("none"));
    ui::TfrmMain w;
    std::map<QString, QString> texts;
    for (QObject* c : w.Components())
        if (IsHasProperty(c, u"Caption") && !qobject_cast<QAction*>(c) && !qobject_cast<QMenu*>(c))
            if (auto text = GetStrProp(c, u"Caption")) texts[c->objectName()] = *text;
    for (int i = 0; i <= 45; ++i) texts[QStringLiteral("Str%1").arg(i)] = w.Msg(i);
    return texts;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ShippedFile() { return ProgramFolder() + QStringLiteral("English.ini"); }

TEST(LanguageTest, ShippedEnglishFileChangesNoTextAndIsNotRewritten) {
    QTemporaryDir builtIn, english;
    ASSERT_TRUE(QFile::copy(ShippedFile(), english.filePath(QStringLiteral("English.ini"))));
    const QByteArray before = ReadAll(english.filePath(QStringLiteral("English.ini")));

    const auto defaults = WindowTexts(builtIn.path());
    const auto loaded = WindowTexts(english.path());
    EXPECT_EQ(loaded, defaults);
    EXPECT_EQ(defaults.at(QStringLiteral("TeGroupBox1")), QStringLiteral(" Test Range "));
    EXPECT_EQ(defaults.at(QStringLiteral("Str7")), QStringLiteral("Updating chart"));
    // Every key was there, so nothing was written back.
    EXPECT_EQ(ReadAll(english.filePath(QStringLiteral("English.ini"))), before);
}

TEST(LanguageTest, TranslatedFileRenamesEveryCaptionAndMessage) {
    QTemporaryDir builtIn, translated;
    // Every value of the shipped file gets a marker in front: "Label5_Caption=~PI Sum".
    QString text = QString::fromUtf8(ReadAll(ShippedFile()));
    text.replace(QRegularExpression(QStringLiteral("^(\\w+_Caption|Str\\d+)=<"), QRegularExpression::MultilineOption),
                 QStringLiteral("\\1=<~"));
    text.replace(QRegularExpression(QStringLiteral("^(\\w+_Caption|Str\\d+)=([^<])"), QRegularExpression::MultilineOption),
                 QStringLiteral("\\1=~\\2"));
    QFile out(translated.filePath(QStringLiteral("English.ini")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();

    const auto defaults = WindowTexts(builtIn.path());
    const auto renamed = WindowTexts(translated.path());
    ASSERT_EQ(renamed.size(), defaults.size());
    for (const auto& [name, original] : defaults) {
        // The figures and counter names (every "lbl" label but the headers) are the program's: the
        // file's values for them are only start values.
        if (name.startsWith(QLatin1String("lbl")) && !name.startsWith(QLatin1String("lblCurMax"))) {
            EXPECT_EQ(renamed.at(name), original) << name.toStdString();
            continue;
        }
        EXPECT_EQ(renamed.at(name), QLatin1Char('~') + original) << name.toStdString();
    }
}

// A language file the settings choose, in a program folder of the test's own.
class LanguageFileTest : public MainWindowTest {
protected:
    // Writes the file and makes it the chosen language.
    void UseLanguageFile(const QByteArray& text) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        OSInfo::WriteStr("Velkor", "LanguageFile", "English.ini");
    }
    QString Path() const { return folder_.filePath(QStringLiteral("English.ini")); }

    // Opens the setup window and closes it with Save; the main window then applies the language.
    void SetupWithSave() {
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            if (auto* setup = qobject_cast<ui::TVLSetup*>(QApplication::activeModalWidget())) {
                poll.stop();
                setup->cmdSave->click();
            }
        });
        poll.start();
        window_->cmdSetup->click();
    }

    // Runs the test start begins on page (the reading one, over the first 4000 blocks) to its end.
    void RunToEnd(int page, const std::function<void(ui::TfrmMain&)>& start) {
        ui::TfrmMain& w = *window_;
        w.pgFun->setCurrentIndex(page);
        w.optLBAMode0->setChecked(true);
        w.optLBAMode1->setChecked(true);
        for (QLineEdit* edit : {w.txtLBAS0, w.txtLBAS1}) edit->setText(QStringLiteral("0"));
        for (QLineEdit* edit : {w.txtLBAE0, w.txtLBAE1}) edit->setText(QStringLiteral("4000"));
        w.chkWrite1->setChecked(false);
        w.chkWrite2->setChecked(false);
        start(w);
        ASSERT_TRUE(WaitUntil([&w] { return w.cmdStartTest->isEnabled() && !w.BlerThd && !w.AtipThd && !w.PerfThd; },
                              60000));
        ASSERT_EQ(w.LastResult.Outcome, EngineOutcome::Finished) << w.LastResult.Cause;
    }

    static QStringList Items(const QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        return items;
    }

    const QByteArray shipped_ = ReadAll(ShippedFile());  // read before the folder is replaced
    QTemporaryDir folder_;
    ScopedProgramFolder programFolder_{folder_.path() + QLatin1Char('/')};
};

// Only some keys: the window's other texts stay its own, and nothing is written into the file.
constexpr char kPartialFile[] = "[TfrmMain]\r\ntabBLER_Caption=Fehlerrate\r\nStr7=Diagramm wird gezeichnet\r\n";

TEST_F(LanguageFileTest, APartialLanguageFileIsReadAndNeverWritten) {
    UseLanguageFile(kPartialFile);
    AddDrive("cdrw", "cdr");
    ui::TfrmMain& w = MakeWindow();
    EXPECT_EQ(w.pgFun->tabText(0), QStringLiteral("Fehlerrate"));
    RunToEnd(0, [](ui::TfrmMain& window) { window.cmdStartTestClick(); });
    SetupWithSave();
    EXPECT_EQ(w.Msg(7), QStringLiteral("Diagramm wird gezeichnet"));
    window_.reset();
    EXPECT_EQ(ReadAll(Path()), QByteArray(kPartialFile));
}

// A file that cannot be written (in a program folder the user may not write): here an immutable
// one, which not even root may replace.
TEST_F(LanguageFileTest, AReadOnlyLanguageFileThatLacksKeysStillShowsTheWindow) {
    UseLanguageFile(kPartialFile);
    const int fd = ::open(Path().toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "making a file immutable needs root on a file system that has the flag";
    }
    const auto writable = qScopeGuard([fd, flags] {
        int cleared = flags & ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &cleared);
        ::close(fd);
    });
    EXPECT_NO_THROW(MakeWindow());
    ASSERT_TRUE(window_);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->pgFun->tabText(0), QStringLiteral("Fehlerrate"));
    EXPECT_TRUE(desktop_.Boxes.empty());
}

// Files that earlier versions wrote hold the drives and speeds of the machine they ran on: the
// lists the program fills from this machine keep its own lines, at the start and after Setup.
TEST_F(LanguageFileTest, StaleDriveAndSpeedListsOfAFileNeverReplaceThisMachines) {
    QByteArray text = "[TfrmMain]\r\n"
                      "cboDrives_Items[0]= 1-0-0-0   VELKOR  SIM DVD-RW DL 4.08\r\n"
                      "cboDrives_Items[1]= 0-0-0-0   VELKOR  SIM CD-RW 52X32 3.00\r\n";
    for (const char* list : {"cboSpeed0", "cboSpeed1"})
        for (int i = 0; i < 12; ++i) text += QStringLiteral("%1_Items[%2]=%3x\r\n").arg(QLatin1String(list)).arg(i).arg(99 - i).toUtf8();
    UseLanguageFile(text);
    AddDrive("cdrw", "cdr");
    ui::TfrmMain& w = MakeWindow();
    const QStringList drives = Items(w.cboDrives);
    const QStringList cdSpeeds = {"Max", "1x", "2x", "4x", "8x", "10x", "12x", "16x", "24x", "32x", "40x", "48x"};
    for (const char* when : {"at the start", "after Setup"}) {
        SCOPED_TRACE(when);
        ASSERT_EQ(Items(w.cboDrives).size(), 1);
        EXPECT_TRUE(w.cboDrives->itemText(0).contains(QStringLiteral("CD-RW"))) << w.cboDrives->itemText(0).toStdString();
        EXPECT_EQ(Items(w.cboSpeed0), cdSpeeds);
        EXPECT_EQ(Items(w.cboSpeed1), cdSpeeds);
        SetupWithSave();
    }
    EXPECT_EQ(Items(w.cboDrives), drives);
}

// Setup with Save applies the language file again: the texts are the file's, while the figures the
// last test wrote, the names and units the disc in the drive decides and the header of the finished
// test stay, and so does what the report and the picture's band read from them.
TEST_F(LanguageFileTest, SetupKeepsTheLastTestsFiguresAndWhatTheyAreSavedAs) {
    using W = ui::TfrmMain;
    const std::vector<QLabel* W::*> shown{
        &W::lblCurMax0,   &W::lblStatusC10,  &W::lblStatusC20,   &W::lblCurC10,    &W::lblCurC20,    &W::lblAvgC10,
        &W::lblAvgC20,    &W::lblTotC10,     &W::lblTotC20,      &W::lblCurPos0,   &W::lblCurSpeedX0, &W::lblCurSpeedKB0,
        &W::lblProgress0, &W::lblSampling0,  &W::lblErrors0,     &W::lblCurMax1,   &W::lblStatusC11, &W::lblStatusC21,
        &W::lblCurC11,    &W::lblCurC21,     &W::lblAvgC11,      &W::lblAvgC21,    &W::lblTotC11,    &W::lblTotC21,
        &W::lblCurPos1,   &W::lblCurSpeedX1, &W::lblCurSpeedKB1, &W::lblProgress1, &W::lblProgress2, &W::lblTxStart,
        &W::lblTxCur,     &W::lblTxEnd,      &W::lblTxAvg,       &W::lblRandMax,   &W::lblRandAvg,   &W::lbl13Max,
        &W::lbl13Avg,     &W::lblFullMax,    &W::lblFullAvg,     &W::lblLTLMax,    &W::lblLTLAvg};
    struct Saved {
        std::vector<QString> Texts;
        QByteArray Report;  // without its date line
        QImage Band;        // the facts below the date line
        bool operator==(const Saved&) const = default;
    };
    const auto saved = [&](W& w, int page) {
        Saved s;
        for (QLabel* W::*label : shown) s.Texts.push_back((w.*label)->text());
        w.WriteSummaryReport(page);
        s.Report = ReadAll(QDir(w.ReportFolder).filePath(QStringLiteral("Result.txt")));
        s.Report = s.Report.mid(s.Report.indexOf('\n') + 1);
        QImage band(792, ui::kBandHeight, QImage::Format_RGB888);
        band.fill(Qt::white);
        w.DrawReportHeader(page, band);
        s.Band = band.copy(0, ui::FactLineTop(1) - 5, band.width(), band.height() - ui::FactLineTop(1) + 5);
        return s;
    };
    struct Case {
        const char* name;
        const char* drive;
        const char* disc;
        int page;
        std::function<void(W&)> start;
    };
    const Case cases[] = {
        {"a C1/C2 scan of a CD-R", "cdrw", "cdr", 0, [](W& w) { w.cmdStartTestClick(); }},
        {"an ADIP scan of a DVD+R", "dvdwriter", "dvd+r", 1, [](W& w) { w.cmdStartTestClick(); }},
        {"random seeks on a DVD+R", "dvdwriter", "dvd+r", 2, [](W& w) { w.cmdRandSeekClick(); }},
    };
    UseLanguageFile(shipped_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddDrive(c.drive, c.disc);
        W& w = MakeWindow();
        UseNewestDrive();
        RunToEnd(c.page, c.start);
        const Saved before = saved(w, c.page);
        SetupWithSave();
        const Saved after = saved(w, c.page);
        EXPECT_EQ(after.Texts, before.Texts);
        EXPECT_EQ(after.Report, before.Report);
        EXPECT_TRUE(after.Band == before.Band);
    }
}

}  // namespace
}  // namespace velkor::test
