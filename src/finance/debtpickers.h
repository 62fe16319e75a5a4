#pragma once
// The pickers of the debt a repayment settles: payables for a supplier payment, receivables
// for a customer receipt.

#include "finance/debtdialogs.h"

// "选择欠款帐单（跟厂商之间）": payables by supplier and number.
class TFxzyf1 : public DebtPicker
{
    Q_OBJECT
public:
    TFxzyf1(Sink sink, QWidget *parent = nullptr);
};

// "选择欠款帐单（跟顾客之间）": receivables by card, name and number.
class TFxzys1 : public DebtPicker
{
    Q_OBJECT
public:
    TFxzys1(Sink sink, QWidget *parent = nullptr);
};
