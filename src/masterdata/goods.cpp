// Goods list.
#include "masterdata/goods.h"

#include "masterdata/categorytree.h"
#include "masterdata/labeldialog.h"
#include "masterdata/goodsquery.h"
#include "masterdata/goodseditor.h"
#include "masterdata/goodspicture.h"
#include "masterdata/listimport.h"
#include "masterdata/scaleexportdialog.h"
#include "reports/listreport.h"
#include "shell/msg.h"
#include "store/datamodule.h"

#include <QItemSelectionModel>
#include <QTableView>

TFsp1::TFsp1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fsp1"));
    setWindowTitle(QStringLiteral("商品资料"));
    setDataset(DM1->AQsp1, QStringLiteral("sp"));
    setColumns({{"txm", "编码", 110},      {"ppgg", "商品名称", 160}, {"dw", "单位", 50},
                {"jj", "采购单价", 70},    {"xj", "销售单价", 70},    {"kcsl", "库存数量", 70},
                {"kcjg", "库存单价", 70},  {"kcje", "库存金额", 80},  {"slt", "数量提成", 70},
                {"jet", "金额提成", 70},   {"jfjs", "积分基数", 70},  {"ms", "商品描述", 120},
                {"bz", "备注", 120},       {"ztbj", "打折标记", 70},  {"lb", "类别", 80},
                {"pym", "拼音码", 70},     {"cmdm", "条码秤编号", 80}});
    addLegend(Qt::red, QStringLiteral("不打折商品"));
    addButton(QStringLiteral("SBpic"), QStringLiteral("看图"), [this] { viewPicture(); });
    addButton(QStringLiteral("SB33"), QStringLiteral("导入"), [this] { importGoods(); });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addGoods(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editGoods(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteGoods(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryGoods(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SBbq"), QStringLiteral("打印标签"), [this] { printLabels(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(QStringLiteral("删除"), [this] { deleteGoods(); }, QStringLiteral("N1"));
    addPopup(QStringLiteral("改标记：不打折"), [this] { markNoDiscount(); }, QStringLiteral("N2"));
    addPopup(QStringLiteral("改标记：打折"), [this] { markDiscount(); }, QStringLiteral("N3"));
    addPopup(QStringLiteral("生成店内码"), [this] { generateStoreCodes(); }, QStringLiteral("N4"));
    addPopup(QStringLiteral("导出到条码秤"), [this] { TFcmdc1 d(this); d.exec(); }, QStringLiteral("N5"));
    setDoubleClick([this] { editGoods(); });
    setEnterAsTab(true);
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = ds.textAt(row, QStringLiteral("ztbj")) == QStringLiteral("不打折");
        return c;
    });
    TreeView1 = new CategoryTree(this);
    setSideWidget(TreeView1);
    TreeView1->refresh();
    connect(TreeView1, &CategoryTree::nodeChosen, this, &TFsp1::showCategory);
    setWindowSize(980, 560);
    // Labels and in-store codes are for several goods at once.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TFsp1::showCategory(const QString &category, bool all)
{
    CategoryTree::showCategory(dataset(), category, all);
    restoreSort();
    refreshStatus();
}

void TFsp1::addGoods()
{
    openForAdding();
    TFtjsp1 e(EntryMode::Add, this);
    e.exec();
    refreshStatus();
}

void TFsp1::editGoods()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    TFtjsp1 e(EntryMode::Change, this);
    e.exec();
}

void TFsp1::deleteGoods()
{
    deleteCurrent(QStringLiteral("没有数据可删除，请先查询！"),
                  QStringLiteral("确定要删除此商品么？\n\n一旦删除，对应的库存资料也会删除  "));
}

void TFsp1::viewPicture()
{
    if (!guardRows(QStringLiteral("没有数据可看图，请先查询！")))
        return;
    TFtjsp2 v(QStringLiteral("sp"), this);
    v.exec();
}

void TFsp1::queryGoods()
{
    TFcxsp1 q(this, QStringLiteral("sp"));
    q.exec();
}

void TFsp1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::goods(), dataset(), panelTexts(), this);
}

QList<qint64> TFsp1::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex &i : grid()->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    Dataset *q = dataset();
    if (!q || !q->active())
        return ids;
    const int idCol = q->fieldIndex(QStringLiteral("id"));
    for (int r : rows)
        if (r < q->recordCount())
            ids << q->valueAt(r, idCol).toLongLong();
    return ids;
}

QList<qint64> TFsp1::listedIds() const
{
    QList<qint64> ids;
    Dataset *q = dataset();
    if (!q || !q->active())
        return ids;
    const int idCol = q->fieldIndex(QStringLiteral("id"));
    for (int r = 0; r < q->recordCount(); ++r)
        ids << q->valueAt(r, idCol).toLongLong();
    return ids;
}

void TFsp1::printLabels()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    TFbq1 d(dataset(), selectedIds(), listedIds(), this);
    d.exec();
}

void TFsp1::generateStoreCodes()
{
    if (!guardRows(QStringLiteral("没有商品可修改！")))
        return;
    TFbq1::generateStoreCodes(dataset(), selectedIds());
    refreshStatus();
}

void TFsp1::importGoods()
{
    if (!guardOpen())
        return;
    importInto(this, QStringLiteral("sp"));
}

void TFsp1::markNoDiscount()
{
    if (!guardRows(QStringLiteral("没有商品可修改！")))
        return;
    Dataset *q = dataset();
    if (q->fieldByName(QStringLiteral("ztbj")).asString() == QStringLiteral("不打折")) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("“不打折”标记，无须修改！"));
        return;
    }
    q->edit();
    q->fieldByName(QStringLiteral("ztbj")).setAsString(QStringLiteral("不打折"));
    q->post();
}

void TFsp1::markDiscount()
{
    if (!guardRows(QStringLiteral("没有商品可修改！")))
        return;
    Dataset *q = dataset();
    q->edit();
    q->fieldByName(QStringLiteral("ztbj")).setAsString(QStringLiteral("打折"));
    q->post();
}
