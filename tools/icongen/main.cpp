// Writes the program's icon theme (the program icon and the three document icons, PNG at every
// theme size and SVG) under the folder given, for installing.
#include "appicons.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvo_icongen <folder>\n");
        return 2;
    }
    if (!Vor_WriteKorvoIconTheme(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "korvo_icongen: the icons could not be written under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
