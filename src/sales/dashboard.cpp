// Dashboard figures.
#include "sales/dashboard.h"

#include "shop/ownerlog.h"
#include "store/datamodule.h"

#include <QHash>

namespace Dashboard {

namespace {

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// What the audited slips took, all methods together (the takings of the closing).
QString takingsSum()
{
    QStringList cols;
    for (int m = 0; m < Payments::MethodCount; ++m)
        cols << QStringLiteral("coalesce(%1,0)").arg(Payments::column(m));
    return QStringLiteral("sum(") + cols.join(QLatin1Char('+')) + QLatin1Char(')');
}

} // namespace

DayFigures dayFigures(TDM1 *dm, const QDate &day, bool withProfit)
{
    DayFigures f;
    f.day = day;
    const Params p{{QStringLiteral("d"), dayText(day)}};
    const Payments::DailyClosing c = Payments::dailyClosing(dm, day);
    f.takings = c.takings;
    f.sales = c.sales;
    f.slips = c.slips;
    f.returns = c.returns;
    f.refunds = c.refunds;
    if (f.slips > 0)
        f.average = f.sales / Money(f.slips);
    if (withProfit)
        f.profit = Money::fromVariant(
            dm->ADOC1->execute(QStringLiteral("SELECT sum(maoli) FROM xsfx WHERE rq=:d"), p).value(0, 0));
    return f;
}

QVector<DayTakings> dailyTakings(TDM1 *dm, const QDate &last, int days)
{
    const QDate first = last.addDays(-(days - 1));
    const RowSet rs = dm->ADOC1->execute(
        QStringLiteral("SELECT rq,%1 FROM xsglz WHERE rq>=:d1 AND rq<=:d2 AND shbj='已审核' GROUP BY rq")
            .arg(takingsSum()),
        {{QStringLiteral("d1"), dayText(first)}, {QStringLiteral("d2"), dayText(last)}});
    QHash<QString, Money> byDay;
    for (const auto &r : rs.rows)
        byDay.insert(r.at(0).toString(), Money::fromVariant(r.at(1)));
    QVector<DayTakings> out;
    for (QDate d = first; d <= last; d = d.addDays(1))
        out.append({d, byDay.value(dayText(d))});
    return out;
}

QVector<TopGoods> topGoods(TDM1 *dm, const QDate &last, int days, int limit)
{
    const RowSet rs = dm->ADOC1->execute(
        QStringLiteral("SELECT txm,ppgg,dw,sum(sl),sum(je) AS zje FROM xsfx WHERE rq>=:d1 AND rq<=:d2 "
                       "GROUP BY txm,ppgg,dw ORDER BY zje DESC,txm LIMIT :n"),
        {{QStringLiteral("d1"), dayText(last.addDays(-(days - 1)))},
         {QStringLiteral("d2"), dayText(last)},
         {QStringLiteral("n"), limit}});
    QVector<TopGoods> out;
    for (const auto &r : rs.rows)
        out.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), Money::fromVariant(r.at(3)),
                    Money::fromVariant(r.at(4))});
    return out;
}

QVector<LowStock> lowStock(TDM1 *dm, Money threshold)
{
    const RowSet rs = dm->ADOC1->execute(
        // coalesce(kcsl,0) as the index on it reads (an empty quantity is none in stock).
        QStringLiteral("SELECT txm,ppgg,dw,coalesce(kcsl,0) AS k FROM sp WHERE coalesce(kcsl,0)<=:t ORDER BY k,txm"),
        {{QStringLiteral("t"), QVariant::fromValue(threshold)}});
    QVector<LowStock> out;
    for (const auto &r : rs.rows)
        out.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), Money::fromVariant(r.at(3))});
    return out;
}

Money stockThreshold(TDM1 *dm)
{
    return Money::fromVariant(
        dm->ADOC1->execute(QStringLiteral("SELECT kcyz FROM danwei ORDER BY id LIMIT 1")).value(0, 0));
}

void setStockThreshold(TDM1 *dm, Money threshold)
{
    dm->ADOC1->exec(QStringLiteral("UPDATE danwei SET kcyz=:t"),
                    {{QStringLiteral("t"), QVariant::fromValue(threshold)}});
}

QStringList birthdayDays(const QDate &today)
{
    QStringList days;
    for (int d = 0; d < 5; ++d)
        days << today.addDays(d).toString(QStringLiteral("MMdd"));
    return days;
}

QVector<Birthday> birthdays(TDM1 *dm, const QDate &today)
{
    // One pass over the members, whatever their number; soonest first.
    const QStringList days = birthdayDays(today);
    Params p;
    QStringList names, order;
    for (int i = 0; i < days.size(); ++i) {
        const QString name = QStringLiteral("d%1").arg(i);
        p.insert(name, days.at(i));
        names << QLatin1Char(':') + name;
        order << QStringLiteral("WHEN :%1 THEN %2").arg(name).arg(i);
    }
    const RowSet rs =
        dm->ADOC1->execute(QStringLiteral("SELECT bm,mc,csrq,lxdh FROM kh WHERE substr(csrq,length(csrq)-3) IN (%1) "
                                          "ORDER BY CASE substr(csrq,length(csrq)-3) %2 END,bm")
                               .arg(names.join(QLatin1Char(',')), order.join(QLatin1Char(' '))),
                           p);
    QVector<Birthday> out;
    for (const auto &r : rs.rows)
        out.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString()});
    return out;
}

Overview overview(TDM1 *dm, const QDate &today, bool withProfit)
{
    Overview o;
    o.profitShown = withProfit;
    o.today = dayFigures(dm, today, withProfit);
    o.yesterday = dayFigures(dm, today.addDays(-1), withProfit);
    o.lastWeek = dayFigures(dm, today.addDays(-7), withProfit);
    o.daily = dailyTakings(dm, today);
    o.top = topGoods(dm, today);
    o.threshold = stockThreshold(dm);
    o.low = lowStock(dm, o.threshold);
    o.birthdays = birthdays(dm, today);
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    o.logCounts = OwnerLog::countByKind(*dm->ADOC1, day + QStringLiteral(" 00:00:00"), day + QStringLiteral(" 23:59:59"));
    return o;
}

} // namespace Dashboard
