// Data module: connection start-up and the shared datasets.
#include "store/dm1.h"

#include "store/schema.h"

#include <QDir>
#include <QFileInfo>

TDM1::TDM1(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("DM1"));
    ADOC1 = new Connection(QStringLiteral("ADOC1"), this);
    ADOC1->setObjectName(QStringLiteral("ADOC1"));
    AQsp1 = make(QStringLiteral("AQsp1"), QStringLiteral("sp"), QStringLiteral("select*from sp"));
    AQkcfx1 = make(QStringLiteral("AQkcfx1"), QStringLiteral("sp"), QStringLiteral("select*from sp"));
    AQlb1 = make(QStringLiteral("AQlb1"), QStringLiteral("lb"), QStringLiteral("select*from lb"));
    AQdw1 = make(QStringLiteral("AQdw1"), QStringLiteral("dw"), QStringLiteral("select*from dw"));
    AQghs1 = make(QStringLiteral("AQghs1"), QStringLiteral("ghs"), QStringLiteral("select*from ghs"));
    AQkh1 = make(QStringLiteral("AQkh1"), QStringLiteral("kh"), QStringLiteral("select*from kh"));
    AQdj1 = make(QStringLiteral("AQdj1"), QStringLiteral("dj"), QStringLiteral("select*from dj"));
    AQyg1 = make(QStringLiteral("AQyg1"), QStringLiteral("yg"), QStringLiteral("select*from yg"));
    AQzp1 = make(QStringLiteral("AQzp1"), QStringLiteral("zp"), QStringLiteral("select*from zp"));
    AQrklx1 = make(QStringLiteral("AQrklx1"), QStringLiteral("rklx"), QStringLiteral("select*from rklx"));
    AQcklx1 = make(QStringLiteral("AQcklx1"), QStringLiteral("cklx"), QStringLiteral("select*from cklx"));
    AQszxm1 = make(QStringLiteral("AQszxm1"), QStringLiteral("szxm"), QStringLiteral("select*from szxm"));
    AQyhsz1 = make(QStringLiteral("AQyhsz1"), QStringLiteral("yhsz"), QStringLiteral("select*from yhsz"));
    AQquanxian1 =
        make(QStringLiteral("AQquanxian1"), QStringLiteral("quanxian"), QStringLiteral("select*from quanxian"));
    AQcgfx1 = make(QStringLiteral("AQcgfx1"), QStringLiteral("cgfx"), QStringLiteral("select*from cgfx"));
    AQrkfx1 = make(QStringLiteral("AQrkfx1"), QStringLiteral("rkfx"), QStringLiteral("select*from rkfx"));
    AQckfx1 = make(QStringLiteral("AQckfx1"), QStringLiteral("ckfx"), QStringLiteral("select*from ckfx"));
    AQxsz1 = make(QStringLiteral("AQxsz1"), QStringLiteral("xsglz"), QStringLiteral("select*from xsglz"));
    AQxsc1 = make(QStringLiteral("AQxsc1"), QStringLiteral("xsglc"), QStringLiteral("select*from xsglc"));
    AQxsfx1 = make(QStringLiteral("AQxsfx1"), QStringLiteral("xsfx"), QStringLiteral("select*from xsfx"));
    AQduihuan1 = make(QStringLiteral("AQduihuan1"), QStringLiteral("duihuan"), QStringLiteral("select*from duihuan"));
    AQyffx1 = make(QStringLiteral("AQyffx1"), QStringLiteral("yffx"), QStringLiteral("select*from yffx"));
    AQysfx1 = make(QStringLiteral("AQysfx1"), QStringLiteral("ysfx"), QStringLiteral("select*from ysfx"));
    AQfkfx1 = make(QStringLiteral("AQfkfx1"), QStringLiteral("fkfx"), QStringLiteral("select*from fkfx"));
    AQskfx1 = make(QStringLiteral("AQskfx1"), QStringLiteral("skfx"), QStringLiteral("select*from skfx"));
    AQszfx1 = make(QStringLiteral("AQszfx1"), QStringLiteral("szfx"), QStringLiteral("select*from szfx"));
    AQcgtj1 = make(QStringLiteral("AQcgtj1"), QStringLiteral("cgtj1"), QStringLiteral("select*from cgtj1"));
    AQxstj1 = make(QStringLiteral("AQxstj1"), QStringLiteral("xstj1"), QStringLiteral("select*from xstj1"));
    AQxstj2 = make(QStringLiteral("AQxstj2"), QStringLiteral("xstj2"), QStringLiteral("select*from xstj2"));
    ATdanwei1 = make(QStringLiteral("ATdanwei1"), QStringLiteral("danwei"), QString());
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
    if (!m_lock.held()) {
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
    ADOC1->disconnect();
    ADOC1->setDatabaseFile(path);
    ADOC1->connect();
    try {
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

void TDM1::recoverUnsavedLines()
{
    Transaction t(*ADOC1);
    ADOC1->exec(QStringLiteral("delete from xsglc where bj='dz'"));
    ADOC1->exec(QStringLiteral("update xsglc set bj='yz' where bj='ds'"));
    t.commit();
}
