// Debt rules.
#include "shop/debts.h"

#include "shop/numbering.h"
#include "store/dataset.h"

namespace Debts {

namespace {

// Table names below come from the two sides declared here, never from the operator.

// The first debt under the number: its id and amount.
bool findDebt(Connection &c, const Side &side, const QString &dh, QVariant *id, Money *qk)
{
    const RowSet rs =
        c.execute(QStringLiteral("SELECT id,qk FROM %1 WHERE dh IS :dh ORDER BY id LIMIT 1").arg(side.debtTable),
                  {{QStringLiteral("dh"), dh}});
    if (rs.isEmpty())
        return false;
    if (id)
        *id = rs.value(0, 0);
    if (qk)
        *qk = Money::fromVariant(rs.value(0, 1));
    return true;
}

void setText(Dataset &ds, const QString &column, const QString &value)
{
    ds.fieldByName(column).setAsString(value);
}

} // namespace

const Side &payables()
{
    static const Side s{QStringLiteral("yffx"),  QStringLiteral("fkfx"),   QStringLiteral("YF"),
                        {QStringLiteral("ghs")}, QStringLiteral("应付款"), QStringLiteral("本次付款")};
    return s;
}

const Side &receivables()
{
    static const Side s{QStringLiteral("ysfx"),   QStringLiteral("skfx"),
                        QStringLiteral("YS"),     {QStringLiteral("hybm"), QStringLiteral("hymc")},
                        QStringLiteral("应收款"), QStringLiteral("本次收款")};
    return s;
}

// ---- numbering ---------------------------------------------------------------------------

namespace {
Numbering after(const Side &side, int g, const QDate &today, QString *out)
{
    // A last number without a readable sequence starts the day afresh: a debt is never left
    // without a number (no payment could name it).
    if (g <= 0) {
        *out = DocNumbers::make(side.prefix, today, 1);
        return Numbering::Ok;
    }
    return DocNumbers::after(side.prefix, g, today, out) == DocNumbers::Next::Ok ? Numbering::Ok
                                                                                 : Numbering::LimitReached;
}
} // namespace

Numbering firstNumber(Connection &c, const Side &side, const QDate &today, QString *out)
{
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    const RowSet last =
        c.execute(QStringLiteral("SELECT dh FROM %1 WHERE kdrq=:d ORDER BY dh DESC LIMIT 1").arg(side.debtTable),
                  {{QStringLiteral("d"), day}});
    int g = last.isEmpty() ? 0 : DocNumbers::sequenceOf(last.value(0, 0).toString());
    // A debt paid off (and removed) or re-created by a cancelled payment still owns its
    // number: handing it out again would let payments settle the wrong debt.
    const RowSet used =
        c.execute(QStringLiteral("SELECT max(dh) FROM (SELECT dh FROM %1 WHERE dh LIKE :p "
                                 "UNION ALL SELECT dh FROM %2 WHERE dh LIKE :p) AS numbers")
                      .arg(side.debtTable, side.payTable),
                  {{QStringLiteral("p"), DocNumbers::make(side.prefix, today, 0).left(10) + QLatin1Char('%')}});
    if (!used.isEmpty())
        g = qMax(g, DocNumbers::sequenceOf(used.value(0, 0).toString()));
    return after(side, g, today, out);
}

Numbering nextNumber(const Side &side, const QString &held, const QDate &today, QString *out)
{
    return after(side, DocNumbers::sequenceOf(held), today, out);
}

// ---- debts -------------------------------------------------------------------------------

QString saveDebt(Dataset &debts, const Side &side, const Debt &d, bool adding, const QDate &today)
{
    const int keep = debts.recNo();
    QString dh = d.dh;
    try {
        Connection &c = debts.connection();
        Transaction t(c);
        if (adding) {
            // Claimed inside the transaction: on a server no other till writes meanwhile.
            const RowSet taken = c.execute(QStringLiteral("SELECT 1 FROM %1 WHERE dh=:dh UNION ALL "
                                                          "SELECT 1 FROM %2 WHERE dh=:dh")
                                               .arg(side.debtTable, side.payTable),
                                           {{QStringLiteral("dh"), dh}});
            if (!taken.isEmpty() && firstNumber(c, side, today, &dh) == Numbering::LimitReached)
                throw DbError(DocNumbers::limitMessage());
            debts.append();
            setText(debts, QStringLiteral("kdrq"), today.toString(QStringLiteral("yyyy-MM-dd")));
            setText(debts, QStringLiteral("dh"), dh);
        } else {
            debts.edit();
        }
        setText(debts, QStringLiteral("rq"), d.rq);
        for (int i = 0; i < side.party.size(); ++i)
            setText(debts, side.party.at(i), d.party.value(i));
        debts.fieldByName(QStringLiteral("qk")).setAsMoney(d.qk);
        setText(debts, QStringLiteral("jsr"), d.jsr);
        setText(debts, QStringLiteral("bz"), d.bz);
        debts.post();
        t.commit();
    } catch (...) {
        debts.reread(keep);
        throw;
    }
    return dh;
}

Money openAmount(Connection &c, const Side &side, const QString &dh, bool *found)
{
    Money qk;
    const bool there = findDebt(c, side, dh, nullptr, &qk);
    if (found)
        *found = there;
    return qk;
}

// ---- payments and receipts ---------------------------------------------------------------

Settle settle(Dataset &payments, const Side &side, const Repayment &r, bool adding)
{
    Connection &c = payments.connection();
    const int keep = payments.recNo();
    try {
        Transaction t(c);
        if (!adding) {
            const RowSet flag = c.execute(QStringLiteral("SELECT shbj FROM %1 WHERE id=:id").arg(side.payTable),
                                          {{QStringLiteral("id"), payments.fieldByName(QStringLiteral("id")).value()}});
            if (flag.isEmpty())
                return Settle::NoRecord;
            if (flag.value(0, 0).toString() != Held)
                return Settle::AlreadyAudited;
        }
        QVariant debtId;
        Money qk;
        if (!findDebt(c, side, r.dh, &debtId, &qk) || qk.isZero())
            return Settle::DebtGone;
        // Paying more than is open is allowed: the rest turns negative, a credit the other
        // side holds until the next debt.

        if (adding)
            payments.append();
        else
            payments.edit();
        setText(payments, QStringLiteral("shbj"), Audited);
        setText(payments, QStringLiteral("rq"), r.rq);
        for (int i = 0; i < side.party.size(); ++i)
            setText(payments, side.party.at(i), r.party.value(i));
        setText(payments, QStringLiteral("dh"), r.dh);
        payments.fieldByName(QStringLiteral("je")).setAsMoney(r.je);
        setText(payments, QStringLiteral("jsr"), r.jsr);
        setText(payments, QStringLiteral("bz"), r.bz);
        payments.post();

        const Money rest = qk - r.je;
        if (rest.isZero())
            c.exec(QStringLiteral("DELETE FROM %1 WHERE id=:id").arg(side.debtTable), {{QStringLiteral("id"), debtId}});
        else
            c.exec(QStringLiteral("UPDATE %1 SET qk=:qk WHERE id=:id").arg(side.debtTable),
                   {{QStringLiteral("qk"), QVariant::fromValue(rest)}, {QStringLiteral("id"), debtId}});
        t.commit();
    } catch (...) {
        payments.reread(keep);
        throw;
    }
    return Settle::Saved;
}

Cancel cancelAudit(Dataset &payments, const Side &side)
{
    Connection &c = payments.connection();
    const int keep = payments.recNo();
    Cancel result = Cancel::Raised;
    try {
        Transaction t(c);
        const QString cols = QStringLiteral("rq,dh,") + side.party.join(QLatin1Char(',')) + QStringLiteral(",jsr,bz");
        const RowSet rs = c.execute(QStringLiteral("SELECT shbj,je,%1 FROM %2 WHERE id=:id").arg(cols, side.payTable),
                                    {{QStringLiteral("id"), payments.fieldByName(QStringLiteral("id")).value()}});
        if (rs.isEmpty())
            return Cancel::NoRecord;
        if (rs.value(0, 0).toString() == Held)
            return Cancel::AlreadyHeld;
        const Money je = Money::fromVariant(rs.value(0, 1));
        const QString dh = rs.value(0, 3).toString();
        QVariant debtId;
        Money qk;
        if (findDebt(c, side, dh, &debtId, &qk)) {
            c.exec(QStringLiteral("UPDATE %1 SET qk=:qk WHERE id=:id").arg(side.debtTable),
                   {{QStringLiteral("qk"), QVariant::fromValue(qk + je)}, {QStringLiteral("id"), debtId}});
        } else {
            // The debt as the payment knew it; it carries no entry day.
            Params p{{QStringLiteral("qk"), QVariant::fromValue(je)}};
            QStringList holders;
            const QStringList names = cols.split(QLatin1Char(','));
            for (int i = 0; i < names.size(); ++i) {
                p.insert(names.at(i), rs.value(0, 2 + i));
                holders << QLatin1Char(':') + names.at(i);
            }
            c.exec(QStringLiteral("INSERT INTO %1 (%2,qk) VALUES (%3,:qk)")
                       .arg(side.debtTable, cols, holders.join(QLatin1Char(','))),
                   p);
            result = Cancel::Recreated;
        }
        payments.edit();
        setText(payments, QStringLiteral("shbj"), Held);
        payments.post();
        t.commit();
    } catch (...) {
        payments.reread(keep);
        throw;
    }
    return result;
}

} // namespace Debts
