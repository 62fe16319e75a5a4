// Fxsgl1, Fcxxsd1
// Sales slip list "销售出库单": finds saved slips, opens one in the browse window, takes a
// posting back ("反审"), deletes slips, queries, prints and exports.
#pragma once

#include "shell/listwindow.h"
#include "shell/querydialog.h"

class QLabel;

class TFxsgl1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFxsgl1(QWidget *parent = nullptr);

    void viewSlip();    // 查单
    void deleteSlip();  // 删除
    void querySlips();  // 查询
    void print();       // 打印
    void cancelAudit(); // 反审

    // Re-queries: the sums of the condition into the status bar, then the rows in `orderLine`.
    void runQuery(const QStringList &conditions, const Params &params, const QString &orderLine);
    void defaultQuery() override;

    QLabel *Label1; // takings of the listed slips by method of payment

private:
    // Runs the last query again and keeps the current row where it was.
    void rerun();
    void reopenPostedEmpty();

    QStringList m_conditions;
    Params m_params;
};

// Query dialog of the sales slip list.
class TFcxxsd1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxxsd1(TFxsgl1 *list);
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFxsgl1 *m_slips;
};

inline QPointer<TFxsgl1> Fxsgl1;
