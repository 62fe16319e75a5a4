// Fcgfx1, Fcxcg1
// Purchase list "采购入库": today's purchase records by default; add and change them in the
// purchase entry dialog, take a record back out of stock ("反审"), delete, query, print and
// export.
#pragma once

#include "shell/querydialog.h"
#include "stock/stocklist.h"

class TFcgfx1 : public StockList
{
    Q_OBJECT
public:
    explicit TFcgfx1(QWidget *parent = nullptr);

protected:
    void openEntry(EntryMode mode) override;
    void openQuery() override;
    void printRows() override;
};

// Query dialog of the purchase list.
class TFcxcg1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxcg1(TFcgfx1 *list);
    QStringList conditions(Params *params) const override;
};

inline QPointer<TFcgfx1> Fcgfx1;
