#pragma once
// Goods lookup by code for the entry windows: a private query, so no shared dataset that an
// open list shows is moved or closed by typing a code.

#include "store/connection.h"
#include "store/money.h"

#include <optional>

class Dataset;

// The goods columns a document line is made from.
struct GoodsRow
{
    QString txm, ppgg, dw, ztbj;
    Money jj, xj, kcjg, jfjs;
};

// The one goods row with this code; nothing when no row or several rows have it.
std::optional<GoodsRow> lookUpGoods(Connection &c, const QString &code);
// The one goods marked weighed ("称重商品") with this scale item code.
std::optional<GoodsRow> lookUpWeighedGoods(Connection &c, const QString &item);
// Whether the goods of this code are marked weighed ("称重商品").
bool soldByWeight(Connection &c, const QString &code);
// The one goods whose pinyin initials are these (as typed, any case).
std::optional<GoodsRow> lookUpGoodsByPinyin(Connection &c, const QString &initials);
// The current row of a goods dataset (a picker's own choice).
GoodsRow goodsRowOf(Dataset *goods);
