// Fxstj2
// Employee commission "员工提成表": each salesperson's commission from the posted sales lines
// and the goods' current rates (per unit sold and on the amount sold).
#pragma once

#include "shell/statswindow.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

class TFxstj2 : public StatsWindow
{
    Q_OBJECT
public:
    explicit TFxstj2(QWidget *parent = nullptr);

    // Status-bar panels of the three totals.
    static constexpr int QuantityCommissionPanel = 2;
    static constexpr int AmountCommissionPanel = 3;
    static constexpr int TotalPanel = 4;

    QLineEdit *pattern;   // 员工
    QCheckBox *dateRange; // 日期范围
    QDateEdit *fromDate;
    QDateEdit *toDate;

    void calculate(); // BB1

protected:
    void startAfresh() override;
    void printRows() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

inline QPointer<TFxstj2> Fxstj2;
