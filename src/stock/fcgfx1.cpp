// Purchase list.
#include "stock/fcgfx1.h"

#include "reports/listreport.h"
#include "shell/msg.h"
#include "stock/ftjcg1.h"
#include "stock/purchases.h"
#include "store/clock.h"
#include "store/dm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTableView>

namespace {

const QString kWarn = QStringLiteral("警告");

} // namespace

TFcgfx1::TFcgfx1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fcgfx1"));
    setWindowTitle(QStringLiteral("采购入库"));
    setDataset(DM1->AQcgfx1, QStringLiteral("cgfx"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{"shbj", "审核", 60},
                {"rq", "日期", 85},
                {"txm", "编码", 110},
                {"ppgg", "商品名称", 160},
                {"dw", "单位", 50},
                {"sl", "数量", 70, true, right},
                {"jg", "单价", 70, true, right},
                {"je", "金额", 80, true, right},
                {"ghs", "厂商", 120},
                {"jsr", "经办人", 70},
                {"bz", "备注", 120}});
    setCyanColumns({QStringLiteral("sl"), QStringLiteral("je")});
    addLegend(Qt::red, QStringLiteral("数量＜0：采购退货"));
    addButton(
        QStringLiteral("SB33"), QStringLiteral("反审"), [this] { cancelAudit(); }, QStringLiteral("取消审核"));
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addPurchase(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editPurchase(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deletePurchase(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryPurchases(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deletePurchase(); }, QStringLiteral("N1"));
    addPopup(
        QStringLiteral("反审核"), [this] { cancelAudit(); }, QStringLiteral("N2"));
    setDoubleClick([this] { editPurchase(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = !(Money::parse(ds.textAt(row, QStringLiteral("sl"))) > Money());
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == Purchases::Held;
        return c;
    });
    // Totals style with the list's own seven panels; the sums are filled by runQuery.
    setTotalsStatus({}, QStringLiteral("默认显示当天数据"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("ppgg")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), right},
               {QString(), 0, QStringLiteral("jg")},
               {QStringLiteral("0"), 0, QStringLiteral("je"), right},
               {QString(), 0, QStringLiteral("ghs")},
               {QStringLiteral("默认显示当天数据"), 0}});
    setWindowSize(1000, 560);
}

void TFcgfx1::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
}

void TFcgfx1::runQuery(const QStringList &conditions, const Params &params)
{
    const RowSet sums = DM1->ADOC1->execute(
        QStringLiteral("SELECT sum(sl),sum(je) FROM cgfx ") + conditions.join(QLatin1Char(' ')), params);
    setPanelText(QuantityPanel, Money::fromVariant(sums.value(0, 0)).toPlain());
    setPanelText(AmountPanel, Money::fromVariant(sums.value(0, 1)).toPlain());
    requery(conditions, params);
}

void TFcgfx1::showWalkedTotals()
{
    const auto [sl, je] = Purchases::walkTotals(*dataset());
    setPanelText(QuantityPanel, sl.toPlain());
    setPanelText(AmountPanel, je.toPlain());
}

void TFcgfx1::cancelAudit()
{
    if (!guardRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    Dataset *ds = dataset();
    if (ds->fieldByName(QStringLiteral("shbj")).asString() == Purchases::Held) {
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要反审么？")))
        return;
    switch (Purchases::cancelAudit(*ds)) {
    case Purchases::CancelResult::AlreadyHeld:
        // Taken back meanwhile: the listed row was stale.
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        break;
    case Purchases::CancelResult::NoRecord:
    case Purchases::CancelResult::Done:
        break;
    }
}

void TFcgfx1::addPurchase()
{
    openForAdding();
    TFtjcg1 d(dataset(), QStringLiteral("新增"), this);
    d.setLookupMarker(QStringLiteral("sao"));
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

void TFcgfx1::editPurchase()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    if (!Purchases::editable(*dataset())) {
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return;
    }
    TFtjcg1 d(dataset(), QStringLiteral("修改"), this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

void TFcgfx1::deletePurchase()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除么？")))
        return;
    // Stock is left as it is: a purchase to be undone is first taken back by 反审.
    dataset()->remove();
    showWalkedTotals();
}

void TFcgfx1::queryPurchases()
{
    TFcxcg1 q(this);
    q.exec();
}

void TFcgfx1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::purchases(), dataset(), panelTexts(), this);
}

// ---- query dialog ------------------------------------------------------------------------

TFcxcg1::TFcxcg1(TFcgfx1 *list)
    : QueryDialog(list,
                  {{"ComboBox1", "类　型", "sl", QueryField::Choice, {"进货", "退货"}},
                   {"Edit1", "厂　商", "ghs"},
                   {"Edit2", "编　　码", "txm"},
                   {"Edit3", "商品名称", "ppgg"},
                   {"Edit4", "员　　工", "jsr"}},
                  QStringLiteral("rq")),
      m_purchases(list)
{
    setObjectName(QStringLiteral("Fcxcg1"));
    rangeBox()->installEventFilter(this);
}

// The four text lines are always there: an empty text matches any value present.
QStringList TFcxcg1::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 1; i <= 4; ++i) {
        const QString p = QStringLiteral("q%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(i == 1 ? QStringLiteral("where") : QStringLiteral("and"), m_fields.at(i).column, p);
        params->insert(p, QStringLiteral("%") + value(i) + QStringLiteral("%"));
    }
    appendMovementType(&lines, value(0), QStringLiteral("进货"));
    appendDateRange(&lines, params);
    return lines;
}

void TFcxcg1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_purchases->runQuery(lines, params);
    accept();
}

void TFcxcg1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    field(QStringLiteral("Edit2"))->setFocus();
}

// Enter: date check box, from, to, type, supplier, code, name, handler; the handler runs it.
bool TFcxcg1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QList<QWidget *> order{rangeBox(),
                                         firstDate(),
                                         lastDate(),
                                         field(QStringLiteral("ComboBox1")),
                                         field(QStringLiteral("Edit1")),
                                         field(QStringLiteral("Edit2")),
                                         field(QStringLiteral("Edit3")),
                                         field(QStringLiteral("Edit4"))};
            const int i = int(order.indexOf(qobject_cast<QWidget *>(watched)));
            if (i == order.size() - 1) {
                query();
                return true;
            }
            if (i >= 0) {
                order.at(i + 1)->setFocus();
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}
