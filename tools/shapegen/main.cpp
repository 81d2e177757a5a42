// Writes the system shape library from the definitions: korvo_shapegen <library file>.
#include "shapedefs.h"

#include "codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

// Exits with 2 on a wrong argument count, 1 when the library cannot be written and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvo_shapegen <library file>\n");
        return 2;
    }
    // The absolute path gives the parent folder even for a bare file name, so it can be created
    // first.
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!shapegen::writeSystemLibrary(Vor_FromQString(target))) {
        std::fprintf(stderr, "korvo_shapegen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
