#pragma once
// How a slip is paid: cash, WeChat, Alipay, bank card, other, or several of them at once.
// Change is given only in cash. Plain functions over the data module; the checkout dialog,
// the receipts, the slip list and the daily closing call them.

#include "store/connection.h"
#include "store/money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <array>

class TDM1;

namespace Payments {

// The methods, in the order the checkout offers them (F1 to F5).
enum Method { Cash, WeChat, Alipay, Card, Other };
constexpr int MethodCount = 5;

// "现金", "微信", "支付宝", "银行卡", "其他".
QString methodName(int method);
// The slip header column holding what the method took: "zfxj", "zfwx", "zfzfb", "zfyhk", "zfqt".
QString column(int method);
// The method text of a slip paid by more than one method.
inline const QString Split = QStringLiteral("组合支付");

// What the customer hands over, per method (negative when the shop pays back).
struct Tender
{
    std::array<Money, MethodCount> amount{};

    static Tender cash(Money paid);
    static Tender single(int method, Money paid);
    Money total() const;
    Money nonCash() const;
    // How many methods carry an amount.
    int used() const;
    // The one method used, "组合支付" for several, "现金" for none.
    QString methodText() const;
    // Method and amount of each method used, in method order.
    QList<QPair<QString, Money>> lines() const;
};

// Why `tender` cannot settle `due` (empty when it can): nothing is paid against nothing due, the
// total and every amount go the direction of the amount due, and what is not cash never goes
// beyond it, since change is given only in cash.
QString refusal(const Tender &tender, Money due);
// What each method keeps of the sale: cash less the change given back.
Tender kept(const Tender &tender, Money due);

// Takings per method of the audited slips a condition on xsglz selects ("where ...").
struct Takings
{
    std::array<Money, MethodCount> amount{};
    Money total() const;
    // "现金 12.4　微信 8　支付宝 0　银行卡 0　其他 0".
    QString text() const;
};
Takings takings(TDM1 *dm, const QString &condition, const Params &params);

// The day's closing: the audited slips of a sales date, the returns among them, the takings
// per method, the cash the drawer should hold, and the receivables written that day.
struct DailyClosing
{
    int slips = 0;   // sales slips (amount due zero or more)
    Money sales;     // their amount
    int returns = 0; // slips of returned goods (amount due below zero)
    Money refunds;   // their amount (negative)
    Takings takings;
    Money cashExpected;
    int receivables = 0;
    Money receivableAmount;
};
DailyClosing dailyClosing(TDM1 *dm, const QDate &day);

} // namespace Payments
