/*
 * Tests the book-type window on simulated DVD drives and discs: what a query shows and enables,
 * that each write is confirmed and sent at most once, that a disc changed after the query or while
 * the question is open is never written, and how failed writes are reported. The fixture opens a
 * new window on each drive and disc, counts the book-type writes in the drive's command log, and
 * can wrap the vendor command handler to refuse one mode. Answers to the confirmation box come
 * from desktop_.BoxAnswers, and HookedDesktop lets a test act while the box is open.
 */
#include "ui/tools/TBitSetting.h"

#include <gtest/gtest.h>

#include "drive/IdentifyParser.h"
#include "support/HookedDesktop.h"
#include "support/QtPrinters.h"
#include "support/ToolWindowFixture.h"

namespace velkor::ui {
namespace {

// The vendor opcode that carries the book-type commands counted and refused below.
constexpr uint8_t kVendor = 0xDF;

class TBitSettingTest : public ToolWindowFixture {
protected:
    void Open(const char* driveName, const char* discName) {
        Use(driveName, discName);
        window_ = std::make_unique<TBitSetting>(nullptr);
        window_->SetDevice(device_.get());
    }
    // Book-type commands that change something: DF 00 0F with mode 1 (the drive) or 2 (the disc).
    int BookTypeWrites() const {
        int n = 0;
        // Other modes of DF 00 0F, such as the 0xFF probe, are not counted, so queries add nothing
        // to the total.
        for (const SimCommand& c : drive_->Log())
            if (c.Cdb[0] == kVendor && c.Cdb[1] == 0 && c.Cdb[2] == 0x0F && (c.Cdb[3] == 1 || c.Cdb[3] == 2)) ++n;
        return n;
    }
    // Answers the book-type command of this mode with the sense given.
    void RejectBookTypeMode(uint8_t mode, uint8_t key, uint8_t asc, uint8_t ascq) {
        // The earlier handler is kept and called for every other vendor command, so only the one
        // mode is refused.
        auto inner = drive_->HandlerFor(kVendor);
        drive_->Handle(kVendor, [=](SimDrive& d, const ScsiRequest& r) {
            if (r.Cdb[2] == 0x0F && r.Cdb[3] == mode) return SimAnswer::Check(key, asc, ascq);
            return inner(d, r);
        });
    }
    // True if any control that could lead to a write is enabled.
    bool ChangesEnabled() const {
        return window_->cmdSave->isEnabled() || window_->cmdChangeNow->isEnabled() ||
               window_->cboBookTypeTo->isEnabled();
    }

    std::unique_ptr<TBitSetting> window_;
};

TEST_F(TBitSettingTest, TheQueryShowsTheDiscAndOffersOnlyWhatCanBeChanged) {
    struct Case {
        const char* drive;
        const char* disc;
        uint8_t discType;
        const char* bookType;  // null: empty
        const char* status;
        bool save;
        bool writeNow;
        const char* selected;
    };
    const Case cases[] = {
        {"dvdwriter", "cd-rom", disc_type::CdRom, nullptr, "", false, false, "NORMAL"},
        {"dvdwriter", "dvd-r", disc_type::DvdMinusR, "DVD-R", "It's for DVD+R/+RW disc only.", false, false, "NORMAL"},
        {"dvdwriter", "dvd+r-blank", disc_type::DvdPlusR, "DVD+R", "", true, false, "NORMAL"},
        {"dvdwriter", "dvd+r", disc_type::DvdPlusR, "DVD+R", "Disc is not empty !", false, false, "NORMAL"},
        {"dvdwriter", "dvd+rw", disc_type::DvdPlusRw, "DVD+RW", "", true, true, "NORMAL"},
        {"novendor", "dvd+r-blank", disc_type::DvdPlusR, "DVD+R", "F/W not support !", false, false, "NORMAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drive) + " " + c.disc);
        // Each case opens a new window, so the previous case's query leaves nothing behind.
        Open(c.drive, c.disc);
        window_->cmdQueryClick();
        EXPECT_EQ(window_->txtDiscType->text(), AtapiDevice::DiscTypeName(c.discType));
        EXPECT_EQ(window_->txtBookType->text().trimmed(), c.bookType ? c.bookType : "");
        EXPECT_EQ(window_->StatusText(), c.status);
        EXPECT_EQ(window_->cmdSave->isEnabled(), c.save);
        // The target combo box follows the save button: both are enabled only for the blank DVD+R
        // and the DVD+RW here.
        EXPECT_EQ(window_->cboBookTypeTo->isEnabled(), c.save);
        // Writing now is offered only for the DVD+RW.
        EXPECT_EQ(window_->cmdChangeNow->isEnabled(), c.writeNow);
        EXPECT_EQ(window_->cboBookTypeTo->currentText(), c.selected);
        // A query alone never sends a changing book-type command.
        EXPECT_EQ(BookTypeWrites(), 0);
    }
}

TEST_F(TBitSettingTest, TheDrivesSettingIsSelectedAndAnUnknownBookTypeShowsTheDiscsOwn) {
    Open("dvdwriter", "dvd+rw");
    // Setting 1 selects DVD-ROM in the combo box, as checked next.
    drive_->Model().VendorCommands.BookTypeSetting = 1;
    drive_->Disc().BookType = 5;  // a nibble no book type has
    window_->cmdQueryClick();
    EXPECT_EQ(window_->cboBookTypeTo->currentText(), "DVD-ROM");
    // Nibble 5 matches no book type, so the field falls back to the disc type's own name.
    EXPECT_EQ(window_->txtBookType->text(), AtapiDevice::DiscTypeName(disc_type::DvdPlusRw));

    // A drive that takes the probe's value has no book-type function.
    auto inner = drive_->HandlerFor(kVendor);
    drive_->Handle(kVendor, [=](SimDrive& d, const ScsiRequest& r) {
        // Only the probe mode is answered Good; every other vendor command still reaches the
        // earlier handler.
        if (r.Cdb[2] == 0x0F && r.Cdb[3] == 0xFF) return SimAnswer::Good();
        return inner(d, r);
    });
    window_->cmdQueryClick();
    EXPECT_EQ(window_->StatusText(), "F/W not support !");
    EXPECT_FALSE(ChangesEnabled());
}

TEST_F(TBitSettingTest, EachWriteIsConfirmedAndSentOnce) {
    struct Case {
        const char* button;
        BoxResult answer;
        int writes;
        const char* status;
    };
    const Case cases[] = {
        {"save", BoxResult::No, 0, ""},
        {"save", BoxResult::Yes, 1, "BookType changed successfully !"},
        {"now", BoxResult::No, 0, ""},
        {"now", BoxResult::Yes, 1, "BookType changed successfully !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.answer == BoxResult::Yes ? " yes" : " no"));
        Open("dvdwriter", "dvd+rw");
        window_->cmdQueryClick();
        // Index 1 is the DVD-ROM entry, as the question texts below show.
        window_->cboBookTypeTo->setCurrentIndex(1);
        // The query may have raised boxes; clearing them leaves only the confirmation to count.
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {c.answer};
        const bool now = std::string(c.button) == "now";
        now ? window_->cmdChangeNowClick() : window_->cmdSaveClick();
        ASSERT_EQ(desktop_.Boxes.size(), 1u);
        // The box must offer No as its default answer.
        EXPECT_EQ(desktop_.Boxes[0].Request.Default, BoxResult::No);
        EXPECT_EQ(desktop_.Boxes[0].Request.Text,
                  now ? "Write the book type DVD-ROM onto the DVD+RW disc in the drive now ?"
                      : "Change the drive's book type setting for DVD+RW discs to DVD-ROM ?");
        // A No sends nothing and leaves the status empty; a Yes sends exactly one write.
        EXPECT_EQ(BookTypeWrites(), c.writes);
        EXPECT_EQ(window_->StatusText(), c.status);
    }
    // Written onto the disc: the query that follows shows the new book type.
    EXPECT_EQ(window_->txtBookType->text().trimmed(), "DVD-ROM");
}

TEST_F(TBitSettingTest, AnotherDiscThanTheQueriedOneIsNeverWritten) {
    struct Case {
        const char* name;
        std::function<void(SimDrive&)> swap;
        const char* status;
    };
    const Case cases[] = {
        {"another kind", [](SimDrive& d) { d.LoadDisc(*DiscProfile("dvd+r-blank")); }, "Disc changed, please query again !"},
        {"another maker", [](SimDrive& d) { d.Disc().PlusManufacturerId = "MCC"; }, "Disc changed, please query again !"},
        {"tray opened", [](SimDrive& d) { d.LoadDisc(*DiscProfile("open")); }, "Disc changed, please query again !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("dvdwriter", "dvd+rw");
        window_->cmdQueryClick();
        ASSERT_TRUE(window_->cmdChangeNow->isEnabled());
        // The disc changes between the query and the clicks, so the window must notice it before
        // it asks anything.
        c.swap(*drive_);
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {BoxResult::Yes};
        window_->cmdChangeNowClick();
        window_->cmdSaveClick();
        // No box at all: a changed disc is refused before the question.
        EXPECT_TRUE(desktop_.Boxes.empty());
        EXPECT_EQ(BookTypeWrites(), 0);
        EXPECT_EQ(window_->StatusText(), c.status);
        // After refusing, every change control is disabled until a new query.
        EXPECT_FALSE(ChangesEnabled());
    }

    // A blank DVD+R that was written meanwhile.
    Open("dvdwriter", "dvd+r-blank");
    window_->cmdQueryClick();
    // A written DVD+R given the blank one's ids, so the ids match and only the emptiness check
    // stops the save.
    drive_->LoadDisc(*DiscProfile("dvd+r"));
    drive_->Disc().PlusManufacturerId = DiscProfile("dvd+r-blank")->PlusManufacturerId;
    drive_->Disc().PlusMediaTypeId = DiscProfile("dvd+r-blank")->PlusMediaTypeId;
    window_->cmdSaveClick();
    EXPECT_EQ(BookTypeWrites(), 0);
    EXPECT_EQ(window_->StatusText(), "Disc is not empty !");
}

// The question stays open while the user swaps the disc or another program writes to it: the
// disc is read again after the Yes, right before the command, and compared byte for byte.
TEST_F(TBitSettingTest, ADiscSwappedWhileTheQuestionIsOpenIsNeverWritten) {
    using Change = std::function<void(SimDrive&)>;
    struct Case {
        const char* name;
        const char* queried;
        Change prepare;  // before the query; none: the profile as it is
        const char* button;
        Change swap;     // while the question is open
        const char* status;
    };
    // The same written DVD+R with the blank disc's ids, for the case whose emptiness check must
    // fire.
    const auto written = [](SimDrive& d) {
        const DiscModel blank = *DiscProfile("dvd+r-blank");
        d.LoadDisc(*DiscProfile("dvd+r"));
        d.Disc().PlusManufacturerId = blank.PlusManufacturerId;
        d.Disc().PlusMediaTypeId = blank.PlusMediaTypeId;
    };
    // Builds a change that sets both ids at once.
    const auto ids = [](const char* maker, const char* type) {
        return [=](SimDrive& d) {
            d.Disc().PlusManufacturerId = maker;
            d.Disc().PlusMediaTypeId = type;
        };
    };
    const char* changed = "Disc changed, please query again !";
    // Revision, blank state and the split of the ids between maker and type each count as a
    // change, even where the joined ids look alike.
    const Case cases[] = {
        {"written DVD+R for the DVD+RW, write now", "dvd+rw", {}, "now",
         [](SimDrive& d) { d.LoadDisc(*DiscProfile("dvd+r")); }, changed},
        {"written DVD+R for the DVD+RW, change", "dvd+rw", {}, "save",
         [](SimDrive& d) { d.LoadDisc(*DiscProfile("dvd+r")); }, changed},
        {"tray opened", "dvd+rw", {}, "now", [](SimDrive& d) { d.LoadDisc(*DiscProfile("open")); }, changed},
        {"the blank DVD+R written meanwhile", "dvd+r-blank", {}, "save", written, "Disc is not empty !"},
        {"same maker and type, another revision", "dvd+rw", {}, "now",
         [](SimDrive& d) { d.Disc().PlusRevision = 0x02; }, changed},
        {"a blank DVD+RW with the same ids for the formatted one", "dvd+rw", {}, "now",
         [](SimDrive& d) { d.LoadDisc(*DiscProfile("dvd+rw-blank")); }, changed},
        // Both ids read "MCC004" when joined.
        {"MCC/004 for MCC0/04", "dvd+r-blank", ids("MCC", "004"), "save", ids("MCC0", "04"), changed},
        {"MCC0/04 for MCC/004", "dvd+rw", ids("MCC0", "04"), "now", ids("MCC", "004"), changed},
        {"the same disc", "dvd+rw", {}, "now", [](SimDrive&) {}, nullptr},
        {"the same disc, change", "dvd+r-blank", {}, "save", [](SimDrive&) {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("dvdwriter", c.queried);
        // An empty prepare leaves the profile disc as it is.
        if (c.prepare) c.prepare(*drive_);
        window_->cmdQueryClick();
        ASSERT_TRUE(window_->cmdSave->isEnabled());
        // While scope lives, boxes go through hooked, whose OnBox runs the case's swap, so the
        // disc changes while the question is open.
        test::HookedDesktop hooked(desktop_);
        ScopedDesktop scope(hooked);
        hooked.OnBox = [&](const BoxRequest&) { c.swap(*drive_); };
        desktop_.Boxes.clear();
        desktop_.BoxAnswers = {BoxResult::Yes};
        std::string(c.button) == "now" ? window_->cmdChangeNowClick() : window_->cmdSaveClick();
        EXPECT_EQ(desktop_.Boxes.size(), 1u);
        // A null status marks the cases with the same disc, which must be written once and keep
        // the controls enabled.
        const bool refused = c.status != nullptr;
        EXPECT_EQ(BookTypeWrites(), refused ? 0 : 1);
        EXPECT_EQ(window_->StatusText(), QString::fromLatin1(refused ? c.status : "BookType changed successfully !"));
        EXPECT_EQ(ChangesEnabled(), !refused);
    }
}

TEST_F(TBitSettingTest, FailedWritesSayWhy) {
    struct Case {
        uint8_t key, asc, ascq;
        const char* status;
    };
    const Case cases[] = {
        {0x05, 0x30, 0x05, "Cannot write to unformatted medium !"},
        {0x05, 0x24, 0x00, "F/W not support !"},
        {0x03, 0x0C, 0x00, "Failed to change booktype setting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Open("dvdwriter", "dvd+rw");
        window_->cmdQueryClick();
        // Installed after the query, so only the disc write from Change now (mode 2) gets the
        // sense; the table gives the status each sense yields.
        RejectBookTypeMode(2, c.key, c.asc, c.ascq);
        desktop_.BoxAnswers = {BoxResult::Yes};
        window_->cmdChangeNowClick();
        EXPECT_EQ(window_->StatusText(), c.status);
    }
}

TEST_F(TBitSettingTest, ASecondClickWhileTheFirstAsksSendsNothing) {
    Open("dvdwriter", "dvd+rw");
    window_->cmdQueryClick();
    test::HookedDesktop hooked(desktop_);
    ScopedDesktop scope(hooked);
    hooked.OnBox = [&](const BoxRequest&) {
        // These clicks arrive while the first question is still open; none may raise a second box
        // or send a second write.
        window_->cmdChangeNowClick();
        window_->cmdSaveClick();
        window_->cmdQueryClick();
    };
    desktop_.BoxAnswers = {BoxResult::Yes};
    window_->cmdChangeNowClick();
    EXPECT_EQ(desktop_.Boxes.size(), 1u);
    // Only the first click's write reaches the drive.
    EXPECT_EQ(BookTypeWrites(), 1);
}

}  // namespace
}  // namespace velkor::ui
