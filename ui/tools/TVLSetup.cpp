/*
 * Edits three settings kept in the "Velkor" section through OSInfo: whether to show the summary
 * report, the sound file played when a scan is done, and the language file. The constructor builds
 * the widgets, applies the language and then loads the stored values. The browse buttons fill the
 * paths through ChooseFile, and the clear button empties the sound path. Save writes both paths
 * and closes the window. The summary checkbox is written by the destructor however the window
 * closes.
 */
#include "ui/tools/TVLSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "drive/OSInfo.h"
#include "lang/TsmlFormLangRes.h"
#include "ui/common/Desktop.h"

namespace velkor::ui {
namespace {

// Every read and write in this window uses this section.
constexpr char kSection[] = "Velkor";

// The icon comes from the parent's style, so it follows the platform's theme.
QToolButton* GlyphButton(QWidget* parent, QStyle::StandardPixmap glyph, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setToolTip(tip);
    return b;
}

}  // namespace

TVLSetup::TVLSetup(QWidget* owner) : ToolWindow("TVLSetup", "VLSetup", owner) {
    setWindowTitle("Setup ...");
    resize(497, 191);
    setMinimumSize(497, 191);
    chkShowSummaryRpt = AddComponent(new QCheckBox("Show Summary Report", this), "chkShowSummaryRpt");
    chkShowSummaryRpt->setGeometry(12, 8, 300, 21);
    // This check is only a starting state; the stored value set at the end of the constructor
    // replaces it.
    chkShowSummaryRpt->setChecked(true);

    grpSound = AddComponent(new QGroupBox(" Sound Effect ", this), "grpSound");
    grpSound->setGeometry(8, 34, 481, 56);
    lblScanDone = AddComponent(new QLabel("Scan done", grpSound), "lblScanDone");
    lblScanDone->setGeometry(8, 24, 70, 21);
    lblScanDone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtScanDone = AddComponent(new QLineEdit(grpSound), "txtScanDone");
    txtScanDone->setGeometry(84, 24, 341, 21);
    cmdRmvSnd0 = AddComponent(GlyphButton(grpSound, QStyle::SP_DialogDiscardButton, "Clear"), "cmdRmvSnd0");
    cmdRmvSnd0->setGeometry(428, 23, 23, 23);
    cmdSelSnd0 = AddComponent(GlyphButton(grpSound, QStyle::SP_DirOpenIcon, "Browse"), "cmdSelSnd0");
    cmdSelSnd0->setGeometry(452, 23, 23, 23);
    cmdSelSnd0->setAccessibleName("Browse for the sound file");

    grpLanguage = AddComponent(new QGroupBox(" Language  ", this), "grpLanguage");
    grpLanguage->setGeometry(8, 96, 481, 56);
    lblPath = AddComponent(new QLabel("Path", grpLanguage), "lblPath");
    lblPath->setGeometry(8, 24, 70, 21);
    lblPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtLangFile = AddComponent(new QLineEdit(grpLanguage), "txtLangFile");
    txtLangFile->setGeometry(84, 24, 365, 21);
    cmdSelLangFile0 = AddComponent(GlyphButton(grpLanguage, QStyle::SP_DirOpenIcon, "Browse"), "cmdSelLangFile0");
    cmdSelLangFile0->setGeometry(452, 23, 23, 23);
    cmdSelLangFile0->setAccessibleName("Browse for the language file");

    cmdSave = AddComponent(new QPushButton("Save", this), "cmdSave");
    cmdSave->setGeometry(412, 160, 77, 25);
    smlFrm = MakeFormLanguage();

    connect(cmdRmvSnd0, &QToolButton::clicked, this, &TVLSetup::cmdRmvSnd0Click);
    connect(cmdSelSnd0, &QToolButton::clicked, this, &TVLSetup::cmdSelSnd0Click);
    connect(cmdSelLangFile0, &QToolButton::clicked, this, &TVLSetup::cmdSelLangFile0Click);
    connect(cmdSave, &QPushButton::clicked, this, &TVLSetup::cmdSaveClick);

    ApplyLanguage({smlFrm});
    UseStoredSize("VLSetup_WIDTH", "VLSetup_HEIGHT");
    // The stored values load last, after ApplyLanguage.
    txtScanDone->setText(QString::fromStdString(OSInfo::ReadStr(kSection, "ScanDone_SoundFile", "")));
    txtLangFile->setText(QString::fromStdString(OSInfo::ReadStr(kSection, "LanguageFile", "")));
    // A missing key reads as 1, which shows the box checked.
    chkShowSummaryRpt->setChecked(OSInfo::ReadInt(kSection, "ShowSummaryReport", 1) != 0);
}

TVLSetup::~TVLSetup() {
    // Runs on every close, with or without Save, unlike the two paths.
    OSInfo::WriteInt(kSection, "ShowSummaryReport", chkShowSummaryRpt->isChecked() ? 1 : 0);
}

void TVLSetup::cmdRmvSnd0Click() { txtScanDone->clear(); }

QString TVLSetup::ChooseFile(const QString& filter, const QString& current) {
    FileDialogRequest request;
    request.FileName = current;
    request.Filters = {filter};
    // The dialog starts from the field's current text and offers the one filter.
    return OpenFileDialog(this, request).Path;
}

void TVLSetup::cmdSelSnd0Click() {
    const QString path = ChooseFile("Wav files (*.wav *.WAV)", txtScanDone->text());
    // An empty result leaves the field as it was.
    if (!path.isEmpty()) txtScanDone->setText(path);
}

void TVLSetup::cmdSelLangFile0Click() {
    const QString path = ChooseFile("INI files (*.ini *.INI)", txtLangFile->text());
    if (!path.isEmpty()) txtLangFile->setText(path);
}

void TVLSetup::cmdSaveClick() {
    OSInfo::WriteStr(kSection, "ScanDone_SoundFile", txtScanDone->text().toStdString());
    OSInfo::WriteStr(kSection, "LanguageFile", txtLangFile->text().toStdString());
    // The two paths are written only here, before the window closes.
    accept();
}

}  // namespace velkor::ui
