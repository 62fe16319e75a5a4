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
    // "微信 12.4　现金 10" for the printed slip and receipts.
    QString paymentText() const
    {
        QStringList parts;
        for (const auto &p : payments)
            parts << p.first + QLatin1Char(' ') + p.second.toFixed1();
        return parts.join(QStringLiteral("　"));
    }
};
