// Fckfx1
// Other stock-out "其他出库": the mirror of other stock-in, taking goods out of stock without a
// sale; no check keeps stock from going below zero.
#pragma once

#include "stock/stockinlist.h"

class TFckfx1 : public OtherStockList
{
    Q_OBJECT
public:
    explicit TFckfx1(QWidget *parent = nullptr);

protected:
    void openEntry(EntryMode mode) override;
};

inline QPointer<TFckfx1> Fckfx1;
