#pragma once
// A generated big shop for the benchmarks: goods, members and sales history written straight
// with SQL into a fresh database (under /tmp unless KESTRELO_BENCH_DIR says otherwise).

#include "store/connection.h"
#include "store/schema.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace Shop {

inline QString codeOf(int i)
{
    return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
}

// A fresh folder for the program's database; removed when the object goes.
inline QTemporaryDir *makeFolder()
{
    const QString base = qEnvironmentVariable("KESTRELO_BENCH_DIR", QDir::tempPath());
    auto *dir = new QTemporaryDir(QDir(base).filePath(QStringLiteral("kestrelo-bench-XXXXXX")));
    if (!dir->isValid())
        qFatal("cannot make a folder under %s", qPrintable(base));
    QString error;
    if (!Schema::createDatabase(dir->filePath(QStringLiteral("XKRData1.mdb")), &error))
        qFatal("%s", qPrintable(error));
    return dir;
}

// Goods "69000000000000"… with code, name "商品N", unit, prices and stock.
inline void addGoods(Connection &c, int goods)
{
    Transaction t(c);
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<:n) "
                          "INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,jfjs,ztbj) "
                          "SELECT '食品','69'||printf('%011d',i),'商品'||i,'个',1.5,2.5,100,1.5,150,0.1,'打折' FROM n"),
           {{QStringLiteral("n"), goods}});
    t.commit();
}

// Members with cards 100001… at level "金卡" with discount 0.9.
inline void addMembers(Connection &c, int members)
{
    Transaction t(c);
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i+1<=:n) "
                          "INSERT INTO kh (bm,mc,dj,zk,ztbj) SELECT 100000+i,'会员'||i,'金卡',0.9,'可用' FROM n"),
           {{QStringLiteral("n"), members}});
    t.commit();
}

// Sales detail rows spread over five years before 2026-12-12, twenty lines to a slip.
inline void addSales(Connection &c, int rows, int goods)
{
    Transaction t(c);
    c.exec(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<:n) "
               "INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,jg,je,cbjg,cbje,maoli,hybm,hymc,jsr) "
               "SELECT 'XS'||printf('%08d',i/20),date('2026-12-12','-'||(i%1825)||' days'),"
               "'69'||printf('%011d',i%:g),'商品'||(i%:g),'个',1,2.5,2.5,1.5,1.5,1,'0','无卡顾客','店员' FROM n"),
           {{QStringLiteral("n"), rows}, {QStringLiteral("g"), goods}});
    t.commit();
}

} // namespace Shop
