// Goods lookup by code.
#include "shop/goodslookup.h"

#include "shop/scalecode.h"

#include "store/dataset.h"

namespace {

// The one goods row `condition` selects by `params`; nothing when none or several.
std::optional<GoodsRow> oneGoods(Connection &c, const QString &condition, const Params &params)
{
    const RowSet rs = c.execute(
        QStringLiteral("SELECT txm,ppgg,dw,ztbj,jj,xj,kcjg,jfjs FROM sp WHERE %1 LIMIT 2").arg(condition), params);
    if (rs.size() != 1)
        return std::nullopt;
    const auto &r = rs.rows.at(0);
    return GoodsRow{Dataset::displayText(r.at(0)), Dataset::displayText(r.at(1)), Dataset::displayText(r.at(2)),
                    Dataset::displayText(r.at(3)), Money::fromVariant(r.at(4)),   Money::fromVariant(r.at(5)),
                    Money::fromVariant(r.at(6)),   Money::fromVariant(r.at(7))};
}

} // namespace

std::optional<GoodsRow> lookUpGoods(Connection &c, const QString &code)
{
    return oneGoods(c, QStringLiteral("txm=:v"), {{QStringLiteral("v"), code}});
}

std::optional<GoodsRow> lookUpWeighedGoods(Connection &c, const QString &item)
{
    // The label prints the code padded ("00012"); goods keep it as typed or as its number.
    return oneGoods(c, QStringLiteral("cmdm IN (:v, :k) AND czbj='是'"),
                    {{QStringLiteral("v"), item}, {QStringLiteral("k"), ScaleCode::itemKey(item)}});
}

bool soldByWeight(Connection &c, const QString &code)
{
    return !c.execute(QStringLiteral("SELECT id FROM sp WHERE txm=:v AND czbj='是' LIMIT 1"),
                      {{QStringLiteral("v"), code}})
                .isEmpty();
}

std::optional<GoodsRow> lookUpGoodsByPinyin(Connection &c, const QString &initials)
{
    return oneGoods(c, QStringLiteral("pym=:v"), {{QStringLiteral("v"), initials.trimmed().toUpper()}});
}

GoodsRow goodsRowOf(Dataset *goods)
{
    auto g = [goods](const char *c) { return goods->fieldByName(QLatin1String(c)); };
    return {g("txm").asString(), g("ppgg").asString(), g("dw").asString(),  g("ztbj").asString(),
            g("jj").asMoney(),   g("xj").asMoney(),    g("kcjg").asMoney(), g("jfjs").asMoney()};
}
