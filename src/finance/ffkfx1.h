#pragma once
// Supplier payments "本店还款（采购付款）": money the shop pays against a payable (negative: a
// refund from the supplier), written audited and lowering the payable at once; cancelling
// the audit gives the amount back. List, dialog and the payable picker.

#include "finance/debtdialogs.h"
#include "finance/financelist.h"

#include <QPointer>

class TFfkfx1 : public FinanceList
{
    Q_OBJECT
public:
    explicit TFfkfx1(QWidget *parent = nullptr);

protected:
    std::unique_ptr<DocEntryDialog> makeDialog(const QString &mode, const QString &dh) override;
    const ListReportSpec &report() const override;
};

// "新增本店还款" / "修改付款".
class TFtjfkfx1 : public RepaymentDialog
{
    Q_OBJECT
public:
    TFtjfkfx1(Dataset *payments, const QString &mode, QWidget *parent = nullptr);

protected:
    void pickDebt() override;
};

// "选择欠款帐单（跟厂商之间）": payables by supplier and number.
class TFxzyf1 : public DebtPicker
{
    Q_OBJECT
public:
    TFxzyf1(Sink sink, QWidget *parent = nullptr);
};

inline QPointer<TFfkfx1> Ffkfx1;
