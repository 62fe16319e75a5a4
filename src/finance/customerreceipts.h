// Fskfx1, Ftjskfx1
// Customer receipts "顾客还款（销售收款）": money a customer pays against a receivable
// (negative: a refund the shop pays out), written audited and lowering the receivable at
// once; cancelling the audit gives the amount back. List and dialog.
#pragma once

#include "finance/debtdialogs.h"
#include "finance/financelist.h"

#include <QPointer>

class TFskfx1 : public FinanceList
{
    Q_OBJECT
public:
    explicit TFskfx1(QWidget *parent = nullptr);
};

// "新增顾客还款" / "修改收款".
class TFtjskfx1 : public RepaymentDialog
{
    Q_OBJECT
public:
    TFtjskfx1(Dataset *receipts, EntryMode mode, QWidget *parent = nullptr);

protected:
    void pickDebt() override;
};

inline QPointer<TFskfx1> Fskfx1;
