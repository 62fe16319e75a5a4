// Goods pickers.
#include "goodspicker.h"

#include "categorytree.h"
#include "dm1.h"
#include "ftjsp1.h"
#include "msg.h"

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

    auto *bottom = new QWidget(this);
    auto *h = new QHBoxLayout(bottom);
    Edit1 = new QLineEdit(bottom);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("按商品名称查询"));
    Edit2 = new QLineEdit(bottom);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("按商品编码查询"));
    auto button = [bottom](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bottom);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("选择"));
    BitBtn2 = button("BitBtn2", QStringLiteral("新增"));
    BitBtn3 = button("BitBtn3", QStringLiteral("关闭"));
    h->addWidget(new QLabel(QStringLiteral("按商品名称查询"), bottom));
    h->addWidget(Edit1);
    h->addWidget(new QLabel(QStringLiteral("按商品编码查询"), bottom));
    h->addWidget(Edit2);
    h->addStretch(1);
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    h->addWidget(BitBtn3);
    setBottomWidget(bottom);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &GoodsPicker::search);
    connect(Edit2, &QLineEdit::textChanged, this, &GoodsPicker::search);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { choose(); });
    connect(BitBtn2, &QPushButton::clicked, this, &GoodsPicker::addGoods);
    connect(BitBtn3, &QPushButton::clicked, this, &ListWindow::closeWindow);
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(900, 520);
}

void GoodsPicker::defaultQuery()
{
    Edit1->blockSignals(true);
    Edit2->blockSignals(true);
    Edit1->clear();
    Edit2->clear();
    Edit1->blockSignals(false);
    Edit2->blockSignals(false);
    search();
    Edit1->setFocus();
}

void GoodsPicker::search()
{
    requery({QStringLiteral("where ppgg like :n"), QStringLiteral("and txm like :c")},
            {{QStringLiteral("n"), QStringLiteral("%") + Edit1->text() + QStringLiteral("%")},
             {QStringLiteral("c"), QStringLiteral("%") + Edit2->text() + QStringLiteral("%")}});
}

void GoodsPicker::showCategory(const QString &category, bool all)
{
    Edit1->blockSignals(true);
    Edit2->blockSignals(true);
    Edit1->clear();
    Edit2->clear();
    Edit1->blockSignals(false);
    Edit2->blockSignals(false);
    Dataset *q = dataset();
    q->disableControls();
    try {
        q->sqlClear();
        q->sqlAdd(QStringLiteral("select * from sp"));
        if (!all)
            q->sqlAdd(QStringLiteral("where lb=:lb"), {{QStringLiteral("lb"), category}});
        q->open();
    } catch (...) {
        q->enableControls();
        throw;
    }
    q->enableControls();
    grid()->setFocus();
}

void GoodsPicker::addGoods()
{
    if (!dataset()->active())
        search();
    TFtjsp1 e(QStringLiteral("新增"), this);
    e.exec();
}

bool GoodsPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == Edit1) {
            Edit2->setFocus();
            return true;
        }
        if (enter && watched == Edit2) {
            choose();
            return true;
        }
        if (ke->key() == Qt::Key_Escape && (watched == Edit1 || watched == Edit2)) {
            closeWindow();
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

// ---- stock goods picker -------------------------------------------------------------------

TFsp2::TFsp2(const QString &callerTag, GoodsPickTarget *target, QWidget *parent)
    : GoodsPicker(parent), m_tag(callerTag), m_target(target)
{
    setObjectName(QStringLiteral("Fsp2"));
    setColumns({{"txm", "编码", 110},     {"ppgg", "商品名称", 160}, {"dw", "单位", 50},  {"kcsl", "库存数量", 70},
                {"jj", "采购单价", 70},   {"kcjg", "库存单价", 70},  {"ms", "商品描述", 120}, {"bz", "备注", 100},
                {"ztbj", "打折标记", 70}, {"lb", "类别", 80}});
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
    setColumns({{"txm", "编码", 110},   {"ppgg", "商品名称", 160}, {"dw", "单位", 50},   {"kcsl", "库存数量", 70},
                {"xj", "销售单价", 70}, {"jfjs", "积分基数", 70}, {"ms", "商品描述", 120}, {"bz", "备注", 100},
                {"ztbj", "打折标记", 70}, {"lb", "类别", 80}});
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
    if (!m_slip)
        return;
    Dataset *lines = DM1->AQxsc1;
    if (!lines->active())
        return;
    appendSlipLine(lines, dataset(), m_slip->slipContext());
    m_slip->showTotals(slipTotals(lines));
}
