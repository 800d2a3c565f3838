/*
 * Tests how TsmlFormLangRes and TsmlMsgLangRes apply INI translations to a TTestForm, and how they
 * write texts back in auto-create mode; the form's texts covered are captions, fonts, list lines,
 * tabs, headers, tree nodes and menus. Each fixture test gets a fresh temporary directory that
 * ScopedProgramFolder makes the program folder, so a bare file name resolves into it. A test
 * writes INI text with WriteFile, builds the form, sets the file name and then activates, and
 * checks widget texts. Nothing is applied while inactive; changing the file name, a switch or the
 * message table while active applies the file again. The last tests cover LanguageFileNamePart,
 * ApplyLanguageSetting and the property helpers.
 */
#include "TestForm.h"

#include "lang/IniFile.h"
#include "lang/LanguageSetting.h"
#include "lang/ProgramFolder.h"
#include "support/QtPrinters.h"
#include "lang/Smlpublic.h"

#include "drive/OSInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velkor {
namespace {

// Members are built in declaration order and destroyed in reverse, so dir_ exists before folder_
// takes its path and outlives the folder scope.
class LangRes : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test at once if the temporary directory could not be created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Joining with "/" lets names with a subfolder, such as "sub/English.ini", map under the
    // directory the same way FullPath does.
    QString PathOf(const QString& name) const { return dir_.path() + "/" + name; }

    void WriteFile(const QString& name, const QByteArray& text) {
        QFile f(PathOf(name));
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on
        // running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f leaves scope, so the text is on disk before a component reads
        // it.
        f.write(text);
    }

    QByteArray ReadFile(const QString& name) const {
        QFile f(PathOf(name));
        // An unreadable or absent file yields an empty array, so contains and startsWith checks
        // simply come out false.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The window as its layout loads it: file name, then Active on both components.
    std::unique_ptr<TTestForm> MakeForm(const QString& file = "English.ini") {
        auto form = std::make_unique<TTestForm>();
        form->smlFrm->SetFileName(file);
        form->smlFrm->SetActive(true);
        form->smlMsg->SetFileName(file);
        form->smlMsg->SetActive(true);
        return form;
    }

    QTemporaryDir dir_;
    ScopedProgramFolder folder_{dir_.path()};
};

// Keys that must not apply are mixed in: another window's section, a list index past the end, Tabs
// on a page control and Caption on an edit.
TEST_F(LangRes, CaptionsAndListLinesAreTranslatedInPlace) {
    WriteFile("English.ini",
              "[TTestForm]\r\n"
              "TestForm_Caption=Fenster\r\n"
              "LBLTITLE_caption=Titel\r\n"
              "cmdOk_Caption=&Gut\r\n"
              "chkOpt_Caption=Wahl\r\n"
              "grpBox_Caption=Optionen\r\n"
              "tabSecond_Caption=Zweite\r\n"
              "cboSpeed_Items[1]=8fach\r\n"
              "cboSpeed_Items[7]=beyond the list\r\n"
              "lstItems_Items[0]=eins\r\n"
              "tabBar_Tabs[1]=ATIP-Fehler\r\n"
              "pgMain_Tabs[0]=not a tab bar\r\n"
              "txtEdit_Caption=an edit has no caption\r\n"
              "[TOther]\r\n"
              "lstItems_Items[1]=other window\r\n");
    auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), "Fenster");
    EXPECT_EQ(form->lblTitle->text(), "Titel");
    EXPECT_EQ(form->cmdOk->text(), "&Gut");
    EXPECT_EQ(form->chkOpt->text(), "Wahl");
    EXPECT_EQ(form->grpBox->title(), "Optionen");
    // Tab pages are translated through their own page's Caption; there is no tabFirst_Caption key,
    // so tab 0 keeps "First".
    EXPECT_EQ(form->pgMain->tabText(0), "First");
    EXPECT_EQ(form->pgMain->tabText(1), "Zweite");
    // List lines change where they stand; the list keeps its length and selection.
    ASSERT_EQ(form->cboSpeed->count(), 3);
    // cboSpeed_Items[7] is skipped because the list has only 3 lines; no line is added.
    EXPECT_EQ(form->cboSpeed->itemText(0), "Max");
    EXPECT_EQ(form->cboSpeed->itemText(1), "8fach");
    EXPECT_EQ(form->cboSpeed->currentIndex(), 1);
    EXPECT_EQ(form->cboSpeed->currentText(), "8fach");
    ASSERT_EQ(form->lstItems->count(), 2);
    EXPECT_EQ(form->lstItems->item(0)->text(), "eins");
    EXPECT_EQ(form->lstItems->item(1)->text(), "two");
    // Only index 1 is listed for tabBar, so tab 0 keeps "BLER".
    EXPECT_EQ(form->tabBar->tabText(0), "BLER");
    EXPECT_EQ(form->tabBar->tabText(1), "ATIP-Fehler");
    // An edit has no Caption property (see PropertiesByLanguageName), so its key is not applied.
    EXPECT_EQ(form->txtEdit->text(), "edit text");
}

// A line added after applying stays untranslated until the file is applied again.
TEST_F(LangRes, LinesAddedAfterAnApplicationKeepTheirTextsUntilTheNext) {
    WriteFile("English.ini", "[TTestForm]\r\ncboSpeed_Items[3]=2fach\r\n");
    auto form = MakeForm();
    form->cboSpeed->addItem("2x");
    // At apply time the combo had 3 lines, so key [3] had no line to change.
    EXPECT_EQ(form->cboSpeed->itemText(3), "2x");
    form->smlFrm->SetFileName("English.ini");
    EXPECT_EQ(form->cboSpeed->itemText(3), "2fach");
}

// family is nullptr when the family must stay as it started; pointSize and charset are the values
// expected afterwards.
struct FontCase {
    const char* what;
    QByteArray keys;
    const char* family;
    int pointSize;
    int charset;
};

TEST_F(LangRes, WindowFontFromTheFontKeys) {
    // Worked numbers: "0x86" is read as hex 134; "$186" is hex 390, whose low 8 bits give 134.
    // Size 0, charset -1 and non-numbers leave size 9 and the starting charset, which FontCharset
    // reports as 1.
    const FontCase cases[] = {
        {"all three", "TestForm_FontName=Serif Test\r\nTestForm_FontSize=14\r\nTestForm_FontCharset=0x86\r\n",
         "Serif Test", 14, 134},
        {"size 0 and charset -1 leave them", "TestForm_FontSize=0\r\nTestForm_FontCharset=-1\r\n", nullptr, 9, 1},
        {"no numbers leave them", "TestForm_FontSize=big\r\nTestForm_FontCharset=1.5\r\n", nullptr, 9, 1},
        {"charset 0 is set", "TestForm_FontCharset=0\r\n", nullptr, 9, 0},
        {"charset keeps its low 8 bits", "TestForm_FontCharset=$186\r\n", nullptr, 9, 134},
        {"decimal charset", "TestForm_FontCharset=238\r\n", nullptr, 9, 238},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case also lists the label's own font keys, with size 30, to show they are never
        // applied.
        WriteFile("English.ini", "[TTestForm]\r\n" + c.keys + "lblTitle_FontName=Label Font\r\nlblTitle_FontSize=30\r\n");
        // MakeForm is not used because the starting font must be set before activation.
        auto form = std::make_unique<TTestForm>();
        QFont start = form->font();
        start.setFamily("Start Family");
        start.setPointSize(9);
        // A known family and size 9 let the test tell untouched values apart from applied ones.
        form->setFont(start);
        form->smlFrm->SetFileName("English.ini");
        form->smlFrm->SetActive(true);
        EXPECT_EQ(form->font().family(), c.family ? QString(c.family) : QString("Start Family"));
        EXPECT_EQ(form->font().pointSize(), c.pointSize);
        EXPECT_EQ(FontCharset(form.get()), c.charset);
        // The components' own font keys are not read: the label follows the window.
        EXPECT_EQ(form->lblTitle->font().family(), form->font().family());
        EXPECT_EQ(form->lblTitle->font().pointSize(), c.pointSize);
    }
}

TEST_F(LangRes, TimersSplittersMenuItemsAndIgnoredControlsAreLeftAlone) {
    WriteFile("English.ini",
              "[TTestForm]\r\n"
              "mnuFile_Caption=Datei\r\n"
              "mnuOpen_Caption=Offnen\r\n"
              "tmrCheck_ObjectName=renamedTimer\r\n"
              "splMain_ObjectName=renamedSplitter\r\n"
              "smlMsg_ObjectName=renamedMessages\r\n"
              "cmdOk_ObjectName=renamedButton\r\n"
              "lblTitle_Caption=Titel\r\n"
              "chkOpt_Caption=Wahl\r\n");
    auto form = std::make_unique<TTestForm>();
    // Any published property can be listed; the name is found without regard to case.
    form->smlFrm->SetProperties({"Caption", "ObjectName"});
    form->smlFrm->SetFileName("English.ini");
    form->smlFrm->SetIgnoreControls({"CHKOPT", "lblTitle"});
    form->smlFrm->SetActive(true);
    // Menu items keep their texts even with Caption keys; they are translated only through
    // RegisterMenuItem.
    EXPECT_EQ(form->mnuFile->title(), "File");
    EXPECT_EQ(form->mnuOpen->text(), "Open");
    // Timers and splitters keep their names although keys for them are present.
    EXPECT_EQ(form->tmrCheck->objectName(), "tmrCheck");
    EXPECT_EQ(form->splMain->objectName(), "splMain");
    // A message table is translated like any other component; it is not skipped.
    EXPECT_EQ(form->smlMsg->objectName(), "renamedMessages");
    // An ordinary control does take the ObjectName key.
    EXPECT_EQ(form->cmdOk->objectName(), "renamedButton");
    // Ignored names compare with letter case: "CHKOPT" does not shield chkOpt.
    EXPECT_EQ(form->lblTitle->text(), "Title");
    EXPECT_EQ(form->chkOpt->text(), "Wahl");
    // Changing the ignore list applies the file again at once.
    form->smlFrm->SetIgnoreControls({});
    EXPECT_EQ(form->lblTitle->text(), "Titel");
}

// The window's caption key is shielded while lblTitle's caption still applies.
TEST_F(LangRes, IgnoreFormCaptionShieldsOnlyAnExactCaptionLine) {
    WriteFile("English.ini", "[TTestForm]\r\nTestForm_Caption=Fenster\r\nlblTitle_Caption=Titel\r\n");
    auto form = std::make_unique<TTestForm>();
    form->smlFrm->SetFileName("English.ini");
    form->smlFrm->SetIgnoreFormCaption(true);
    form->smlFrm->SetActive(true);
    EXPECT_EQ(form->windowTitle(), "Test window");
    EXPECT_EQ(form->lblTitle->text(), "Titel");

    // The property listed as "caption" no longer matches the exact "Caption" the shield compares,
    // so the window's caption key goes through.
    form->smlFrm->SetProperties({"caption"});
    // Activating again applies the file with the new property list.
    form->smlFrm->SetActive(true);
    EXPECT_EQ(form->windowTitle(), "Fenster");
}

// Brackets are stripped only when a value both starts with "<" and ends with ">", and surrounding
// quotes are removed first.
TEST_F(LangRes, BracketPairsAndEmptyValues) {
    WriteFile("English.ini",
              "[TTestForm]\r\n"
              "lblTitle_Caption=<>\r\n"
              "cmdOk_Caption=<OK\r\n"
              "chkOpt_Caption=Option>\r\n"
              "grpBox_Caption=<\r\n"
              "tabFirst_Caption=\"<  padded  >\"\r\n"
              "tabSecond_Caption=\r\n"
              "Str0=<>\r\n"
              "Str2=<  Bereit >\r\n");
    auto form = MakeForm();
    // "<>" sets a caption to empty, unlike an empty value, which changes nothing.
    EXPECT_EQ(form->lblTitle->text(), "");
    EXPECT_EQ(form->cmdOk->text(), "<OK");
    EXPECT_EQ(form->chkOpt->text(), "Option>");
    EXPECT_EQ(form->grpBox->title(), "<");
    // Quotes and then brackets come off, keeping the blanks inside: "  padded  ".
    EXPECT_EQ(form->pgMain->tabText(0), "  padded  ");
    EXPECT_EQ(form->pgMain->tabText(1), "Second");  // an empty value applies nothing
    // For a message "<>" is an empty value, which leaves the default.
    EXPECT_EQ(form->smlMsg->GetResString(u"Str0"), "No Drive Detected!");
    EXPECT_EQ(form->smlMsg->GetResString(u"Str2"), "  Bereit ");
}

TEST_F(LangRes, AutoCreateWritesAbsentAndEmptyKeysBack) {
    // The leading comment line and the existing keys must survive being written back.
    WriteFile("Auto.ini", "; kept as it is\r\n[TTestForm]\r\nlblTitle_Caption=Titel\r\ncmdOk_Caption=\r\n");
    auto form = std::make_unique<TTestForm>();
    form->lblTitle->setText("Title");
    // chkOpt is given an empty caption so the IgnoreEmptyString switch has a text to skip.
    form->chkOpt->setText("");
    form->smlFrm->SetProperties({"Caption"});
    form->smlFrm->SetStrsProperties({"Items"});
    form->smlFrm->SetAutoCreateMode(true);
    form->smlFrm->SetAddBracket(true);
    form->smlFrm->SetIgnoreEmptyString(true);
    form->smlFrm->SetFileName("Auto.ini");
    form->smlFrm->SetActive(true);

    IniFile ini(PathOf("Auto.ini"));
    EXPECT_TRUE(ReadFile("Auto.ini").startsWith("; kept as it is\r\n[TTestForm]\r\nlblTitle_Caption=Titel\r\n"));
    // A key already in the file is applied, not overwritten by the control's own text.
    EXPECT_EQ(form->lblTitle->text(), "Titel");
    // Texts are written back between brackets, so blanks at their ends survive.
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"cmdOk_Caption"), "<OK>");
    // The control keeps "OK"; the empty value in the file is replaced in the file only.
    EXPECT_EQ(form->cmdOk->text(), "OK");
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"TestForm_Caption"), "<Test window>");
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"cboSpeed_Items[2]"), "<4x>");
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"lstItems_Items[1]"), "<two>");
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"tabSecond_Caption"), "<Second>");
    // The font keys are written without the empty-text test, and numbers in decimal.
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"TestForm_FontName"), '<' + form->font().family() + '>');
    EXPECT_EQ(ini.ReadInteger(u"TTestForm", u"TestForm_FontSize", 0), form->font().pointSize());
    // The starting charset is written in decimal as "1".
    EXPECT_EQ(ini.ReadString(u"TTestForm", u"TestForm_FontCharset"), "1");
    // Empty texts are skipped while IgnoreEmptyString is set...
    EXPECT_FALSE(ReadFile("Auto.ini").contains("chkOpt_Caption"));
    // ...and written once it is cleared (setting the switch applies the file again).
    form->smlFrm->SetIgnoreEmptyString(false);
    EXPECT_TRUE(ReadFile("Auto.ini").contains("chkOpt_Caption=<>\r\n"));
    EXPECT_EQ(form->chkOpt->text(), "");
    // Nothing is written for skipped or ignored kinds.
    EXPECT_FALSE(ReadFile("Auto.ini").contains("mnuOpen"));
    EXPECT_FALSE(ReadFile("Auto.ini").contains("tmrCheck"));
}

// The message table writes its default lines under the window's class section, in table order and
// without brackets, creating the file.
TEST_F(LangRes, AutoCreateWritesMessagesBack) {
    auto form = std::make_unique<TTestForm>();
    form->smlMsg->SetAutoCreateMode(true);
    form->smlMsg->SetFileName("Messages.ini");
    form->smlMsg->SetActive(true);
    EXPECT_EQ(ReadFile("Messages.ini"),
              "[TTestForm]\r\nStr0=No Drive Detected!\r\nStr1=Value = x\r\nStr2=Ready\r\n");
}

// With a missing file nothing changes and the file is not created, since auto-create is off.
TEST_F(LangRes, MissingFileOrKeysChangeNothing) {
    auto form = MakeForm("Absent.ini");
    EXPECT_EQ(form->windowTitle(), "Test window");
    EXPECT_EQ(form->lblTitle->text(), "Title");
    EXPECT_EQ(form->cboSpeed->itemText(1), "8x");
    EXPECT_EQ(form->smlMsg->GetResString(u"Str2"), "Ready");
    EXPECT_FALSE(QFile::exists(PathOf("Absent.ini")));

    // A second file that lacks keys keeps the first file's texts for them.
    WriteFile("First.ini", "[TTestForm]\r\nlblTitle_Caption=Erster\r\ncmdOk_Caption=Gut\r\nStr2=Bereit\r\nStr1=Wert\r\n");
    WriteFile("Second.ini", "[TTestForm]\r\ncmdOk_Caption=Bien\r\nStr1=Valeur\r\n");
    form->smlFrm->SetFileName("First.ini");
    form->smlMsg->SetFileName("First.ini");
    // Applying a file writes only the keys it has; it does not restore defaults, so texts taken
    // from First.ini stay where Second.ini is silent.
    form->smlFrm->SetFileName("Second.ini");
    form->smlMsg->SetFileName("Second.ini");
    EXPECT_EQ(form->lblTitle->text(), "Erster");
    EXPECT_EQ(form->cmdOk->text(), "Bien");
    EXPECT_EQ(form->smlMsg->GetResString(u"Str2"), "Bereit");
    EXPECT_EQ(form->smlMsg->GetResString(u"Str1"), "Valeur");
}

TEST_F(LangRes, FileNameAndActivation) {
    auto form = std::make_unique<TTestForm>();
    // Before any file name the component names "DefLang.ini" without a folder.
    EXPECT_EQ(form->smlFrm->FullPath(), "DefLang.ini");
    EXPECT_EQ(form->smlFrm->GetFileName(), "DefLang.ini");
    // A name holding a folder still gets the program's folder in front.
    WriteFile("English.ini", "[TTestForm]\r\nlblTitle_Caption=Titel\r\n");
    // FullPath keeps the subfolder under the program folder while GetFileName gives only the name
    // part.
    form->smlFrm->SetFileName("sub/English.ini");
    EXPECT_EQ(form->smlFrm->FullPath(), PathOf("sub/English.ini"));
    EXPECT_EQ(form->smlFrm->GetFileName(), "English.ini");
    // Nothing is applied while inactive.
    form->smlFrm->SetFileName("English.ini");
    EXPECT_EQ(form->lblTitle->text(), "Title");
    form->smlFrm->SetActive(true);
    EXPECT_EQ(form->lblTitle->text(), "Titel");
}

TEST_F(LangRes, OwnerMustBeAFormFrameOrDataModule) {
    QObject plain;
    QWidget widget;
    // A null owner, a plain QObject and a plain QWidget are all refused by both component kinds.
    for (QObject* owner : {static_cast<QObject*>(nullptr), &plain, static_cast<QObject*>(&widget)}) {
        try {
            TsmlFormLangRes res(owner);
            ADD_FAILURE() << "made with a wrong owner";
        } catch (const LangResOwnerError& e) {
            // The exception carries this fixed text.
            EXPECT_STREQ(e.what(), "Owner must be a Form or a DataModule!");
        }
        EXPECT_THROW(TsmlMsgLangRes{owner}, LangResOwnerError);
    }
    // A refused construction leaves no child object on the owner.
    EXPECT_TRUE(plain.children().isEmpty());
    EXPECT_TRUE(widget.children().isEmpty());
}

TEST_F(LangRes, FramesAndDataModulesAreOwnersToo) {
    // The data module's section holds a caption key to show that a form resource on a data module
    // applies nothing.
    WriteFile("English.ini",
              "[TFrame]\r\nfraMain_FontSize=17\r\nlblInFrame_Caption=Im Rahmen\r\n"
              "[TDataModule]\r\nStr0=Aus dem Modul\r\nlblTitle_Caption=never\r\n");
    // A frame's section is its class name "TFrame"; its own font keys use its component name, as
    // TestForm_ does for the window.
    Frame<> frame("TFrame", "fraMain");
    auto* label = frame.AddComponent(new QLabel("In frame", &frame), "lblInFrame");
    TsmlFormLangRes frameRes(&frame);
    frameRes.SetFileName("English.ini");
    frameRes.SetActive(true);
    EXPECT_EQ(frame.font().pointSize(), 17);
    EXPECT_EQ(label->text(), "Im Rahmen");

    DataModule module("TDataModule", "dmMain");
    auto* moduleLabel = module.AddComponent(new QLabel("Title"), "lblTitle");
    // The label was made without a parent, so unique_ptr deletes it at the end of the test.
    std::unique_ptr<QLabel> labelOwner(moduleLabel);
    TsmlFormLangRes moduleForm(&module);
    moduleForm.SetFileName("English.ini");
    moduleForm.SetActive(true);  // a data module has nothing for it
    EXPECT_EQ(moduleLabel->text(), "Title");
    TsmlMsgLangRes moduleMsg(&module);
    moduleMsg.SetMsgList({"Str0=Default"});
    moduleMsg.SetFileName("English.ini");
    moduleMsg.SetActive(true);
    // The message name is matched without regard to case: "str0" finds Str0.
    EXPECT_EQ(moduleMsg.GetResString(u"str0"), "Aus dem Modul");
}

TEST_F(LangRes, MessageTable) {
    WriteFile("English.ini", "[TTestForm]\r\nstr1=Erste Zeile\r\n");
    auto form = MakeForm();
    TsmlMsgLangRes& msg = *form->smlMsg;
    // Message names match without regard to case.
    EXPECT_EQ(msg.GetResString(u"sTR0"), "No Drive Detected!");
    EXPECT_EQ(msg.GetResString(u"Str1"), "Erste Zeile");
    // An unknown name gives an empty string.
    EXPECT_EQ(msg.GetResString(u"Str9"), "");
    // Lookups by index count table lines from 0; -1 and 3 lie outside the three-line table and
    // give empty strings.
    EXPECT_EQ(msg.GetResString(2), "Ready");
    EXPECT_EQ(msg.GetResString(-1), "");
    EXPECT_EQ(msg.GetResString(3), "");

    // A text keeps everything after the first "="; a line without "=" is its own text.
    msg.SetActive(false);
    msg.SetMsgList({"Str0=a=b = c", "plain line", "Str1=first", "STR1=second"});
    EXPECT_EQ(msg.GetResString(u"Str0"), "a=b = c");
    EXPECT_EQ(msg.GetResString(1), "plain line");
    // With a name twice, lookup by name returns the first line's text.
    EXPECT_EQ(msg.GetResString(u"Str1"), "first");

    // A name twice: both lines get the file's value. Changing the table while active applies
    // the file at once.
    msg.SetActive(true);
    // The file's "str1" key matches both Str1 and STR1 lines regardless of case.
    EXPECT_EQ(msg.MsgList()[2], "Str1=Erste Zeile");
    EXPECT_EQ(msg.MsgList()[3], "STR1=Erste Zeile");
    // Adding a line while active applies the file at once, so the new line gets the file's value.
    msg.MsgList().Add("Str1=added");
    EXPECT_EQ(msg.MsgList()[4], "Str1=Erste Zeile");
    // A line without "=" has no name, so the file leaves it as it is.
    EXPECT_EQ(msg.MsgList()[1], "plain line");
}

// Everything up to the last "/", "\\" or ":" is dropped, so folder parts and drive prefixes never
// survive; a trailing separator leaves an empty name.
TEST(LanguageSetting, OnlyTheFileNamePartOfAStoredPathIsUsed) {
    const struct {
        const char* stored;
        const char* name;
    } cases[] = {
        {"English.ini", "English.ini"},
        {"C:\\Program Files\\Velkor\\German.ini", "German.ini"},
        {"C:German.ini", "German.ini"},
        {"/usr/share/velkor/French.ini", "French.ini"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\x.ini", "x.ini"},
        {"dir/sub\\mixed:name.ini", "name.ini"},
        {"folder/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LanguageFileNamePart(c.stored), c.name);
    }
}

TEST_F(LangRes, StoredLanguagePathIsLookedForInTheProgramsFolder) {
    // A file of the same name outside the program's folder is never read.
    QTemporaryDir elsewhere;
    {
        QFile f(elsewhere.filePath("German.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[TTestForm]\r\nlblTitle_Caption=Outside\r\n");
    }
    WriteFile("German.ini", "[TTestForm]\r\nlblTitle_Caption=Titel\r\nStr2=Bereit\r\n");
    auto form = MakeForm("English.ini");

    // An empty stored path leaves the current file name unchanged.
    ApplyLanguageSetting("", {form->smlFrm, form->smlMsg});
    EXPECT_EQ(form->smlFrm->GetFileName(), "English.ini");

    // Only "German.ini" is kept from the outside path and looked up in the program folder, so
    // "Titel" appears and not "Outside".
    ApplyLanguageSetting(elsewhere.filePath("German.ini"), {form->smlFrm, form->smlMsg});
    EXPECT_EQ(form->smlFrm->FullPath(), PathOf("German.ini"));
    EXPECT_EQ(form->lblTitle->text(), "Titel");
    EXPECT_EQ(form->smlMsg->GetResString(u"Str2"), "Bereit");

    // The same through the settings store, kept in a file of this test.
    const QByteArray previous = qgetenv("VELKOR_REGISTRY");
    qputenv("VELKOR_REGISTRY", PathOf("registry").toLocal8Bit());
    auto fresh = MakeForm("English.ini");
    // This overload reads the stored path from the settings store; nothing stored leaves the
    // language as it is.
    ApplyLanguageSetting({fresh->smlFrm, fresh->smlMsg});
    EXPECT_EQ(fresh->lblTitle->text(), "Title");  // no setting: the language stays
    // Storing the outside path makes the next call switch to the program folder's German.ini.
    ASSERT_TRUE(OSInfo::WriteStr("Velkor", "LanguageFile", elsewhere.filePath("German.ini").toStdString()));
    ApplyLanguageSetting({fresh->smlFrm, fresh->smlMsg});
    EXPECT_EQ(fresh->lblTitle->text(), "Titel");
    qputenv("VELKOR_REGISTRY", previous);
}

// Header and table texts apply at once, while list view and tree view texts wait for their
// switches.
TEST_F(LangRes, ListTreeHeaderAndTableTextsFollowTheirSwitches) {
    WriteFile("English.ini",
              "[TTestForm]\r\n"
              "lvwDrives_ColumnCaption[1]=Art\r\n"
              "lvwDrives_ItemCaption[1]=cd0\r\n"
              "lvwDrives_SubItem[0]Caption[0]=DVD-Brenner\r\n"
              "tvwParts_ItemText[2]=PI/PIF-Test\r\n"
              "tvwParts_ItemText[3]=Werkzeuge\r\n"
              "hdrCols_SectionsText[2]=Groesse\r\n"
              "dbgRows_ColumnsCaption[0]=Adresse\r\n");
    auto form = MakeForm();
    // Headers and tables always; lists and trees only when asked.
    EXPECT_EQ(form->hdrCols->model()->headerData(2, Qt::Horizontal).toString(), "Groesse");
    EXPECT_EQ(form->dbgRows->model()->headerData(0, Qt::Horizontal).toString(), "Adresse");
    EXPECT_EQ(form->lvwDrives->headerItem()->text(1), "Type");
    // Item captions stay untranslated until the items switch is set, even with the head switch on.
    EXPECT_EQ(form->lvwDrives->topLevelItem(1)->text(0), "sr1");
    EXPECT_EQ(form->tvwParts->topLevelItem(1)->text(0), "Tools");

    form->smlFrm->SetIncludeListViewHead(true);
    EXPECT_EQ(form->lvwDrives->headerItem()->text(1), "Art");
    EXPECT_EQ(form->lvwDrives->topLevelItem(1)->text(0), "sr1");
    form->smlFrm->SetIncludeListViewItems(true);
    EXPECT_EQ(form->lvwDrives->topLevelItem(1)->text(0), "cd0");
    // SubItem[0] is the item's second column, so item 0's column 1 becomes "DVD-Brenner".
    EXPECT_EQ(form->lvwDrives->topLevelItem(0)->text(1), "DVD-Brenner");
    // No ItemCaption[0] key exists, so item 0's first column keeps "sr0".
    EXPECT_EQ(form->lvwDrives->topLevelItem(0)->text(0), "sr0");
    form->smlFrm->SetIncludeTreeViewItems(true);
    // Nodes are counted over the whole tree, depth first: Scans, C1/C2, PI/PIF, Tools.
    EXPECT_EQ(form->tvwParts->topLevelItem(0)->child(1)->text(0), "PI/PIF-Test");
    EXPECT_EQ(form->tvwParts->topLevelItem(1)->text(0), "Werkzeuge");
}

TEST_F(LangRes, MenuItemsDepthFirstWithoutSeparators) {
    WriteFile("English.ini",
              "[TTestForm]\r\n"
              "mnuFile_Caption=Datei\r\n"
              "mnuOpen_Caption=Oeffnen\r\n"
              "mnuRecent_Caption=Zuletzt\r\n"
              "mnuRecent1_Caption=Erste\r\n"
              "mnuSep_Caption=Trenner\r\n"
              "mnuQuit_Caption=Beenden\r\n");
    auto form = MakeForm();
    EXPECT_EQ(form->mnuOpen->text(), "Open") << "menu items are not translated with the window";
    // Registering the menu applies the file to it and to every item below it, by component name.
    form->smlFrm->RegisterMenuItem(form->mnuFile);
    EXPECT_EQ(form->mnuFile->title(), "Datei");
    EXPECT_EQ(form->mnuOpen->text(), "Oeffnen");
    EXPECT_EQ(form->mnuRecent->title(), "Zuletzt");
    EXPECT_EQ(form->mnuRecent1->text(), "Erste");
    // The separator has a key but keeps an empty text; separators are skipped.
    EXPECT_EQ(form->mnuSep->text(), "");
    EXPECT_EQ(form->mnuQuit->text(), "Beenden");

    // An item captioned "-" is left out with everything below it.
    form->mnuRecent->setTitle("-");
    form->mnuRecent1->setText("First");
    form->smlFrm->RegisterMenuItem(form->mnuFile);
    EXPECT_EQ(form->mnuRecent1->text(), "First");
}

TEST(Smlpublic, PropertiesByLanguageName) {
    TTestForm form;
    // Property names match without regard to case; a null object has no properties.
    EXPECT_TRUE(IsHasProperty(&form, u"caption"));
    EXPECT_TRUE(IsHasProperty(&form, u"FONT"));
    EXPECT_TRUE(IsHasProperty(form.tabFirst, u"Caption"));
    EXPECT_FALSE(IsHasProperty(form.txtEdit, u"Caption"));
    EXPECT_TRUE(IsHasProperty(form.txtEdit, u"Text"));  // Qt's own properties count too
    EXPECT_TRUE(IsHasProperty(form.cboSpeed, u"items"));
    // A page control has no Tabs property, while a tab bar does.
    EXPECT_FALSE(IsHasProperty(form.pgMain, u"Tabs"));
    EXPECT_TRUE(IsHasProperty(form.tabBar, u"Tabs"));
    EXPECT_FALSE(IsHasProperty(form.tmrCheck, u"Caption"));
    EXPECT_FALSE(IsHasProperty(nullptr, u"Caption"));
    // A property that holds no string list yields no lines.
    EXPECT_FALSE(GetStrsProp(form.txtEdit, u"Text").has_value());
    // Setting a line fails for an index equal to the line count or below 0; no line is added.
    EXPECT_FALSE(SetStrsPropLine(form.cboSpeed, u"Items", 3, "x"));
    EXPECT_FALSE(SetStrsPropLine(form.cboSpeed, u"Items", -1, "x"));
}

}  // namespace
}  // namespace velkor
