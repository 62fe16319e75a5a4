#pragma once
// Purchase list "采购入库": today's purchase records by default; add and change them in the
// purchase entry dialog, take a record back out of stock ("反审"), delete, query, print and
// export.

#include "shell/listwindow.h"
#include "shell/querydialog.h"

class TFcgfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFcgfx1(QWidget *parent = nullptr);

    // Status-bar panels of the two totals.
    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 4;

    void cancelAudit();    // SB33
    void addPurchase();    // SB44
    void editPurchase();   // SB55
    void deletePurchase(); // SB66
    void queryPurchases(); // SB77
    void print();          // SB88

    // Sums of the condition into the status bar, then the rows in id order.
    void runQuery(const QStringList &conditions, const Params &params);
    void defaultQuery() override;
    // Walks the listed rows and shows their sums.
    void showWalkedTotals();
};

// Query dialog of the purchase list.
class TFcxcg1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxcg1(TFcgfx1 *list);
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFcgfx1 *m_purchases;
};

inline QPointer<TFcgfx1> Fcgfx1;
