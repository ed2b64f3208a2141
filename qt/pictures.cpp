#include "pictures.h"

#include <algorithm> // std::min_element

#include <QImageReader>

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
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        const QString file = base + QStringLiteral("-%1.png").arg(size);
        if (QImageReader(file).canRead())
            picture.addFile(file, QSize(size, size));
    }
    // Added last, so that the icon keeps its pixmap engine and the drawings stay as they are.
    if (QImageReader::supportedImageFormats().contains("svg"))
        picture.addFile(base + QStringLiteral(".svg"));
    return picture;
}

QSize picture_size(const QIcon& picture)
{
    const QList<QSize> sizes = picture.availableSizes();
    if (sizes.isEmpty())
        return {};
    return *std::min_element(sizes.begin(), sizes.end(),
        [](QSize a, QSize b) { return a.width() * a.height() < b.width() * b.height(); });
}
