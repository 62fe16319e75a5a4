#pragma once
// Gift stock and points redemption rules: a redemption takes the member's points and the
// gift's units together with writing its record, "反审" gives both back; plain functions over
// the redemption dataset, called by the redemption list and its entry dialog.

#include "store/money.h"

#include <QString>
#include <optional>
#include <utility>

class Connection;
class Dataset;

namespace Redemption {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Held = QStringLiteral("未审核");

// Stock value of a gift: unit price × quantity, two decimals (half to even).
Money stockValue(Money price, Money quantity);
// Points a redemption takes: quantity × points per unit, two decimals (half to even).
Money pointsFor(Money quantity, Money perUnit);

// One redemption as the entry dialog saves it.
struct Entry
{
    QString rq; // "yyyy-MM-dd"
    QString hybm, hymc, jsr, txm, ppgg, dw, bz;
    Money jfjs, sl, bcjf;
};

// The first reason an entry cannot be saved: its message and the field to focus
// ("hybm", "jsr", "txm" or "sl"). `memberPoints` are the points the dialog shows.
struct Refusal
{
    QString text;
    QString field;
};
std::optional<Refusal> check(const Entry &e, Money memberPoints);

// Member by card: name and points, when exactly one row has the card.
struct Member
{
    QString name;
    Money points;
};
std::optional<Member> member(Connection &c, const QString &card);

// Gift by code: name, unit and points per unit, when exactly one row has the code.
struct Gift
{
    QString ppgg, dw;
    Money jfjs;
};
std::optional<Gift> giftByCode(Connection &c, const QString &txm);

enum class SaveResult {
    Saved,
    AlreadyAudited,  // edit of a record whose points are taken: nothing written
    NoRecord,        // edit of a record that is gone
    NotEnoughPoints, // the member's points in the table are fewer than the points it takes
};

// Writes the record audited, takes the points off the member and the units out of the gift,
// in one transaction. The points taken are always quantity × the gift's points per unit as the
// gift table holds it (the entry's own when the gift is gone), whatever `e.bcjf` says, and are
// checked against the member's points in the table. Adding appends to `redemptions`; editing rewrites its current row,
// which the table must hold as "未审核". A member or gift that is not found is left alone. On a database error nothing
// stays written, `redemptions` is re-read and the error goes on.
SaveResult save(Dataset &redemptions, const Entry &e, bool adding);

enum class CancelResult {
    Done,        // points and units given back, record "未审核"
    AlreadyHeld, // the table holds it as "未审核": nothing changed
    NoMember,    // the member is gone: nothing changed
    NoRecord,
};

// Gives the current record's points back to its member and its units back to its gift (a
// deleted gift is made again at price 0) and marks it "未审核", in one transaction. The audit
// flag is read from the table, not from the possibly stale row.
CancelResult cancel(Dataset &redemptions);

// Only a record whose points are given back may be changed.
bool editable(Dataset &redemptions);

// Sums of `sl` and of `amountColumn` over every row of `ds`.
std::pair<Money, Money> walkTotals(Dataset &ds, const QString &amountColumn);

} // namespace Redemption
