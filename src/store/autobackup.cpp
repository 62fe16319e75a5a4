// Automatic backups: due times, the checked and test-restored copy, the second folder, the
// rotation and the record in the shop's row.
#include "store/autobackup.h"

#include "store/connection.h"
#include "store/datamodule.h"
#include "store/maintenance.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

namespace AutoBackup {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kPrefix = QStringLiteral("自动备份");

std::function<qint64(const QString &)> &spaceProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

qint64 freeSpace(const QString &folder)
{
    if (spaceProbe())
        return spaceProbe()(folder);
    QStorageInfo s(folder);
    return s.isValid() ? s.bytesAvailable() : -1;
}

// Copies the main copy into the second folder: a work file first, checked, then the name.
QString copyToSecond(const QString &from, const QString &folder)
{
    const QFileInfo dir(folder);
    if (!dir.exists() || !dir.isDir())
        return QStringLiteral("找不到第二备份文件夹（U盘未插入？）：%1").arg(QDir::toNativeSeparators(folder));
    if (!dir.isWritable())
        return QStringLiteral("第二备份文件夹不能写入：%1").arg(QDir::toNativeSeparators(folder));
    const qint64 size = QFileInfo(from).size();
    // Room for the copy and a margin, so the disk is not left full to the last byte.
    const qint64 room = freeSpace(folder);
    if (room >= 0 && room < size + size / 10 + 1024 * 1024)
        return QStringLiteral("第二备份文件夹空间不足：%1").arg(QDir::toNativeSeparators(folder));
    const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
    const QString work = to + QStringLiteral(".tmp");
    QFile::remove(work);
    if (!QFile::copy(from, work)) {
        QFile::remove(work);
        return QStringLiteral("不能复制到第二备份文件夹：%1").arg(QDir::toNativeSeparators(folder));
    }
    if (Maintenance::sealOf(work) != Maintenance::Seal::Sound) {
        QFile::remove(work);
        return QStringLiteral("复制到第二备份文件夹的文件校验不符：%1").arg(QDir::toNativeSeparators(folder));
    }
    QFile::remove(to);
    if (!QFile::rename(work, to)) {
        QFile::remove(work);
        return QStringLiteral("不能写入第二备份文件夹：%1").arg(QDir::toNativeSeparators(folder));
    }
    return QString();
}

QStringList rotate(const QString &folder, const Keep &keep)
{
    QStringList removed;
    for (const QString &name : toDelete(copiesIn(folder), keep)) {
        if (QFile::remove(QDir(folder).filePath(name)))
            removed << QDir(folder).filePath(name);
    }
    return removed;
}

void record(TDM1 &dm, const Result &r, const QDateTime &now)
{
    const bool wasConnected = dm.ADOC1->connected();
    try {
        dm.ADOC1->ensureConnected();
        if (r.done)
            dm.ADOC1->exec(QStringLiteral("update danwei set bfcg=:t"), {{QStringLiteral("t"), timeText(now)}});
        const QString why = r.done ? r.secondError : r.error;
        if (!why.isEmpty())
            dm.ADOC1->exec(QStringLiteral("update danwei set bfsb=:t"),
                           {{QStringLiteral("t"), timeText(now) + QLatin1Char(' ') + why}});
        // The shop row the screens read shows the new record.
        if (dm.ATdanwei1->active()) {
            dm.ATdanwei1->close();
            dm.ATdanwei1->open();
        }
    } catch (const DbError &) {
        // The record is a convenience; the copies are what counts.
    }
    if (!wasConnected)
        dm.ADOC1->disconnect();
}

} // namespace

void setSpaceProbe(std::function<qint64(const QString &)> probe)
{
    spaceProbe() = std::move(probe);
}

Keep parseKeep(const QString &text, bool *ok)
{
    Keep k;
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[,，\\s]+")), Qt::SkipEmptyParts);
    bool good = parts.size() == 3;
    int v[3] = {k.daily, k.weekly, k.monthly};
    for (int i = 0; good && i < 3; ++i) {
        v[i] = parts.at(i).toInt(&good);
        good = good && v[i] >= 0 && v[i] <= 999;
    }
    if (good) {
        k.daily = v[0];
        k.weekly = v[1];
        k.monthly = v[2];
    } else {
        k = Keep();
    }
    if (ok)
        *ok = good || text.trimmed().isEmpty();
    return k;
}

QString keepText(const Keep &k)
{
    return QStringLiteral("%1,%2,%3").arg(k.daily).arg(k.weekly).arg(k.monthly);
}

QString timeText(const QDateTime &t)
{
    return t.toString(kTimeFormat);
}

Settings read(TDM1 &dm)
{
    Settings s;
    dm.ADOC1->ensureConnected();
    const RowSet r = dm.ADOC1->execute(QStringLiteral("select zdbf,bfjg,bfml2,bfbl,bfcg,bfsb from danwei"));
    if (r.isEmpty())
        return s;
    s.on = r.value(0, 0).toString().trimmed() != QStringLiteral("否");
    s.everyHours = std::max(0, r.value(0, 1).toInt());
    s.secondFolder = r.value(0, 2).toString().trimmed();
    s.keep = parseKeep(r.value(0, 3).toString());
    s.lastSuccess = QDateTime::fromString(r.value(0, 4).toString().trimmed(), kTimeFormat);
    const QString failure = r.value(0, 5).toString().trimmed();
    s.lastFailure = QDateTime::fromString(failure.left(kTimeFormat.size()), kTimeFormat);
    if (s.lastFailure.isValid())
        s.failureReason = failure.mid(kTimeFormat.size()).trimmed();
    return s;
}

bool saleUnderWay(TDM1 &dm)
{
    dm.ADOC1->ensureConnected();
    return dm.ADOC1
               ->execute(QStringLiteral("select count(*) from xsglc where bj in ('dz','ds') and skj=:t"),
                         {{QStringLiteral("t"), dm.till()}})
               .value(0, 0)
               .toInt() > 0;
}

bool lastTryFailed(const Settings &s)
{
    return s.lastFailure.isValid() && (!s.lastSuccess.isValid() || s.lastFailure >= s.lastSuccess);
}

bool dueAtStart(const Settings &s, const QDateTime &now)
{
    return s.on && (!s.lastSuccess.isValid() || s.lastSuccess.date() < now.date());
}

bool dueByInterval(const Settings &s, const QDateTime &now)
{
    if (!s.on || s.everyHours <= 0)
        return false;
    QDateTime last = s.lastSuccess;
    if (s.lastFailure.isValid() && (!last.isValid() || s.lastFailure > last))
        last = s.lastFailure;
    return !last.isValid() || last.secsTo(now) >= qint64(s.everyHours) * 3600;
}

QString statusText(const Settings &s, const QDateTime &now, bool *warn)
{
    QString text = QStringLiteral("最近一次成功备份：") +
                   (s.lastSuccess.isValid() ? s.lastSuccess.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                            : QStringLiteral("从未备份"));
    const bool failed = lastTryFailed(s);
    if (failed)
        text += QStringLiteral("（上次备份失败：%1）").arg(s.failureReason);
    if (!s.on)
        text += QStringLiteral("（自动备份已关闭）");
    if (warn)
        *warn = failed || !s.lastSuccess.isValid() || s.lastSuccess.secsTo(now) > 2 * 24 * 3600;
    return text;
}

QString fileName(const QDateTime &when)
{
    return kPrefix + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".bak");
}

QDateTime timeOf(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^自动备份(\\d{8}_\\d{6})\\.bak$"));
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd_HHmmss")) : QDateTime();
}

QStringList toDelete(QList<Copy> copies, const Keep &keep)
{
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) { return a.when > b.when; });
    QSet<qint64> days, weeks, months;
    QStringList gone;
    for (const Copy &c : std::as_const(copies)) {
        const QDate d = c.when.date();
        int isoYear = 0;
        const int week = d.weekNumber(&isoYear);
        const qint64 dayKey = d.toJulianDay();
        const qint64 weekKey = qint64(isoYear) * 100 + week;
        const qint64 monthKey = qint64(d.year()) * 100 + d.month();
        // The newest copy always stays, whatever the counts say.
        bool kept = &c == &copies.first();
        if (!days.contains(dayKey) && days.size() < keep.daily) {
            days.insert(dayKey);
            kept = true;
        }
        if (!weeks.contains(weekKey) && weeks.size() < keep.weekly) {
            weeks.insert(weekKey);
            kept = true;
        }
        if (!months.contains(monthKey) && months.size() < keep.monthly) {
            months.insert(monthKey);
            kept = true;
        }
        if (!kept)
            gone << c.name;
    }
    return gone;
}

QList<Copy> copiesIn(const QString &folder)
{
    QList<Copy> copies;
    const QStringList names = QDir(folder).entryList({kPrefix + QStringLiteral("*.bak")}, QDir::Files);
    for (const QString &n : names) {
        const QDateTime t = timeOf(n);
        if (t.isValid())
            copies.append({n, t});
    }
    return copies;
}

bool testRestore(const QString &path, QString *why)
{
    if (Maintenance::sealOf(path) != Maintenance::Seal::Sound) {
        *why = QStringLiteral("备份文件校验不符");
        return false;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *why = QStringLiteral("不能建立临时文件夹");
        return false;
    }
    const QString work = scratch.filePath(QStringLiteral("restore-test.mdb"));
    if (!QFile::copy(path, work)) {
        *why = QStringLiteral("不能复制备份文件");
        return false;
    }
    // What a restore does to the copy: open it, bring it to this version, check it whole.
    try {
        Connection c(QStringLiteral("autobackup-test-") + QUuid::createUuid().toString(QUuid::Id128));
        c.setDatabaseFile(work);
        c.connect();
        Schema::upgrade(c);
        if (c.execute(QStringLiteral("select count(*) from danwei")).value(0, 0).toInt() == 0) {
            *why = QStringLiteral("店铺信息表为空");
            return false;
        }
        c.disconnect();
    } catch (const DbError &e) {
        *why = e.message();
        return false;
    }
    QString reason;
    if (!Maintenance::isKestreloDatabase(work, &reason)) {
        *why = reason;
        return false;
    }
    return true;
}

QString Result::summary() const
{
    if (!done)
        return QStringLiteral("自动备份失败：%1").arg(error);
    QString s = QStringLiteral("自动备份成功：%1").arg(QDir::toNativeSeparators(path));
    if (!secondError.isEmpty())
        s += QStringLiteral("；%1").arg(secondError);
    return s;
}

void recordSuccess(TDM1 &dm, const QDateTime &now)
{
    Result r;
    r.done = true;
    record(dm, r, now);
}

Result run(TDM1 &dm, const QDateTime &now, bool reconnect)
{
    Result r;
    Settings s;
    try {
        s = read(dm);
    } catch (const DbError &e) {
        r.error = e.message();
        return r;
    }
    const QString folder = Maintenance::backupFolder(dm);
    QDir().mkpath(folder);
    r.path = QDir(folder).filePath(fileName(now));
    const Maintenance::Outcome o = Maintenance::backup(dm, r.path, reconnect);
    if (!o.done) {
        r.error = o.error;
    } else if (QString why; !testRestore(r.path, &why)) {
        // A copy that does not restore is no backup; it must never be taken for one.
        QFile::remove(r.path);
        r.error = QStringLiteral("备份文件试恢复失败：%1").arg(why);
    } else {
        r.done = true;
        r.deleted = rotate(folder, s.keep);
        if (!s.secondFolder.isEmpty()) {
            r.secondError = copyToSecond(r.path, s.secondFolder);
            if (r.secondError.isEmpty())
                r.deleted += rotate(s.secondFolder, s.keep);
        }
    }
    if (reconnect && !o.reconnected && !o.reconnectError.isEmpty() && r.error.isEmpty())
        r.error = o.reconnectError;
    record(dm, r, now);
    return r;
}

} // namespace AutoBackup
