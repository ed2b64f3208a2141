#include "pictures.h"

#include <QFile>

// Registers the resources of this library: a static library's resources are not registered by
// themselves, and the call makes the linker keep them. Q_INIT_RESOURCE works only outside any
// namespace, hence a static function rather than one in an unnamed namespace.
static void register_resources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

QIcon load_picture(const std::string& name)
{
    register_resources();
    const QString base = QStringLiteral(":/pictures/") + QString::fromStdString(name);
    QIcon picture;
    // Up to 64 px, twice the title bar's size; docks and menus take larger icons from the
    // icon theme. Each image is decoded when added, so larger ones would only slow start-up.
    for (int size : { 16, 32, 48, 64 }) {
        const QString file = base + QStringLiteral("-%1.png").arg(size);
        if (QFile::exists(file))
            picture.addFile(file, QSize(size, size));
    }
    return picture;
}
