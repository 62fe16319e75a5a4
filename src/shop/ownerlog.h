#pragma once
// OwnerLog: the owner's log (czrz) of the acts where money can go missing, one row per act,
// written inside the act's own transaction. The program never changes or deletes a row
// (only clearing the log's own group empties it).

#include "store/money.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class Connection;

namespace OwnerLog {

// The stored kinds (czrz.lx).
namespace Kind {
inline const QString DeleteLine = QStringLiteral("删除商品行");
inline const QString DeleteHeld = QStringLiteral("删除挂单");
inline const QString CancelAudit = QStringLiteral("反审");
inline const QString DeleteSlip = QStringLiteral("删除单据");
inline const QString OpenDrawer = QStringLiteral("打开钱箱");
inline const QString TypedPrice = QStringLiteral("手改价格");
inline const QString GoodsPrice = QStringLiteral("修改价格");
inline const QString StockReset = QStringLiteral("库存清零");
inline const QString Restore = QStringLiteral("恢复数据");
inline const QString Permissions = QStringLiteral("修改权限");
inline const QString FailedLogin = QStringLiteral("登录失败");
} // namespace Kind
// Every kind, in the order the log window offers them.
QStringList kinds();

// The operator at the keyboard. The session's operator name is this very string, so every
// rule writes the logged-in operator without being handed it.
inline QString currentOperator;

struct Entry
{
    QString kind;
    QString what;         // nr: what happened, in words
    QString dh;           // the slip's number, when there is one
    QString txm;          // the goods code, when there is one
    Money amount{};       // je
    QString operatorName; // empty: currentOperator
    qint64 till = -1;     // below 0: this program's till
};

// Inserts one row into czrz on `c`. It never commits: inside the caller's transaction the
// row stands or goes with the act; outside one it is a statement of its own.
void write(Connection &c, const Entry &e);

// The stored time of a moment: "yyyy-MM-dd hh:mm:ss", which sorts and compares as text.
QString timeText(const QDateTime &t);

// Rows per kind written in [from, to] (stored times, both ends included); `till` below 0
// counts every till. One query over the time index.
QHash<QString, int> countByKind(Connection &c, const QString &from, const QString &to, qint64 till = -1);

// A goods' purchase or retail price changed (in the goods editor or by an import): one row
// naming both prices, written only when one of them differs.
void goodsPrices(Connection &c, const QString &txm, const QString &ppgg, Money oldJj, Money newJj, Money oldXj,
                 Money newXj);

// "12.50", for the words of a row.
QString money(Money m);

} // namespace OwnerLog
