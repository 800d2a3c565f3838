// A style plugin that tells on stderr when a program creates its style. The tests name it through
// QT_PLUGIN_PATH and QT_STYLE_OVERRIDE, as any user could, to see which runs load it.
#include <QStyleFactory>
#include <QStylePlugin>

#include <unistd.h>

#include <cstdio>

class TestStylePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "TestStyle.json")

public:
    QStyle* create(const QString&) override {
        std::fprintf(stderr, "velkor test style created by uid %d\n", static_cast<int>(::geteuid()));
        return QStyleFactory::create(QStringLiteral("Fusion"));
    }
};

#include "TestStyle.moc"
