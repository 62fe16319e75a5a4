// Other stock-in and stock-out entry dialog.
#include "stock/otherstockentry.h"

#include "shop/goodslookup.h"
#include "stock/stockoutlist.h"
#include "stock/stockinlist.h"

#include <QLineEdit>

using OtherStock::Kind;

namespace {

OtherStock::Line movementLine(const StockLine &s)
{
    return {s.rq, s.party, s.jsr, s.txm, s.ppgg, s.dw, s.bz, s.jg, s.sl, s.je};
}

} // namespace

OtherStockEntry::OtherStockEntry(Kind kind, Dataset *records, EntryMode mode, QWidget *parent)
    : StockLineDialog(records,
                      (mode == EntryMode::Add ? QStringLiteral("新增其他") : QStringLiteral("修改其他")) +
                          OtherStock::word(kind),
                      mode,
                      {OtherStock::word(kind) + QStringLiteral("类型"), QStringLiteral("选择类型"),
                       QStringLiteral("lx"), OtherStock::word(kind) + QStringLiteral("单价"),
                       OtherStock::word(kind) + QStringLiteral("数量"), OtherStock::word(kind) + QStringLiteral("金额"),
                       false, kind == Kind::In ? QStringLiteral("tjrk") : QStringLiteral("tjck"), kind == Kind::In},
                      parent),
      m_kind(kind)
{}

void OtherStockEntry::pickType()
{
    auto sink = [this](const QString &lx) { Edit1->setText(lx); };
    if (m_kind == Kind::In) {
        TFrklx1 types(sink, this);
        types.exec();
    } else {
        TFcklx1 types(sink, this);
        types.exec();
    }
}

// A movement proposes the goods' stock unit cost.
Money OtherStockEntry::proposedPrice(const GoodsRow &g) const
{
    return g.kcjg;
}

std::optional<Purchases::Refusal> OtherStockEntry::refusal(const StockLine &l) const
{
    return OtherStock::check(m_kind, movementLine(l));
}

Purchases::SaveResult OtherStockEntry::saveLine(const StockLine &l)
{
    return OtherStock::saveLine(m_kind, *records(), movementLine(l), adding());
}

TFtjrk1::TFtjrk1(Dataset *records, EntryMode mode, QWidget *parent) : OtherStockEntry(Kind::In, records, mode, parent)
{
    setObjectName(QStringLiteral("Ftjrk1"));
}

TFtjck1::TFtjck1(Dataset *records, EntryMode mode, QWidget *parent) : OtherStockEntry(Kind::Out, records, mode, parent)
{
    setObjectName(QStringLiteral("Ftjck1"));
}
