// Line pricing.
#include "sales/linepricing.h"

LinePrice priceLine(Money xj, const QString &ztbj, Money jfjs, Money kcjg, const SlipContext &slip)
{
    LinePrice p;
    p.yjg = xj;
    p.zk = slip.zk;
    p.jg = ztbj == QStringLiteral("打折") ? (xj * slip.zk).roundedHalfEven(2) : xj;
    p.je = p.jg;
    p.jfjs = jfjs;
    p.bcjf = slip.memberLevel == QStringLiteral("无卡顾客") ? Money() : (p.je * jfjs).roundedHalfEven(2);
    p.cbjg = kcjg;
    p.cbje = kcjg;
    p.maoli = p.je - p.cbje;
    return p;
}

void appendSlipLine(Dataset *lines, const GoodsRow &g, const SlipContext &slip)
{
    const LinePrice p = priceLine(g.xj, g.ztbj, g.jfjs, g.kcjg, slip);
    lines->append();
    auto l = [lines](const char *c) { return lines->fieldByName(QLatin1String(c)); };
    l("dh").setAsString(slip.dh);
    l("bj").setAsString(QStringLiteral("dz"));
    l("txm").setAsString(g.txm);
    l("ppgg").setAsString(g.ppgg);
    l("dw").setAsString(g.dw);
    l("zkbj").setAsString(g.ztbj);
    l("sl").setAsMoney(Money(1));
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
