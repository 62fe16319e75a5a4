// Other stock-in windows, and the pieces the stock-out windows share with them.
#include "stock/stockinlist.h"

#include "reports/listreport.h"
#include "shell/msg.h"
#include "shop/stocktake.h"
#include "stock/stockoutlist.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTableView>

using OtherStock::Kind;

namespace {

Dataset *recordsOf(Kind k)
{
    return k == Kind::In ? DM1->AQrkfx1 : DM1->AQckfx1;
}

} // namespace

// ---- list --------------------------------------------------------------------------------

OtherStockList::OtherStockList(Kind kind, QWidget *parent)
    : StockList(
          recordsOf(kind), OtherStock::table(kind), QStringLiteral("lx"), QStringLiteral("类型"), 100,
          [kind](Dataset &ds) { return OtherStock::cancelAudit(kind, ds); }, parent),
      m_kind(kind)
{
    addLegend(DatasetModel::lightGreen(), QStringLiteral("未审核数据"));
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == Purchases::Held;
        return c;
    });
}

namespace {

// A row a stocktake booked ("盘点"): refused with the reason.
bool fromStocktake(Dataset *ds)
{
    if (ds->fieldByName(QStringLiteral("lx")).asString() != Stocktake::MovementType)
        return false;
    Msg::warn(QStringLiteral("警告"), QStringLiteral("盘点生成的数据，请在“库存盘点”中反审！"));
    return true;
}

} // namespace

void OtherStockList::takeBack()
{
    if (!fromStocktake(dataset()))
        StockList::takeBack();
}

void OtherStockList::deleteRecord()
{
    if (guardRows(QStringLiteral("没有数据可删除，请先查询！")) && !fromStocktake(dataset()))
        StockList::deleteRecord();
}

void OtherStockList::openQuery()
{
    TFcxrk1 q(this, OtherStock::table(m_kind));
    q.exec();
}

void OtherStockList::printRows()
{
    ListReports::printList(m_kind == Kind::In ? ListReports::otherStockIn() : ListReports::otherStockOut(), dataset(),
                           panelTexts(), this);
}

// ---- types -------------------------------------------------------------------------------

NameListSpec OtherStockTypes::spec(Kind kind)
{
    const QString w = OtherStock::word(kind);
    const bool in = kind == Kind::In;
    return {in ? QStringLiteral("Frklx1") : QStringLiteral("Fcklx1"),
            w + QStringLiteral("类型设置"),
            in ? DM1->AQrklx1 : DM1->AQcklx1,
            OtherStock::typeTable(kind),
            QStringLiteral("lx"),
            w + QStringLiteral("类型"),
            QStringLiteral("类型"),
            QStringLiteral("Ftjcklx1"),
            QStringLiteral("新增") + w + QStringLiteral("类型"),
            QString(),
            true,
            false,
            false};
}

OtherStockTypes::OtherStockTypes(Kind kind, std::function<void(const QString &)> chooser, QWidget *parent)
    : TNameList(spec(kind), parent), m_kind(kind)
{
    m_chooser = std::move(chooser);
}

void OtherStockTypes::addName()
{
    openForAdding();
    TFtjcklx1 e(m_kind, this);
    e.exec();
    refreshStatus();
}

TFtjcklx1::TFtjcklx1(Kind kind, QWidget *parent)
    : EditDialog(OtherStockTypes::spec(kind).dataset, OtherStock::typeTable(kind),
                 QStringLiteral("新增") + OtherStock::word(kind) + QStringLiteral("类型"), EntryMode::Add,
                 {{QStringLiteral("Edit1"), OtherStock::word(kind) + QStringLiteral("类型"), QStringLiteral("lx"),
                   EditField::Text, QStringLiteral("类型不可为空！"), QStringLiteral("类型不可重复！")}},
                 parent)
{
    setObjectName(QStringLiteral("Ftjcklx1"));
}

// ---- query -------------------------------------------------------------------------------

TFcxrk1::TFcxrk1(OtherStockList *list, const QString &tag)
    : QueryDialog(list,
                  {{"ComboBox1", "审　核", "shbj", QueryField::Choice, {"已审核", "未审核"}},
                   {"Edit1", "类　型", "lx"},
                   {"Edit2", "编　　码", "txm"},
                   {"Edit3", "商品名称", "ppgg"},
                   {"Edit4", "员　　工", "jsr"}},
                  QStringLiteral("rq")),
      m_tag(tag)
{
    setObjectName(QStringLiteral("Fcxrk1"));
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
    setFirstFocus(QStringLiteral("Edit2"));
    // Enter: date check box, from, to, audit, code, name, employee; the employee runs it. The
    // type goes on to the code.
    setEnterOrder({rangeBox(), firstDate(), lastDate(), field(QStringLiteral("ComboBox1")),
                   field(QStringLiteral("Edit2")), field(QStringLiteral("Edit3")), field(QStringLiteral("Edit4"))});
    setEnterJump(field(QStringLiteral("Edit1")), field(QStringLiteral("Edit2")));
}

// The four text lines are always there: an empty text matches any value present.
QStringList TFcxrk1::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 1; i <= 4; ++i) {
        const QString p = QStringLiteral("q%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(i == 1 ? QStringLiteral("where") : QStringLiteral("and"), m_fields.at(i).column, p);
        params->insert(p, QStringLiteral("%") + value(i) + QStringLiteral("%"));
    }
    const QString audit = value(0);
    if (audit == Purchases::Audited || audit == Purchases::Held) {
        lines << QStringLiteral("and shbj=:shbj");
        params->insert(QStringLiteral("shbj"), audit);
    }
    appendDateRange(&lines, params);
    return lines;
}

// ---- stock-in ----------------------------------------------------------------------------

TFrkfx1::TFrkfx1(QWidget *parent) : OtherStockList(Kind::In, parent)
{
    setObjectName(QStringLiteral("Frkfx1"));
    setWindowTitle(QStringLiteral("其他入库"));
}

void TFrkfx1::openEntry(EntryMode mode)
{
    runEntry<TFtjrk1>(mode);
}

TFrklx1::TFrklx1(std::function<void(const QString &)> chooser, QWidget *parent)
    : OtherStockTypes(Kind::In, std::move(chooser), parent)
{}

TFcklx1::TFcklx1(std::function<void(const QString &)> chooser, QWidget *parent)
    : OtherStockTypes(Kind::Out, std::move(chooser), parent)
{}
