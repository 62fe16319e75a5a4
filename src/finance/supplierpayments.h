// Ffkfx1, Ftjfkfx1
// Supplier payments "本店还款（采购付款）": money the shop pays against a payable (negative: a
// refund from the supplier), written audited and lowering the payable at once; cancelling
// the audit gives the amount back. List and dialog.
#pragma once

#include "finance/debtdialogs.h"
#include "finance/financelist.h"

#include <QPointer>

class TFfkfx1 : public FinanceList
{
    Q_OBJECT
public:
    explicit TFfkfx1(QWidget *parent = nullptr);
};

// "新增本店还款" / "修改付款".
class TFtjfkfx1 : public RepaymentDialog
{
    Q_OBJECT
public:
    TFtjfkfx1(Dataset *payments, EntryMode mode, QWidget *parent = nullptr);

protected:
    void pickDebt() override;
};

inline QPointer<TFfkfx1> Ffkfx1;
