// The desktop's knowledge of the program, per user: its desktop entry, the MIME types of its
// documents and their icons, written into the user's XDG data folders so that a file manager
// knows the files and opens them with the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct CVor_DesktopFiles
{
    QString appId;            // the desktop file id without ".desktop", also the MIME package's name
    QByteArray desktopEntry;  // the entry as it goes into applications/<appId>.desktop
    QByteArray mimePackage;   // the shared-mime-info package for mime/packages/<appId>.xml
    // Writes the icon theme tree (hicolor/...) under the folder given; answers false on failure.
    std::function<bool(const QString& iconsFolder)> writeIcons;
    // The icon files (relative to the icons folder) that must be there; any one missing makes the
    // icons be written again.
    QStringList iconFiles;
};

struct CVor_DesktopRegistration
{
    QStringList written;       // the files written, relative to the data folder
    QStringList toolsRun;      // the desktop's update tools that ran
    bool ok = true;            // false when a file could not be written
};

// The user's XDG data folder ($XDG_DATA_HOME, else ~/.local/share).
QString Vor_XdgDataHome();

// Brings the user's copies up to date: a file is written only when it is missing or differs, the
// icons only when the entry or the package changed or an icon is missing. When anything was
// written, the desktop's update tools that are installed (update-mime-database,
// update-desktop-database, gtk-update-icon-cache) run over the user's folders; a tool that is
// missing, fails or hangs never fails the registration.
CVor_DesktopRegistration Vor_RegisterDesktopFiles(const CVor_DesktopFiles& files,
                                                  const QString& dataHome = Vor_XdgDataHome());

// The program's path as the Exec key of a desktop entry holds it: quoted when it has a character
// the key reserves, with the escapes of the quoting and of the string type.
QString Vor_DesktopExecArgument(const QString& program);
