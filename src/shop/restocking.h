#pragma once
// Restocking: a purchase of one goods booked at once from the stock list. The restocking
// dialog (Fxgkcfx3) calls it.

#include "store/money.h"

#include <QString>

class Dataset;

namespace StockMoves {

// What one restock buys.
struct Restock
{
    QString ghs, jsr;      // supplier, operator
    QString txm, ppgg, dw; // the goods
    Money jg;              // its purchase price
    Money sl;              // quantity
};

// Writes the audited purchase record of today and books it into the current row of `stock`
// by the revaluation rule, in one transaction; the record joins AQcgfx1 when that is open.
// On a database error nothing is written and both datasets show the file as it is.
void restock(Dataset &stock, const Restock &r);

} // namespace StockMoves
