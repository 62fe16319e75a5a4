// Ftjcg1
// Purchase entry "新增采购入库" / "修改采购入库": one goods line at a time from a supplier,
// written audited and booked into stock at once; a negative quantity is a return.
#pragma once

#include "stock/stocklinedialog.h"

class TFtjcg1 : public StockLineDialog
{
    Q_OBJECT
public:
    // Adding: fields empty, date today; changing: fields from the current row of
    // `purchases`, which the opener has checked is not audited.
    TFtjcg1(Dataset *purchases, EntryMode mode, QWidget *parent = nullptr);

    void pickSupplier();
    void pickParty() override { pickSupplier(); }

protected:
    Money proposedPrice(const GoodsRow &g) const override;
    std::optional<Purchases::Refusal> refusal(const StockLine &l) const override;
    Purchases::SaveResult saveLine(const StockLine &l) override;
};
