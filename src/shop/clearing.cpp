// Clearing groups of the shop's data.
#include "shop/clearing.h"

#include "shop/promotions.h"
#include "shop/stockvaluation.h"
#include "store/datamodule.h"
#include "store/schema.h"

namespace Clearing {

namespace {

Statement del(const char *dataset, const char *table)
{
    return {QLatin1String(dataset), {QStringLiteral("delete from ") + QLatin1String(table)}, {}};
}

} // namespace

QList<Group> order()
{
    return {Group::Basic, Group::Members, Group::Purchases, Group::Sales, Group::Stock, Group::Finance,
            Group::OwnerLog};
}

QList<Statement> statements(Group g)
{
    switch (g) {
    case Group::Basic:
        return {del("AQghs1", "ghs"),
                del("AQyg1", "yg"),
                del("AQsp1", "sp"),
                del("AQlb1", "lb"),
                del("AQdw1", "dw"),
                {QStringLiteral("AQyhsz1"),
                 {QStringLiteral("delete from yhsz"), QStringLiteral("where yhmc<>:yhmc")},
                 {{QStringLiteral("yhmc"), Schema::Admin}}},
                {QStringLiteral("AQquanxian1"),
                 {QStringLiteral("delete from quanxian"), QStringLiteral("where yh<>:yh")},
                 {{QStringLiteral("yh"), Schema::Admin}}},
                // Promotions go with the goods they price; no shared dataset shows them.
                {QString(), {QStringLiteral("delete from cxmx")}, {}},
                {QString(), {QStringLiteral("delete from cx")}, {}}};
    case Group::Members:
        return {{QStringLiteral("AQkh1"),
                 {QStringLiteral("delete from kh"), QStringLiteral("where bm<>:bm")},
                 {{QStringLiteral("bm"), QStringLiteral("0")}}},
                {QStringLiteral("AQdj1"),
                 {QStringLiteral("delete from dj"), QStringLiteral("where dj<>:dj")},
                 {{QStringLiteral("dj"), Schema::WalkIn}}},
                del("AQzp1", "zp"),
                del("AQduihuan1", "duihuan")};
    case Group::Purchases:
        return {del("AQcgfx1", "cgfx"), del("AQcgtj1", "cgtj1")};
    case Group::Sales:
        return {del("AQxsz1", "xsglz"), del("AQxsc1", "xsglc"), del("AQxsfx1", "xsfx"), del("AQxstj1", "xstj1"),
                del("AQxstj2", "xstj2")};
    case Group::Stock:
        return {del("AQrklx1", "rklx"),
                del("AQcklx1", "cklx"),
                del("AQrkfx1", "rkfx"),
                del("AQckfx1", "ckfx"),
                // Stocktakes go with the movements they booked; no shared dataset shows them.
                {QString(), {QStringLiteral("delete from pdmx")}, {}},
                {QString(), {QStringLiteral("delete from pd")}, {}},
                {QStringLiteral("AQkcfx1"), StockValuation::resetAllLines(), {}}};
    case Group::Finance:
        return {del("AQyffx1", "yffx"), del("AQysfx1", "ysfx"), del("AQfkfx1", "fkfx"),
                del("AQskfx1", "skfx"), del("AQszxm1", "szxm"), del("AQszfx1", "szfx")};
    case Group::OwnerLog:
        return {{QString(), {QStringLiteral("delete from czrz")}, {}}};
    }
    return {};
}

void clear(TDM1 &dm, const QList<Group> &groups)
{
    if (groups.isEmpty())
        return;
    QList<Dataset *> touched;
    {
        Transaction t(*dm.ADOC1);
        for (Group g : order()) {
            if (!groups.contains(g))
                continue;
            for (const Statement &s : statements(g)) {
                if (s.dataset.isEmpty()) {
                    dm.ADOC1->exec(s.lines.join(QLatin1Char(' ')), s.params);
                    continue;
                }
                Dataset *ds = dm.dataset(s.dataset);
                if (!ds)
                    throw DbError(QStringLiteral("找不到数据集：%1").arg(s.dataset));
                ds->setSql(s.lines, s.params);
                ds->execSql();
                if (!touched.contains(ds))
                    touched << ds;
            }
        }
        t.commit();
    }
    // A till prices by what is left.
    if (groups.contains(Group::Basic))
        Promotions::invalidate();
    for (Dataset *ds : std::as_const(touched)) {
        ds->sqlClear();
        // Each dataset is open again on its whole table.
        ds->sqlAdd(ds == dm.AQkcfx1 ? QStringLiteral("SELECT *from sp")
                                    : QStringLiteral("SELECT * from ") + ds->tableName());
        ds->open();
    }
}

} // namespace Clearing
