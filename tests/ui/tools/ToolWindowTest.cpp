// The conventions every tool window follows, on a small window of their kind.
#include "support/ToolWindowFixture.h"
#include "ui/tools/ToolWindow.h"

#include "drive/OSInfo.h"
#include "lang/TsmlFormLangRes.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include <cerrno>
#include <functional>

namespace velkor {
namespace {

// This small window is built from ToolWindow's helpers: a Query button, a two-column grid, a
// status bar, a language resource and stored size keys. 497 x 391 is the size used when no stored
// value is usable, and 300 x 200 is the floor.
class TSample : public ui::ToolWindow {
public:
    explicit TSample(QWidget* owner = nullptr) : ToolWindow("TSample", "Sample", owner) {
        resize(497, 391);
        setMinimumSize(300, 200);
        cmdQuery = AddComponent(new QPushButton("Query", this), "cmdQuery");
        cmdQuery->setGeometry(4, 4, 77, 25);
        MakeGrid(2, {4, 40, 489, 345}, 230, QStringLiteral("Information"));
        MakeStatusBar("tsbar");
        smlFrm = MakeFormLanguage();
        AddCommandButton(cmdQuery);
        connect(cmdQuery, &QPushButton::clicked, this, &TSample::cmdQueryClick);
        ApplyLanguage({smlFrm});
        // It is called after setMinimumSize, so a stored size below 300 x 200 is raised to that
        // floor.
        UseStoredSize("SAMPLE_WIDTH", "SAMPLE_HEIGHT");
    }

    // A query whose rows the test gives; Work runs in the middle of it, as a status update
    // or a wait would.
    void cmdQueryClick() {
        // Entered is false while a query of this window is still running; such a click only counts
        // as refused.
        BusyScope busy(*this);
        if (!busy.Entered()) {
            ++refused;
            return;
        }
        // Rows of an earlier query are dropped, so Copy and the grid hold only the current query.
        BeginRows();
        for (const auto& [label, value] : rows) AddGridRow({label, value});
        // Work runs after the rows are added, so a nested click cannot add rows to this query.
        if (Work) Work();
    }
    void AddRow(const QString& label, const QString& value) { AddGridRow({label, value}); }

    QPushButton* cmdQuery;
    TsmlFormLangRes* smlFrm;
    std::vector<std::pair<QString, QString>> rows;
    std::function<void()> Work;
    int refused = 0;
};

using ToolWindowTest = ToolWindowFixture;

// Labels under 36 characters are padded with spaces to 36 ("Disc Type" is 9, plus 27 spaces),
// longer ones are kept whole, and each row ends in a tab, the value and CRLF.
TEST_F(ToolWindowTest, CopyPadsLabelsToThirtySixAndCopiesOnlyTheCurrentQuery) {
    TSample w;
    w.cmdCopyClick();
    EXPECT_EQ(desktop_.Clipboard, "") << "no rows: an empty text";

    const QString long36(36, u'L');
    const QString long40(40, u'M');
    w.rows = {{"Disc Type", "DVD-ROM"}, {long36, "a"}, {long40, "b"}, {"Capacity", "7.96 GB"}};
    w.cmdQueryClick();
    w.cmdCopyClick();
    EXPECT_EQ(desktop_.Clipboard, "Disc Type" + QString(27, u' ') + "\tDVD-ROM\r\n" + long36 + "\ta\r\n" + long40 +
                                      "\tb\r\n" + "Capacity" + QString(28, u' ') + "\t7.96 GB\r\n");

    w.rows = {{"Disc Type", "No Media"}};
    w.cmdQueryClick();
    EXPECT_EQ(w.Grid()->rowCount(), 1);
    w.cmdCopyClick();
    EXPECT_EQ(desktop_.Clipboard, "Disc Type" + QString(27, u' ') + "\tNo Media\r\n");
}

// A missing, zero or negative value falls back to the default for that side; a value below the
// minimum is raised to it, and one above the screen is cut to the available screen size.
TEST_F(ToolWindowTest, StoredSizesAreKeptBetweenTheMinimumAndTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    struct Case {
        int width, height;  // stored; -1: missing
        QSize expected;
    } cases[] = {
        {-1, -1, {497, 391}},
        {0, 400, {497, 400}},
        {520, 0, {520, 391}},
        {10, 5, {300, 200}},
        {100000, 100000, screen},
        {-5, 300, {497, 300}},  // a DWORD above 2^31 reads negative: not a size
    };
    for (const Case& c : cases) {
        // Each case gets an empty registry, so earlier cases and earlier tests leave no sizes
        // behind.
        test::ScopedRegistry fresh;
        if (c.width != -1) OSInfo::WriteInt("Velkor", "SAMPLE_WIDTH", c.width);
        if (c.height != -1) OSInfo::WriteInt("Velkor", "SAMPLE_HEIGHT", c.height);
        TSample w;
        EXPECT_EQ(w.size(), c.expected) << c.width << " x " << c.height;
    }
}

// Destroying the window at the end of the block is what stores its size.
TEST_F(ToolWindowTest, ClosingStoresTheSize) {
    {
        TSample w;
        w.resize(450, 333);
    }
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "SAMPLE_WIDTH", 0), 450);
    EXPECT_EQ(OSInfo::ReadInt("Velkor", "SAMPLE_HEIGHT", 0), 333);
}

TEST_F(ToolWindowTest, TheLanguageFileIsLookedForInTheProgramFolderWhateverFolderTheSettingNames) {
    WriteProgramFile("Deutsch.ini", "[TSample]\nSample_Caption=Probe\ncmdQuery_Caption=Abfrage\n");
    // Only the file name is taken from the setting; it is then looked for in the program folder.
    OSInfo::WriteStr("Velkor", "LanguageFile", "/home/user/languages/Deutsch.ini");
    TSample w;
    EXPECT_EQ(w.windowTitle(), "Probe");
    EXPECT_EQ(w.cmdQuery->text(), "Abfrage");
}

TEST_F(ToolWindowTest, AQueryThatPumpsEventsRefusesASecondClickAndClosingWaitsForItsEnd) {
    TSample w;
    w.show();
    w.rows = {{"a", "1"}, {"b", "2"}};
    bool disabledMeanwhile = false;
    bool visibleAfterClose = false;
    // Zero-delay timers queue a second click and a close; SetStatus pumps events, so both of them
    // run inside the query.
    w.Work = [&] {
        disabledMeanwhile = !w.cmdQuery->isEnabled();
        // The user clicks Query again and then closes the window while the query pumps events.
        QTimer::singleShot(0, &w, [&] { w.cmdQueryClick(); });
        QTimer::singleShot(0, &w, [&] { w.reject(); });
        w.SetStatus("Retrieving drive information ... please wait");
        visibleAfterClose = w.isVisible();
        w.SetStatus("");
    };
    w.cmdQueryClick();
    EXPECT_TRUE(disabledMeanwhile);
    // One refusal is counted, and there are two rows, so the nested click neither ran nor added
    // rows.
    EXPECT_EQ(w.refused, 1);
    EXPECT_EQ(w.GetRows(), 2) << "no rows of a nested query";
    EXPECT_TRUE(visibleAfterClose) << "closing waits for the query";
    EXPECT_FALSE(w.isVisible()) << "and happens at its end";
    EXPECT_TRUE(w.cmdQuery->isEnabled());
}

TEST_F(ToolWindowTest, ACommandRefusedForLackOfPermissionNamesBothRemedies) {
    Use("dvdwriter", "dvd-rom");
    TSample w;
    w.SetDevice(device_.get());
    // No command has been refused yet, so there is nothing to report and no box is shown.
    EXPECT_FALSE(w.ReportAccessDenied());

    // The first 0xDF command fails with EPERM at the platform level, so ReadFlashID returns false.
    drive_->AddFault(SimFault::PlatformErrorAt(0xDF, 1, EPERM));
    EXPECT_FALSE(device_->ReadFlashID());
    ASSERT_TRUE(w.ReportAccessDenied());
    ASSERT_EQ(desktop_.Boxes.size(), 1u);
    const QString text = desktop_.Boxes[0].Request.Text;
    EXPECT_EQ(desktop_.Boxes[0].Request.Icon, ui::BoxIcon::Error);
    for (const char* part : {"permission", "/dev/sr0", "CAP_SYS_RAWIO", "ASPI", "/dev/sg"})
        EXPECT_TRUE(text.contains(part)) << part << " in " << text.toStdString();

    // A later command the drive answered (even with a failure) is no longer refused.
    device_->Inquiry(0, 0, 0, 96, 0);
    // Inquiry reached the drive, which clears the earlier denial.
    EXPECT_FALSE(w.ReportAccessDenied());
}

}  // namespace
}  // namespace velkor
