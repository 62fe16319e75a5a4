#pragma once
// Purchase rules: saving a purchase line together with its stock booking, cancelling a
// record's audit with the reversal, and what may be edited. Plain functions over a purchase
// dataset; the purchase entry dialog and the purchase list call them.

#include "store/money.h"

#include <QString>
#include <functional>
#include <optional>

class Connection;
class Dataset;

namespace Purchases {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Held = QStringLiteral("未审核");

// One purchase line as the entry dialog saves it (a return has a negative quantity).
struct Line
{
    QString rq; // "yyyy-MM-dd"
    QString ghs, jsr, txm, ppgg, dw, bz;
    Money jg, sl, je;
};

// Price × quantity written through "0.00".
Money amountOf(Money price, Money quantity);

// The first field a line cannot be saved with: its message and the dialog field to focus.
struct Refusal
{
    QString text;
    QString field; // "ghs", "jsr", "txm" or "sl"
};
std::optional<Refusal> check(const Line &line);

enum class SaveResult {
    Saved,
    AlreadyAudited, // edit of a record that is booked: nothing written
    NoRecord,       // edit of a record that is gone
};

// Writes the line audited and books it into stock by the revaluation rule, in one
// transaction. Adding appends a row to `purchases`; editing rewrites its current row, which
// the table must still hold as "未审核" (so a line is never booked twice). On a database
// error nothing stays written, `purchases` is re-read and the error goes on.
SaveResult saveLine(Dataset &purchases, const Line &line, bool adding);

enum class CancelResult {
    Done,        // stock taken back, record "未审核"
    AlreadyHeld, // the table holds it as "未审核": nothing changed
    NoRecord,
};

// Takes the current record of `purchases` back out of stock and marks it "未审核", in one
// transaction; the audit flag is read from the table, not from the possibly stale row.
CancelResult cancelAudit(Dataset &purchases);

// The audited-line pattern every stock movement list shares (purchases, other stock-in and
// stock-out): `write` fills the appended or edited row of `ds` (over `table`) and `book`
// books its stock, all in one transaction; an edit needs the table's own flag "未审核".
SaveResult saveAudited(Dataset &ds, const QString &table, bool adding, const std::function<void(Dataset &)> &write,
                       const std::function<void(Connection &)> &book);
// Reverses the current record's booking by `unbook` and marks it "未审核", in one transaction;
// a record the table already holds as "未审核" is refused.
CancelResult cancelAudited(Dataset &ds, const QString &table, const std::function<void(Connection &)> &unbook);

// Only a record that is not booked may be changed in the entry dialog.
bool editable(Dataset &purchases);

// Sums of quantity and amount over every row of `purchases`.
std::pair<Money, Money> walkTotals(Dataset &purchases);

} // namespace Purchases
