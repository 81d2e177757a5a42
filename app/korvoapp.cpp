#include "korvoapp.h"

#include "SetrixDialogs.h"
#include "appnames.h"
#include "editrecord.h"
#include "exvardlg.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "kurvel.h"
#include "qtprompts.h"
#include "singleinstance.h"
#include "update/updatejob.h"
#include "home/homehost.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>

int korvoRun(int argc, char** argv)
{
    // The home page's scheme and the browser engine's settings come before the application object.
    Vor_PrepareHomePage();
    QApplication app(argc, argv);
    // Numbers in files and texts never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(korvoRegistryKey());
    QApplication::setApplicationName(korvoAppTitle());

    // The files of the command line (options are Qt's and were taken by the application).
    QStringList files = QApplication::arguments().mid(1);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& a) { return a.startsWith(QLatin1Char('-')); }),
                files.end());

    // One instance per user: a later start hands its files to the running one and ends.
    CVor_SingleInstance instance(QString::fromUtf16(KORVO_INSTANCE_NAME));
    if (instance.start(files) == CVor_SingleInstance::Forwarded)
        return 0;

    // Message boxes, questions and file dialogs of the program are Qt dialogs.
    static CVor_QtPromptHandler prompts;
    Vor_SetPromptHandler(&prompts);
    // The setting dialogs behind Setrix's Info_ openers and the dialogs of the tables' operations.
    Setrix_InstallDialogs();
    Vor_InstallTableDialogs();

    // The table library reads the remembered cell entries of the last run.
    Vor_TabrixStart();
    // The table views pick shapes through the shape library's pickers.
    Kurvel_InstallPickers();

    CMykorvoApp theApp;
    if (!theApp.InitInstance(files))
        return 1;
    QObject::connect(&instance, &CVor_SingleInstance::filesReceived, &app,
                     [&theApp](const QStringList& paths) { theApp.openFromShell(paths); });

    // For smoke runs: KORVO_QUIT_AFTER_MS closes the frame after the given time.
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("KORVO_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, theApp.mainFrame(), &QWidget::close);
    const int rc = app.exec();
    theApp.ExitInstance();
    // ... and keeps this run's for the next one.
    if (!Vor_TabrixEnd())
        qWarning("The remembered cell entries could not be saved.");
    Vor_SetPromptHandler(nullptr);
    // The frame cancelled its fetches when it closed; their workers end within moments. One that
    // does not is left behind with the process rather than torn down under its feet.
    if (!UpdateCheck::waitForWorkers(5000)) {
        qWarning("A network worker did not end; the program ends without waiting for it.");
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
