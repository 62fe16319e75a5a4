#pragma once
// What a printed sale shows: the slip's fields, its lines and the payment of the checkout.

#include "store/money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class Dataset;

struct ReceiptData
{
    // From the sales slip (or the slip browse window).
    QString dh;      // slip number
    QDate rq;        // sales date
    QString rqText;  // the browse window's date text; when empty, rq is printed as "yyyy-MM-dd"
    QString hybm;    // member card
    QString hymc;    // member name
    QString dj;      // member level ("无卡顾客" for the walk-in customer)
    QString dhdz;    // contact text: address followed by phone
    QString jsr;     // salesperson
    QString bz;      // remark
    Money hjsl;      // total quantity
    Money hjje;      // total amount (exact, not rounded to one decimal)
    Dataset *lines = nullptr; // the slip lines as shown: ppgg, dw, sl, jg, je
    // From the checkout.
    Money due;       // amount due (already rounded to one decimal)
    Money rounding;  // amount due less the slip total: what rounding added or took off
    Money paid;
    Money change;
    Money bcjf;      // this slip's points
    Money zjf;       // accumulated points after this slip
    // How it was paid, method and amount, when not wholly in cash; empty for cash alone.
    QList<QPair<QString, Money>> payments;
    // From the session.
    QString operatorName;

    // The part of the payment in cash: all of it unless the payments say otherwise.
    Money cashPart() const
    {
        if (payments.isEmpty())
            return paid;
        Money cash;
        for (const auto &p : payments)
            if (p.first == QStringLiteral("现金"))
                cash = cash + p.second;
        return cash;
    }
    // "微信 12.40　现金 10.00" for the printed slip and receipts.
    QString paymentText() const
    {
        QStringList parts;
        for (const auto &p : payments)
            parts << p.first + QLatin1Char(' ') + p.second.toFixed2();
        return parts.join(QStringLiteral("　"));
    }

    // Goods brought back: the shop pays out.
    bool isReturn() const { return due < Money(); }
    // "舍入 +0.03" when rounding raised the amount due, "抹零 -0.04" when it lowered it; empty
    // when the total was charged as it is.
    QString roundingText() const { return roundingText(rounding); }
    static QString roundingText(Money r)
    {
        if (r > Money())
            return QStringLiteral("舍入 +") + r.toFixed2();
        if (r < Money())
            return QStringLiteral("抹零 ") + r.toFixed2();
        return QString();
    }
    // What is left once paid: the change handed back ("找零"), what the customer still owes
    // when paid short ("欠款"), or what the shop still owes on a return paid back short ("店欠").
    QPair<QString, Money> leftover() const
    {
        if (change < Money())
            return qMakePair(QStringLiteral("欠款"), -change);
        if (isReturn() && change > Money())
            return qMakePair(QStringLiteral("店欠"), change);
        return qMakePair(QStringLiteral("找零"), change);
    }
    // The three amount rows of a receipt, caption and figure. A sale reads 应付, 付款 and
    // 找零, or 欠款 when it was paid short; a return reads 退款 and 实退 in positive figures,
    // then what is left over either way.
    QList<QPair<QString, QString>> amountRows() const
    {
        QList<QPair<QString, QString>> rows;
        if (!isReturn()) {
            rows << qMakePair(QStringLiteral("应付：人民币"), due.toFixed2())
                 << qMakePair(QStringLiteral("付款：人民币"), paid.toFixed2());
        } else {
            rows << qMakePair(QStringLiteral("退款：人民币"), (-due).toFixed2())
                 << qMakePair(QStringLiteral("实退：人民币"), (-paid).toFixed2());
        }
        const auto [word, amount] = leftover();
        rows << qMakePair(word + QStringLiteral("：人民币"), amount.toFixed2());
        return rows;
    }
};
