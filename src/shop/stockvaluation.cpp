// Stock valuation.
#include "shop/stockvaluation.h"

#include "store/connection.h"
#include "store/dataset.h"

#include <algorithm>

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

namespace {

// The goods row a movement books into: the first by id with its (txm, ppgg, dw). A code is
// compared with "=" where it has one, so the server looks it up through its index.
QString findRowSql(const Movement &m, const QString &columns)
{
    return QStringLiteral("SELECT %1 FROM sp WHERE %2 AND ppgg IS :ppgg AND dw IS :dw ORDER BY id LIMIT 1")
        .arg(columns, m.txm.isEmpty() ? QStringLiteral("txm IS NULL") : QStringLiteral("txm=:txm"));
}

Params keyOf(const Movement &m)
{
    Params key{{QStringLiteral("ppgg"), m.ppgg}, {QStringLiteral("dw"), m.dw}};
    if (!m.txm.isEmpty())
        key.insert(QStringLiteral("txm"), m.txm);
    return key;
}

qint64 makeRow(Connection &c, const Movement &m)
{
    Params p{{QStringLiteral("txm"), m.txm}, {QStringLiteral("ppgg"), m.ppgg}, {QStringLiteral("dw"), m.dw}};
    p.insert(QStringLiteral("lb"), QStringLiteral("未知"));
    p.insert(QStringLiteral("kcsl"), QVariant::fromValue(m.quantity));
    p.insert(QStringLiteral("kcjg"), QVariant::fromValue(m.conversion ? Money() : m.price));
    p.insert(QStringLiteral("kcje"), QVariant::fromValue(m.conversion ? Money() : m.amount));
    p.insert(QStringLiteral("ztbj"), m.cancelling ? QVariant(QStringLiteral("未知")) : QVariant());
    return c.insert(QStringLiteral("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje,ztbj) "
                                   "VALUES (:lb,:txm,:ppgg,:dw,:kcsl,:kcjg,:kcje,:ztbj)"),
                    p);
}

void writeState(Connection &c, qint64 id, const StockState &s)
{
    c.exec(QStringLiteral("UPDATE sp SET kcsl=:kcsl,kcjg=:kcjg,kcje=:kcje WHERE id=:id"),
           {{QStringLiteral("kcsl"), QVariant::fromValue(s.kcsl)},
            {QStringLiteral("kcjg"), QVariant::fromValue(s.kcjg)},
            {QStringLiteral("kcje"), QVariant::fromValue(s.kcje)},
            {QStringLiteral("id"), id}});
}

StockState stateOf(const RowSet &rs, int row)
{
    return {Money::fromVariant(rs.value(row, 1)), Money::fromVariant(rs.value(row, 2)),
            Money::fromVariant(rs.value(row, 3))};
}

// The rows of the movements that have a code, in one statement on the server, each as
// findRowSql finds it: the server's own comparison of the text decides.
void findRows(Connection &c, const QList<Movement> &moves, QList<qint64> *rowOf)
{
    QStringList keys;
    Params p;
    for (int i = 0; i < moves.size(); ++i) {
        const Movement &m = moves.at(i);
        if (m.txm.isEmpty())
            continue;
        keys << QStringLiteral("(%1,CAST(:t%1 AS citext),CAST(:p%1 AS citext),CAST(:d%1 AS citext))").arg(i);
        p.insert(QStringLiteral("t%1").arg(i), m.txm);
        p.insert(QStringLiteral("p%1").arg(i), m.ppgg);
        p.insert(QStringLiteral("d%1").arg(i), m.dw);
    }
    if (keys.isEmpty())
        return;
    const RowSet rs = c.execute(QStringLiteral("SELECT k.n,(SELECT s.id FROM sp s WHERE s.txm=k.t AND s.ppgg IS NOT "
                                               "DISTINCT FROM k.p AND s.dw IS NOT DISTINCT FROM k.d ORDER BY s.id "
                                               "LIMIT 1) FROM (VALUES %1) AS k(n,t,p,d)")
                                    .arg(keys.join(QLatin1Char(','))),
                                p);
    for (const auto &r : rs.rows)
        (*rowOf)[r.at(0).toInt()] = r.at(1).toLongLong();
}

} // namespace

qint64 book(Connection &c, Rule rule, const Movement &m)
{
    // Locked as it is read: on a server another till may be booking into the same row.
    const RowSet rs = c.execute(findRowSql(m, QStringLiteral("id,kcsl,kcjg,kcje")) +
                                    (c.engine() == Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString()),
                                keyOf(m));
    if (rs.isEmpty())
        return makeRow(c, m);
    const qint64 id = rs.value(0, 0).toLongLong();
    writeState(c, id, apply(rule, stateOf(rs, 0), m.quantity, m.amount));
    return id;
}

void bookAll(Connection &c, Rule rule, const QList<Movement> &moves)
{
    // The file has one writer at a time: nothing changes between reading a row and writing it.
    if (c.engine() != Engine::PostgreSQL) {
        for (const Movement &m : moves)
            book(c, rule, m);
        return;
    }
    QList<qint64> rowOf(moves.size(), 0);
    auto find = [&](int i) {
        const RowSet rs = c.execute(findRowSql(moves.at(i), QStringLiteral("id")), keyOf(moves.at(i)));
        rowOf[i] = rs.isEmpty() ? 0 : rs.value(0, 0).toLongLong();
    };
    findRows(c, moves, &rowOf);
    for (int i = 0; i < moves.size(); ++i) {
        if (moves.at(i).txm.isEmpty())
            find(i);
    }
    auto lockNewGoods = [&c] { c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kNewGoodsLockKey)); };
    const bool making = rowOf.contains(0);
    if (making) {
        // Before any goods row: a till that holds this lock waits only for goods rows.
        lockNewGoods();
        // Made meanwhile by a till that held it: its row is there now.
        for (int i = 0; i < moves.size(); ++i) {
            if (rowOf.at(i) == 0)
                find(i);
        }
    }
    QList<qint64> ids;
    for (qint64 id : std::as_const(rowOf)) {
        if (id != 0)
            ids << id;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList idTexts;
    for (qint64 id : std::as_const(ids))
        idTexts << QString::number(id);
    // Read under the lock: the state another till committed while this one waited.
    const RowSet locked =
        c.execute(QStringLiteral("SELECT id,kcsl,kcjg,kcje FROM sp WHERE id IN "
                                 "(select value from json_each(:ids)) ORDER BY id FOR UPDATE"),
                  {{QStringLiteral("ids"), QLatin1Char('[') + idTexts.join(QLatin1Char(',')) + QLatin1Char(']')}});
    QHash<qint64, StockState> state;
    for (int r = 0; r < locked.size(); ++r)
        state.insert(locked.value(r, 0).toLongLong(), stateOf(locked, r));
    // A row deleted between finding and locking it (a list deletes without a transaction) is
    // made again too. Taking the lock out of order here can meet a till waiting for a row
    // this one holds; the server then gives one of them up as busy, and the cashier tries again.
    if (!making && locked.size() < ids.size())
        lockNewGoods();
    QList<qint64> changed;
    for (int i = 0; i < moves.size(); ++i) {
        const Movement &m = moves.at(i);
        auto it = state.find(rowOf.at(i));
        if (it == state.end()) {
            // No row (or it went since it was found): made again under the lock above, new to
            // every other till; a second line of the same goods finds it. What is booked so
            // far is written first, and a row booked this way is read from the table from
            // then on, so the movements stay in their order whichever way each goes.
            for (qint64 id : std::as_const(changed))
                writeState(c, id, state.value(id));
            changed.clear();
            state.remove(book(c, rule, m));
            continue;
        }
        *it = apply(rule, *it, m.quantity, m.amount);
        if (!changed.contains(it.key()))
            changed << it.key();
    }
    if (changed.isEmpty())
        return;
    // Every changed row in one statement.
    QStringList rows;
    Params p;
    for (int k = 0; k < changed.size(); ++k) {
        const StockState &now = state.value(changed.at(k));
        rows << QStringLiteral("(CAST(:i%1 AS bigint),CAST(:q%1 AS numeric),CAST(:c%1 AS numeric),"
                               "CAST(:v%1 AS numeric))")
                    .arg(k);
        p.insert(QStringLiteral("q%1").arg(k), QVariant::fromValue(now.kcsl));
        p.insert(QStringLiteral("c%1").arg(k), QVariant::fromValue(now.kcjg));
        p.insert(QStringLiteral("v%1").arg(k), QVariant::fromValue(now.kcje));
        p.insert(QStringLiteral("i%1").arg(k), changed.at(k));
    }
    c.exec(QStringLiteral("UPDATE sp SET kcsl=v.q,kcjg=v.c,kcje=v.v FROM (VALUES %1) AS v(i,q,c,v) WHERE sp.id=v.i")
               .arg(rows.join(QLatin1Char(','))),
           p);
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
