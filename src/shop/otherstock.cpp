// Other stock-in and stock-out rules.
#include "shop/otherstock.h"

#include "shop/stockvaluation.h"
#include "store/dataset.h"

namespace OtherStock {

QString table(Kind k)
{
    return k == Kind::In ? QStringLiteral("rkfx") : QStringLiteral("ckfx");
}

QString typeTable(Kind k)
{
    return k == Kind::In ? QStringLiteral("rklx") : QStringLiteral("cklx");
}

QString word(Kind k)
{
    return k == Kind::In ? QStringLiteral("入库") : QStringLiteral("出库");
}

std::optional<Purchases::Refusal> check(Kind k, const Line &line)
{
    if (line.lx.trimmed().isEmpty())
        return Purchases::Refusal{word(k) + QStringLiteral("类型不可为空！"), QStringLiteral("lx")};
    if (line.jsr.trimmed().isEmpty())
        return Purchases::Refusal{QStringLiteral("经办人不可为空！"), QStringLiteral("jsr")};
    if (line.ppgg.trimmed().isEmpty())
        return Purchases::Refusal{QStringLiteral("商品不可为空！"), QStringLiteral("txm")};
    if (line.sl == Money())
        return Purchases::Refusal{QStringLiteral("数量不可为0！"), QStringLiteral("sl")};
    return std::nullopt;
}

namespace {

// Stock-in adds to stock, stock-out takes from it; a cancel goes the other way.
StockValuation::Movement movement(Kind k, bool cancelling, const QString &txm, const QString &ppgg, const QString &dw,
                                  Money sl, Money jg, Money je)
{
    const bool into = (k == Kind::In) != cancelling;
    StockValuation::Movement m{txm, ppgg, dw, into ? sl : Money() - sl, jg, into ? je : Money() - je};
    m.cancelling = cancelling;
    return m;
}

} // namespace

Purchases::SaveResult saveLine(Kind k, Dataset &ds, const Line &line, bool adding)
{
    return Purchases::saveAudited(
        ds, table(k), adding,
        [&line](Dataset &row) {
            auto set = [&row](const char *col, const QString &v) {
                row.fieldByName(QString::fromLatin1(col)).setAsString(v);
            };
            auto setMoney = [&row](const char *col, Money v) {
                row.fieldByName(QString::fromLatin1(col)).setAsMoney(v);
            };
            set("shbj", Purchases::Audited);
            set("rq", line.rq);
            set("lx", line.lx);
            set("jsr", line.jsr);
            set("txm", line.txm);
            set("ppgg", line.ppgg);
            set("dw", line.dw);
            setMoney("jg", line.jg);
            setMoney("sl", line.sl);
            setMoney("je", line.je);
            set("bz", line.bz);
        },
        [k, &line](Connection &c) {
            StockValuation::book(c, StockValuation::Rule::UnitCost,
                                 movement(k, false, line.txm, line.ppgg, line.dw, line.sl, line.jg, line.je));
        });
}

Purchases::CancelResult cancelAudit(Kind k, Dataset &ds)
{
    return Purchases::cancelAudited(ds, table(k), [k, &ds](Connection &c) {
        auto text = [&ds](const char *col) { return ds.fieldByName(QString::fromLatin1(col)).asString(); };
        auto money = [&ds](const char *col) { return ds.fieldByName(QString::fromLatin1(col)).asMoney(); };
        StockValuation::book(
            c, StockValuation::Rule::UnitCost,
            movement(k, true, text("txm"), text("ppgg"), text("dw"), money("sl"), money("jg"), money("je")));
    });
}

} // namespace OtherStock
