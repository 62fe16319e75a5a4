// Sales slip rules.
#include "shop/salesslip.h"

#include "shop/linepricing.h"
#include "shop/shifts.h"
#include "shop/stockvaluation.h"
#include "store/datamodule.h"

namespace {

// The shown lines as one bound value, for "id in (select value from json_each(:ids))".
QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// What a line's price, quantity and member change: the columns leaving a reopened slip restores.
const QStringList kPricedColumns{QStringLiteral("sl"),   QStringLiteral("yjg"),  QStringLiteral("zk"),
                                 QStringLiteral("jg"),   QStringLiteral("je"),   QStringLiteral("jfjs"),
                                 QStringLiteral("bcjf"), QStringLiteral("cbjg"), QStringLiteral("cbje"),
                                 QStringLiteral("maoli")};

// Moves a new slip to a free number when its number was taken meanwhile (or is blank).
void claimFreeNumber(TDM1 *dm, SlipHeader &slip, const QDate &today)
{
    // A blank number is no number: such a slip takes a free one too.
    if (!slip.dh.trimmed().isEmpty() && SalesSlip::claimable(dm, slip.dh))
        return;
    QString fresh;
    if (SalesSlip::firstFreeNumber(dm, today, &fresh, true) != SalesSlip::NextNumber::Ok)
        throw DbError(DocNumbers::limitMessage());
    // The old number compared with "=" where there is one: the server finds the lines by it
    // through its index instead of reading every line of every slip.
    Params p{{QStringLiteral("new"), fresh}, {QStringLiteral("ids"), idList(slip.lineIds)}};
    if (!slip.dh.isEmpty())
        p.insert(QStringLiteral("old"), slip.dh);
    dm->ADOC1->exec(QStringLiteral("update xsglc set dh=:new where %1 and bj='dz' "
                                   "and id in (select value from json_each(:ids))")
                        .arg(slip.dh.isEmpty() ? QStringLiteral("dh IS NULL") : QStringLiteral("dh=:old")),
                    p);
    slip.dh = fresh;
}

Params headerValues(const SlipHeader &slip, const QString &shbj, const QString &operatorName)
{
    return {{QStringLiteral("shbj"), shbj},
            {QStringLiteral("zhidan"), operatorName},
            {QStringLiteral("rq"), dayText(slip.rq)},
            {QStringLiteral("jsr"), slip.jsr},
            {QStringLiteral("hybm"), slip.hybm},
            {QStringLiteral("hymc"), slip.hymc},
            {QStringLiteral("bcjf"), QVariant::fromValue(slip.bcjf)},
            {QStringLiteral("bz"), slip.bz},
            {QStringLiteral("hjsl"), QVariant::fromValue(slip.hjsl)},
            {QStringLiteral("hjje"), QVariant::fromValue(slip.hjje)}};
}

// Writes the header: a new row for a new slip, the remembered row for a reopened one.
// `more` adds columns to it (how a checked-out slip was paid).
void saveHeader(TDM1 *dm, SlipHeader &slip, const QString &shbj, const QString &operatorName, const QDate &today,
                const Params &more = {})
{
    Params p = headerValues(slip, shbj, operatorName);
    QStringList cols = p.keys();
    p.insert(more);
    cols += more.keys();
    if (slip.mode == SlipMode::Reopened && slip.headerId > 0) {
        p.insert(QStringLiteral("id"), slip.headerId);
        QStringList sets;
        for (const QString &c : std::as_const(cols))
            sets << c + QStringLiteral("=:") + c;
        const int n = dm->ADOC1->exec(QStringLiteral("update xsglz set ") + sets.join(QLatin1Char(',')) +
                                          QStringLiteral(" where id=:id and shbj='未审核'"),
                                      p);
        // Still held: a slip another till has checked out meanwhile is not posted twice.
        if (n != 1)
            throw DbError(QStringLiteral("找不到挂单 %1 的单据头").arg(slip.dh));
        return;
    }
    claimFreeNumber(dm, slip, today);
    p.insert(QStringLiteral("dh"), slip.dh);
    p.insert(QStringLiteral("kdrq"), dayText(today));
    cols << QStringLiteral("dh") << QStringLiteral("kdrq");
    slip.headerId = dm->ADOC1->insert(QStringLiteral("insert into xsglz (%1) values (:%2)")
                                          .arg(cols.join(QLatin1Char(',')), cols.join(QStringLiteral(",:"))),
                                      p);
}

// The shown lines are the slip: they are saved, anything else under its number goes, except
// the unsaved lines another till is ringing up under the same number (it will move them to
// a free number when it saves).
void settleLineStates(TDM1 *dm, const SlipHeader &slip)
{
    const Params p{{QStringLiteral("dh"), slip.dh},
                   {QStringLiteral("ids"), idList(slip.lineIds)},
                   {QStringLiteral("skj"), dm->till()}};
    dm->ADOC1->exec(QStringLiteral("update xsglc set bj='yz' where dh=:dh and bj<>'yz' "
                                   "and id in (select value from json_each(:ids))"),
                    p);
    dm->ADOC1->exec(QStringLiteral("delete from xsglc where dh=:dh and ") + ownSlipLines() +
                        QStringLiteral(" and id not in (select value from json_each(:ids))"),
                    p);
}

} // namespace

namespace SalesSlip {

namespace {

// The shown lines as the table holds them (`sl` and `je` at the given columns): a shown line
// that is gone would be a sale short of a line, and a header that is not their sum is never
// written.
void refuseUnlessShown(const RowSet &lines, int slColumn, int jeColumn, const SlipHeader &slip)
{
    if (lines.size() != slip.lineIds.size())
        throw SlipRefused(QStringLiteral("单据 %1 的明细已被改动，未保存，请关闭窗口后重新打开！").arg(slip.dh));
    Money sl, je;
    for (const auto &r : lines.rows) {
        sl += Money::fromVariant(r.at(slColumn));
        je += Money::fromVariant(r.at(jeColumn));
    }
    if (sl != slip.hjsl || je != slip.hjje)
        throw SlipRefused(QStringLiteral("单据 %1 的合计与明细不符，未保存，请关闭窗口后重新打开！").arg(slip.dh));
}

} // namespace

QString number(const QDate &day, int sequence)
{
    return DocNumbers::make(QStringLiteral("XS"), day, sequence);
}

NextNumber nextNumber(int n, const QDate &today, QString *out)
{
    return DocNumbers::after(QStringLiteral("XS"), n, today, out);
}

namespace {

// The last slip number created on `today` in number order; empty when there is none.
QString lastNumber(TDM1 *dm, const QDate &today)
{
    const RowSet rs = dm->ADOC1->execute(QStringLiteral("select max(dh) from xsglz where kdrq=:d"),
                                         {{QStringLiteral("d"), dayText(today)}});
    return rs.isEmpty() ? QString() : rs.value(0, 0).toString();
}

// The highest sequence among the well-formed numbers created on `today` (0 when none).
int highestWellFormedSequence(TDM1 *dm, const QDate &today)
{
    const RowSet rs =
        dm->ADOC1->execute(QStringLiteral("select max(cast(substr(dh,11,4) as integer)) from xsglz where kdrq=:d "
                                          "and length(dh)=14 and substr(dh,11,4) glob '[0-9][0-9][0-9][0-9]'"),
                           {{QStringLiteral("d"), dayText(today)}});
    return rs.isEmpty() ? 0 : rs.value(0, 0).toInt();
}

} // namespace

NextNumber firstFreeNumber(TDM1 *dm, const QDate &today, QString *out, bool claim)
{
    int n = DocNumbers::sequenceOf(lastNumber(dm, today));
    // A malformed last number gives no sequence; the well-formed ones still count.
    if (n <= 0)
        n = highestWellFormedSequence(dm, today);
    for (;; ++n) {
        if (n >= 9999)
            return NextNumber::LimitReached;
        *out = number(today, n + 1);
        if (claim ? claimable(dm, *out) : !numberTaken(dm, *out))
            return NextNumber::Ok;
    }
}

NextNumber proposedNumber(TDM1 *dm, const QDate &today, const QString &shown, QString *out)
{
    const QString last = lastNumber(dm, today);
    if (last.isEmpty()) {
        *out = number(today, 1);
        return NextNumber::Ok;
    }
    const NextNumber r = nextNumber(DocNumbers::sequenceOf(last), today, out);
    if (r != NextNumber::KeepOld)
        return r;
    // A slip is never without a number: a blank field takes the first free one.
    if (shown.trimmed().isEmpty())
        return firstFreeNumber(dm, today, out);
    *out = shown;
    return NextNumber::KeepOld;
}

bool numberTaken(TDM1 *dm, const QString &dh)
{
    return !dm->ADOC1->execute(QStringLiteral("select id from xsglz where dh=:dh"), {{QStringLiteral("dh"), dh}})
                .isEmpty();
}

bool claimable(TDM1 *dm, const QString &dh)
{
    Connection &c = *dm->ADOC1;
    // Tills saving at once each try the lock of the number and take the next one when it is
    // held, so none waits for another's commit. A till that got it sees every slip saved under
    // the number before (their holders committed before letting it go): the look that follows
    // is a statement of its own, so it reads after the lock was taken.
    if (c.engine() == Engine::PostgreSQL &&
        !c.execute(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1, hashtext(upper(:dh)))").arg(kSlipNumberLockKey),
                   {{QStringLiteral("dh"), dh}})
             .value(0, 0)
             .toBool())
        return false;
    return !numberTaken(dm, dh);
}

void hold(TDM1 *dm, SlipHeader &slip, const QString &operatorName, const QDate &today)
{
    // A till's own slip: beside the other tills (the number is claimed without waiting).
    Transaction t(*dm->ADOC1, WriteLock::Shared);
    saveHeader(dm, slip, QStringLiteral("未审核"), operatorName, today);
    const RowSet shown =
        dm->ADOC1->execute(QStringLiteral("select sl,je from xsglc where dh=:dh and bj<>'ds' "
                                          "and id in (select value from json_each(:ids))"),
                           {{QStringLiteral("dh"), slip.dh}, {QStringLiteral("ids"), idList(slip.lineIds)}});
    refuseUnlessShown(shown, 0, 1, slip);
    settleLineStates(dm, slip);
    t.commit();
}

void checkout(TDM1 *dm, SlipHeader &slip, Money due, Money paid, const QString &operatorName, const QDate &today)
{
    checkout(dm, slip, due, Payments::Tender::cash(paid), operatorName, today);
}

void checkout(TDM1 *dm, SlipHeader &slip, Money due, const Payments::Tender &tender, const QString &operatorName,
              const QDate &today)
{
    const Money paid = tender.total();
    Connection &c = *dm->ADOC1;
    // Beside the other tills: the shared rows it changes (goods, the shift, the member) are
    // locked row by row in the server's one order (serverbackend.cpp), the member last.
    Transaction t(c, WriteLock::Shared);
    // The header keeps how it was paid: the method and what each method took.
    const Payments::Tender kept = Payments::kept(tender, due);
    Params pay{{QStringLiteral("zffs"), tender.methodText()}};
    for (int m = 0; m < Payments::MethodCount; ++m)
        pay.insert(Payments::column(m), QVariant::fromValue(kept.amount[m]));
    saveHeader(dm, slip, QStringLiteral("已审核"), operatorName, today, pay);
    const QString rq = dayText(slip.rq);
    const RowSet lines = c.execute(QStringLiteral("select txm,ppgg,dw,sl,je,cbjg from xsglc "
                                                  "where dh=:dh and bj<>'ds' "
                                                  "and id in (select value from json_each(:ids)) order by id"),
                                   {{QStringLiteral("dh"), slip.dh}, {QStringLiteral("ids"), idList(slip.lineIds)}});
    refuseUnlessShown(lines, 3, 4, slip);
    // The sales details: one row per shown line, written by one statement.
    c.exec(QStringLiteral("insert into xsfx (txm,ppgg,dw,sl,jg,je,cbjg,cbje,maoli,dh,rq,hybm,hymc,jsr,bz,cxid,cxmc) "
                          "select txm,ppgg,dw,sl,jg,je,cbjg,cbje,maoli,:dh,:rq,:hybm,:hymc,:jsr,:bz,cxid,cxmc "
                          "from xsglc where dh=:dh and bj<>'ds' and id in (select value from json_each(:ids)) "
                          "order by id"),
           {{QStringLiteral("dh"), slip.dh},
            {QStringLiteral("rq"), rq},
            {QStringLiteral("hybm"), slip.hybm},
            {QStringLiteral("hymc"), slip.hymc},
            {QStringLiteral("jsr"), slip.jsr},
            {QStringLiteral("bz"), slip.bz},
            {QStringLiteral("ids"), idList(slip.lineIds)}});
    QList<StockValuation::Movement> out;
    for (const auto &l : lines.rows) {
        // Out of stock at the goods' own unit cost (a return comes back in); a goods row that
        // is gone is made again in "未知".
        StockValuation::Movement m;
        m.txm = l.at(0).toString();
        m.ppgg = l.at(1).toString();
        m.dw = l.at(2).toString();
        m.quantity = -Money::fromVariant(l.at(3));
        m.price = Money::fromVariant(l.at(5));
        m.amount = StockValuation::toCents(m.price * m.quantity);
        out << m;
    }
    StockValuation::bookAll(c, StockValuation::Rule::UnitCost, out);
    // What is not settled stays as a debt: the customer's when less was paid than due, the
    // shop's (a negative amount) when a refund was paid back short.
    const bool customerOwes = paid < due;
    const bool shopOwes = due < Money(0) && paid > due;
    if (customerOwes || shopOwes) {
        c.exec(QStringLiteral("insert into ysfx (dh,rq,jsr,hybm,hymc,qk,bz,kdrq) "
                              "values (:dh,:rq,:jsr,:hybm,:hymc,:qk,'销售欠款',:rq)"),
               {{QStringLiteral("dh"), slip.dh},
                {QStringLiteral("rq"), rq},
                {QStringLiteral("jsr"), slip.jsr},
                {QStringLiteral("hybm"), slip.hybm},
                {QStringLiteral("hymc"), slip.hymc},
                {QStringLiteral("qk"), QVariant::fromValue(due - paid)}});
    }
    // The sale counts in the operator's shift at this till, with the sale or not at all.
    Shifts::recordSale(c, operatorName, dm->till(), kept, due);
    settleLineStates(dm, slip);
    // Last before the commit: every till may sell to the same member, and waits for its row
    // only as long as one commit takes.
    if (c.engine() == Engine::PostgreSQL) {
        // Added where the row is, under its lock: exact decimals on the server.
        c.exec(
            QStringLiteral("update kh set zjf=coalesce(zjf,0)+:jf,zxf=coalesce(zxf,0)+:xf where id=(select id from kh "
                           "where bm=:bm and mc=:mc order by id limit 1)"),
            {{QStringLiteral("jf"), QVariant::fromValue(slip.bcjf)},
             {QStringLiteral("xf"), QVariant::fromValue(due)},
             {QStringLiteral("bm"), slip.hybm},
             {QStringLiteral("mc"), slip.hymc}});
        t.commit();
        return;
    }
    const RowSet member =
        c.execute(QStringLiteral("select id,zjf,zxf from kh where bm=:bm and mc=:mc order by id limit 1"),
                  {{QStringLiteral("bm"), slip.hybm}, {QStringLiteral("mc"), slip.hymc}});
    if (!member.isEmpty()) {
        c.exec(QStringLiteral("update kh set zjf=:zjf,zxf=:zxf where id=:id"),
               {{QStringLiteral("zjf"), QVariant::fromValue(Money::fromVariant(member.value(0, 1)) + slip.bcjf)},
                {QStringLiteral("zxf"), QVariant::fromValue(Money::fromVariant(member.value(0, 2)) + due)},
                {QStringLiteral("id"), member.value(0, 0)}});
    }
    t.commit();
}

HeldLines keepHeldLines(TDM1 *dm, const QString &dh)
{
    return {dh, dm->ADOC1->execute(QStringLiteral("select id,") + kPricedColumns.join(QLatin1Char(',')) +
                                       QStringLiteral(" from xsglc where dh=:dh and bj='yz' order by id"),
                                   {{QStringLiteral("dh"), dh}})};
}

void abandonHeld(TDM1 *dm, const HeldLines &kept)
{
    Transaction t(*dm->ADOC1);
    QStringList sets;
    for (const QString &c : kPricedColumns)
        sets << c + QStringLiteral("=:") + c;
    const QString sql =
        QStringLiteral("update xsglc set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where id=:id and dh=:dh");
    for (const auto &row : kept.rows.rows) {
        Params p{{QStringLiteral("id"), row.at(0)}, {QStringLiteral("dh"), kept.dh}};
        for (int i = 0; i < kPricedColumns.size(); ++i)
            p.insert(kPricedColumns.at(i), row.at(i + 1));
        dm->ADOC1->exec(sql, p);
    }
    discardUnsaved(dm, kept.dh);
    t.commit();
}

void discardUnsaved(TDM1 *dm, const QString &dh)
{
    Transaction t(*dm->ADOC1);
    const Params p{{QStringLiteral("dh"), dh}, {QStringLiteral("skj"), dm->till()}};
    dm->ADOC1->exec(QStringLiteral("delete from xsglc where bj='dz' and dh=:dh and skj=:skj"), p);
    dm->ADOC1->exec(QStringLiteral("update xsglc set bj='yz' where bj='ds' and dh=:dh and skj=:skj"), p);
    t.commit();
}

} // namespace SalesSlip
