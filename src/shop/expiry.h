#pragma once
// Goods that expire: a purchase or other stock-in line may carry a production date and a shelf
// life (days), or an expiry date; goods carry a default shelf life. What is on hand is taken
// to be the newest stock-ins (first in, first out), so a goods is expiring when a stock-in
// still on hand expires within the shop's number of days.

#include "store/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Connection;
class Dataset;

namespace Expiry {

// The expiry date of a line: its expiry date when valid, else the production date plus the
// shelf life (the line's, else the goods' default); invalid when neither gives one.
QDate expiryOf(const QString &scrq, Money bzq, const QString &dqrq, Money goodsBzq = Money());

// The dates a stock-in line carries, as typed ("yyyy-MM-dd"; blank for none).
struct Dates
{
    QString scrq;
    Money bzq;
    QString dqrq;
};
// A date typed as "yyyy-MM-dd" or "yyyyMMdd" in the stored form; blank stays blank, a text
// that is no date gives a null string.
QString normalDate(const QString &text);
// The first field that is no date ("scrq" or "dqrq") with what to say, or nothing.
struct Refusal
{
    QString field, text;
};
std::optional<Refusal> check(const Dates &d);
// Writes the dates into the current row of a purchase or other stock-in dataset (edit, post).
void writeDates(Dataset &row, const Dates &d);
// The goods' default shelf life in days (0 when none).
Money defaultShelfLife(Connection &c, const QString &txm, const QString &ppgg, const QString &dw);

struct Item
{
    QString txm, ppgg, dw, lb;
    QDate dqrq;       // when the stock-in still on hand expires
    int daysLeft = 0; // negative: expired
    Money quantity;   // of that stock-in, still on hand
    Money kcsl;       // the goods' stock now
    QString rq;       // the stock-in's date
};

// Every goods with stock on hand from a stock-in that expires by `today` + `days` (or has),
// earliest expiry first, then by code.
QList<Item> expiring(Connection &c, const QDate &today, int days);
// Whether the goods with this code has such stock.
bool hasExpiring(Connection &c, const QString &txm, const QDate &today, int days);

// The shop's number of days (danwei.gqts, 7 when unset), and whether the till warns (gqtx)
// as the shop row the till keeps open says (no query on a scan when it does not).
int warningDays(Connection &c);
void setWarningDays(Connection &c, int days);
bool tillWarns(const Dataset *shop);
// What the till says when such a goods is scanned.
QString tillWarning();

} // namespace Expiry
