// Data module: connection start-up and the shared datasets.
#include "store/datamodule.h"

#include "store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>

namespace {

// The shared datasets over whole tables: member, name, table.
struct SharedDataset
{
    Dataset *TDM1::*slot;
    const char *name;
    const char *table;
};
const SharedDataset kShared[] = {
    {&TDM1::AQsp1, "AQsp1", "sp"},
    {&TDM1::AQkcfx1, "AQkcfx1", "sp"},
    {&TDM1::AQlb1, "AQlb1", "lb"},
    {&TDM1::AQdw1, "AQdw1", "dw"},
    {&TDM1::AQghs1, "AQghs1", "ghs"},
    {&TDM1::AQkh1, "AQkh1", "kh"},
    {&TDM1::AQdj1, "AQdj1", "dj"},
    {&TDM1::AQyg1, "AQyg1", "yg"},
    {&TDM1::AQzp1, "AQzp1", "zp"},
    {&TDM1::AQrklx1, "AQrklx1", "rklx"},
    {&TDM1::AQcklx1, "AQcklx1", "cklx"},
    {&TDM1::AQszxm1, "AQszxm1", "szxm"},
    {&TDM1::AQyhsz1, "AQyhsz1", "yhsz"},
    {&TDM1::AQquanxian1, "AQquanxian1", "quanxian"},
    {&TDM1::AQcgfx1, "AQcgfx1", "cgfx"},
    {&TDM1::AQrkfx1, "AQrkfx1", "rkfx"},
    {&TDM1::AQckfx1, "AQckfx1", "ckfx"},
    {&TDM1::AQxsz1, "AQxsz1", "xsglz"},
    {&TDM1::AQxsc1, "AQxsc1", "xsglc"},
    {&TDM1::AQxsfx1, "AQxsfx1", "xsfx"},
    {&TDM1::AQduihuan1, "AQduihuan1", "duihuan"},
    {&TDM1::AQyffx1, "AQyffx1", "yffx"},
    {&TDM1::AQysfx1, "AQysfx1", "ysfx"},
    {&TDM1::AQfkfx1, "AQfkfx1", "fkfx"},
    {&TDM1::AQskfx1, "AQskfx1", "skfx"},
    {&TDM1::AQszfx1, "AQszfx1", "szfx"},
    {&TDM1::AQcgtj1, "AQcgtj1", "cgtj1"},
    {&TDM1::AQxstj1, "AQxstj1", "xstj1"},
    {&TDM1::AQxstj2, "AQxstj2", "xstj2"},
};

} // namespace

TDM1::TDM1(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("DM1"));
    // Each data module its own connection name (a second one serves a test as another till).
    static std::atomic<int> made{0};
    const int n = made++;
    ADOC1 = new Connection(n == 0 ? QStringLiteral("ADOC1") : QStringLiteral("ADOC1-%1").arg(n), this);
    ADOC1->setObjectName(QStringLiteral("ADOC1"));
    for (const SharedDataset &d : kShared)
        this->*d.slot = make(QLatin1String(d.name), QLatin1String(d.table),
                             QStringLiteral("select*from ") + QLatin1String(d.table));
    ATdanwei1 = make(QStringLiteral("ATdanwei1"), QStringLiteral("danwei"), QString());
    // After the server came back, this till keeps its number (its unsaved lines stay its own)
    // and the held slips it has open.
    ADOC1->setReconnectHook([this] {
        if (!m_onServer)
            return;
        takeTillNumber();
        for (auto it = m_heldClaims.begin(); it != m_heldClaims.end();) {
            if (lockHeldSlip(*it))
                ++it;
            else
                it = m_heldClaims.erase(it);
        }
    });
}

TDM1::~TDM1()
{
    ADOC1->disconnect();
}

Dataset *TDM1::make(const QString &name, const QString &table, const QString &sql)
{
    auto *ds = new Dataset(*ADOC1, name, table, sql, this);
    m_all << ds;
    return ds;
}

Dataset *TDM1::dataset(const QString &name) const
{
    for (Dataset *ds : m_all) {
        if (ds->objectName() == name)
            return ds;
    }
    return nullptr;
}

QString TDM1::databasePath() const
{
    return QDir(m_folder).filePath(databaseFileName());
}

void TDM1::start()
{
    const QString path = databasePath();
    if (m_onServer) {
        ADOC1->disconnect();
        ADOC1->setServer(m_server);
    } else if (!m_lock.covers(path)) {
        // A missing file is reported as missing, and no lock file is left beside nothing.
        if (!QFileInfo(path).isFile())
            throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));
        switch (m_lock.acquire(path)) {
        case DatabaseLock::Result::Taken:
            break;
        case DatabaseLock::Result::Busy:
            throw DbLockedError(QStringLiteral("数据库文件正被另一个程序使用：%1").arg(path));
        case DatabaseLock::Result::Failed:
            throw DbError(QStringLiteral("不能锁定数据库文件：%1").arg(DatabaseLock::lockFileOf(path)));
        }
    }
    if (!m_onServer) {
        ADOC1->disconnect();
        ADOC1->setDatabaseFile(path);
    }
    ADOC1->connect();
    try {
        if (m_onServer)
            takeTillNumber();
        Schema::upgrade(*ADOC1);
        ATdanwei1->close();
        ATdanwei1->open();
        if (ATdanwei1->recordCount() == 0)
            throw DbError(QStringLiteral("店铺信息表为空"));
        // Lists that were open before a backup, restore or import show their rows again.
        for (Dataset *ds : std::as_const(m_all)) {
            try {
                ds->reopenAfterReconnect();
            } catch (const DbError &) {
                // Its statement no longer fits the file (a restored older shop): it stays
                // closed until its window queries again.
            }
        }
    } catch (...) {
        ADOC1->disconnect();
        throw;
    }
}

QString TDM1::startFailureText(const DbError &e) const
{
    const QString path = databasePath();
    if (!QFileInfo(path).isFile())
        return QStringLiteral("数据库文件丢失，软件无法运行，请重新复制本软件！");
    switch (e.reason()) {
    case DbError::Reason::ReadOnly:
        return QStringLiteral("数据库文件不能写入，软件无法运行！\n请取消文件 %1 的只读属性，并确认当前用户可以写入它所在的文件夹。")
            .arg(QDir::toNativeSeparators(path));
    case DbError::Reason::Busy:
        return QStringLiteral("数据库文件正被其他程序锁定，软件无法运行！\n请关闭正在使用它的程序后再启动本软件。");
    case DbError::Reason::Damaged:
        return QStringLiteral("数据库文件已损坏，软件无法运行！\n请把最近一次的备份文件复制为 %1 后再启动本软件。")
            .arg(QDir::toNativeSeparators(path));
    case DbError::Reason::NewerLayout:
        return QStringLiteral("数据库文件来自更新版本的本软件，软件无法运行！\n请安装新版本的本软件后再打开它。");
    case DbError::Reason::DiskFull:
        return QStringLiteral("磁盘空间不足，软件无法运行！\n请腾出磁盘空间后再启动本软件。");
    default:
        return QStringLiteral("数据库文件无法打开，软件无法运行！\n%1").arg(e.message());
    }
}

void TDM1::recoverUnsavedLines()
{
    Transaction t(*ADOC1);
    if (m_onServer) {
        // A till's number is locked for as long as it is connected: the lines of the others
        // were left by a till that stopped (or crashed) before saving them.
        const QString gone =
            QStringLiteral(" and skj not in (select CAST(objid AS bigint) from pg_locks where locktype='advisory' "
                           "and classid=%1 and objsubid=2 and granted)")
                .arg(kTillLockKey);
        ADOC1->exec(QStringLiteral("delete from xsglc where bj='dz'") + gone);
        ADOC1->exec(QStringLiteral("update xsglc set bj='yz' where bj='ds'") + gone);
    } else {
        ADOC1->exec(QStringLiteral("delete from xsglc where bj='dz'"));
        ADOC1->exec(QStringLiteral("update xsglc set bj='yz' where bj='ds'"));
    }
    t.commit();
}

void TDM1::takeTillNumber()
{
    // The same number again after a reconnect (its lines are still this till's), else a
    // free one; the lock goes with the connection, so a crashed till frees its number.
    if (m_till > 0) {
        // The server lets the closed session go a moment after the new one arrives.
        ADOC1->exec(QStringLiteral("SET lock_timeout = '5s'"));
        try {
            ADOC1->execute(QStringLiteral("select pg_advisory_lock(%1, CAST(:t AS integer))").arg(kTillLockKey),
                           {{QStringLiteral("t"), m_till}});
            ADOC1->exec(QStringLiteral("SET lock_timeout = 0"));
            return;
        } catch (const DbError &) {
            ADOC1->exec(QStringLiteral("SET lock_timeout = 0"));
            m_till = 0;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (m_till <= 0)
            m_till = QRandomGenerator::global()->bounded(1, 0x7fffffff);
        if (ADOC1
                ->execute(QStringLiteral("select pg_try_advisory_lock(%1, CAST(:t AS integer))").arg(kTillLockKey),
                          {{QStringLiteral("t"), m_till}})
                .value(0, 0)
                .toBool())
            return;
        m_till = 0;
    }
    throw DbError(QStringLiteral("无法取得收款机编号"));
}

bool TDM1::claimHeldSlip(qint64 headerId)
{
    if (!m_onServer)
        return true;
    if (m_heldClaims.contains(headerId))
        return true;
    if (!lockHeldSlip(headerId))
        return false;
    m_heldClaims.insert(headerId);
    return true;
}

bool TDM1::lockHeldSlip(qint64 headerId)
{
    return ADOC1
        ->execute(QStringLiteral("select pg_try_advisory_lock(%1, CAST(:id AS integer))").arg(kHeldSlipLockKey),
                  {{QStringLiteral("id"), headerId}})
        .value(0, 0)
        .toBool();
}

void TDM1::releaseHeldSlip(qint64 headerId)
{
    if (!m_onServer || headerId <= 0)
        return;
    m_heldClaims.remove(headerId);
    if (!ADOC1->connected())
        return;
    ADOC1->execute(QStringLiteral("select pg_advisory_unlock(%1, CAST(:id AS integer))").arg(kHeldSlipLockKey),
                   {{QStringLiteral("id"), headerId}});
}
