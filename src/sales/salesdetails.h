// Fxsfx1, Fcxxs1
// Sales details "销售明细表": the posted sales lines with totals of quantity, amount, cost and
// gross profit (cost and profit for the administrator only).
#pragma once

#include "shell/listwindow.h"
#include "shell/querydialog.h"

class TFxsfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFxsfx1(QWidget *parent = nullptr);

    void queryDetails(); // 查询
    void print();        // 打印

    // Re-queries: the four sums of the condition into the status bar, then the rows.
    void runQuery(const QStringList &conditions, const Params &params);
    void defaultQuery() override;
};

// Query dialog of the sales details.
class TFcxxs1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxxs1(TFxsfx1 *list);
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFxsfx1 *m_details;
};

inline QPointer<TFxsfx1> Fxsfx1;
