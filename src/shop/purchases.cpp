// Purchase rules.
#include "shop/purchases.h"

#include "shop/stockvaluation.h"
#include "store/dataset.h"

namespace Purchases {

namespace {

QString flagOf(Connection &c, const QString &table, const QVariant &id, bool *found)
{
    // `table` is one of the movement tables named by this program, never user text.
    const RowSet rs =
        c.execute(QStringLiteral("SELECT shbj FROM %1 WHERE id=:id").arg(table), {{QStringLiteral("id"), id}});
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

SaveResult saveAudited(Dataset &ds, const QString &table, bool adding, const std::function<void(Dataset &)> &write,
                       const std::function<void(Connection &)> &book)
{
    Connection &c = ds.connection();
    const int keep = ds.recNo();
    try {
        Transaction t(c);
        if (adding) {
            ds.append();
        } else {
            bool found = false;
            const QString flag = flagOf(c, table, ds.fieldByName(QStringLiteral("id")).value(), &found);
            if (!found)
                return SaveResult::NoRecord;
            if (flag == Audited)
                return SaveResult::AlreadyAudited;
            ds.edit();
        }
        write(ds);
        ds.post();
        book(c);
        t.commit();
    } catch (...) {
        ds.reread(keep);
        throw;
    }
    return SaveResult::Saved;
}

CancelResult cancelAudited(Dataset &ds, const QString &table, const std::function<void(Connection &)> &unbook)
{
    Connection &c = ds.connection();
    const int keep = ds.recNo();
    try {
        Transaction t(c);
        bool found = false;
        const QString flag = flagOf(c, table, ds.fieldByName(QStringLiteral("id")).value(), &found);
        if (!found)
            return CancelResult::NoRecord;
        if (flag == Held)
            return CancelResult::AlreadyHeld;
        unbook(c);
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

SaveResult saveLine(Dataset &ds, const Line &line, bool adding)
{
    return saveAudited(
        ds, QStringLiteral("cgfx"), adding,
        [&line](Dataset &row) {
            auto set = [&row](const char *col, const QString &v) {
                row.fieldByName(QString::fromLatin1(col)).setAsString(v);
            };
            auto setMoney = [&row](const char *col, Money v) {
                row.fieldByName(QString::fromLatin1(col)).setAsMoney(v);
            };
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
        },
        [&line](Connection &c) {
            StockValuation::book(c, StockValuation::Rule::Revaluation,
                                 {line.txm, line.ppgg, line.dw, line.sl, line.jg, line.je});
        });
}

CancelResult cancelAudit(Dataset &ds)
{
    return cancelAudited(ds, QStringLiteral("cgfx"), [&ds](Connection &c) {
        StockValuation::Movement m{
            ds.fieldByName(QStringLiteral("txm")).asString(), ds.fieldByName(QStringLiteral("ppgg")).asString(),
            ds.fieldByName(QStringLiteral("dw")).asString(),  Money() - ds.fieldByName(QStringLiteral("sl")).asMoney(),
            ds.fieldByName(QStringLiteral("jg")).asMoney(),   Money() - ds.fieldByName(QStringLiteral("je")).asMoney()};
        m.cancelling = true;
        StockValuation::book(c, StockValuation::Rule::Revaluation, m);
    });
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
