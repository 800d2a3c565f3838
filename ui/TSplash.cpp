#include "ui/TSplash.h"

#include "drive/OSInfo.h"
#include "ui/SplashPicture.h"
#include "ui/common/TUrlLabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace velkor::ui {
namespace {

constexpr char kContactUrl[] = "https://velkor.org/";

// A label that runs an action when it is clicked.
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick_) onClick_();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

TSplash::TSplash(QWidget* owner) : Form(QStringLiteral("TSplash"), QStringLiteral("Splash"), owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(399, 270);
    // Without a frame it has no caption for a screen reader to read.
    setAccessibleName(QStringLiteral("About Velkor"));

    auto label = [this](const QString& name, const QString& text, QRect geometry, std::function<void()> onClick) {
        QLabel* l = onClick ? new ClickLabel(this, std::move(onClick)) : new QLabel(this);
        AddComponent(l, name);
        l->setText(text);
        l->setGeometry(geometry);
        return l;
    };
    Image1 = label(QStringLiteral("Image1"), QString(), QRect(0, 0, 400, 270), [this] { Image1Click(); });
    Image1->setPixmap(SplashPicture());

    const QString light = QStringLiteral("color: #d8e0f4; background: transparent;");
    Label1 = label(QStringLiteral("Label1"),
                   QStringLiteral("Free software, tied to no company or organisation, given without warranty."),
                   QRect(24, 168, 214, 48), [this] { Label1Click(); });
    Label1->setWordWrap(true);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("For Linux"), QRect(24, 134, 200, 16),
                   [this] { Label2Click(); });
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Use it at your own risk."),
                   QRect(24, 214, 214, 16), nullptr);
    // The version without a prefix, from an OSInfo of its own.
    QString version;
    {
        const OSInfo info;
        version = QString::fromStdString(info.GetFileVersion());
    }
    lblVer = label(QStringLiteral("lblVer"), version, QRect(24, 152, 200, 16), [this] { lblVerClick(); });
    // The one control the keyboard reaches: it has the focus when the window opens.
    suiURLLabel1 = AddComponent(new TUrlLabel(QStringLiteral("velkor.org"), QUrl(QLatin1String(kContactUrl)), this,
                                              QColor(0x8f, 0xb8, 0xff)),
                                QStringLiteral("suiURLLabel1"));
    suiURLLabel1->setGeometry(24, 230, 120, 16);
    for (QLabel* l : {Label1, Label2, Label3, lblVer}) l->setStyleSheet(light);

    Timer1 = AddComponent(new QTimer(this), QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Centred on the screen, not on the (still hidden) owner.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace velkor::ui
