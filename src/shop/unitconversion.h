#pragma once
// Unit conversion: stock of one goods row moved into the row that holds the same article in
// another unit. The conversion dialog (Fxgkcfx2) calls it.

#include "store/money.h"

#include <QString>

class Dataset;

namespace StockMoves {

// Converts on the current row of `stock`: it loses `quantity` and the goods row found by
// (txm, ppgg, dw) gains `total` (a new row in category "未知" at no cost when none exists),
// both at their own unit cost, in one transaction. `stock` is left listing the target goods.
// On a database error nothing is written and `stock` lists what it listed before.
void convert(Dataset &stock, const QString &txm, const QString &ppgg, const QString &dw, Money quantity, Money total);

// The id of the goods row a movement with this identity lands on, 0 when none exists.
qint64 goodsRowId(const QString &txm, const QString &ppgg, const QString &dw);

} // namespace StockMoves
