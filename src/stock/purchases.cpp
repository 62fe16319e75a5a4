// Purchase rules.
#include "purchases.h"

#include "dataset.h"
#include "stockvaluation.h"

namespace Purchases {

namespace {

// Drops rows or changes the snapshot holds but the rolled-back table does not.
void reread(Dataset &ds, int keep)
{
    try {
        if (ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert)
            ds.cancel();
        ds.close();
        ds.open();
        if (keep >= 0 && ds.recordCount() > 0)
            ds.setRecNo(qMin(keep, ds.recordCount() - 1));
    } catch (...) {
    }
}

QString flagOf(Connection &c, const QVariant &id, bool *found)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT shbj FROM cgfx WHERE id=:id"), {{QStringLiteral("id"), id}});
    *found = !rs.isEmpty();
    return *found ? rs.value(0, 0).toString() : QString();
}

} // namespace

Money amountOf(Money price, Money quantity)
{
    return StockValuation::toCents(price * quantity);
}

std::optional<Refusal> check(const Line &line)
{
    if (line.ghs.trimmed().isEmpty())
        return Refusal{QStringLiteral("厂商不可为空！"), QStringLiteral("ghs")};
    if (line.jsr.trimmed().isEmpty())
        return Refusal{QStringLiteral("经办人不可为空！"), QStringLiteral("jsr")};
    if (line.ppgg.trimmed().isEmpty())
        return Refusal{QStringLiteral("商品不可为空！"), QStringLiteral("txm")};
    if (line.sl == Money())
        return Refusal{QStringLiteral("数量不可为0！"), QStringLiteral("sl")};
    return std::nullopt;
}

SaveResult saveLine(Dataset &ds, const Line &line, bool adding)
{
    Connection &c = ds.connection();
    const int keep = ds.recNo();
    try {
        Transaction t(c);
        if (adding) {
            ds.append();
        } else {
            bool found = false;
            const QString flag = flagOf(c, ds.fieldByName(QStringLiteral("id")).value(), &found);
            if (!found)
                return SaveResult::NoRecord;
            if (flag == Audited)
                return SaveResult::AlreadyAudited;
            ds.edit();
        }
        auto set = [&ds](const char *col, const QString &v) {
            ds.fieldByName(QString::fromLatin1(col)).setAsString(v);
        };
        auto setMoney = [&ds](const char *col, Money v) { ds.fieldByName(QString::fromLatin1(col)).setAsMoney(v); };
        set("shbj", Audited);
        set("rq", line.rq);
        set("ghs", line.ghs);
        set("jsr", line.jsr);
        set("txm", line.txm);
        set("ppgg", line.ppgg);
        set("dw", line.dw);
        setMoney("jg", line.jg);
        setMoney("sl", line.sl);
        setMoney("je", line.je);
        set("bz", line.bz);
        ds.post();
        StockValuation::book(c, StockValuation::Rule::Revaluation,
                             {line.txm, line.ppgg, line.dw, line.sl, line.jg, line.je});
        t.commit();
    } catch (...) {
        reread(ds, keep);
        throw;
    }
    return SaveResult::Saved;
}

CancelResult cancelAudit(Dataset &ds)
{
    Connection &c = ds.connection();
    const int keep = ds.recNo();
    try {
        Transaction t(c);
        bool found = false;
        const QString flag = flagOf(c, ds.fieldByName(QStringLiteral("id")).value(), &found);
        if (!found)
            return CancelResult::NoRecord;
        if (flag == Held)
            return CancelResult::AlreadyHeld;
        StockValuation::Movement m{
            ds.fieldByName(QStringLiteral("txm")).asString(), ds.fieldByName(QStringLiteral("ppgg")).asString(),
            ds.fieldByName(QStringLiteral("dw")).asString(),  Money() - ds.fieldByName(QStringLiteral("sl")).asMoney(),
            ds.fieldByName(QStringLiteral("jg")).asMoney(),   Money() - ds.fieldByName(QStringLiteral("je")).asMoney()};
        m.cancelling = true;
        StockValuation::book(c, StockValuation::Rule::Revaluation, m);
        ds.edit();
        ds.fieldByName(QStringLiteral("shbj")).setAsString(Held);
        ds.post();
        t.commit();
    } catch (...) {
        reread(ds, keep);
        throw;
    }
    return CancelResult::Done;
}

bool editable(Dataset &ds)
{
    return ds.fieldByName(QStringLiteral("shbj")).asString() != Audited;
}

std::pair<Money, Money> walkTotals(Dataset &ds)
{
    Money sl, je;
    if (!ds.active())
        return {sl, je};
    const int keep = ds.recNo();
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        sl += ds.fieldByName(QStringLiteral("sl")).asMoney();
        je += ds.fieldByName(QStringLiteral("je")).asMoney();
    }
    if (keep >= 0)
        ds.setRecNo(keep);
    ds.enableControls();
    return {sl, je};
}

} // namespace Purchases
