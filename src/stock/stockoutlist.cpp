// Other stock-out windows; the shared pieces live with the stock-in windows.
#include "stock/stockoutlist.h"

using OtherStock::Kind;

TFckfx1::TFckfx1(QWidget *parent) : OtherStockList(Kind::Out, parent)
{
    setObjectName(QStringLiteral("Fckfx1"));
    setWindowTitle(QStringLiteral("其他出库"));
}

void TFckfx1::openEntry(EntryMode mode)
{
    runEntry<TFtjck1>(mode);
}
