#pragma once
// Debt rules: numbering and saving payables and receivables, settling a debt by a supplier
// payment or customer receipt, and cancelling that settlement's audit. Plain functions over
// the connection and the lists' datasets; the finance windows call them.

#include "store/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;

namespace Debts {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Held = QStringLiteral("未审核");

// One side of the shop's debts: what it owes suppliers, or what customers owe it.
struct Side
{
    QString debtTable; // "yffx" / "ysfx"
    QString payTable;  // "fkfx" / "skfx"
    QString prefix;    // "YF" / "YS"
    QStringList party; // {"ghs"} / {"hybm", "hymc"}
    QString debtWord;  // "应付款" / "应收款"
    QString payWord;   // "本次付款" / "本次收款"
};
const Side &payables();
const Side &receivables();

// ---- numbering ----

// prefix + "yyyymmdd" + four digits.

enum class Numbering { Ok, LimitReached };
// The number of the first debt entered next today: one past the last number (in number
// order) of the debts entered today — on the receivables side that may be a sales slip's
// number from a credit checkout. A number of this side for today that a debt or a payment
// already carries is never handed out again. LimitReached past 9999.
Numbering firstNumber(Connection &c, const Side &side, const QDate &today, QString *out);
// The number after `held` for the next debt of the same dialog.
Numbering nextNumber(const Side &side, const QString &held, const QDate &today, QString *out);

// ---- debts ----

struct Debt
{
    QString dh, rq;    // number, date "yyyy-MM-dd"
    QStringList party; // values of side.party
    Money qk;
    QString jsr, bz;
};

// Appends the debt (entry day `today`) to `debts`, or rewrites its current row's date, party,
// amount, handler and remark (number and entry day stay). A new debt whose number another
// till has taken meanwhile takes the first free one. Returns the number it is saved under.
QString saveDebt(Dataset &debts, const Side &side, const Debt &d, bool adding, const QDate &today);

// The open amount of the debt numbered `dh`; `found` false (and 0) when there is none.
Money openAmount(Connection &c, const Side &side, const QString &dh, bool *found = nullptr);

// ---- payments and receipts ----

struct Repayment
{
    QString rq, dh;    // date "yyyy-MM-dd", number of the debt it settles
    QStringList party; // values of side.party, taken from the debt
    Money je;          // negative: a refund
    QString jsr, bz;
};

enum class Settle {
    Saved,
    DebtGone,       // no open debt under the number (deleted or paid off meanwhile)
    AlreadyAudited, // edit of a record the table holds audited: it is settled already
    NoRecord,       // edit of a record that is gone
};

// Writes the repayment audited into `payments` (appended, or its current row when editing a
// record the table holds as "未审核") and lowers its debt by the amount, removing a debt
// brought to exactly zero — in one transaction. Checked against the debt as the table holds
// it now; a refusal writes nothing. On a database error nothing stays written, `payments`
// is re-read and the error goes on.
Settle settle(Dataset &payments, const Side &side, const Repayment &r, bool adding);

enum class Cancel {
    Raised,      // the amount went back onto its open debt
    Recreated,   // the debt was gone and stands again with the amount
    AlreadyHeld, // the table holds the record as "未审核": nothing changed
    NoRecord,
};

// Gives the current record of `payments` back to its debt and marks it "未审核", in one
// transaction; the record's values and flag are read from the table, not the listed row.
Cancel cancelAudit(Dataset &payments, const Side &side);

} // namespace Debts
