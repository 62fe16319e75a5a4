#pragma once
// Stock valuation: how a stock movement changes a goods row's quantity, unit cost and value.
// Purchases and restocking revalue (moving average of what was paid); other stock-in,
// stock-out and unit conversion move quantity at the row's unit cost.

#include "store/money.h"

#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;

// The three stock columns of a goods row: kcsl, kcjg, kcje.
struct StockState
{
    Money kcsl;
    Money kcjg;
    Money kcje;
    bool operator==(const StockState &) const = default;
};

namespace StockValuation {

enum class Rule {
    Revaluation, // purchase, its audit cancelled, restocking
    UnitCost,    // other stock-in/out, their audit cancelled, unit conversion
    Exact        // a stocktake's posting undone: quantity and value move by exactly what it booked
};

// A value written through the pattern "0.00" (halves to even).
Money toCents(Money m);

// Adds `quantity` and `amount` (both negative for a cancelled purchase); then the unit cost
// becomes value / quantity, a zero value is rebuilt from the unit cost, and an empty row
// has value 0 and keeps its last unit cost.
StockState revalue(StockState s, Money quantity, Money amount);

// Adds `quantity` (negative when stock goes out); the value becomes unit cost × quantity and
// the unit cost stays. The movement's own amount does not count.
StockState atUnitCost(StockState s, Money quantity);

// Adds `quantity` and `amount` as they are; the unit cost stays. Undoes a movement whose
// effect on the value was recorded, to the cent.
StockState exact(StockState s, Money quantity, Money amount);

// Any rule by name.
StockState apply(Rule rule, StockState s, Money quantity, Money amount);

// One movement of one goods, as a movement dialog books it.
struct Movement
{
    QString txm, ppgg, dw;   // the goods row's identity
    Money quantity;          // signed: positive into stock, negative out of it
    Money price;             // the movement's unit price (unit cost of a row it creates)
    Money amount;            // signed like the quantity
    bool cancelling = false; // cancelling an audit: a created row's ztbj is "未知"
    bool conversion = false; // unit conversion: a created row takes no cost and no value
};

// Books a movement into table sp: finds the goods row by (txm, ppgg, dw) and applies the
// rule, or creates a row in category "未知" with the movement's price, quantity and amount.
// Returns the row's id. The caller owns the transaction around the movement's writes.
qint64 book(Connection &c, Rule rule, const Movement &m);

// Books several movements as one, as a sale does, with the result of booking them one after
// another. On a server the goods rows are locked first, all at once in ascending id order,
// so tills selling the same goods in any order wait for each other and never deadlock; a
// goods row made again is made by one till at a time. Inside the caller's transaction.
void bookAll(Connection &c, Rule rule, const QList<Movement> &moves);

// Applies the rule to the current row of a goods dataset (edit, set the three columns, post).
void applyToCurrent(Dataset &goods, Rule rule, Money quantity, Money amount);

// The statement lines that put every goods row's stock at nothing (quantity and value; the
// unit cost stays as the last one known), for clearing the stock.
QStringList resetAllLines();

} // namespace StockValuation
