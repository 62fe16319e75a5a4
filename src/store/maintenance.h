#pragma once
// Database maintenance: backup copies of the database, restoring it from a copy and
// compacting it (clearing groups of data is the shop's rule: shop/clearing.h). On a server a backup is a database file too (every row of
// the server), a restore puts a file's rows in place of the server's, and compaction is the
// server's own.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TDM1;

namespace Maintenance {

// The backup folder "数据备份库" in the program's folder.
QString backupFolder(const TDM1 &dm);
// "XKR" + the day as yyyyMMdd + ".bak".
QString proposedBackupName(const QDate &day);
// The proposed name for today, in the backup folder.
QString proposedBackupPath(const TDM1 &dm);
// A chosen backup name gets ".bak" unless it already holds ".bak" somewhere.
QString withBackupSuffix(const QString &name);

// What a backup, restore or compaction did. `done` is the file work; `reconnected` says
// whether the data module was started again afterwards (with `reconnectError` when that
// was asked for and failed).
struct Outcome
{
    bool done = false;
    QString error;
    bool reconnected = false;
    QString reconnectError;
};

// Whether `path` is a sound Kestrelo database this program can open: an SQLite file whose
// layout version it knows (not newer than its own), which holds every table with every
// column, passes the engine's integrity check and has the shop's row. Opens it read-only.
bool isKestreloDatabase(const QString &path, QString *why = nullptr);

// Where a backup may be written. A new file is Free; an existing file may be replaced only
// when it is itself a backup of this program outside the program's own folder, and only
// after the user agreed (ReplacesBackup). Anything else is Refused with the reason.
enum class Target { Free, ReplacesBackup, Refused };
Target backupTarget(const TDM1 &dm, const QString &target, QString *why = nullptr);

// Closes the connection and writes a consistent copy of the database to `target` with the
// engine's own copy; the copy is checked like a restore candidate, sealed with the checksum
// of its content, and takes the name only then. A target backupTarget() refuses is refused,
// and an existing backup is replaced only when `replaceAgreed`. The backup folder itself is
// created when missing; any other missing folder is a failure. Starts the data module again
// when `reconnect`.
Outcome backup(TDM1 &dm, const QString &target, bool reconnect = true, bool replaceAgreed = false);

// A backup carries a checksum of its content in its file header (the database's application
// id, which nothing else uses): Sound when it matches, Broken when it does not (a cut or
// altered file), Unsealed for a file without one (a backup of an older version, or a copy of
// the database file made by hand).
enum class Seal { Sound, Broken, Unsealed };
Seal sealOf(const QString &path);

// Closes the connection and puts a copy of `source` in place of the database file, after
// checking the copy fully (see isKestreloDatabase). The live file is first kept in the backup
// folder under keptBeforeRestorePath(); the database file is replaced in one step, so a
// refused or failed restore leaves it as it was. A Broken backup is refused; an Unsealed one
// only when `unsealedAgreed` (the user was asked). Always starts the data module again.
Outcome restore(TDM1 &dm, const QString &source, bool unsealedAgreed = false);
// "恢复前自动保留yyyyMMdd_HHmmss.bak" in the backup folder.
QString keptBeforeRestorePath(const TDM1 &dm, const QDateTime &when);

// The work file of a compaction: the database file's name followed by ".tmp".
QString compactWorkFile(const TDM1 &dm);
// Closes the connection, writes a compacted copy of the database to the work file and
// puts it in place of the database file only when that succeeded and the copy checks out.
// The work file and its journals are removed after any failure. Starts the data module
// again afterwards.
Outcome compact(TDM1 &dm);

} // namespace Maintenance
