/*
 * Builds a fixed set of widgets: a sunken frame holding six link labels and a bold thanks line,
 * with an OK button below that closes the window through accept. Texts pass through the form
 * language table applied at the end.
 */
#include "ui/tools/TThanks.h"

#include <QFrame>
#include <QPushButton>

#include "lang/TsmlFormLangRes.h"

namespace velkor::ui {

TThanks::TThanks(QWidget* owner) : ToolWindow("TThanks", "Thanks", owner) {
    setWindowTitle("Many thanks to ...");
    resize(305, 181);
    setMinimumSize(305, 181);
    Bevel1 = AddComponent(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 289, 120);
    // Each entry names the member that receives its label, its text and its link.
    const struct {
        TUrlLabel** label;
        const char* text;
        const char* url;
    } links[] = {
        {&suiURLLabel1, "The Qt Project", "https://www.qt.io/"},
        {&suiURLLabel2, "QCustomPlot", "https://www.qcustomplot.com/"},
        {&suiURLLabel3, "Linux SCSI generic", "https://sg.danny.cz/sg/"},
        {&suiURLLabel4, "The Debian Project", "https://www.debian.org/"},
        {&suiURLLabel5, "CMake", "https://cmake.org/"},
        {&suiURLLabel6, "GoogleTest", "https://github.com/google/googletest"},
    };
    int i = 0;
    for (const auto& link : links) {
        *link.label = AddComponent(new TUrlLabel(link.text, QUrl(link.url), this), QStringLiteral("suiURLLabel%1").arg(i + 1));
        (*link.label)->setGeometry(20 + (i % 2) * 140, 18 + (i / 2) * 22, 136, 18);
        ++i;
    }
    TeAdvancedLabel1 = AddComponent(new QLabel("Thank You !", this), "TeAdvancedLabel1");
    // The thanks line spans y 92-120. It sits below the last row of links, which ends at 80, and
    // inside the frame, which ends at 128.
    TeAdvancedLabel1->setGeometry(8, 92, 289, 28);
    TeAdvancedLabel1->setAlignment(Qt::AlignCenter);
    QFont bold = TeAdvancedLabel1->font();
    bold.setBold(true);
    bold.setPointSize(12);
    TeAdvancedLabel1->setFont(bold);
    TeAdvancedLabel1->setStyleSheet("color: navy");
    cmdOK = AddComponent(new QPushButton("OK", this), "cmdOK");
    cmdOK->setGeometry(114, 144, 77, 25);
    smlFrm = MakeFormLanguage();
    // OK has the focus when the window opens; Tab goes on to the links.
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &TThanks::cmdOKClick);
    ApplyLanguage({smlFrm});
}

}  // namespace velkor::ui
