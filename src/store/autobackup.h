#pragma once
// Automatic backups: when one is due, the checked copy in the backup folder (and a second
// folder such as a USB disk), its test restore into a scratch file, the rotation of old
// copies and the last success and failure kept in the shop's row.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDM1;

namespace AutoBackup {

// How many copies the rotation keeps: the newest of each of the last `daily` days, of the
// last `weekly` weeks and of the last `monthly` months.
struct Keep
{
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};
// "7,4,12"; an empty or unreadable text is the default.
Keep parseKeep(const QString &text, bool *ok = nullptr);
QString keepText(const Keep &k);

// The shop row's settings and record (danwei.zdbf, bfjg, bfml2, bfbl, bfcg, bfsb).
struct Settings
{
    bool on = true;     // empty means on
    int everyHours = 0; // 0: none while the program is open
    QString secondFolder;
    Keep keep;
    QDateTime lastSuccess; // invalid: never
    QDateTime lastFailure; // invalid: never
    QString failureReason;
};
// Read straight from the database (not from a dataset that may be stale).
Settings read(TDM1 &dm);
// "yyyy-MM-dd hh:mm:ss" as the row keeps times.
QString timeText(const QDateTime &t);

// Whether the last try failed: a failure no later success followed.
bool lastTryFailed(const Settings &s);
// Due at start-up: on, and no success yet today.
bool dueAtStart(const Settings &s, const QDateTime &now);
// Due while open: on, every N hours, N hours after the last try (success or failure: a
// failing disk is not tried every minute).
bool dueByInterval(const Settings &s, const QDateTime &now);

// Whether this till has a sale being rung up: slip lines not yet saved. The copy waits.
bool saleUnderWay(TDM1 &dm);

// The status line: "最近一次成功备份：yyyy-MM-dd hh:mm" (or "从未备份"), with the last
// failure's reason when the last try failed. `warn` when the last success is older than two
// days, there was none, or the last try failed.
QString statusText(const Settings &s, const QDateTime &now, bool *warn = nullptr);

// "自动备份yyyyMMdd_HHmmss.bak"; only files so named are rotated (the user's own backups and
// the copies kept before a restore are never deleted).
QString fileName(const QDateTime &when);
// The time in an automatic backup's name; invalid for any other name.
QDateTime timeOf(const QString &fileName);

struct Copy
{
    QString name;
    QDateTime when;
};
// Which copies the rotation deletes: walking from the newest, a copy is kept when it is the
// first seen of its day (up to keep.daily days), of its week (ISO week, up to keep.weekly) or
// of its month (up to keep.monthly); the rest go. The newest copy is always kept.
QStringList toDelete(QList<Copy> copies, const Keep &keep);
// The automatic backups in `folder`, by their names.
QList<Copy> copiesIn(const QString &folder);

// Whether `path` restores: its seal is sound, and a scratch copy of it opens, upgrades to
// this version and passes the full check. `why` says what failed.
bool testRestore(const QString &path, QString *why);

struct Result
{
    bool done = false;   // the main copy made and test-restored
    QString path;        // the main copy
    QString error;       // why the main copy failed
    QString secondError; // why the second folder failed (the main copy may still be good)
    QStringList deleted; // copies the rotation removed
    bool ok() const { return done && secondError.isEmpty(); }
    // One line for the status bar or a message.
    QString summary() const;
};

// Makes an automatic backup now: the same checked copy as a backup from the menu
// (Maintenance::backup), test-restored; a copy that fails the test is removed and never
// counts. Then the second folder (present, with room, copied and checked) and the rotation
// in both folders. The success or failure goes into the shop's row. `reconnect` as in
// Maintenance::backup: false at quit.
Result run(TDM1 &dm, const QDateTime &now, bool reconnect = true);

// A backup made from the backup window (the same checked copy) is a success too: the shop's
// row records it as the last one.
void recordSuccess(TDM1 &dm, const QDateTime &now);

// Tests stand a probe in for the free space of a folder (bytes; -1: unknown).
void setSpaceProbe(std::function<qint64(const QString &)> probe);

} // namespace AutoBackup
