#pragma once
// The shop's folder: the database, backups, exports, templates and help. Beside the program
// when the program's folder can be written (a build folder, a copy on a USB stick); in the
// user's data folder when the program is installed.

#include <QString>

namespace ShopFolder {

// The file an installed program's folder holds; the package puts it there.
inline const QString InstalledMarker = QStringLiteral("kestrelo-installed");

// Whether the program runs installed: its folder holds the marker, or cannot be written.
bool isInstalled(const QString &programFolder);
// The per-user data folder: the desktop's data home ($XDG_DATA_HOME, else ~/.local/share)
// followed by "kestrelo".
QString userDataFolder();

struct Prepared
{
    QString folder;       // where the shop's data is
    bool created = false; // a new database was made there now
    QString error;        // the folder or its database could not be made
};
// Makes `folder` a shop's folder: the folders for backups and templates, the templates and
// help documents copied from the program's folder where missing, and a new database when the
// folder is new (or empty). What is already there is kept; a database missing from a folder
// in use is left for the start-up to report.
Prepared prepare(const QString &folder, const QString &programFolder);

// Where this program keeps the shop's data: the program's own folder, or (installed) the
// user's data folder, prepared.
Prepared choose(const QString &programFolder);

// What the shop owner reads after a new database was made in the data folder.
QString firstStartText(const Prepared &p);

} // namespace ShopFolder
