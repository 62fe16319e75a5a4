// Goods lookup by code.
#include "shop/goodslookup.h"

#include "store/dataset.h"

std::optional<GoodsRow> lookUpGoods(Connection &c, const QString &code)
{
    const RowSet rs =
        c.execute(QStringLiteral("SELECT txm,ppgg,dw,ztbj,jj,xj,kcjg,jfjs FROM sp WHERE txm=:txm LIMIT 2"),
                  {{QStringLiteral("txm"), code}});
    if (rs.size() != 1)
        return std::nullopt;
    const auto &r = rs.rows.at(0);
    return GoodsRow{Dataset::displayText(r.at(0)), Dataset::displayText(r.at(1)), Dataset::displayText(r.at(2)),
                    Dataset::displayText(r.at(3)), Money::fromVariant(r.at(4)),   Money::fromVariant(r.at(5)),
                    Money::fromVariant(r.at(6)),   Money::fromVariant(r.at(7))};
}

GoodsRow goodsRowOf(Dataset *goods)
{
    auto g = [goods](const char *c) { return goods->fieldByName(QLatin1String(c)); };
    return {g("txm").asString(), g("ppgg").asString(), g("dw").asString(),  g("ztbj").asString(),
            g("jj").asMoney(),   g("xj").asMoney(),    g("kcjg").asMoney(), g("jfjs").asMoney()};
}
