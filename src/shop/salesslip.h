#pragma once
// Sales slip rules: numbering, holding, checkout posting and the clean-up of unsaved lines.
// Plain functions over the data module; the sales slip window and the checkout dialog call them.

#include "shop/numbering.h"
#include "shop/payments.h"
#include "store/connection.h"
#include "store/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TDM1;

// Whether the slip on the till is a new one or a held slip reopened; the till shows the word.
enum class SlipMode { New, Reopened };
inline QString slipModeWord(SlipMode m)
{
    return m == SlipMode::Reopened ? QStringLiteral("修改") : QStringLiteral("新增");
}

// A slip as the sales slip window holds it.
struct SlipHeader
{
    SlipMode mode = SlipMode::New;
    QString dh; // slip number
    QDate rq;   // sales date
    QString jsr, hybm, hymc, bz;
    Money bcjf, hjsl, hjje;
    qint64 headerId = 0; // the header row a reopened held slip was loaded from
    // The lines the window shows (xsglc ids): hold and checkout save exactly these.
    QList<qint64> lineIds;
};

namespace SalesSlip {

// A slip refused before anything was written: its lines changed under it, or they do not add
// up to the header about to be saved. The message says what to do.
class SlipRefused : public DbError
{
public:
    using DbError::DbError;
};

// The saved lines of a reopened held slip as they stood when it was opened: what leaving it
// without saving puts back.
struct HeldLines
{
    QString dh;
    RowSet rows; // id and the priced columns
};
HeldLines keepHeldLines(TDM1 *dm, const QString &dh);
// Leaves a reopened held slip unsaved, in one transaction: its saved lines return to how they
// were opened (quantity, price and member re-pricing undone), lines rung up on this visit go,
// lines marked for deletion come back.
void abandonHeld(TDM1 *dm, const HeldLines &kept);

// "XS" + yyyymmdd + four digits.
QString number(const QDate &day, int sequence);

using NextNumber = DocNumbers::Next;
// The slip number after sequence `n` on `today` (see DocNumbers::after).
NextNumber nextNumber(int n, const QDate &today, QString *out);

// The number a new slip is saved under: one past the last number created today (by creation
// day), or past the highest well-formed one when the last reads as no sequence, skipping any
// number a header already carries; the first of the day when there is none. LimitReached
// when the day is full. With `claim` (inside the transaction that saves the slip), the first
// number claimable.
NextNumber firstFreeNumber(TDM1 *dm, const QDate &today, QString *out, bool claim = false);
// The number the slip window proposes for a new slip: one past the last number created today,
// or the first of the day. When the last number reads as no sequence (0 or less), the window
// keeps the number it shows (`shown`, KeepOld); with none shown, the first free number.
// LimitReached when the day is full. Saving still moves a slip off a taken number.
NextNumber proposedNumber(TDM1 *dm, const QDate &today, const QString &shown, QString *out);

// True when a header row already carries `dh`.
bool numberTaken(TDM1 *dm, const QString &dh);
// Inside the transaction that saves a new slip: true when it may take `dh`, that is no header
// carries it and, on a server, no other till is saving a slip under it right now; the number
// is then this transaction's until it ends. Never waits for another till.
bool claimable(TDM1 *dm, const QString &dh);

// Holds the slip: a new slip gets a header row "未审核" (under a free number: when `dh` is
// taken meanwhile, the slip and its lines move to the next free number, written back into
// `slip.dh`); a reopened slip updates the header row it was loaded from. The shown lines
// (`slip.lineIds`) become saved; every other line under the number (marked for deletion, or
// left unseen) goes. One transaction.
void hold(TDM1 *dm, SlipHeader &slip, const QString &operatorName, const QDate &today);

// Saves the slip audited and posts it, in one transaction: header, per shown line a sales
// detail row and its goods' stock change (a missing goods row is made again in "未知"), a receivable
// when less was paid than due (or, for a refund paid back short, what the shop still owes as
// a negative amount), the member's points and spending, then the line states.
// The header keeps how it was paid: the method and what each method took (cash less change).
// Refused (SlipRefused, nothing written) when the shown lines do not sum to the header.
// The receipt is printed by the caller once this returns: only a saved sale has one.
void checkout(TDM1 *dm, SlipHeader &slip, Money due, const Payments::Tender &tender, const QString &operatorName,
              const QDate &today);
// A slip paid wholly in cash.
void checkout(TDM1 *dm, SlipHeader &slip, Money due, Money paid, const QString &operatorName, const QDate &today);

// Drops the unsaved lines of a slip number and undoes its marked deletions (window closing).
void discardUnsaved(TDM1 *dm, const QString &dh);

} // namespace SalesSlip
