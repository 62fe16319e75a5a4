// Stock list base.
#include "stock/stocklist.h"

#include "shell/msg.h"
#include "store/dataset.h"

StockList::StockList(Dataset *records, const QString &table, const QString &partyColumn, const QString &partyTitle,
                     int partyWidth, std::function<Purchases::CancelResult(Dataset &)> takeBack, QWidget *parent)
    : DocumentList(parent), m_takeBack(std::move(takeBack))
{
    setDataset(records, table);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{QStringLiteral("shbj"), QStringLiteral("审核"), 60},
                {QStringLiteral("rq"), QStringLiteral("日期"), 85},
                {QStringLiteral("txm"), QStringLiteral("编码"), 110},
                {QStringLiteral("ppgg"), QStringLiteral("商品名称"), 160},
                {QStringLiteral("dw"), QStringLiteral("单位"), 50},
                {QStringLiteral("sl"), QStringLiteral("数量"), 70, true, right},
                {QStringLiteral("jg"), QStringLiteral("单价"), 70, true, right},
                {QStringLiteral("je"), QStringLiteral("金额"), 80, true, right},
                {partyColumn, partyTitle, partyWidth},
                {QStringLiteral("jsr"), QStringLiteral("经办人"), 70},
                {QStringLiteral("bz"), QStringLiteral("备注"), 120}});
    setCyanColumns({QStringLiteral("sl"), QStringLiteral("je")});
    declareCommands(true);
    setSums(table, {{QStringLiteral("sl"), QuantityPanel}, {QStringLiteral("je"), AmountPanel}});
    // Totals style with the list's own seven panels; the sums are filled by runQuery.
    setTotalsStatus({}, QStringLiteral("默认显示当天数据"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("ppgg")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), right},
               {QString(), 0, QStringLiteral("jg")},
               {QStringLiteral("0"), 0, QStringLiteral("je"), right},
               {QString(), 0, partyColumn},
               {QStringLiteral("默认显示当天数据"), 0}});
    setWindowSize(1000, 560);
}

bool StockList::audited() const
{
    return dataset()->fieldByName(QStringLiteral("shbj")).asString() != Purchases::Held;
}

void StockList::takeBack()
{
    // A row read before someone else's cancel is refused by the table's own flag.
    if (m_takeBack(*dataset()) == Purchases::CancelResult::AlreadyHeld)
        Msg::warn(QStringLiteral("警告"), QStringLiteral("数据已经反审！"));
}

bool StockList::editable()
{
    if (Purchases::editable(*dataset()))
        return true;
    Msg::warn(QStringLiteral("警告"), QStringLiteral("审核数据不可修改，请先反审！"));
    return false;
}
