#pragma once
// Stock list: the base of the lists of goods lines booked into or out of stock (purchases,
// other stock-in and stock-out) — the goods line with its party column, quantity and amount
// summed under their columns, unaudited rows on light green, "反审" taking a line's booking
// back, and change refused while a line is audited.

#include "shell/documentlist.h"
#include "shop/purchases.h"

#include <functional>

class StockList : public DocumentList
{
    Q_OBJECT
public:
    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 4;

protected:
    // `partyColumn` and `partyTitle`: the supplier or the movement type; `takeBack` the rule
    // that moves the current line's stock back.
    StockList(Dataset *records, const QString &table, const QString &partyColumn, const QString &partyTitle,
              int partyWidth, std::function<Purchases::CancelResult(Dataset &)> takeBack, QWidget *parent);

    bool audited() const override;
    void takeBack() override;
    bool editable() override;

private:
    std::function<Purchases::CancelResult(Dataset &)> m_takeBack;
};
