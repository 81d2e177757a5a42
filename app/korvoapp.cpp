#include "korvoapp.h"

#include "SetrixDialogs.h"
#include "exvardlg.h"
#include "editrecord.h"
#include "qtprompts.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <clocale>

int korvoRun(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Message boxes, questions and file dialogs of the program are Qt dialogs.
    static CVor_QtPromptHandler prompts;
    Vor_SetPromptHandler(&prompts);
    // The setting dialogs behind Setrix's Info_ openers and the dialogs of the tables' operations.
    Setrix_InstallDialogs();
    Vor_InstallTableDialogs();
    // Numbers in files and texts never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("维格算料"));
    QApplication::setApplicationName(QStringLiteral("维格算料表"));

    // The table library reads the remembered cell entries of the last run.
    Vor_TabrixStart();

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("维格算料表"));
    frame.resize(1024, 768);
    frame.show();

    // For smoke runs: KORVO_QUIT_AFTER_MS closes the frame after the given time.
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("KORVO_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &frame, &QMainWindow::close);
    const int rc = app.exec();
    // ... and keeps this run's for the next one.
    if (!Vor_TabrixEnd())
        qWarning("The remembered cell entries could not be saved.");
    return rc;
}
