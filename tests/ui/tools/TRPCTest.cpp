/*
 * Tests the TRPC tool window, which reports a DVD drive's regional playback state and changes the
 * drive region, against a simulated DVD writer. The fixture binds a fresh window to the simulated
 * device. It sets the simulated region state directly, reads the window's status memo as lines,
 * and drives Set Rgn the way a user would. Each test then checks the memo, the boxes the recorded
 * desktop was asked to show, and how many kSendKey commands reached the drive. Hooked desktops
 * stand in for the modal question, so the tests can act while it is open.
 */
#include "ui/tools/TRPC.h"

#include <gtest/gtest.h>

#include "drive/OSInfo.h"
#include "sim/models/RegionModel.h"
#include "support/HookedDesktop.h"
#include "support/QtPrinters.h"
#include "support/ToolWindowFixture.h"

namespace velkor::ui {
namespace {

constexpr uint8_t kReportKey = 0xA4;
constexpr uint8_t kSendKey = 0xA3;

class TRPCTest : public ToolWindowFixture {
protected:
    void SetUp() override {
        Use("dvdwriter", "dvd-rom");
        window_ = std::make_unique<TRPC>(nullptr);
        window_->SetDevice(device_.get());
    }
    sim::RegionModel& Region() { return drive_->Model().Control.Region; }
    void SetState(uint8_t type, uint8_t userChanges, int region) {
        // A region of 0 means no region and maps to kNoRegionMask rather than MaskForRegion; the
        // other two fields are the same in every test.
        Region().State = RpcState{type, 4, userChanges, region ? MaskForRegion(region) : kNoRegionMask, 1};
    }
    QStringList Memo() const { return window_->memStatus->toPlainText().split('\n'); }
    // Selects region and presses Set Rgn.
    void SetRegion(int region) {
        // Region 0 gives index -1, which in a QComboBox leaves nothing selected; that is the "No
        // region is selected." case.
        window_->cboRgn->setCurrentIndex(region - 1);
        // The drive log is cleared so that CountOf and Log see only the commands of this click.
        drive_->ClearLog();
        window_->cmdSetRgnClick();
    }

    std::unique_ptr<TRPC> window_;
};

TEST_F(TRPCTest, TheQueryReportsTheRegionState) {
    struct Case {
        std::array<uint8_t, 2> bytes;  // bytes 4 and 5 of the state
        QStringList lines;
    };
    const Case cases[] = {
        {{0x65, 0xFD},
         {"Type Code : Drive region is set", "# of Vendor Resets Available : 4",
          "# of User Controlled Changes Available : 5", "Drive DVD region : 2"}},
        {{0x05, 0xFF},
         {"Type Code : No drive region setting", "# of Vendor Resets Available : 0",
          "# of User Controlled Changes Available : 5", "Drive region not set yet."}},
        {{0xC0, 0x7F},
         {"Type Code : Drive region has been set permanently, but may be reset by the vendor if necessary",
          "# of Vendor Resets Available : 0", "# of User Controlled Changes Available : 0", "Drive DVD region : 8"}},
    };
    for (const Case& c : cases) {
        // The two state bytes are placed at offsets 4 and 5 of an 8-byte answer and parsed, so the
        // model holds exactly what a drive giving that answer would report.
        Region().State = *ParseRpcState(AnswerView(std::array<uint8_t, 8>{0, 6, 0, 0, c.bytes[0], c.bytes[1], 1, 0}));
        window_->cmdQueryClick();
        EXPECT_EQ(Memo(), c.lines);
    }

    // A drive that rejects the request: its sense, and the hint for this one.
    drive_->Model().Control.RegionPlayback = false;
    // With region playback off, the simulated drive rejects the request; the memo shows its sense
    // line and then the hint.
    window_->cmdQueryClick();
    EXPECT_EQ(Memo(), (QStringList{"052400 INVALID FIELD IN CDB", "RPC maybe disabled."}));
}

TEST_F(TRPCTest, AChangeIsConfirmedAndSentOnceAfterYes) {
    SetState(sim::region_type::Set, 5, 2);
    // The change must still go through, with one send and the OK box, even though the first
    // command answers with this sense.
    drive_->AddFault(SimFault::SenseAt(0x00, 1, 0x06, 0x28, 0x00));  // a disc was just inserted
    desktop_.BoxAnswers = {BoxResult::Yes};
    SetRegion(3);

    // There are two boxes: the Yes/No question, then the success message.
    ASSERT_EQ(desktop_.Boxes.size(), 2u);
    const BoxRequest& question = desktop_.Boxes[0].Request;
    EXPECT_EQ(question.Buttons, BoxButtons::YesNo);
    EXPECT_EQ(question.Default, BoxResult::No);
    // Both the current and the chosen region appear in the text, together with the changes left
    // before the change, here 5.
    EXPECT_EQ(question.Text, "Change the drive region from 2 to 3 ?\n\nUser controlled changes left before this change: 5.");
    EXPECT_EQ(desktop_.Boxes[1].Request.Text, "Set DVD Region OK.");
    // Exactly one send is made, so the sense from the first command did not cause a second send.
    EXPECT_EQ(drive_->CountOf(kSendKey), 1);
    // The report shows the state after the change.
    EXPECT_EQ(Memo().mid(2), (QStringList{"# of User Controlled Changes Available : 4", "Drive DVD region : 3"}));
}

TEST_F(TRPCTest, NoSendsNothing) {
    SetState(sim::region_type::NoneSet, 5, 0);
    desktop_.BoxAnswers = {BoxResult::No};
    // Moving from no region (shown as "none") to region 1 is only asked about; after No, the model
    // still has 5 changes and no send is made.
    SetRegion(1);
    EXPECT_EQ(desktop_.BoxTexts(),
              std::vector<QString>{"Change the drive region from none to 1 ?\n\nUser controlled changes left before this change: 5."});
    EXPECT_EQ(drive_->CountOf(kSendKey), 0);
    EXPECT_EQ(Region().State.UserChanges, 5);
}

TEST_F(TRPCTest, TheLastChangeWarnsThatItIsPermanent) {
    // With one change left, the question ends with the permanence warning, and after Yes the
    // simulated drive turns Permanent.
    SetState(sim::region_type::LastChange, 1, 2);
    desktop_.BoxAnswers = {BoxResult::Yes};
    SetRegion(1);
    ASSERT_FALSE(desktop_.Boxes.empty());
    EXPECT_TRUE(desktop_.Boxes[0].Request.Text.endsWith(
        "\n\nThis is the last change: the drive region will stay 1 for good."));
    EXPECT_EQ(drive_->CountOf(kSendKey), 1);
    EXPECT_EQ(Region().State.TypeCode, sim::region_type::Permanent);
}

TEST_F(TRPCTest, ChangesThatCannotBeMadeAreRefusedWithoutACommand) {
    struct Case {
        uint8_t type;
        uint8_t changes;
        int current;
        int selected;  // 0: no selection
        const char* refusal;
    };
    const Case cases[] = {
        {sim::region_type::Set, 0, 2, 3, "No user controlled change is left: the drive region cannot be changed."},
        {sim::region_type::Permanent, 0, 2, 3, "The drive region has been set permanently: it cannot be changed."},
        {sim::region_type::Permanent, 3, 2, 3, "The drive region has been set permanently: it cannot be changed."},
        {sim::region_type::Set, 4, 2, 2, "The drive region is 2 already."},
        {sim::region_type::Set, 4, 2, 0, "No region is selected."},
    };
    // Each case is a refusal, shown as an error box, that is reached without any kSendKey.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        SetState(c.type, c.changes, c.current);
        // Boxes are cleared per case, so that BoxTexts holds only this case's single refusal.
        desktop_.Boxes.clear();
        // Yes is queued twice, so that a window which wrongly asked the question would send a
        // change and fail the kSendKey count.
        desktop_.BoxAnswers = {BoxResult::Yes, BoxResult::Yes};
        SetRegion(c.selected);
        EXPECT_EQ(desktop_.BoxTexts(), std::vector<QString>{c.refusal});
        EXPECT_EQ(desktop_.Boxes.at(0).Request.Icon, BoxIcon::Error);
        EXPECT_EQ(drive_->CountOf(kSendKey), 0);
        // With no selection the window refuses before touching the drive; the other cases may read
        // the state first.
        if (c.selected == 0) {
            EXPECT_TRUE(drive_->Log().empty());
        }
    }
}

TEST_F(TRPCTest, ASecondClickWhileTheFirstAsksSendsNothing) {
    SetState(sim::region_type::Set, 5, 2);
    test::HookedDesktop hooked(desktop_);
    ScopedDesktop scope(hooked);
    int nested = 0;
    // The hook runs while the question is shown, standing in for clicks that a modal box lets
    // through; the later OK box is skipped so it does not re-enter.
    hooked.OnBox = [&](const BoxRequest& r) {
        if (r.Buttons != BoxButtons::YesNo) return;
        ++nested;
        window_->cmdSetRgnClick();  // a second click that the modal box let through
        window_->cmdQueryClick();
    };
    desktop_.BoxAnswers = {BoxResult::Yes};
    SetRegion(5);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(drive_->CountOf(kSendKey), 1);
    // One change is spent, from 5 to 4, so the nested Set Rgn sent nothing.
    EXPECT_EQ(Region().State.UserChanges, 4);
}

// The question stays open while another program (or the tray) acts on the drive: the state is
// read again after the Yes, and a change is sent only for the state the user was asked about.
TEST_F(TRPCTest, AStateChangedWhileTheQuestionIsOpenSpendsNothing) {
    const QString changed =
        "The drive's region state changed while the question was open.\n\nThe drive region was not changed.";
    struct Case {
        const char* name;
        RpcState meanwhile;
        QString refusal;
    };
    const Case cases[] = {
        {"another program set region 3", {sim::region_type::Set, 4, 4, MaskForRegion(3), 1}, changed},
        // Now the last change: it would make the region permanent without the warning.
        {"one change left", {sim::region_type::LastChange, 4, 1, MaskForRegion(2), 1}, changed},
        {"set permanently", {sim::region_type::Permanent, 4, 0, MaskForRegion(3), 1},
         "The drive region has been set permanently: it cannot be changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetState(sim::region_type::Set, 5, 2);
        test::HookedDesktop hooked(desktop_);
        ScopedDesktop scope(hooked);
        hooked.OnBox = [&](const BoxRequest& r) {
            // The model changes between the question and the Yes, as another program would change
            // it.
            if (r.Buttons == BoxButtons::YesNo) Region().State = c.meanwhile;
        };
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {BoxResult::Yes};
        SetRegion(5);
        ASSERT_EQ(desktop_.Boxes.size(), 2u);
        EXPECT_EQ(desktop_.Boxes[1].Request.Text, c.refusal);
        EXPECT_EQ(desktop_.Boxes[1].Request.Icon, BoxIcon::Error);
        EXPECT_EQ(drive_->CountOf(kSendKey), 0);
        // The change count is still the one set meanwhile, so the window spent no change of its
        // own.
        EXPECT_EQ(Region().State.UserChanges, c.meanwhile.UserChanges);
    }
}

// An answer too short to hold the state is no state: the window says so and tries nothing.
TEST_F(TRPCTest, ARegionAnswerCutShortIsToldAndNothingIsTried) {
    const QString incomplete = "The drive's answer about its region state was incomplete.";
    SetState(sim::region_type::Set, 5, 2);
    // The first kReportKey command is answered with only 5 bytes, which is too short to hold the
    // state.
    drive_->AddFault(SimFault::ShortAnswerAt(kReportKey, 1, 5));
    window_->cmdQueryClick();
    EXPECT_EQ(Memo(), QStringList{incomplete});

    // The state read before the question, and the one read after the Yes.
    for (int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        // nth 1 cuts the read made before the question short; nth 2 cuts the read made after the
        // Yes.
        drive_->AddFault(SimFault::ShortAnswerAt(kReportKey, nth, 5));
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {BoxResult::Yes};
        SetRegion(5);
        EXPECT_EQ(desktop_.BoxTexts().back(), incomplete + "\n\nThe drive region was not changed.");
        EXPECT_EQ(desktop_.Boxes.back().Request.Icon, BoxIcon::Error);
        EXPECT_EQ(Memo(), QStringList{incomplete});
        EXPECT_EQ(drive_->CountOf(kSendKey), 0);
    }
}

TEST_F(TRPCTest, CaptionsAndMessagesComeFromTheChosenLanguageFile) {
    // Str15 replaces "No region is selected.", which the later SetRegion(0) shows.
    WriteProgramFile("Deutsch.ini", "[TRPC]\r\ncmdQuery_Caption=Abfragen\r\nStr15=Keine Region gewaehlt.\r\n");
    OSInfo::WriteStr("Velkor", "LanguageFile", "Deutsch.ini");
    // The window is created again after the setting is written, so the new window is built with
    // the German file.
    window_ = std::make_unique<TRPC>(nullptr);
    window_->SetDevice(device_.get());
    EXPECT_EQ(window_->cmdQuery->text(), "Abfragen");
    SetRegion(0);
    EXPECT_EQ(desktop_.BoxTexts(), std::vector<QString>{"Keine Region gewaehlt."});
}

}  // namespace
}  // namespace velkor::ui
