// Other stock-out windows; the shared pieces live with the stock-in windows.
#include "stock/fckfx1.h"

using OtherStock::Kind;

TFckfx1::TFckfx1(QWidget *parent) : OtherStockList(Kind::Out, parent)
{
    setObjectName(QStringLiteral("Fckfx1"));
    setWindowTitle(QStringLiteral("其他出库"));
}

void TFckfx1::openEntry(const QString &mode)
{
    TFtjck1 d(dataset(), mode, this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

TFtjck1::TFtjck1(Dataset *records, const QString &mode, QWidget *parent)
    : OtherStockEntry(Kind::Out, records, mode, parent)
{
    setObjectName(QStringLiteral("Ftjck1"));
}

TFcklx1::TFcklx1(std::function<void(const QString &)> chooser, QWidget *parent)
    : OtherStockTypes(Kind::Out, std::move(chooser), parent)
{}
