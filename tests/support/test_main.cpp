// Main of every test program: an application object for Qt, then the C numeric locale, as the
// program itself does.
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {
QTemporaryDir* g_tmp = nullptr;
}

namespace korvo_test {
QString freshDir(const char* name)
{
    QDir root(g_tmp->path());
    const QString n = QString::fromUtf8(name);
    QDir(root.filePath(n)).removeRecursively();
    root.mkpath(n);
    return root.filePath(n);
}

QString dataDir()
{
    return QString::fromUtf8(KORVO_TEST_DATA_DIR);
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test process gets its own settings and data folders, so that tests running side by
    // side never see (or leave behind) each other's settings.
    QTemporaryDir home;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.path() + QLatin1Char('/') + QString::fromLatin1(var);
        QDir().mkpath(dir);
        qputenv(var, QFile::encodeName(dir));
    }
    // No frame of a test starts the automatic update check: nothing in a test reaches the network
    // unless the test asks for it (and then only its own local server). Programs started by the
    // tests inherit this.
    qputenv("KORVO_NO_AUTO_UPDATE_CHECK", "1");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir tmp;
    g_tmp = &tmp;
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    g_tmp = nullptr;
    return rc;
}
