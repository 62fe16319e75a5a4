// Database maintenance: clearing, backup, restore and compaction of the database file.
#include "store/maintenance.h"

#include "store/clock.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "store/servercopy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Maintenance {

namespace {

// A connection of its own to a file, closed and removed when it goes.
class SideConnection
{
public:
    SideConnection(const QString &path, bool readOnly)
        : m_name(QStringLiteral("maintenance-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~SideConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    SideConnection(const SideConnection &) = delete;
    SideConnection &operator=(const SideConnection &) = delete;

    bool isOpen() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_error;
};

// Flushes a file, or a folder's entries, to the disk.
void syncPath(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

// Copies `from` to `to` through a save file: `to` changes only once the whole copy is
// written and on the disk, and then in one step.
bool copyReplacing(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

// The header bytes that hold the seal: the database's application id.
constexpr qint64 kSealOffset = 68;

// The checksum of a file's content with the seal's own bytes taken as zero; never 0, which
// stands for no seal. Empty when the file cannot be read.
std::optional<quint32> contentSeal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < kSealOffset + 4)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray head = f.read(kSealOffset + 4);
    head.replace(kSealOffset, 4, QByteArray(4, '\0'));
    hash.addData(head);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 n; (n = f.read(buffer.data(), buffer.size())) > 0;)
        hash.addData(QByteArrayView(buffer.constData(), n));
    const QByteArray d = hash.result();
    const quint32 v = qFromBigEndian<quint32>(d.constData());
    return v == 0 ? 1u : v;
}

std::optional<quint32> storedSeal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(kSealOffset))
        return std::nullopt;
    const QByteArray b = f.read(4);
    if (b.size() != 4)
        return std::nullopt;
    return qFromBigEndian<quint32>(b.constData());
}

// Writes `value` as the file's seal, flushed to the disk. The file is closed: the engine
// reads the application id only when asked for it.
bool writeSeal(const QString &path, quint32 value, QString *error)
{
    QFile f(path);
    char b[4];
    qToBigEndian(value, b);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(kSealOffset) || f.write(b, 4) != 4 || !f.flush()) {
        *error = f.errorString();
        return false;
    }
    f.close();
    syncPath(path);
    return true;
}

bool seal(const QString &path, QString *error)
{
    const std::optional<quint32> v = contentSeal(path);
    if (!v) {
        *error = QStringLiteral("无法读取备份文件：%1").arg(path);
        return false;
    }
    return writeSeal(path, *v, error);
}

// Whether `path` lies directly in the program's folder (or the database file's).
bool inProgramFolder(const TDM1 &dm, const QString &path)
{
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    for (const QString &own : {dm.folder(), QCoreApplication::applicationDirPath(),
                               QFileInfo(dm.databasePath()).absolutePath()}) {
        const QString c = QFileInfo(own).canonicalFilePath();
        if (!c.isEmpty() && c == dir)
            return true;
    }
    return false;
}

// Renames `from` to `to`, replacing `to` in one step.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(QFile(from).filesystemFileName(), QFile(to).filesystemFileName(), ec);
    if (ec) {
        *error = QString::fromStdString(ec.message());
        return false;
    }
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

// Brings a copy of an earlier version up to this one, so it can be checked whole.
bool upgradeCopy(const QString &path, QString *error)
{
    try {
        Connection c(QStringLiteral("maintenance-upgrade-") + QUuid::createUuid().toString(QUuid::Id128));
        c.setDatabaseFile(path);
        c.connect();
        Schema::upgrade(c);
        c.disconnect();
        return true;
    } catch (const DbError &e) {
        *error = e.message();
        return false;
    }
}

// Removes a work file and whatever journal the engine left beside it.
void removeWorkFiles(const QString &work)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QFileInfo fi(work + suffix);
        if (fi.isFile() || fi.isSymLink())
            QFile::remove(work + suffix);
    }
}

// Writes a consistent copy of the database file `from` to `work` with the engine's own
// copy, flushed to the disk. A work file left from an earlier attempt is removed first.
bool vacuumInto(const QString &from, const QString &work, QString *error)
{
    removeWorkFiles(work);
    const QFileInfo workInfo(work);
    if (workInfo.exists() || workInfo.isSymLink()) {
        *error = QStringLiteral("无法删除临时文件：%1").arg(work);
        return false;
    }
    {
        SideConnection c(from, true);
        if (!c.isOpen()) {
            *error = c.error();
        } else {
            QSqlQuery q(c.database());
            if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
                *error = q.lastError().text();
            } else {
                q.addBindValue(work);
                if (!q.exec())
                    *error = q.lastError().text();
            }
        }
    }
    if (!error->isEmpty()) {
        removeWorkFiles(work);
        return false;
    }
    // The engine does not flush the copy it writes; it must be whole on the disk before it
    // is trusted.
    syncPath(work);
    return true;
}

// Writes a consistent copy of the shop's data to the database file `work`: the engine's own
// copy of the file, or every row of the server.
bool writeCopy(TDM1 &dm, const QString &work, QString *error)
{
    if (!dm.onServer())
        return vacuumInto(dm.databasePath(), work, error);
    removeWorkFiles(work);
    try {
        if (!dm.ADOC1->connected())
            dm.ADOC1->connect();
        ServerCopy::toFile(*dm.ADOC1, work);
        syncPath(work);
        return true;
    } catch (const DbError &e) {
        *error = e.message();
        removeWorkFiles(work);
        return false;
    }
}

void reconnect(TDM1 &dm, Outcome &o)
{
    try {
        dm.start();
        o.reconnected = true;
    } catch (const DbError &e) {
        o.reconnectError = e.message();
    }
}

} // namespace

QString backupFolder(const TDM1 &dm)
{
    return QDir(dm.folder()).filePath(QStringLiteral("数据备份库"));
}

QString proposedBackupName(const QDate &day)
{
    return QStringLiteral("XKR") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString proposedBackupPath(const TDM1 &dm)
{
    return QDir(backupFolder(dm)).filePath(proposedBackupName(Clock::today()));
}

QString withBackupSuffix(const QString &name)
{
    return name.contains(QStringLiteral(".bak")) ? name : name + QStringLiteral(".bak");
}

bool isKestreloDatabase(const QString &path, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("找不到文件：%1").arg(path));
    SideConnection c(path, true);
    if (!c.isOpen())
        return refuse(c.error());
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return refuse(q.lastError().text());
    const int version = q.value(0).toInt();
    if (version <= 0 || version > Schema::Version)
        return refuse(QStringLiteral("不是本软件的数据库文件"));
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return refuse(q.lastError().text());
    QSet<QString> tables;
    while (q.next())
        tables.insert(q.value(0).toString().toLower());
    // The tables its own layout had; an older backup gets the later ones when it is upgraded.
    for (const QString &t : Schema::tableNames(version)) {
        if (!tables.contains(t.toLower()))
            return refuse(QStringLiteral("数据库文件缺少数据表：%1").arg(t));
    }
    // Every column its own version had; a restore upgrades its copy and checks it again at
    // this version.
    for (const QString &t : Schema::tableNames(version)) {
        if (!q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t)))
            return refuse(q.lastError().text());
        QSet<QString> columns;
        while (q.next())
            columns.insert(q.value(0).toString().toLower());
        // An older backup lacks only what later layouts added; connecting upgrades it.
        for (const QString &col : Schema::columnNames(t, version)) {
            if (!columns.contains(col.toLower()))
                return refuse(QStringLiteral("数据表%1缺少字段：%2").arg(t, col));
        }
    }
    // A damaged page anywhere makes the file useless as the shop's database.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
        return refuse(q.lastError().text());
    if (q.value(0).toString() != QLatin1String("ok"))
        return refuse(QStringLiteral("数据库文件已损坏：%1").arg(q.value(0).toString()));
    // The data module cannot start without the shop's row.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM danwei")) || !q.next())
        return refuse(q.lastError().text());
    if (q.value(0).toInt() == 0)
        return refuse(QStringLiteral("店铺信息表为空"));
    return true;
}

Target backupTarget(const TDM1 &dm, const QString &target, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return Target::Refused;
    };
    const QString to = QDir::fromNativeSeparators(target);
    const QFileInfo fi(to);
    if (!fi.exists() && !fi.isSymLink())
        return Target::Free;
    if (fi.isDir())
        return refuse(QStringLiteral("备份文件名是一个文件夹：%1").arg(to));
    // The program's own files (the database, the programs beside it) are never replaced.
    if (inProgramFolder(dm, to))
        return refuse(QStringLiteral("不能覆盖程序文件夹中的文件：%1").arg(to));
    if (fi.isSymLink() || !isKestreloDatabase(to))
        return refuse(QStringLiteral("文件已存在，且不是本软件的备份文件，不能覆盖：%1").arg(to));
    return Target::ReplacesBackup;
}

Seal sealOf(const QString &path)
{
    const std::optional<quint32> stored = storedSeal(path);
    if (!stored || *stored == 0)
        return Seal::Unsealed;
    const std::optional<quint32> now = contentSeal(path);
    return now && *now == *stored ? Seal::Sound : Seal::Broken;
}

Outcome backup(TDM1 &dm, const QString &target, bool doReconnect, bool replaceAgreed)
{
    Outcome o;
    // The file is copied closed; a server is read while the tills go on selling.
    if (!dm.onServer())
        dm.ADOC1->disconnect();
    const QString to = QDir::fromNativeSeparators(target);
    const QString folder = QFileInfo(to).absolutePath();
    // The program's own backup folder is made when missing; a folder the user typed is not.
    if (QDir::cleanPath(folder) == QDir::cleanPath(backupFolder(dm)) && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
    const Target where = backupTarget(dm, to, &o.error);
    if (where == Target::Refused) {
        // o.error says why
    } else if (where == Target::ReplacesBackup && !replaceAgreed) {
        o.error = QStringLiteral("备份文件已存在：%1").arg(to);
    } else if (!QFileInfo(folder).isDir()) {
        o.error = QStringLiteral("找不到文件夹：%1").arg(folder);
    } else {
        // The copy is written beside its target, checked and sealed before it takes the name.
        const QString work = to + QStringLiteral(".tmp");
        if (writeCopy(dm, work, &o.error)) {
            if (isKestreloDatabase(work, &o.error) && seal(work, &o.error))
                o.done = replaceFile(work, to, &o.error);
            if (!o.done)
                removeWorkFiles(work);
        }
    }
    if (doReconnect)
        reconnect(dm, o);
    else
        dm.ADOC1->disconnect();
    return o;
}

QString keptBeforeRestorePath(const TDM1 &dm, const QDateTime &when)
{
    return QDir(backupFolder(dm))
        .filePath(QStringLiteral("恢复前自动保留") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                  QStringLiteral(".bak"));
}

Outcome restore(TDM1 &dm, const QString &source, bool unsealedAgreed)
{
    Outcome o;
    const QString from = QDir::fromNativeSeparators(source);
    switch (QFileInfo(from).isFile() ? sealOf(from) : Seal::Sound) {
    case Seal::Broken:
        o.error = QStringLiteral("备份文件不完整或已损坏（校验不符），不能恢复：%1").arg(from);
        reconnect(dm, o);
        return o;
    case Seal::Unsealed:
        if (!unsealedAgreed) {
            o.error = QStringLiteral("备份文件没有校验码，不能确认它是完整的：%1").arg(from);
            reconnect(dm, o);
            return o;
        }
        break;
    case Seal::Sound:
        break;
    }
    if (!dm.onServer())
        dm.ADOC1->disconnect();
    // The chosen file is copied beside the database and the copy is what gets checked and
    // installed: what was checked is what goes in.
    const QString work = dm.databasePath() + QStringLiteral(".restore");
    removeWorkFiles(work);
    // The installed file carries no seal: a seal is a backup's, and a copy of the live file
    // made by hand later must not look broken.
    if (isKestreloDatabase(from, &o.error) && copyReplacing(from, work, &o.error) && upgradeCopy(work, &o.error) &&
        isKestreloDatabase(work, &o.error) && writeSeal(work, 0, &o.error)) {
        // The live file is kept first, so that a wrong choice can be undone.
        QDir().mkpath(backupFolder(dm));
        QString kept = keptBeforeRestorePath(dm, Clock::now());
        for (int i = 2; QFileInfo::exists(kept); ++i)
            kept = keptBeforeRestorePath(dm, Clock::now())
                       .replace(QStringLiteral(".bak"), QStringLiteral("_%1.bak").arg(i));
        if (!dm.onServer()) {
            if (copyReplacing(dm.databasePath(), kept, &o.error) && seal(kept, &o.error))
                o.done = replaceFile(work, dm.databasePath(), &o.error);
        } else if (writeCopy(dm, kept, &o.error) && seal(kept, &o.error)) {
            // Every row at once, under the lock the tills write under.
            try {
                ServerCopy::fromFile(*dm.ADOC1, work);
                o.done = true;
            } catch (const DbError &e) {
                o.error = e.message();
            }
        }
    }
    removeWorkFiles(work);
    reconnect(dm, o);
    return o;
}

QString compactWorkFile(const TDM1 &dm)
{
    return dm.databasePath() + QStringLiteral(".tmp");
}

Outcome compact(TDM1 &dm)
{
    Outcome o;
    if (dm.onServer()) {
        // The server rewrites its tables without the space deleted rows left.
        try {
            if (!dm.ADOC1->connected())
                dm.ADOC1->connect();
            dm.ADOC1->exec(QStringLiteral("VACUUM (FULL, ANALYZE)"));
            o.done = true;
        } catch (const DbError &e) {
            o.error = e.message();
        }
        reconnect(dm, o);
        return o;
    }
    dm.ADOC1->disconnect();
    const QString work = compactWorkFile(dm);
    if (vacuumInto(dm.databasePath(), work, &o.error) && isKestreloDatabase(work, &o.error))
        o.done = replaceFile(work, dm.databasePath(), &o.error);
    if (!o.done)
        removeWorkFiles(work);
    reconnect(dm, o);
    return o;
}

} // namespace Maintenance
