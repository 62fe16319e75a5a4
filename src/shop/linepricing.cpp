// Line pricing.
#include "shop/linepricing.h"

#include "shop/ownerlog.h"

namespace {

bool earnsNoPoints(const SlipContext &slip)
{
    return slip.memberLevel == QStringLiteral("无卡顾客");
}

Money cents(Money m)
{
    return m.roundedHalfEven(2);
}

bool levelPrices(const QString &kind)
{
    return kind == QStringLiteral("会员价") || kind == QStringLiteral("批发价");
}

} // namespace

GoodsRow atLevelPrice(Connection &c, GoodsRow g, const QString &priceKind)
{
    if (!levelPrices(priceKind))
        return g;
    const RowSet rs =
        c.execute(priceKind == QStringLiteral("会员价") ? QStringLiteral("SELECT hyj FROM sp WHERE txm=:t LIMIT 1")
                                                        : QStringLiteral("SELECT pfj FROM sp WHERE txm=:t LIMIT 1"),
                  {{QStringLiteral("t"), g.txm}});
    const Money price = rs.isEmpty() ? Money() : Money::fromVariant(rs.value(0, 0));
    if (price > Money())
        g.xj = price;
    return g;
}

LinePrice priceLine(Money xj, const QString &ztbj, Money jfjs, Money kcjg, const SlipContext &slip)
{
    // One unit: the amount is the price as it stands, the cost the goods' unit cost.
    LinePrice p = repriceLine(xj, ztbj, Money(1), jfjs, kcjg, kcjg, slip);
    p.je = p.jg;
    p.bcjf = earnsNoPoints(slip) ? Money() : cents(p.je * jfjs);
    p.maoli = p.je - p.cbje;
    return p;
}

LinePrice repriceLine(Money yjg, const QString &zkbj, Money sl, Money jfjs, Money cbjg, Money cbje,
                      const SlipContext &slip)
{
    LinePrice p;
    p.yjg = yjg;
    p.zk = slip.zk;
    p.jg = zkbj == QStringLiteral("打折") ? cents(yjg * slip.zk) : yjg;
    p.je = cents(p.jg * sl);
    p.jfjs = jfjs;
    p.bcjf = earnsNoPoints(slip) ? Money() : cents(p.je * jfjs);
    p.cbjg = cbjg;
    p.cbje = cbje;
    p.maoli = p.je - p.cbje;
    return p;
}

LinePrice changedLine(Money jg, Money sl, Money je, Money jfjs, Money cbjg, bool noPoints)
{
    LinePrice p;
    p.jg = jg;
    p.je = je;
    p.jfjs = jfjs;
    p.cbjg = cbjg;
    p.cbje = cents(cbjg * sl);
    p.bcjf = noPoints ? Money() : cents(je * jfjs);
    p.maoli = je - p.cbje;
    return p;
}

void repriceSlipLines(Dataset *lines, const SlipContext &slip)
{
    if (!lines->active() || lines->recordCount() == 0)
        return;
    const int keep = lines->recNo();
    // The goods' member and wholesale prices, read only in a shop that has any.
    struct Prices
    {
        Money xj, hyj, pfj;
    };
    QHash<QString, Prices> levels;
    Connection &c = lines->connection();
    if (slip.relevel) {
        for (int i = 0; i < lines->recordCount(); ++i) {
            const QString txm = lines->textAt(i, QStringLiteral("txm"));
            const RowSet rs = c.execute(QStringLiteral("SELECT xj,hyj,pfj FROM sp WHERE txm=:t LIMIT 1"),
                                        {{QStringLiteral("t"), txm}});
            if (!rs.isEmpty())
                levels.insert(txm, {Money::fromVariant(rs.value(0, 0)), Money::fromVariant(rs.value(0, 1)),
                                    Money::fromVariant(rs.value(0, 2))});
        }
    }
    Transaction t(lines->connection());
    lines->disableControls();
    try {
        for (lines->first(); !lines->eof(); lines->next()) {
            auto f = [lines](const char *c) { return lines->fieldByName(QLatin1String(c)); };
            // A held line a promotion priced keeps the price it was held at.
            if (f("bj").asString() != QStringLiteral("dz") && f("cxid").asInteger() != 0)
                continue;
            Money yjg = f("yjg").asMoney();
            if (const auto it = levels.constFind(f("txm").asString()); it != levels.constEnd()) {
                // A line sold at a level price goes back to retail, or to the new level's.
                const bool fromLevel = yjg == it->hyj || yjg == it->pfj;
                if (levelPrices(slip.priceKind) || fromLevel) {
                    const Money own = slip.priceKind == QStringLiteral("会员价")   ? it->hyj
                                      : slip.priceKind == QStringLiteral("批发价") ? it->pfj
                                                                                   : Money();
                    yjg = own > Money() ? own : (fromLevel ? it->xj : yjg);
                }
            }
            const LinePrice p = repriceLine(yjg, f("zkbj").asString(), f("sl").asMoney(), f("jfjs").asMoney(),
                                            f("cbjg").asMoney(), f("cbje").asMoney(), slip);
            lines->edit();
            f("yjg").setAsMoney(yjg);
            f("zk").setAsMoney(p.zk);
            f("jg").setAsMoney(p.jg);
            f("je").setAsMoney(p.je);
            f("bcjf").setAsMoney(p.bcjf);
            f("maoli").setAsMoney(p.maoli);
            lines->post();
        }
        t.commit();
    } catch (...) {
        lines->enableControls();
        throw;
    }
    if (keep >= 0)
        lines->setRecNo(keep);
    lines->enableControls();
}

void changeSlipLine(Dataset *lines, Money jg, Money sl, Money je, bool noPoints)
{
    auto f = [lines](const char *c) { return lines->fieldByName(QLatin1String(c)); };
    const LinePrice p = changedLine(jg, sl, je, f("jfjs").asMoney(), f("cbjg").asMoney(), noPoints);
    const Money oldPrice = f("jg").asMoney();
    const bool typed = jg != oldPrice;
    // The typed price and its row in the owner's log go together.
    Transaction t(lines->connection());
    if (typed)
        OwnerLog::write(lines->connection(),
                        {.kind = OwnerLog::Kind::TypedPrice,
                         .what = QStringLiteral("%1：原价%2，改为%3")
                                     .arg(f("ppgg").asString(), OwnerLog::money(oldPrice), OwnerLog::money(p.jg)),
                         .dh = f("dh").asString(),
                         .txm = f("txm").asString(),
                         .amount = p.je});
    lines->edit();
    // A typed price is the operator's: no promotion prices the line again.
    if (typed) {
        f("sgj").setAsString(QStringLiteral("是"));
        f("cxid").setAsInteger(0);
        f("cxmc").setAsString(QString());
    }
    f("sl").setAsMoney(sl);
    f("jg").setAsMoney(p.jg);
    f("je").setAsMoney(p.je);
    f("cbje").setAsMoney(p.cbje);
    f("maoli").setAsMoney(p.maoli);
    f("bcjf").setAsMoney(p.bcjf);
    lines->post();
    t.commit();
}

namespace {

// Writes a new line of `sl` of the goods, priced as `p`, and posts it.
void writeLine(Dataset *lines, const GoodsRow &g, const SlipContext &slip, Money sl, const LinePrice &p)
{
    lines->append();
    auto l = [lines](const char *c) { return lines->fieldByName(QLatin1String(c)); };
    l("dh").setAsString(slip.dh);
    l("bj").setAsString(QStringLiteral("dz"));
    l("txm").setAsString(g.txm);
    l("ppgg").setAsString(g.ppgg);
    l("dw").setAsString(g.dw);
    l("zkbj").setAsString(g.ztbj);
    l("sl").setAsMoney(sl);
    l("yjg").setAsMoney(p.yjg);
    l("zk").setAsMoney(p.zk);
    l("jg").setAsMoney(p.jg);
    l("je").setAsMoney(p.je);
    l("jfjs").setAsMoney(p.jfjs);
    l("bcjf").setAsMoney(p.bcjf);
    l("cbjg").setAsMoney(p.cbjg);
    l("cbje").setAsMoney(p.cbje);
    l("maoli").setAsMoney(p.maoli);
    l("skj").setAsInteger(slip.till);
    lines->post();
}

} // namespace

void appendSlipLine(Dataset *lines, const GoodsRow &goods, const SlipContext &slip)
{
    const GoodsRow g = atLevelPrice(lines->connection(), goods, slip.priceKind);
    writeLine(lines, g, slip, Money(1), priceLine(g.xj, g.ztbj, g.jfjs, g.kcjg, slip));
}

LinePrice weighedLine(const GoodsRow &g, Money sl, std::optional<Money> amount, const SlipContext &slip)
{
    LinePrice p = priceLine(g.xj, g.ztbj, g.jfjs, g.kcjg, slip);
    // The label's amount is what the customer saw on the scale; a member's discount applies
    // to it as to the price.
    const bool discounted = g.ztbj == QStringLiteral("打折") && slip.zk != Money(1);
    p.je = amount ? (discounted ? cents(*amount * slip.zk) : *amount) : cents(p.jg * sl);
    p.cbje = cents(p.cbjg * sl);
    p.bcjf = earnsNoPoints(slip) ? Money() : cents(p.je * p.jfjs);
    p.maoli = p.je - p.cbje;
    return p;
}

void appendWeighedLine(Dataset *lines, const GoodsRow &g, Money sl, std::optional<Money> amount,
                       const SlipContext &slip)
{
    writeLine(lines, g, slip, sl, weighedLine(g, sl, amount, slip));
}

SlipTotals slipTotals(Dataset *lines)
{
    SlipTotals t;
    if (!lines->active())
        return t;
    const int sl = lines->fieldIndex(QStringLiteral("sl"));
    const int je = lines->fieldIndex(QStringLiteral("je"));
    const int bcjf = lines->fieldIndex(QStringLiteral("bcjf"));
    for (int i = 0; i < lines->recordCount(); ++i) {
        t.sl += Money::fromVariant(lines->valueAt(i, sl));
        t.je += Money::fromVariant(lines->valueAt(i, je));
        t.bcjf += Money::fromVariant(lines->valueAt(i, bcjf));
    }
    return t;
}

void openSlipLines(Dataset *lines, const QString &dh, qint64 till, const QString &condition)
{
    lines->sqlClear();
    lines->sqlAdd(QStringLiteral("SELECT * FROM xsglc"));
    lines->sqlAdd(QStringLiteral("where dh=:dh and ") + ownSlipLines(),
                  {{QStringLiteral("dh"), dh}, {QStringLiteral("skj"), till}});
    lines->sqlAdd(condition);
    lines->sqlAdd(QStringLiteral("order by id"));
    lines->open();
}

QList<qint64> slipLineIds(Dataset *lines)
{
    QList<qint64> ids;
    if (!lines->active())
        return ids;
    const int id = lines->fieldIndex(QStringLiteral("id"));
    for (int i = 0; i < lines->recordCount(); ++i)
        ids << lines->valueAt(i, id).toLongLong();
    return ids;
}

bool addToSlip(Dataset *lines, const GoodsRow &goods, const SlipContext &slip)
{
    const GoodsRow g = atLevelPrice(lines->connection(), goods, slip.priceKind);
    const LinePrice p = priceLine(g.xj, g.ztbj, g.jfjs, g.kcjg, slip);
    if (slip.mergeRepeats && lines->recordCount() > 0) {
        lines->last();
        auto f = [lines](const char *c) { return lines->fieldByName(QLatin1String(c)); };
        // Only a line still being rung up, sold (not returned) at exactly this price; a saved
        // line of a recalled slip is left as it was held.
        const Money sl = f("sl").asMoney();
        if (f("bj").asString() == QStringLiteral("dz") && f("txm").asString() == g.txm && f("dw").asString() == g.dw &&
            f("zkbj").asString() == g.ztbj && f("yjg").asMoney() == p.yjg && f("jg").asMoney() == p.jg &&
            sl > Money()) {
            const Money more = sl + Money(1);
            const Money je = f("je").asMoney() + p.je;
            const Money cbje = f("cbje").asMoney() + p.cbje;
            lines->edit();
            f("sl").setAsMoney(more);
            f("je").setAsMoney(je);
            f("cbje").setAsMoney(cbje);
            f("bcjf").setAsMoney(earnsNoPoints(slip) ? Money() : cents(je * f("jfjs").asMoney()));
            f("maoli").setAsMoney(je - cbje);
            lines->post();
            return true;
        }
    }
    writeLine(lines, g, slip, Money(1), p);
    return false;
}
