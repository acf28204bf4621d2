// Writes the application icon into a hicolor icon theme folder:
// OUTPUT_DIR/<n>x<n>/apps/NAME.png for every size desktops ask for.
#include "GlobeIcon.h"

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    // Exactly three arguments are required; exit code 2 marks a usage error and 1 a read or write
    // failure.
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon EARTH_MAP OUTPUT_DIR NAME\n");
        return 2;
    }
    // A null image means Qt could not read or decode the map file.
    const QImage earth(QString::fromLocal8Bit(argv[1]));
    if (earth.isNull()) {
        std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir theme(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (const int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path =
            theme.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        // mkpath creates the size folder and its apps subfolder first; the first failure stops the
        // run, and sizes already written are left in place.
        if (!theme.mkpath(folder) || !terrabo::icon::globeIcon(earth, size).save(path, "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
