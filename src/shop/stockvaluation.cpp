// Stock valuation.
#include "shop/stockvaluation.h"

#include "store/connection.h"
#include "store/dataset.h"

namespace StockValuation {

Money toCents(Money m)
{
    return m.roundedHalfEven(2);
}

StockState revalue(StockState s, Money quantity, Money amount)
{
    s.kcsl += quantity;
    s.kcje += amount;
    if (s.kcsl != Money() && s.kcje != Money())
        s.kcjg = toCents(s.kcje / s.kcsl);
    if (s.kcsl != Money() && s.kcje == Money())
        s.kcje = toCents(s.kcjg * s.kcsl);
    if (s.kcsl == Money())
        s.kcje = Money();
    return s;
}

StockState atUnitCost(StockState s, Money quantity)
{
    s.kcsl += quantity;
    s.kcje = toCents(s.kcjg * s.kcsl);
    return s;
}

StockState exact(StockState s, Money quantity, Money amount)
{
    s.kcsl += quantity;
    s.kcje += amount;
    return s;
}

StockState apply(Rule rule, StockState s, Money quantity, Money amount)
{
    switch (rule) {
    case Rule::Revaluation:
        return revalue(s, quantity, amount);
    case Rule::Exact:
        return exact(s, quantity, amount);
    case Rule::UnitCost:
        break;
    }
    return atUnitCost(s, quantity);
}

qint64 book(Connection &c, Rule rule, const Movement &m)
{
    const Params key{{QStringLiteral("txm"), m.txm}, {QStringLiteral("ppgg"), m.ppgg}, {QStringLiteral("dw"), m.dw}};
    const RowSet rs = c.execute(QStringLiteral("SELECT id,kcsl,kcjg,kcje FROM sp WHERE txm IS :txm AND ppgg IS :ppgg "
                                               "AND dw IS :dw ORDER BY id LIMIT 1"),
                                key);
    if (rs.isEmpty()) {
        Params p = key;
        p.insert(QStringLiteral("lb"), QStringLiteral("未知"));
        p.insert(QStringLiteral("kcsl"), QVariant::fromValue(m.quantity));
        p.insert(QStringLiteral("kcjg"), QVariant::fromValue(m.conversion ? Money() : m.price));
        p.insert(QStringLiteral("kcje"), QVariant::fromValue(m.conversion ? Money() : m.amount));
        p.insert(QStringLiteral("ztbj"), m.cancelling ? QVariant(QStringLiteral("未知")) : QVariant());
        c.exec(QStringLiteral("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje,ztbj) "
                              "VALUES (:lb,:txm,:ppgg,:dw,:kcsl,:kcjg,:kcje,:ztbj)"),
               p);
        return c.lastInsertId();
    }
    const qint64 id = rs.value(0, 0).toLongLong();
    const StockState was{Money::fromVariant(rs.value(0, 1)), Money::fromVariant(rs.value(0, 2)),
                         Money::fromVariant(rs.value(0, 3))};
    const StockState now = apply(rule, was, m.quantity, m.amount);
    c.exec(QStringLiteral("UPDATE sp SET kcsl=:kcsl,kcjg=:kcjg,kcje=:kcje WHERE id=:id"),
           {{QStringLiteral("kcsl"), QVariant::fromValue(now.kcsl)},
            {QStringLiteral("kcjg"), QVariant::fromValue(now.kcjg)},
            {QStringLiteral("kcje"), QVariant::fromValue(now.kcje)},
            {QStringLiteral("id"), id}});
    return id;
}

void applyToCurrent(Dataset &goods, Rule rule, Money quantity, Money amount)
{
    const StockState was{goods.fieldByName(QStringLiteral("kcsl")).asMoney(),
                         goods.fieldByName(QStringLiteral("kcjg")).asMoney(),
                         goods.fieldByName(QStringLiteral("kcje")).asMoney()};
    const StockState now = apply(rule, was, quantity, amount);
    goods.edit();
    goods.fieldByName(QStringLiteral("kcsl")).setAsMoney(now.kcsl);
    goods.fieldByName(QStringLiteral("kcjg")).setAsMoney(now.kcjg);
    goods.fieldByName(QStringLiteral("kcje")).setAsMoney(now.kcje);
    goods.post();
}

QStringList resetAllLines()
{
    return {QStringLiteral("update sp"), QStringLiteral("set kcsl=0,kcje=0")};
}

} // namespace StockValuation
