// Gift stock and points redemption rules.
#include "shop/redemption.h"

#include "store/dataset.h"

namespace Redemption {

namespace {

const QString kId = QStringLiteral("id");

QString flagOf(Connection &c, const QVariant &id, bool *found)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT shbj FROM duihuan WHERE id=:id"), {{kId, id}});
    *found = !rs.isEmpty();
    return *found ? rs.value(0, 0).toString() : QString();
}

// Adds `points` to the first member with the card; false when there is none.
bool movePoints(Connection &c, const QString &card, Money points)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT id,zjf FROM kh WHERE bm=:bm ORDER BY id LIMIT 1"),
                                {{QStringLiteral("bm"), card}});
    if (rs.isEmpty())
        return false;
    c.exec(QStringLiteral("UPDATE kh SET zjf=:zjf WHERE id=:id"),
           {{QStringLiteral("zjf"), QVariant::fromValue(Money::fromVariant(rs.value(0, 1)) + points)},
            {kId, rs.value(0, 0)}});
    return true;
}

// Adds `units` to the first gift with the triple and revalues it; false when there is none.
bool moveUnits(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, Money units)
{
    const RowSet rs =
        c.execute(QStringLiteral("SELECT id,sl,jg FROM zp WHERE txm IS :txm AND ppgg IS :ppgg AND dw IS :dw "
                                 "ORDER BY id LIMIT 1"),
                  {{QStringLiteral("txm"), txm}, {QStringLiteral("ppgg"), ppgg}, {QStringLiteral("dw"), dw}});
    if (rs.isEmpty())
        return false;
    const Money sl = Money::fromVariant(rs.value(0, 1)) + units;
    const Money jg = Money::fromVariant(rs.value(0, 2));
    c.exec(QStringLiteral("UPDATE zp SET sl=:sl,je=:je WHERE id=:id"),
           {{QStringLiteral("sl"), QVariant::fromValue(sl)},
            {QStringLiteral("je"), QVariant::fromValue(stockValue(jg, sl))},
            {kId, rs.value(0, 0)}});
    return true;
}

} // namespace

Money stockValue(Money price, Money quantity)
{
    return (price * quantity).roundedHalfEven(2);
}

Money pointsFor(Money quantity, Money perUnit)
{
    return (quantity * perUnit).roundedHalfEven(2);
}

std::optional<Refusal> check(const Entry &e, Money memberPoints)
{
    if (e.hymc.trimmed().isEmpty())
        return Refusal{QStringLiteral("会员不可为空！"), QStringLiteral("hybm")};
    if (e.bcjf > memberPoints)
        return Refusal{QStringLiteral("积分不够，不可兑换！"), QStringLiteral("hybm")};
    if (e.jsr.trimmed().isEmpty())
        return Refusal{QStringLiteral("经办人不可为空！"), QStringLiteral("jsr")};
    if (e.ppgg.trimmed().isEmpty())
        return Refusal{QStringLiteral("品名规格型号不可为空！"), QStringLiteral("txm")};
    if (e.sl.isZero())
        return Refusal{QStringLiteral("数量不可为0！"), QStringLiteral("sl")};
    return std::nullopt;
}

std::optional<Member> member(Connection &c, const QString &card)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT mc,zjf FROM kh WHERE bm=:bm"), {{QStringLiteral("bm"), card}});
    if (rs.size() != 1)
        return std::nullopt;
    return Member{rs.value(0, 0).toString(), Money::fromVariant(rs.value(0, 1))};
}

std::optional<Gift> giftByCode(Connection &c, const QString &txm)
{
    const RowSet rs =
        c.execute(QStringLiteral("SELECT ppgg,dw,jfjs FROM zp WHERE txm=:txm"), {{QStringLiteral("txm"), txm}});
    if (rs.size() != 1)
        return std::nullopt;
    return Gift{rs.value(0, 0).toString(), rs.value(0, 1).toString(), Money::fromVariant(rs.value(0, 2))};
}

SaveResult save(Dataset &ds, const Entry &e, bool adding)
{
    Connection &c = ds.connection();
    const int keep = ds.recNo();
    try {
        Transaction t(c);
        if (!adding) {
            bool found = false;
            const QString flag = flagOf(c, ds.fieldByName(kId).value(), &found);
            if (!found)
                return SaveResult::NoRecord;
            if (flag == Audited)
                return SaveResult::AlreadyAudited;
        }
        // The figures the dialog shows may be stale or never recomputed: the points are the
        // gift's rate times the quantity, and the member must hold them now.
        Money jfjs = e.jfjs;
        const RowSet g =
            c.execute(QStringLiteral("SELECT jfjs FROM zp WHERE txm IS :txm AND ppgg IS :ppgg AND dw IS :dw "
                                     "ORDER BY id LIMIT 1"),
                      {{QStringLiteral("txm"), e.txm}, {QStringLiteral("ppgg"), e.ppgg}, {QStringLiteral("dw"), e.dw}});
        if (!g.isEmpty())
            jfjs = Money::fromVariant(g.value(0, 0));
        const Money bcjf = pointsFor(e.sl, jfjs);
        const RowSet who = c.execute(QStringLiteral("SELECT zjf FROM kh WHERE bm=:bm ORDER BY id LIMIT 1"),
                                     {{QStringLiteral("bm"), e.hybm}});
        if (!who.isEmpty() && bcjf > Money::fromVariant(who.value(0, 0)))
            return SaveResult::NotEnoughPoints;
        if (adding)
            ds.append();
        else
            ds.edit();
        auto set = [&ds](const char *col, const QString &v) {
            ds.fieldByName(QString::fromLatin1(col)).setAsString(v);
        };
        auto setMoney = [&ds](const char *col, Money v) { ds.fieldByName(QString::fromLatin1(col)).setAsMoney(v); };
        set("shbj", Audited);
        set("rq", e.rq);
        set("hybm", e.hybm);
        set("hymc", e.hymc);
        set("jsr", e.jsr);
        set("txm", e.txm);
        set("ppgg", e.ppgg);
        set("dw", e.dw);
        setMoney("jfjs", jfjs);
        setMoney("sl", e.sl);
        setMoney("bcjf", bcjf);
        set("bz", e.bz);
        ds.post();
        movePoints(c, e.hybm, -bcjf);
        moveUnits(c, e.txm, e.ppgg, e.dw, -e.sl);
        t.commit();
    } catch (...) {
        ds.reread(keep);
        throw;
    }
    return SaveResult::Saved;
}

CancelResult cancel(Dataset &ds)
{
    Connection &c = ds.connection();
    const int keep = ds.recNo();
    try {
        Transaction t(c);
        bool found = false;
        const QString flag = flagOf(c, ds.fieldByName(kId).value(), &found);
        if (!found)
            return CancelResult::NoRecord;
        if (flag == Held)
            return CancelResult::AlreadyHeld;
        // Values from the table: the listed row may be stale.
        const RowSet row = c.execute(QStringLiteral("SELECT hybm,txm,ppgg,dw,sl,jfjs,bcjf FROM duihuan WHERE id=:id"),
                                     {{kId, ds.fieldByName(kId).value()}});
        const QString hybm = row.value(0, 0).toString();
        const QString txm = row.value(0, 1).toString();
        const QString ppgg = row.value(0, 2).toString();
        const QString dw = row.value(0, 3).toString();
        const Money sl = Money::fromVariant(row.value(0, 4));
        const Money jfjs = Money::fromVariant(row.value(0, 5));
        const Money bcjf = Money::fromVariant(row.value(0, 6));
        if (!movePoints(c, hybm, bcjf))
            return CancelResult::NoMember;
        if (!moveUnits(c, txm, ppgg, dw, sl)) {
            c.exec(QStringLiteral("INSERT INTO zp (txm,ppgg,dw,sl,jg,je,jfjs) VALUES (:txm,:ppgg,:dw,:sl,0,0,:jfjs)"),
                   {{QStringLiteral("txm"), txm},
                    {QStringLiteral("ppgg"), ppgg},
                    {QStringLiteral("dw"), dw},
                    {QStringLiteral("sl"), QVariant::fromValue(sl)},
                    {QStringLiteral("jfjs"), QVariant::fromValue(jfjs)}});
        }
        ds.edit();
        ds.fieldByName(QStringLiteral("shbj")).setAsString(Held);
        ds.post();
        t.commit();
    } catch (...) {
        ds.reread(keep);
        throw;
    }
    return CancelResult::Done;
}

bool editable(Dataset &ds)
{
    return ds.fieldByName(QStringLiteral("shbj")).asString() != Audited;
}

std::pair<Money, Money> walkTotals(Dataset &ds, const QString &amountColumn)
{
    Money sl, amount;
    if (!ds.active())
        return {sl, amount};
    const int keep = ds.recNo();
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        sl += ds.fieldByName(QStringLiteral("sl")).asMoney();
        amount += ds.fieldByName(amountColumn).asMoney();
    }
    if (keep >= 0)
        ds.setRecNo(keep);
    ds.enableControls();
    return {sl, amount};
}

} // namespace Redemption
