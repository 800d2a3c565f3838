#include "ui/TSplash.h"

#include "drive/OSInfo.h"
#include "ui/common/Desktop.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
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

// The splash picture: a disc over a dark gradient with the program's name.
QPixmap SplashPicture() {
    QPixmap picture(400, 270);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(20, 34, 68));
    sky.setColorAt(1, QColor(6, 10, 24));
    p.fillRect(picture.rect(), sky);

    const QPointF centre(300, 120);
    QRadialGradient disc(centre, 95);
    disc.setColorAt(0.0, QColor(235, 240, 250));
    disc.setColorAt(0.45, QColor(170, 200, 235));
    disc.setColorAt(0.7, QColor(210, 170, 230));
    disc.setColorAt(1.0, QColor(120, 150, 200));
    p.setPen(QPen(QColor(200, 210, 230), 1));
    p.setBrush(disc);
    p.drawEllipse(centre, 95, 95);
    p.setBrush(QColor(20, 34, 68));
    p.drawEllipse(centre, 14, 14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawEllipse(centre, 32, 32);

    p.setPen(QColor(240, 244, 255));
    QFont title(QStringLiteral("Tahoma"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(20, 40, 220, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velkor"));
    QFont sub(QStringLiteral("Tahoma"), 10);
    p.setFont(sub);
    p.setPen(QColor(170, 190, 230));
    p.drawText(QRect(22, 96, 220, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CD/DVD drive and disc tests"));
    return picture;
}

}  // namespace

TSplash::TSplash(QWidget* owner) : Form(QStringLiteral("TSplash"), QStringLiteral("Splash"), owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(399, 270);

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
                   QStringLiteral("This program is free software. It is not tied to any\n"
                                  "company or organisation, and is given without warranty."),
                   QRect(20, 190, 370, 32), [this] { Label1Click(); });
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("For Linux"), QRect(22, 124, 200, 16),
                   [this] { Label2Click(); });
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Use it at your own risk with discs you can spare."),
                   QRect(20, 224, 370, 16), nullptr);
    // The version without a prefix, from an OSInfo of its own.
    QString version;
    {
        const OSInfo info;
        version = QString::fromStdString(info.GetFileVersion());
    }
    lblVer = label(QStringLiteral("lblVer"), version, QRect(22, 142, 200, 16), [this] { lblVerClick(); });
    suiURLLabel1 = label(QStringLiteral("suiURLLabel1"),
                         QStringLiteral("<a href=\"%1\" style=\"color:#8fb8ff\">velkor.org</a>").arg(QLatin1String(kContactUrl)),
                         QRect(20, 246, 200, 16), nullptr);
    suiURLLabel1->setTextFormat(Qt::RichText);
    suiURLLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(suiURLLabel1, &QLabel::linkActivated, this, [](const QString& url) { CurrentDesktop().OpenUrl(QUrl(url)); });
    for (QLabel* l : {Label1, Label2, Label3, lblVer, suiURLLabel1}) l->setStyleSheet(light);

    Timer1 = AddComponent(new QTimer(this), QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Centred on the screen, not on the (still hidden) owner.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace velkor::ui
