// The owner's log.
#include "shop/ownerlog.h"

#include "store/clock.h"
#include "store/datamodule.h"

namespace OwnerLog {

QStringList kinds()
{
    return {Kind::DeleteLine, Kind::DeleteHeld,  Kind::CancelAudit, Kind::DeleteSlip,
            Kind::OpenDrawer, Kind::TypedPrice,  Kind::GoodsPrice,  Kind::StockReset,
            Kind::Restore,    Kind::Permissions, Kind::FailedLogin};
}

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString money(Money m)
{
    return m.toFixed(2);
}

void write(Connection &c, const Entry &e)
{
    const qint64 till = e.till >= 0 ? e.till : (DM1 ? DM1->till() : 0);
    c.exec(QStringLiteral("insert into czrz (sj,czy,skj,lx,dh,txm,nr,je) values (:sj,:czy,:skj,:lx,:dh,:txm,:nr,:je)"),
           {{QStringLiteral("sj"), timeText(Clock::now())},
            {QStringLiteral("czy"), e.operatorName.isEmpty() ? currentOperator : e.operatorName},
            {QStringLiteral("skj"), till},
            {QStringLiteral("lx"), e.kind},
            {QStringLiteral("dh"), e.dh},
            {QStringLiteral("txm"), e.txm},
            {QStringLiteral("nr"), e.what},
            {QStringLiteral("je"), QVariant::fromValue(e.amount)}});
}

void goodsPrices(Connection &c, const QString &txm, const QString &ppgg, Money oldJj, Money newJj, Money oldXj,
                 Money newXj)
{
    if (oldJj == newJj && oldXj == newXj)
        return;
    QStringList what;
    if (oldJj != newJj)
        what << QStringLiteral("进价%1改为%2").arg(money(oldJj), money(newJj));
    if (oldXj != newXj)
        what << QStringLiteral("零售价%1改为%2").arg(money(oldXj), money(newXj));
    write(c, {.kind = Kind::GoodsPrice,
              .what = ppgg + QStringLiteral("：") + what.join(QStringLiteral("，")),
              .txm = txm,
              .amount = newXj});
}

QHash<QString, int> countByKind(Connection &c, const QString &from, const QString &to, qint64 till)
{
    Params p{{QStringLiteral("a"), from}, {QStringLiteral("b"), to}};
    QString sql = QStringLiteral("select lx,count(*) from czrz where sj>=:a and sj<=:b");
    if (till >= 0) {
        sql += QStringLiteral(" and skj=:skj");
        p.insert(QStringLiteral("skj"), till);
    }
    const RowSet r = c.execute(sql + QStringLiteral(" group by lx"), p);
    QHash<QString, int> out;
    for (const auto &row : r.rows)
        out.insert(row.at(0).toString(), row.at(1).toInt());
    return out;
}

} // namespace OwnerLog
