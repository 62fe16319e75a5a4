// How a slip is paid.
#include "shop/payments.h"

#include "store/datamodule.h"

namespace Payments {

QString methodName(int method)
{
    static const QString names[MethodCount] = {QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("支付宝"),
                                               QStringLiteral("银行卡"), QStringLiteral("其他")};
    return names[method];
}

QString column(int method)
{
    static const QString columns[MethodCount] = {QStringLiteral("zfxj"), QStringLiteral("zfwx"),
                                                 QStringLiteral("zfzfb"), QStringLiteral("zfyhk"),
                                                 QStringLiteral("zfqt")};
    return columns[method];
}

Tender Tender::cash(Money paid)
{
    return single(Cash, paid);
}

Tender Tender::single(int method, Money paid)
{
    Tender t;
    t.amount[method] = paid;
    return t;
}

Money Tender::total() const
{
    Money sum;
    for (const Money &m : amount)
        sum = sum + m;
    return sum;
}

Money Tender::nonCash() const
{
    return total() - amount[Cash];
}

int Tender::used() const
{
    int n = 0;
    for (const Money &m : amount)
        n += m != Money(0);
    return n;
}

QString Tender::methodText() const
{
    if (used() > 1)
        return Split;
    for (int m = 0; m < MethodCount; ++m) {
        if (amount[m] != Money(0))
            return methodName(m);
    }
    return methodName(Cash);
}

QList<QPair<QString, Money>> Tender::lines() const
{
    QList<QPair<QString, Money>> out;
    for (int m = 0; m < MethodCount; ++m) {
        if (amount[m] != Money(0))
            out << qMakePair(methodName(m), amount[m]);
    }
    return out;
}

QString refusal(const Tender &tender, Money due)
{
    const Money zero;
    const Money paid = tender.total();
    if (due == zero && paid != zero)
        return QStringLiteral("总金额为零，顾客支付只可为零！");
    if (due > zero && paid < zero)
        return QStringLiteral("收款单据，顾客支付不可为负数！");
    if (due < zero && paid > zero)
        return QStringLiteral("退款单据，顾客支付不可为正数！");
    for (const Money &m : tender.amount) {
        if ((due >= zero && m < zero) || (due < zero && m > zero))
            return QStringLiteral("各项支付的正负方向必须跟应收金额一致！");
    }
    const Money other = tender.nonCash();
    if ((due >= zero && other > due) || (due < zero && other < due))
        return QStringLiteral("非现金支付不可超过应收金额，只有现金可以找零！");
    return QString();
}

Tender kept(const Tender &tender, Money due)
{
    Tender out = tender;
    // Change goes back in cash; a refund paid back beyond what was due is owed, not change.
    const Money change = tender.total() - due;
    if (due >= Money(0) && change > Money(0))
        out.amount[Cash] = out.amount[Cash] - change;
    return out;
}

Money Takings::total() const
{
    Money sum;
    for (const Money &m : amount)
        sum = sum + m;
    return sum;
}

QString Takings::text() const
{
    QStringList parts;
    for (int m = 0; m < MethodCount; ++m)
        parts << methodName(m) + QLatin1Char(' ') + amount[m].toPlain();
    return parts.join(QStringLiteral("　"));
}

Takings takings(TDM1 *dm, const QString &condition, const Params &params)
{
    QStringList sums;
    for (int m = 0; m < MethodCount; ++m)
        sums << QStringLiteral("sum(%1)").arg(column(m));
    // Held slips have taken nothing yet.
    QString where = condition.trimmed();
    where = where.isEmpty() ? QStringLiteral("where shbj='已审核'") : where + QStringLiteral(" and shbj='已审核'");
    const RowSet rs =
        dm->ADOC1->execute(QStringLiteral("SELECT %1 FROM xsglz ").arg(sums.join(QLatin1Char(','))) + where, params);
    Takings t;
    for (int m = 0; m < MethodCount; ++m)
        t.amount[m] = Money::fromVariant(rs.value(0, m));
    return t;
}

DailyClosing dailyClosing(TDM1 *dm, const QDate &day)
{
    DailyClosing d;
    const Params p{{QStringLiteral("d"), day.toString(QStringLiteral("yyyy-MM-dd"))}};
    const RowSet slips = dm->ADOC1->execute(
        QStringLiteral("SELECT hjje>=0,count(*),sum(hjje) FROM xsglz WHERE rq=:d AND shbj='已审核' GROUP BY hjje>=0"),
        p);
    for (const auto &r : slips.rows) {
        if (r.at(0).toInt()) {
            d.slips = r.at(1).toInt();
            d.sales = Money::fromVariant(r.at(2));
        } else {
            d.returns = r.at(1).toInt();
            d.refunds = Money::fromVariant(r.at(2));
        }
    }
    d.takings = takings(dm, QStringLiteral("where rq=:d"), p);
    d.cashExpected = d.takings.amount[Cash];
    const RowSet owed = dm->ADOC1->execute(QStringLiteral("SELECT count(*),sum(qk) FROM ysfx WHERE kdrq=:d"), p);
    d.receivables = owed.value(0, 0).toInt();
    d.receivableAmount = Money::fromVariant(owed.value(0, 1));
    return d;
}

} // namespace Payments
