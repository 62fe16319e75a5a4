#pragma once
// Entry dialog of other stock-in and stock-out "新增其他入库" / "修改其他出库": one goods line
// at a time under a movement type, written audited and moved into (or out of) stock at once.

#include "shop/otherstock.h"
#include "stock/stocklinedialog.h"

class OtherStockEntry : public StockLineDialog
{
    Q_OBJECT
public:
    OtherStockEntry(OtherStock::Kind kind, Dataset *records, EntryMode mode, QWidget *parent = nullptr);

    void pickType();
    void pickParty() override { pickType(); }

protected:
    Money proposedPrice(const GoodsRow &g) const override;
    std::optional<Purchases::Refusal> refusal(const StockLine &l) const override;
    Purchases::SaveResult saveLine(const StockLine &l) override;

private:
    OtherStock::Kind m_kind;
};

// The entry dialogs of the two directions.
class TFtjrk1 : public OtherStockEntry
{
    Q_OBJECT
public:
    TFtjrk1(Dataset *records, EntryMode mode, QWidget *parent = nullptr);
};
class TFtjck1 : public OtherStockEntry
{
    Q_OBJECT
public:
    TFtjck1(Dataset *records, EntryMode mode, QWidget *parent = nullptr);
};
