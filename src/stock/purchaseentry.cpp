// Purchase entry dialog.
#include "stock/purchaseentry.h"

#include "masterdata/suppliers.h"
#include "shop/goodslookup.h"

#include <QLineEdit>

namespace {

Purchases::Line purchaseLine(const StockLine &s)
{
    return {s.rq, s.party, s.jsr, s.txm, s.ppgg, s.dw, s.bz, s.jg, s.sl, s.je};
}

} // namespace

TFtjcg1::TFtjcg1(Dataset *purchases, EntryMode mode, QWidget *parent)
    : StockLineDialog(
          purchases, mode == EntryMode::Add ? QStringLiteral("新增采购入库") : QStringLiteral("修改采购入库"), mode,
          {QStringLiteral("　　厂商"), QStringLiteral("选择厂商"), QStringLiteral("ghs"), QStringLiteral("采购单价"),
           QStringLiteral("采购数量"), QStringLiteral("采购金额"), true, QStringLiteral("tjcg"), true},
          parent)
{
    setObjectName(QStringLiteral("Ftjcg1"));
}

void TFtjcg1::pickSupplier()
{
    TFghs2 p(
        QStringLiteral("tjcg"), [this](const QString &mc) { Edit1->setText(mc); }, this);
    p.exec();
}

// A purchase proposes the goods' purchase price.
Money TFtjcg1::proposedPrice(const GoodsRow &g) const
{
    return g.jj;
}

std::optional<Purchases::Refusal> TFtjcg1::refusal(const StockLine &l) const
{
    return Purchases::check(purchaseLine(l));
}

Purchases::SaveResult TFtjcg1::saveLine(const StockLine &l)
{
    return Purchases::saveLine(*records(), purchaseLine(l), adding());
}
