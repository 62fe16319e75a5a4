// Fyffx1, Ftjyffx1
// Payables "本店欠款（采购应付）": what the shop owes its suppliers (negative: what a supplier
// owes the shop), one numbered debt a row, lowered by supplier payments. List and dialog.
#pragma once

#include "finance/debtdialogs.h"
#include "finance/financelist.h"

#include <QPointer>

class TFyffx1 : public FinanceList
{
    Q_OBJECT
public:
    explicit TFyffx1(QWidget *parent = nullptr);
};

// "新增本店欠款" / "修改应付款".
class TFtjyffx1 : public DebtDialog
{
    Q_OBJECT
public:
    TFtjyffx1(Dataset *payables, EntryMode mode, const QString &dh, QWidget *parent = nullptr);
    void pickSupplier();

protected:
    bool checkParty() override;
};

inline QPointer<TFyffx1> Fyffx1;
