#include "support/HookedDesktop.h"
#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"
#include "support/RefusedFolders.h"
#include "support/ScopedSudoRun.h"
#include "support/ScratchUsers.h"
#include "support/TestHttpServer.h"
#include "support/TextWithoutKeys.h"

#include "drive/OSInfo.h"

#include "sim/SimDrive.h"
#include "ui/common/ElidedLabel.h"
#include "ui/results/ResultPicture.h"
#include "ui/update/UpdateProtocol.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <qcustomplot.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace velkor::test {
namespace {

class SaveResultsTest : public MainWindowTest {
protected:
    ui::TfrmMain& Window() {
        ui::TfrmMain& w = MakeWindow();
        SizeClientPanel(792, 525);
        w.ReportFolder = dir_.path();
        return w;
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QByteArray Read(const char* name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // A DVD scan with different sums, as its start leaves the window.
    void DvdWithTwoLists(ui::TfrmMain& w) {
        w.BlerPrm.IsDVD = 1;
        w.SameSums = false;
        w.BlerPIList = std::make_unique<BlerSingleSampleList>(BlerSingleSampleList{{0, 5}, {128, kUnreadableCount}});
        w.BlerPOList = std::make_unique<BlerSingleSampleList>(BlerSingleSampleList{{0, 1}});
        w.LastTestPage = 0;
    }

    QTemporaryDir dir_;
};

TEST_F(SaveResultsTest, TheDialogOffersWhatThePageCanSaveAndNothingBeforeATest) {
    ui::TfrmMain& w = Window();
    w.cmdSaveClick();
    EXPECT_TRUE(desktop_.FileRequests.empty());
    for (const auto& [page, count] : {std::pair{0, 5}, std::pair{1, 4}, std::pair{2, 3}}) {
        w.LastTestPage = page;
        w.cmdSaveClick();  // cancelled
        ASSERT_EQ(desktop_.FileRequests.back().Filters.size(), count);
    }
    const QStringList& filters = desktop_.FileRequests[0].Filters;
    EXPECT_EQ(filters[0], QStringLiteral("Portable Network Graphics(*.png) (*.png *.PNG)"));
    EXPECT_EQ(filters[4], QStringLiteral("Raw Data(*.raw) (*.raw *.RAW)"));
    EXPECT_EQ(desktop_.FileRequests[0].FilterIndex, 0);
    EXPECT_EQ(desktop_.FileRequests[0].Folder, dir_.path());
}

// While the save dialog is open, a run for a desktop user runs the window's thread as that user,
// who may not open the drive: the disc-check timer's tick sends the drive nothing meanwhile.
TEST_F(SaveResultsTest, TheDiscCheckWaitsWhileTheSaveDialogIsOpen) {
    std::shared_ptr<SimDrive> drive = AddDrive("dvdwriter", "dvd+r");
    ui::TfrmMain& w = Window();
    w.LastTestPage = 0;
    HookedDesktop hooked(desktop_);
    const ui::ScopedDesktop use(hooked);
    std::size_t sent = 1;
    hooked.OnFileDialog = [&] {
        drive->ClearLog();
        w.tmrCheckDiscTimer();
        sent = drive->Log().size();
    };
    w.cmdSaveClick();
    EXPECT_EQ(sent, 0u);
    EXPECT_FALSE(w.DriveBusy());
}

// While the save dialog is open, a run for a desktop user runs the window's thread as that user:
// none of the window's other actions runs meanwhile, in any run. The dialog's modality holds back
// keys and the mouse, not a screen reader's press or a menu item's trigger: the update check (it
// would make the program's temporary folder as that user and ask the server), the setup and
// about windows, a second Save, a chart's items, a speed pick and Exit all do nothing, and what
// the press changed by itself (a tick, the list's pick) is put back.
TEST_F(SaveResultsTest, NoOtherActionOfTheWindowRunsWhileTheSaveDialogIsOpen) {
    ui::TfrmMain& w = Window();
    w.LastTestPage = 0;
    test::TestHttpServer server;
    const ui::ScopedUpdateServer update(server.BaseUrl());
    const int speed = w.cboSpeed0->currentIndex();
    const int otherSpeed = (speed + 1) % w.cboSpeed0->count();
    const bool logarithmic = w.cmdLogC10->isChecked();
    const auto press = [](QWidget* button) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A pressed button may click a moment later.
        ASSERT_TRUE(WaitUntil([&] { return !static_cast<QAbstractButton*>(button)->isDown(); }));
    };
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"update check", [&] { press(w.cmdChkUpdate); }},
        {"setup", [&] { press(w.cmdSetup); }},
        {"save", [&] { press(w.cmdSave); }},
        {"about", [&] { w.cmdAbout->trigger(); }},
        {"chart title", [&] { w.cmdSetTitleC10->trigger(); }},
        {"logarithmic chart", [&] { w.cmdLogC10->trigger(); }},
        {"speed",
         [&] {
             w.cboSpeed0->setCurrentIndex(otherSpeed);
             emit w.cboSpeed0->activated(otherSpeed);
         }},
        {"exit", [&] { w.cmdExit->trigger(); }},
    };
    HookedDesktop hooked(desktop_);
    const ui::ScopedDesktop use(hooked);
    bool pressed = false;
    hooked.OnFileDialog = [&] {
        if (std::exchange(pressed, true)) return;  // a second Save's dialog
        for (const auto& [name, act] : actions) {
            SCOPED_TRACE(name);
            act();
        }
    };
    // A window an action opened: noted, and closed so that the test goes on.
    std::vector<std::string> opened;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened.push_back(modal->metaObject()->className());
            modal->close();
        }
    });
    watch.start();
    w.cmdSaveClick();
    watch.stop();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(opened, std::vector<std::string>{});
    EXPECT_TRUE(server.Requests.empty());
    EXPECT_EQ(desktop_.FileRequests.size(), 1u);
    EXPECT_TRUE(desktop_.InputPrompts.empty());
    EXPECT_EQ(w.cmdLogC10->isChecked(), logarithmic);
    EXPECT_EQ(w.cboSpeed0->currentIndex(), speed);
    EXPECT_EQ(w.BlerSpeedDVD, speed);
    EXPECT_TRUE(w.isVisible());

    // Once the dialog has closed, the window's actions run again.
    w.cmdLogC10->trigger();
    EXPECT_NE(w.cmdLogC10->isChecked(), logarithmic);
}

TEST_F(SaveResultsTest, TheFilterDecidesTheFormatAndTwoListsGoToPrefixedFiles) {
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    desktop_.FileAnswers.push_back({Path("x.png"), 3});  // values, whatever the name says
    w.cmdSaveClick();
    EXPECT_FALSE(QFile::exists(Path("x.png")));
    EXPECT_EQ(Read("PI_x.png"), QByteArray("0,5\r\n128,2147483647\r\n"));
    EXPECT_EQ(Read("PO_x.png"), QByteArray("0,1\r\n"));

    // A derived name that exists is replaced only when the user agrees.
    w.BlerPIList->push_back({256, 9});
    desktop_.BoxAnswers = {ui::BoxResult::No};
    w.SaveCsv(0, Path("x.png"));
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.startsWith(Path("PI_x.png")));
    EXPECT_EQ(Read("PI_x.png"), QByteArray("0,5\r\n128,2147483647\r\n"));
    desktop_.BoxAnswers = {ui::BoxResult::Yes, ui::BoxResult::Yes};
    w.SaveCsv(0, Path("x.png"));
    EXPECT_EQ(Read("PI_x.png"), QByteArray("0,5\r\n128,2147483647\r\n256,9\r\n"));
}

TEST_F(SaveResultsTest, ARawFileReplacesTheOldOneWholeAndAFailedWriteSaysSo) {
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    w.txtLBAS0->setText(QStringLiteral("0"));
    w.txtLBAE0->setText(QStringLiteral("3FF"));
    w.txtPISum0->setValue(8);
    w.txtPOSum0->setValue(1);
    QFile old(Path("r.raw"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[SETTINGS]\r\nOLD=1\r\n[PI]\r\n7=7\r\n");
    old.close();
    w.SaveRaw(0, Path("r.raw"));
    EXPECT_EQ(Read("r.raw"), QByteArray("[SETTINGS]\r\nDVD=1\r\nSPEED=") + w.cboSpeed0->currentText().toUtf8() +
                                 "\r\nSUM=8\r\nPOSUM=1\r\nLBAS=0\r\nLBAE=3FF\r\n[PI]\r\n0=5\r\n128=2147483647\r\n[PIF]\r\n0=1\r\n");
    EXPECT_TRUE(desktop_.Boxes.empty());
    w.SaveRaw(0, Path("no/folder/r.raw"));
    EXPECT_EQ(desktop_.BoxTexts(), std::vector<QString>{QStringLiteral("Unable to create file !\n") +
                                                        Path("no/folder/r.raw") + QStringLiteral(": ") +
                                                        QString::fromLocal8Bit(std::strerror(ENOENT))});
}

// A save the write rules or the system refuse says so in the box's text, which stays as it is,
// and names the file and the reason on a line below; nothing is written. A list saved beside the
// chosen name (a DVD's PI_ list) is the one named.
TEST_F(SaveResultsTest, ARefusedSaveNamesTheFileAndTheReasonUnderItsText) {
    const bool root = ::geteuid() == 0;
    TempFolder temp("/tmp");  // scratch users reach it
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    const QString base = QFile::decodeName(temp.Path().c_str());
    struct Save {
        const char* name;
        int filterIndex;
        const char* file;     // chosen
        const char* written;  // the first file written
    };
    const Save saves[] = {
        {"values", 3, "s.csv", "PI_s.csv"},
        {"raw data", 4, "s.raw", "s.raw"},
        {"a picture", 0, "s.png", "s.png"},
    };
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    for (const RefusedFolder& r : RefusedFolders(base, 4281, 4282)) {
        SCOPED_TRACE(r.Name);
        if (r.NeedsRoot && !root) {
            std::cout << "skipped (needs root, for whom the write rules refuse the folder): " << r.Name << "\n";
            continue;
        }
        r.Plant();
        const QString& folder = r.Path;
        for (const Save& save : saves) {
            SCOPED_TRACE(save.name);
            desktop_.Boxes.clear();
            desktop_.FileAnswers.push_back({folder + QLatin1Char('/') + QLatin1String(save.file), save.filterIndex});
            w.cmdSaveClick();
            EXPECT_EQ(desktop_.BoxTexts(),
                      std::vector<QString>{QStringLiteral("Unable to create file !\n") + folder + QLatin1Char('/') +
                                           QLatin1String(save.written) + QStringLiteral(": ") + r.Reason});
            EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        }
    }
}

// The range and sum boxes of the disc-quality page hold only what their validators let through
// from the keyboard. A text set past the validator (over the accessibility bus, or by setText) is
// not saved: the raw file is not written, with the conversion error a typed bad text gives, and
// the stored sum stays. A line break in it never reaches a file that a shell could run.
TEST_F(SaveResultsTest, ATextNoKeyCouldTypeReachesNoRawFileNorTheSettings) {
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    const struct {
        const char* name;
        QWidget* box;
        const char* setting;  // the stored setting of the box; null for none
    } fields[] = {
        {"start LBA", w.txtLBAS0, nullptr},
        {"end LBA", w.txtLBAE0, nullptr},
        {"PI sum", w.txtPISum0, "PI_SUM"},
        {"PIF sum", w.txtPOSum0, "PO_SUM"},
    };
    // A spin box itself takes a number with blanks (a line break among them) around it, and shows
    // a line break as a blank: these are refused by every box.
    const QString texts[] = {
        QStringLiteral("0\nINJECTED=1\necho injected\n"), QStringLiteral("1\r2"),
        QStringLiteral("123456789"),  // more digits than the box takes
        QStringLiteral("1 2"),
    };
    for (const auto& f : fields) {
        for (const TextRoute route : {TextRoute::SetTextContents, TextRoute::InsertText, TextRoute::SetText}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(std::string(f.name) + ", " + NameOf(route) + ": " + text.toStdString());
                w.txtLBAS0->setText(QStringLiteral("0"));
                w.txtLBAE0->setText(QStringLiteral("3FF"));
                w.txtPISum0->setValue(8);
                w.txtPOSum0->setValue(1);
                if (f.setting) OSInfo::WriteStr("Velkor", f.setting, "16");
                desktop_.Boxes.clear();
                SetWithoutKeys(f.box, text, route);
                ASSERT_EQ(EditOf(f.box)->text(), text);

                w.SaveRaw(0, Path("r.raw"));
                EXPECT_EQ(desktop_.BoxTexts(), std::vector<QString>{QStringLiteral("'%1' is not a valid integer value")
                                                                        .arg(ShownText(f.box))});
                EXPECT_FALSE(QFile::exists(Path("r.raw")));
                if (f.setting) {
                    w.SaveSettings();
                    EXPECT_EQ(OSInfo::ReadStr("Velkor", f.setting, ""), "16");
                }
            }
        }
    }
}

// What the keyboard can put in these boxes goes into the raw file as it stands, an empty box
// included, as it always did; a key cannot put a line break, a tenth digit or a letter past F
// there.
TEST_F(SaveResultsTest, TypedTextsReachTheRawFileAsTheyStand) {
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    const struct {
        QString lbas, lbae, sum, posum;  // typed
        const char* settings;            // the raw file's settings lines after SPEED
    } cases[] = {
        {"0", "3ff", "8", "1", "SUM=8\r\nPOSUM=1\r\nLBAS=0\r\nLBAE=3ff\r\n"},
        {"", "", "", "", "SUM=\r\nPOSUM=\r\nLBAS=\r\nLBAE=\r\n"},
        {"00aB", "123456789", "123456", "99999", "SUM=12345\r\nPOSUM=99999\r\nLBAS=00aB\r\nLBAE=12345678\r\n"},
        {"1\n2", "G7", "1\n", "x2", "SUM=1\r\nPOSUM=2\r\nLBAS=12\r\nLBAE=7\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TypeInto(w.txtLBAS0, c.lbas);
        TypeInto(w.txtLBAE0, c.lbae);
        TypeInto(w.txtPISum0, c.sum);
        TypeInto(w.txtPOSum0, c.posum);
        desktop_.Boxes.clear();
        w.SaveRaw(0, Path("r.raw"));
        EXPECT_TRUE(desktop_.Boxes.empty());
        EXPECT_EQ(Read("r.raw"), QByteArray("[SETTINGS]\r\nDVD=1\r\nSPEED=") + w.cboSpeed0->currentText().toUtf8() +
                                     "\r\n" + c.settings + "[PI]\r\n0=5\r\n128=2147483647\r\n[PIF]\r\n0=1\r\n");
    }
}

TEST_F(SaveResultsTest, NothingToSaveSaysSoAndWritesNoFile) {
    ui::TfrmMain& w = Window();
    // Tests that ended before their first sample (stopped at once, or without a disc).
    struct Case {
        const char* name;
        int page;
        int filter;  // 4 values, 5 raw data
        std::function<void()> lists;
    };
    const Case cases[] = {
        {"CD values", 0, 4, [&] { w.BlerCDList = std::make_unique<BlerSampleList>(); }},
        {"CD raw data", 0, 5, [&] { w.BlerCDList = std::make_unique<BlerSampleList>(); }},
        {"DVD values, sums differ", 0, 4,
         [&] {
             DvdWithTwoLists(w);
             w.BlerPIList->clear();
             w.BlerPOList->clear();
         }},
        {"DVD raw data, equal sums", 0, 5,
         [&] {
             w.BlerPrm.IsDVD = 1;
             w.SameSums = true;
             w.BlerPIPOList = std::make_unique<BlerSampleList>();
         }},
        {"ATER/ADER values", 1, 4, [&] { w.AtipList = std::make_unique<AtipSampleList>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.BlerPrm.IsDVD = 0;
        c.lists();
        w.LastTestPage = c.page;
        desktop_.Boxes.clear();
        desktop_.FileAnswers.push_back({Path("empty"), c.filter - 1});
        w.cmdSaveClick();
        EXPECT_EQ(desktop_.BoxTexts(), std::vector<QString>{QStringLiteral("No test result to save !")});
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());
    }
}

TEST_F(SaveResultsTest, PicturesHaveTheBandAboveTheChartsAndDecodeToOneImage) {
    ui::TfrmMain& w = Window();
    w.BlerCDList = std::make_unique<BlerSampleList>(BlerSampleList{{0, 10, 1}, {75, 40, 0}, {150, 3, 2}});
    w.RebuildChart(0, true);
    w.RebuildChart(0, false);
    const QSize expected(w.chBLER1->width(), ui::kBandHeight + w.chBLER1->height() + w.chBLER2->height());
    w.SavePicture(0, 1, Path("p.png"));
    w.SavePicture(0, 2, Path("p.bmp"));
    w.SavePicture(0, 3, Path("p.jpg"));
    const QImage png(Path("p.png")), bmp(Path("p.bmp")), jpg(Path("p.jpg"));
    ASSERT_EQ(png.size(), expected);
    // The two saves may fall on either side of a second: the time in the date line is left out.
    const auto withoutTime = [](const QImage& image) {
        QImage copy = image.convertToFormat(QImage::Format_RGB32);
        QPainter(&copy).fillRect(QRect(copy.width() / 2, 2, copy.width() / 2 - 2, ui::FactLineTop(1) - 2), Qt::red);
        return copy;
    };
    EXPECT_EQ(withoutTime(png), withoutTime(bmp));
    EXPECT_EQ(jpg.size(), expected);
    EXPECT_EQ(png.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(png.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(png.pixel(3, 100), ui::kBandFill);

    // Combined: the band and the single enlarged upper chart.
    const int upperBefore = w.chBLER1->height();
    w.cmdCombineClick();
    QApplication::processEvents();
    ASSERT_GT(w.chBLER1->height(), upperBefore);
    w.SavePicture(0, 1, Path("c.png"));
    EXPECT_EQ(QImage(Path("c.png")).size(), QSize(w.chBLER1->width(), ui::kBandHeight + w.chBLER1->height()));

    // The performance page: one chart.
    w.SavePicture(2, 1, Path("perf.png"));
    EXPECT_EQ(QImage(Path("perf.png")).size(), QSize(w.chPERF->width(), ui::kBandHeight + w.chPERF->height()));

    // A failed write shows the reason and leaves no file.
    w.SavePicture(0, 1, Path("none/p.png"));
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.contains(Path("none/p.png")));
    EXPECT_FALSE(QFile::exists(Path("none/p.png")));
}

// Result files replace their name and never write through a link, whenever it appears: a link
// planted at "Result.txt" while the report asks the drive (after the name was checked), or one at
// the name chosen in the save dialog, keeps its target's bytes; the name then holds the result. A
// root run writing into another user's folder writes as that user, so the result is theirs.
TEST_F(SaveResultsTest, AResultFileReplacesALinkAtItsNameAndNeverWritesThroughIt) {
    const bool root = ::geteuid() == 0;
    constexpr uid_t kUser = 4241;
    enum class What { Report, Raw, Picture };
    struct Case {
        const char* name;
        What what;
        bool plantedAtTheReport;  // else there before the save
        bool usersFolder;
    } cases[] = {
        {"a link planted at the report while it asks the drive", What::Report, true, false},
        {"the same in a folder of another user", What::Report, true, true},
        {"a report in a folder of another user", What::Report, false, true},
        {"a link at the name chosen for the raw data", What::Raw, false, false},
        {"a link at the name chosen for a picture", What::Picture, false, false},
        {"a link at the name chosen for the raw data in a folder of another user", What::Raw, false, true},
    };
    std::shared_ptr<SimDrive> drive = AddDrive("dvdwriter", "dvd+r");
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.usersFolder && !root) {
            std::cout << "skipped (needs root to write as another user): " << c.name << "\n";
            continue;
        }
        const test::ScratchFolder scratch;
        const QDir temp(QFile::decodeName(scratch.Path().c_str()));
        // The file a link points at: root's own and closed to others where the test is root's.
        const QString secretFolder = temp.filePath(QStringLiteral("private"));
        const QString secret = secretFolder + QStringLiteral("/secret");
        ASSERT_TRUE(QDir().mkpath(secretFolder));
        ASSERT_EQ(::chmod(QFile::encodeName(secretFolder).constData(), 0700), 0);
        {
            QFile f(secret);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a result\n");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
        const QString folder = temp.filePath(QStringLiteral("results"));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.usersFolder) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kUser, kUser), 0);
        }
        const QString name = folder + (c.what == What::Report ? QStringLiteral("/Result.txt")
                                       : c.what == What::Raw  ? QStringLiteral("/r.raw")
                                                              : QStringLiteral("/p.png"));
        const auto plantLink = [&] {
            ASSERT_TRUE(QFile::link(secret, name));
            if (c.usersFolder) {
                ASSERT_EQ(::lchown(QFile::encodeName(name).constData(), kUser, kUser), 0);
            }
        };

        if (c.what == What::Report) {
            w.ReportFolder = folder;
            if (c.plantedAtTheReport) drive->AddHook({SimMatch{}, 1, plantLink});
            w.WriteSummaryReport(0);
        } else {
            plantLink();
            desktop_.FileAnswers.push_back({name, c.what == What::Raw ? 4 : 0});
            w.cmdSaveClick();
        }

        QFile target(secret);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), QByteArray("not a result\n"));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(secret).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, c.usersFolder ? kUser : ::geteuid());
        QFile result(name);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        const QByteArray bytes = result.readAll();
        EXPECT_TRUE(c.what == What::Picture ? bytes.startsWith("\x89PNG")
                    : c.what == What::Raw   ? bytes.startsWith("[SETTINGS]\r\nDVD=1\r\n")
                                            : bytes.contains("\r\n"));
        EXPECT_TRUE(desktop_.Boxes.empty()) << desktop_.Boxes.size();
    }
}

// A run as root whose result one user steers into another user's private folder (A's folder,
// where the report goes or a save was aimed, swapped for a link to B's) writes nothing there, as
// neither user: the report is left out and says why beside the status, and a save shows its error,
// as for any write that fails.
// B's file stays as it was.
TEST_F(SaveResultsTest, AResultSteeredIntoAnotherUsersFolderIsNotWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to scratch users and to write as them";
    constexpr uid_t kA = 4261, kB = 4262;
    enum class What { Report, Raw, Picture };
    struct Case {
        const char* name;
        What what;
        const char* file;
        const char* lead;  // what the note or the box says before the file's name
    } cases[] = {
        {"the summary report", What::Report, "Result.txt", "Report not written: "},
        {"raw data", What::Raw, "r.raw", "Unable to create file !\n"},
        {"a picture", What::Picture, "p.png", "Unable to create file !\n"},
    };
    AddDrive("dvdwriter", "dvd+r");
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScratchFolder scratch;
        const std::filesystem::path& root = scratch.Path();
        PlantFolder(root / "a", kA, kA, 0755);
        PlantFolder(root / "b/private", kB, kB, 0700);
        PlantFile(root / "b/private" / c.file, "B's own\n", kB, kB, 0600);
        PlantLink(root / "b/private", root / "a/results", kA, kA);
        const FileState before = StateOf(root / "b/private" / c.file);
        const QString folder = QFile::decodeName((root / "a/results").c_str());
        const QString name = folder + QLatin1Char('/') + QLatin1String(c.file);
        desktop_.Boxes.clear();

        if (c.what == What::Report) {
            w.ReportFolder = folder;
            w.WriteSummaryReport(0);
        } else {
            desktop_.FileAnswers.push_back({name, c.what == What::Raw ? 4 : 0});
            w.cmdSaveClick();
        }

        EXPECT_EQ(StateOf(root / "b/private" / c.file), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "b/private"),
                                std::filesystem::directory_iterator()),
                  1);
        // The note or the box names the file and who could steer it.
        QString text;
        if (c.what == What::Report) {
            EXPECT_TRUE(desktop_.Boxes.empty());
            text = w.SbarReport->WholeText();
        } else {
            ASSERT_EQ(desktop_.Boxes.size(), 1u);
            text = desktop_.Boxes[0].Request.Text;
        }
        EXPECT_TRUE(text.startsWith(QLatin1String(c.lead) + name + QStringLiteral(": ")) &&
                    text.contains("user 4261") && text.contains("user 4262"))
            << text.toStdString();
    }
}

// A run for a desktop user (sudo's SUDO_UID) saves with that user's rights alone: into a folder
// only root may enter, into another user's, or into one open to all that the user reaches only
// through another process's working folder (/proc/<pid>/cwd, which the user alone may not
// follow), nothing is written (a save shows its error, the report is left out) and the folder
// stays as it was, the file of its owner included, which the user is asked about only where they
// may see it; into the user's own folder the file is written, as the user. The window's thread is
// itself again after each save.
TEST_F(SaveResultsTest, ARunForADesktopUserSavesOnlyWhereThatUserMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to scratch users and to write as them";
    constexpr uid_t kA = 4271, kB = 4272;
    enum class What { Report, Picture, Csv, Raw };
    const struct {
        const char* name;
        What what;
        const char* chosen;  // the name chosen in the dialog
        const char* file;    // the file written
        int filter;
    } kinds[] = {
        {"the summary report", What::Report, "Result.txt", "Result.txt", -1},
        {"a picture", What::Picture, "p.png", "p.png", 0},
        {"comma-separated values", What::Csv, "c.csv", "PI_c.csv", 3},
        {"raw data", What::Raw, "r.raw", "r.raw", 4},
    };
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool behindProcess;  // open to all, reached through the working folder of the owner's process in it
        bool seen;           // the user may see the owner's file there
        bool written;
    } places[] = {
        {"a folder only root may enter", 0, 0700, false, false, false},
        {"another user's folder", kB, 0755, false, true, false},
        {"behind a root process's working folder", 0, 0, true, false, false},
        {"behind a process's working folder in another user's private folder", kB, 0, true, false, false},
        {"the user's own folder", kA, 0755, false, false, true},
    };
    AddDrive("dvdwriter", "dvd+r");
    ui::TfrmMain& w = Window();
    DvdWithTwoLists(w);
    ScopedSudoRun sudo(kA);
    for (const auto& place : places) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " into " + place.name);
            const auto [folder, way] = sudo.NewPlace(place.owner, place.mode, place.behindProcess);
            // Behind a process, open to all as its folder is: only the way there may stop the save.
            if (!place.written)
                PlantFile(folder / kind.file, "the owner's own\n", place.owner, place.owner,
                          place.behindProcess ? 0666 : 0644);
            const auto before = StatesIn(folder);
            const std::string thread = CredentialsOfThisThread();
            desktop_.Boxes.clear();
            desktop_.BoxAnswers = {ui::BoxResult::Yes};  // to replace a file the user sees there

            if (kind.what == What::Report) {
                w.ReportFolder = QFile::decodeName(way.c_str());
                w.WriteSummaryReport(0);
            } else {
                desktop_.FileAnswers.push_back({QFile::decodeName((way / kind.chosen).c_str()), kind.filter});
                w.cmdSaveClick();
            }
            EXPECT_EQ(CredentialsOfThisThread(), thread);

            if (!place.written) {
                EXPECT_EQ(StatesIn(folder), before);
                // Of a derived name (PI_c.csv) the user is asked only about a file they may see.
                const bool asked = std::any_of(desktop_.Boxes.begin(), desktop_.Boxes.end(), [](const auto& box) {
                    return box.Request.Text.contains(QStringLiteral("already exists"));
                });
                EXPECT_EQ(asked, place.seen && kind.what == What::Csv);
                if (kind.what == What::Report) {
                    EXPECT_TRUE(desktop_.Boxes.empty());
                } else {
                    ASSERT_FALSE(desktop_.Boxes.empty());
                    EXPECT_EQ(desktop_.Boxes.back().Request.Icon, ui::BoxIcon::Error);
                }
                continue;
            }
            EXPECT_TRUE(desktop_.Boxes.empty()) << desktop_.Boxes.size();
            const FileState written = StateOf(folder / kind.file);
            EXPECT_TRUE(S_ISREG(written.Mode));
            EXPECT_EQ(written.Uid, kA);
            EXPECT_FALSE(written.Bytes.empty());
        }
    }
}

}  // namespace
}  // namespace velkor::test
