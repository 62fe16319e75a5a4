#pragma once
// Stocktake: a count of the shelf against the book. Starting one records every goods of the
// chosen categories with its book quantity; counting (a scan, a typed quantity, a handheld's
// file) takes each goods' book again at the moment it is counted, so sales during the count
// do not show as differences; "审核" books every difference at once as a stock adjustment
// (movement type "盘点": a gain into rkfx, a loss into ckfx) and "反审" takes it back exactly.

#include "store/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

namespace Stocktake {

inline const QString Counting = QStringLiteral("盘点中");
inline const QString Audited = QStringLiteral("已审核");
inline const QString Counted = QStringLiteral("已盘");
inline const QString NotCounted = QStringLiteral("未盘");
// The type of the stock movements a stocktake books; their note is the stocktake's number.
inline const QString MovementType = QStringLiteral("盘点");
// pd.lbfw of a stocktake over every goods.
inline const QString AllGoods = QStringLiteral("全部商品");

// "盘盈" for a positive difference, "盘亏" for a negative one, "" for none.
QString kindOf(Money difference);

// "PD" + yyyyMMdd + four digits; empty when the day's numbers are used up.
QString nextNumber(Connection &c, const QDate &day);

struct Started
{
    QString dh;    // empty when refused
    int goods = 0; // lines recorded
    QString error; // why it was refused
};
// Starts a stocktake of every goods (`categories` empty) or of the goods in the categories,
// one line per goods with its book quantity and unit cost now. One transaction.
Started start(Connection &c, const QStringList &categories, const QString &operatorName, const QString &note = {});

// What is typed into the scan field: a code, optionally followed by "*" (or a blank) and a
// quantity. `ok` is false when the quantity is not a number.
struct Scan
{
    QString code;
    Money quantity = 1;
    bool typed = false; // a quantity followed the code
    bool ok = true;
};
Scan parseScan(const QString &text);

struct Outcome
{
    bool ok = false;
    QString message; // why it was refused
    QString ppgg;    // the goods counted
    Money pdsl;      // its count now
};
// Adds `quantity` to the goods' count (a negative one corrects a miscount, never below 0).
// The line's book quantity and unit cost are taken again now.
Outcome count(Connection &c, const QString &dh, const QString &code, Money quantity);

// The lines not counted yet.
int notCounted(Connection &c, const QString &dh);
// The user confirmed: every line not counted counts as zero (book taken now). Returns how many.
int confirmNotCountedAsZero(Connection &c, const QString &dh);

// One row of a handheld's file: its line number in the file, the code and the count as typed.
struct CountRow
{
    int line = 0;
    QString code;
    QString count;
};
// Reads the rows of a comma, semicolon or tab separated file (UTF-8, or GB18030 where it is
// not UTF-8). A first row whose count is no number is a heading and is skipped; blank rows are
// skipped.
QList<CountRow> parseCsv(const QByteArray &bytes);
// Whether a first row names its columns (no count, a code column's title) rather than counts.
bool isHeading(const CountRow &row);
// Checks every row first ("第N行：…！" for each bad one) and applies none when any is bad;
// otherwise adds each count as a scan would, in one transaction.
struct Imported
{
    QStringList errors;
    int rows = 0;
};
Imported importCounts(Connection &c, const QString &dh, const QList<CountRow> &rows);

// The differences of the counted lines.
struct Totals
{
    int lines = 0, counted = 0, gains = 0, losses = 0;
    Money gainQuantity, gainValue, lossQuantity, lossValue; // losses negative
};
Totals totals(Connection &c, const QString &dh);

// "审核": books every counted line's difference through the stock booking at the goods' unit
// cost, writes the movement rows and marks the stocktake audited, in one transaction.
// "反审": moves quantity and value back by exactly what was booked and removes the rows.
struct Posted
{
    bool ok = false;
    QString message;
    int booked = 0;
};
Posted post(Connection &c, const QString &dh, const QString &operatorName);
Posted unpost(Connection &c, const QString &dh);

// Deletes a stocktake not audited, with its lines.
bool remove(Connection &c, const QString &dh);

} // namespace Stocktake
