/*
 * Builds the application icon at several sizes from an SVG in the compiled-in resources,
 * registering them first.
 */
#include "qt/AppResources.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

void InitAppResources()
{
    static bool done = false;
    if (!done) {
        // Resources in a static library can be dropped at link time unless they are registered
        // explicitly.
        Q_INIT_RESOURCE(ravel_tool);
        done = true;
    }
}

QIcon AppIcon()
{
    InitAppResources();
    // Rendered here rather than through an image plugin, which a deployment may lack.
    QSvgRenderer renderer(QStringLiteral(":/ravel_tool.svg"));
    QIcon icon;
    // A null icon results when the SVG cannot be loaded.
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
