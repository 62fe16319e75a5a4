// Fysfx1, Ftjysfx1
// Receivables "顾客欠款（销售应收）": what customers owe the shop (negative: what the shop owes
// a customer), written by a checkout paid short or entered by hand, lowered by customer
// receipts. List and dialog.
#pragma once

#include "finance/debtdialogs.h"
#include "finance/financelist.h"

#include <QPointer>

class TFysfx1 : public FinanceList
{
    Q_OBJECT
public:
    explicit TFysfx1(QWidget *parent = nullptr);
};

// "新增顾客欠款" / "修改应收款": the member by card number, its name looked up.
class TFtjysfx1 : public DebtDialog
{
    Q_OBJECT
public:
    TFtjysfx1(Dataset *receivables, EntryMode mode, const QString &dh, QWidget *parent = nullptr);
    void pickMember();

protected:
    bool checkParty() override;

private:
    void lookUpCard();
};

inline QPointer<TFysfx1> Fysfx1;
