#pragma once
// Shifts (交班): an operator's turn at a till from the float (备用金) to the handover, with what
// each payment method should hold, the blind count, the difference and the closing. Plain
// functions over the data module; the till, the handover window and the daily closing call them.

#include "shop/payments.h"
#include "store/connection.h"
#include "store/money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>

class TDM1;

namespace Shifts {

inline const QString OnDuty = QStringLiteral("当班");
inline const QString HandedOver = QStringLiteral("已交班");

// The notes and coins counted, largest first: 100, 50, 20, 10, 5, 1, 0.5, 0.1 元.
constexpr int DenominationCount = 8;
Money denomination(int i);
// "100元", "0.5元".
QString denominationName(int i);

// What the cashier counted: pieces per denomination for the cash, and each other method's
// total as its terminal shows it.
struct Count
{
    std::array<int, DenominationCount> pieces{};
    std::array<Money, Payments::MethodCount> nonCash{}; // [Cash] is unused: cash is the pieces
    Money subtotal(int denominationIndex) const;
    Money cash() const;
    // What was counted for a payment method.
    Money method(int method) const;
    // The pieces as kept with the shift (jb.mz): "100元×3，0.5元×2"; "无现金" when none.
    QString piecesText() const;
};

struct Shift
{
    qint64 id = 0;
    QString czy;
    qint64 skj = 0;
    QString kssj, jssj; // "yyyy-MM-dd hh:mm:ss"
    QString zt;
    Money byj;
    bool counted = false; // the count is saved
};

// The operator's open shift at this till.
std::optional<Shift> current(TDM1 *dm, const QString &czy, qint64 skj);
// The shift the handover window takes: the operator's open shift at this till, else their
// latest open one elsewhere (on the server a program started anew gets another till number).
std::optional<Shift> forHandover(TDM1 *dm, const QString &czy, qint64 skj);
// Opens a shift with its float; when one is open already it is kept as it is and returned.
Shift open(TDM1 *dm, const QString &czy, qint64 skj, Money floatCash);

// A checked-out slip counts in the operator's open shift at the till (one is opened with no
// float when none is): what each method kept, and a slip or a return. Called inside the
// checkout's transaction; a failure here is swallowed so it never stops a sale.
void recordSale(Connection &c, const QString &czy, qint64 skj, const Payments::Tender &kept, Money due);
// A checked-out slip reversed (反审) gives back what it kept, in the shift of whoever reverses
// it at the till, so checking it out again counts only once.
void recordReversal(Connection &c, const QString &czy, qint64 skj, const Payments::Tender &kept, Money due);

// Saves the count. Once only: a count cannot be changed after the expected figures were seen.
// Empty when saved, else why not.
QString saveCount(TDM1 *dm, qint64 shiftId, const Count &count);

// The handover: expected against counted per method, and what happened in the shift.
struct Handover
{
    Shift shift;
    std::array<Money, Payments::MethodCount> expected{}, counted{};
    QString pieces;                       // the counted notes and coins (jb.mz)
    int slips = 0;                        // sales slips checked out
    int returns = 0;                      // return slips
    int held = 0;                         // held slips at the till still open (carried over)
    QList<QPair<QString, int>> logEvents; // the owner's log at the till in the shift, per kind
    QString end;                          // the shift's end, or now while it is open

    Money difference(int method) const { return counted[method] - expected[method]; }
    Money expectedTotal() const;
    Money countedTotal() const;
    Money totalDifference() const { return countedTotal() - expectedTotal(); }
    int logCount() const;
};
// The handover figures, or nothing while the count is not saved: the cashier counts blind.
std::optional<Handover> handover(TDM1 *dm, qint64 shiftId);

// "长款 5", "短款 5", "无差异".
QString differenceText(Money difference);
// The shop's threshold (danwei.jbyz): beyond it a difference needs the administrator.
Money threshold(TDM1 *dm);
// Whether any method's difference, or their total, goes beyond the threshold.
bool needsPassword(const Handover &h, Money threshold);

enum class Closed { Ok, NotOpen, NotCounted, PasswordNeeded, WrongPassword };
// Closes the shift in one transaction: its end, the held slips, the log's events and the
// difference are kept. A difference beyond the threshold needs the administrator's password
// (`adminPassword`; the administrator is kept as who allowed it).
Closed close(TDM1 *dm, qint64 shiftId, const QString &adminPassword = {});
// What to tell the operator about a refusal, "…！".
QString closedMessage(Closed c);

// The handover slip as text lines, for the receipt printer and the preview.
QStringList slipLines(const Handover &h);

// A shift as the daily closing lists it: the figures only once counted, so no one reads the
// expected cash of a drawer still to be counted.
struct DayShift
{
    Shift shift;
    Money expected, counted, difference; // all methods together
};
// The shifts started on a day (yyyy-MM-dd), oldest first.
QList<DayShift> ofDay(TDM1 *dm, const QString &day);

} // namespace Shifts
