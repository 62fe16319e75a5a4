#pragma once
// Customer receipts "顾客还款（销售收款）": money a customer pays against a receivable
// (negative: a refund the shop pays out), written audited and lowering the receivable at
// once; cancelling the audit gives the amount back. List, dialog and the receivable picker.

#include "finance/debtdialogs.h"
#include "finance/financelist.h"

#include <QPointer>

class TFskfx1 : public FinanceList
{
    Q_OBJECT
public:
    explicit TFskfx1(QWidget *parent = nullptr);

protected:
    std::unique_ptr<DocEntryDialog> makeDialog(const QString &mode, const QString &dh) override;
    const ListReportSpec &report() const override;
};

// "新增顾客还款" / "修改收款".
class TFtjskfx1 : public RepaymentDialog
{
    Q_OBJECT
public:
    TFtjskfx1(Dataset *receipts, const QString &mode, QWidget *parent = nullptr);

protected:
    void pickDebt() override;
};

// "选择欠款帐单（跟顾客之间）": receivables by card, name and number.
class TFxzys1 : public DebtPicker
{
    Q_OBJECT
public:
    TFxzys1(Sink sink, QWidget *parent = nullptr);
};

inline QPointer<TFskfx1> Fskfx1;
