// Current stock window.
#include "stock/currentstock.h"

#include "masterdata/categorytree.h"
#include "masterdata/goodspicture.h"
#include "masterdata/goodsquery.h"
#include "reports/listreport.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/ownerlog.h"
#include "stock/restocking.h"
#include "stock/unitconversion.h"
#include "stock/expiringgoods.h"
#include "store/connection.h"
#include "store/datamodule.h"

#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kOpenText = QStringLiteral("数据表未打开，请先查询！");

} // namespace

TFkcfx1::TFkcfx1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fkcfx1"));
    setWindowTitle(QStringLiteral("库存明细表"));
    setDataset(DM1->AQkcfx1, QStringLiteral("sp"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 160},
                {"dw", "单位", 50},
                {"kcsl", "库存数量", 75, true, right},
                {"kcjg", "库存单价", 75, true, right},
                {"kcje", "库存金额", 85, true, right},
                {"xj", "销售单价", 75, true, right},
                {"ms", "商品描述", 120},
                {"bz", "备注", 120},
                {"ztbj", "打折标记", 70},
                {"lb", "类别", 80}});
    setCyanColumns({QStringLiteral("kcsl"), QStringLiteral("kcje")});
    setPanels({{QStringLiteral("总计"), 60},
               {QString()},
               {QStringLiteral("0"), 0, QStringLiteral("kcsl")},
               {QString()},
               {QStringLiteral("0"), 0, QStringLiteral("kcje")},
               {QString()},
               {QStringLiteral("默认显示全部库存")}});
    addLegend(Qt::red, QStringLiteral("数量＜＝0：不正常库存"));
    addButton(QStringLiteral("SB44"), QStringLiteral("补货"), [this] { restock(); });
    addButton(QStringLiteral("SBpic"), QStringLiteral("看图"), [this] { viewPicture(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("归零"), [this] { resetStock(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("换算"), [this] { convertUnits(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryStock(); });
    addButton(
        QStringLiteral("SBgq"), QStringLiteral("临期商品"),
        [this] {
            TFgqsp1 d(this);
            d.exec();
        },
        QStringLiteral("库存中即将过期的商品"));
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { showPrintMenu(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *n3 = PopupMenu2->addAction(QStringLiteral("1、不带库存价打印"));
    n3->setObjectName(QStringLiteral("N3"));
    Command::onTriggered(n3, this, [this] { printWithoutPrices(); });
    QAction *n4 = PopupMenu2->addAction(QStringLiteral("2、带库存价打印"));
    n4->setObjectName(QStringLiteral("N4"));
    Command::onTriggered(n4, this, [this] { printWithPrices(); });

    addPopup(
        QStringLiteral("单位换算"), [this] { convertUnits(); }, QStringLiteral("N1"));
    addPopup(
        QStringLiteral("补货"), [this] { restock(); }, QStringLiteral("N2"));
    setDoubleClick([this] { restock(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("kcsl")))) <= Money();
        return c;
    });

    TreeView1 = new CategoryTree(this);
    setSideWidget(TreeView1);
    TreeView1->refresh();
    connect(TreeView1, &CategoryTree::nodeChosen, this, &TFkcfx1::showCategory);
    applyPriceFlag();
    setWindowSize(1000, 560);
}

bool TFkcfx1::pricesShown()
{
    return Session::STkcjg == QStringLiteral("显示价格");
}

void TFkcfx1::applyPriceFlag()
{
    const bool on = pricesShown();
    // Without the right the grid has no price columns at all.
    withholdColumns(on ? QStringList() : QStringList{QStringLiteral("kcjg"), QStringLiteral("kcje")});
    if (!on)
        setPanelText(ValuePanel, QString());
}

void TFkcfx1::defaultQuery()
{
    Dataset *q = dataset();
    q->disableControls();
    try {
        q->setSql({QStringLiteral("SELECT sum(kcsl),sum(kcje) FROM sp")});
        q->open();
        setPanelText(QuantityPanel, q->fields(0).asMoney().toPlain());
        setPanelText(ValuePanel, q->fields(1).asMoney().toPlain());
        q->setSql({QStringLiteral("SELECT * FROM sp"), QStringLiteral("order by id")});
        q->open();
    } catch (...) {
        q->enableControls();
        throw;
    }
    q->enableControls();
    restoreSort();
    applyPriceFlag();
}

void TFkcfx1::showTotals(Money quantity, Money value)
{
    setPanelText(QuantityPanel, quantity.toPlain());
    setPanelText(ValuePanel, pricesShown() ? value.toPlain() : QString());
}

void TFkcfx1::showWalkedTotals()
{
    Dataset *q = dataset();
    Money quantity, value;
    if (q->active()) {
        for (int i = 0; i < q->recordCount(); ++i) {
            quantity += Money::fromVariant(q->valueAt(i, q->fieldIndex(QStringLiteral("kcsl"))));
            value += Money::fromVariant(q->valueAt(i, q->fieldIndex(QStringLiteral("kcje"))));
        }
    }
    showTotals(quantity, value);
}

void TFkcfx1::showCategory(const QString &category, bool all)
{
    CategoryTree::showCategory(dataset(), category, all);
    restoreSort();
    showWalkedTotals();
}

void TFkcfx1::restock()
{
    if (!guardOpen())
        return;
    TFxgkcfx3 d(this);
    d.exec();
}

void TFkcfx1::viewPicture()
{
    if (!guardRows(QStringLiteral("没有数据可看图，请先查询！")))
        return;
    TFtjsp2 v(QStringLiteral("kc"), this);
    v.exec();
}

void TFkcfx1::resetStock()
{
    // Only the operator holding the reset right may zero stock.
    if (Session::STkcsc != QStringLiteral("归零")) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("你无权归零库存！"));
        return;
    }
    if (!guardRows(QStringLiteral("没有数据可归零，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"),
                       QStringLiteral("确定要归零本批库存么？\n\n1、一旦归零，当前显示的这批库存会统一为0  \n\n"
                                      "2、归零只对当前显示的这批库存操作，建议先查询后归零")))
        return;
    Dataset *q = dataset();
    const int keep = q->recNo();
    q->disableControls();
    try {
        // The whole listed batch is zeroed, or none of it.
        Transaction t(*DM1->ADOC1);
        int goods = 0;
        Money quantity, value;
        for (q->first(); !q->eof(); q->next()) {
            ++goods;
            quantity += q->fieldByName(QStringLiteral("kcsl")).asMoney();
            value += q->fieldByName(QStringLiteral("kcje")).asMoney();
            q->edit();
            q->fieldByName(QStringLiteral("kcsl")).setAsMoney(Money());
            q->fieldByName(QStringLiteral("kcje")).setAsMoney(Money());
            q->post();
        }
        OwnerLog::write(*DM1->ADOC1, {.kind = OwnerLog::Kind::StockReset,
                                      .what = QStringLiteral("%1种商品库存归零，原库存数量%2，金额%3")
                                                  .arg(goods)
                                                  .arg(OwnerLog::money(quantity), OwnerLog::money(value)),
                                      .amount = value});
        t.commit();
    } catch (...) {
        // Rolled back: show the rows as the file has them again.
        q->close();
        q->open();
        q->enableControls();
        refreshStatus();
        throw;
    }
    if (keep >= 0)
        q->setRecNo(keep);
    q->enableControls();
    setPanelText(QuantityPanel, QStringLiteral("0"));
    setPanelText(ValuePanel, QStringLiteral("0"));
}

void TFkcfx1::convertUnits()
{
    if (!guardRows(QStringLiteral("没有数据可换算，请先查询！")))
        return;
    TFxgkcfx2 d(this, this);
    d.exec();
}

void TFkcfx1::queryStock()
{
    TFcxsp1 q(this, QStringLiteral("kc"));
    q.exec();
}

void TFkcfx1::showPrintMenu()
{
    QToolButton *b = button(QStringLiteral("SB88"));
    PopupMenu2->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void TFkcfx1::printWithoutPrices()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::stockWithoutPrices(), dataset(), panelTexts(), this);
}

void TFkcfx1::printWithPrices()
{
    if (!pricesShown()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("库存价格未显示，不可打印！"));
        return;
    }
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::stockWithPrices(), dataset(), panelTexts(), this);
}
