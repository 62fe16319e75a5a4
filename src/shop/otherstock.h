#pragma once
// Other stock-in and other stock-out: goods that enter or leave stock without a purchase or a
// sale. Each line is written audited and moves the goods' quantity at its existing unit
// cost; cancelling the audit moves it back. Plain functions over a movement dataset; the two
// lists and their dialogs call them.

#include "shop/purchases.h"
#include "store/money.h"

#include <QString>
#include <optional>

class Dataset;

namespace OtherStock {

enum class Kind { In, Out };

QString table(Kind k);     // "rkfx" / "ckfx"
QString typeTable(Kind k); // "rklx" / "cklx"
QString word(Kind k);      // "入库" / "出库"

// One line as the dialog saves it; the quantity is always positive.
struct Line
{
    QString rq; // "yyyy-MM-dd"
    QString lx, jsr, txm, ppgg, dw, bz;
    Money jg, sl, je;
};

// The first field a line cannot be saved with ("lx", "jsr", "txm" or "sl").
std::optional<Purchases::Refusal> check(Kind k, const Line &line);

// Writes the line audited and moves its quantity in (or out) at the goods' unit cost, in one
// transaction; editing needs a record the table holds as "未审核".
Purchases::SaveResult saveLine(Kind k, Dataset &ds, const Line &line, bool adding);

// Moves the current record's quantity back and marks it "未审核", in one transaction.
Purchases::CancelResult cancelAudit(Kind k, Dataset &ds);

} // namespace OtherStock
