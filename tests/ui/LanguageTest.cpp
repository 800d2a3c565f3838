#include "support/MainWindowFixture.h"

#include "lang/ProgramFolder.h"
#include "lang/TsmlMsgLangRes.h"
#include "lang/Smlpublic.h"

#include <QAction>
#include <QMenu>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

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
        // The BLER counter names follow the disc the start road described ("C1", "PI"): fixed texts.
        if (name == QLatin1String("lblStatusC10") || name == QLatin1String("lblStatusC20")) continue;
        EXPECT_EQ(renamed.at(name), QLatin1Char('~') + original) << name.toStdString();
    }
}

}  // namespace
}  // namespace velkor::test
