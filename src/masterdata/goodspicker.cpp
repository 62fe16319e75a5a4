// Goods pickers.
#include "masterdata/goodspicker.h"

#include "masterdata/categorytree.h"
#include "masterdata/goodseditor.h"
#include "masterdata/pinyinfield.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/searchbar.h"
#include "store/datamodule.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

GoodsPicker::GoodsPicker(QWidget *parent) : ListWindow(parent)
{
    setWindowTitle(QStringLiteral("选择商品资料"));
    setDataset(DM1->AQsp1, QStringLiteral("sp"));
    setToolbarVisible(false);
    setStatusVisible(false);
    TreeView1 = new CategoryTree(this);
    setSideWidget(TreeView1);
    TreeView1->refresh();
    connect(TreeView1, &CategoryTree::nodeChosen, this, &GoodsPicker::showCategory);

    m_bar = new SearchBar(QStringLiteral("按商品名称查询"), QStringLiteral("按商品编码查询"), this);
    Edit1 = m_bar->Edit1;
    Edit2 = m_bar->Edit2;
    BitBtn1 = m_bar->BitBtn1;
    BitBtn2 = m_bar->BitBtn2;
    BitBtn3 = m_bar->BitBtn3;
    setBottomWidget(m_bar);
    Command::on(m_bar, &SearchBar::changed, this, &GoodsPicker::search);
    Command::on(m_bar, &SearchBar::choose, this, [this] { choose(); });
    Command::on(m_bar, &SearchBar::addNew, this, &GoodsPicker::addGoods);
    Command::on(m_bar, &SearchBar::closeRequested, this, &ListWindow::closeWindow);
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(900, 520);
}

void GoodsPicker::defaultQuery()
{
    m_bar->clearQuietly();
    search();
    Edit1->setFocus();
}

void GoodsPicker::search()
{
    // Name and code are found anywhere in the goods' name and code; typed initials find the
    // goods whose pinyin code starts with them, in either field.
    Params p;
    const QString byName = PinyinField::searchClause(QStringLiteral("where"), QStringLiteral("ppgg"), Edit1->text(),
                                                     QStringLiteral("n"), p);
    const QString byCode =
        PinyinField::searchClause(QStringLiteral("and"), QStringLiteral("txm"), Edit2->text(), QStringLiteral("c"), p);
    requery({byName, byCode}, p);
}

void GoodsPicker::showCategory(const QString &category, bool all)
{
    m_bar->clearQuietly();
    CategoryTree::showCategory(dataset(), category, all);
    restoreSort();
    grid()->setFocus();
}

void GoodsPicker::addGoods()
{
    if (!dataset()->active())
        search();
    TFtjsp1 e(EntryMode::Add, this);
    e.exec();
}

// ---- stock goods picker -------------------------------------------------------------------

TFsp2::TFsp2(const QString &callerTag, GoodsPickTarget *target, QWidget *parent)
    : GoodsPicker(parent), m_tag(callerTag), m_target(target)
{
    setObjectName(QStringLiteral("Fsp2"));
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 160},
                {"dw", "单位", 50},
                {"kcsl", "库存数量", 70},
                {"jj", "采购单价", 70},
                {"kcjg", "库存单价", 70},
                {"ms", "商品描述", 120},
                {"bz", "备注", 100},
                {"ztbj", "打折标记", 70},
                {"lb", "类别", 80}});
    // Purchases show the purchase price, the other stock dialogs the stock unit cost.
    grid()->setColumnHidden(5, callerTag == QStringLiteral("tjcg"));
    grid()->setColumnHidden(4, callerTag == QStringLiteral("tjrk") || callerTag == QStringLiteral("tjck"));
}

void TFsp2::choose()
{
    if (!guardRows(QStringLiteral("没有商品可选择！")))
        return;
    Dataset *q = dataset();
    std::optional<Money> price;
    if (m_tag == QStringLiteral("tjcg"))
        price = q->fieldByName(QStringLiteral("jj")).asMoney();
    else if (m_tag == QStringLiteral("tjrk") || m_tag == QStringLiteral("tjck"))
        price = q->fieldByName(QStringLiteral("kcjg")).asMoney();
    const bool known = price || m_tag == QStringLiteral("xgkc2");
    if (known && m_target)
        m_target->setPickedGoods(q->fieldByName(QStringLiteral("txm")).asString(),
                                 q->fieldByName(QStringLiteral("ppgg")).asString(),
                                 q->fieldByName(QStringLiteral("dw")).asString(), price);
    closeWindow();
}

void TFsp2::aboutToClose()
{
    // The caller looks codes up by scanning again once the picker is gone.
    if (m_target && (m_tag == QStringLiteral("tjcg") || m_tag == QStringLiteral("xgkc2")))
        m_target->setLookupMarker(QStringLiteral("sao"));
}

// ---- sales goods picker -------------------------------------------------------------------

TFsp3::TFsp3(SalesSlipTarget *slip, QWidget *parent) : GoodsPicker(parent), m_slip(slip)
{
    setObjectName(QStringLiteral("Fsp3"));
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 160},
                {"dw", "单位", 50},
                {"kcsl", "库存数量", 70},
                {"xj", "销售单价", 70},
                {"jfjs", "积分基数", 70},
                {"ms", "商品描述", 120},
                {"bz", "备注", 100},
                {"ztbj", "打折标记", 70},
                {"lb", "类别", 80}});
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = ds.textAt(row, QStringLiteral("ztbj")) == QStringLiteral("不打折");
        return c;
    });
}

void TFsp3::choose()
{
    if (!guardRows(QStringLiteral("没有商品可选择！")))
        return;
    if (m_slip)
        m_slip->addPickedGoods(goodsRowOf(dataset()));
}
