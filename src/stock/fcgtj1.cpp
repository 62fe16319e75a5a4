// Purchase statistics.
#include "stock/fcgtj1.h"

#include "shell/frame.h"
#include "shell/msg.h"
#include "stock/fcgfx1.h"
#include "store/dm1.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TFcgtj1::TFcgtj1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fcgtj1"));
    setWindowTitle(QStringLiteral("采购统计表"));
    setDataset(DM1->AQcgtj1, QStringLiteral("cgtj1"));
    setOpenGuardText(QStringLiteral("数据表未打开，请先统计！"));
    applyColumns();
    setCyanColumns({QStringLiteral("zsl"), QStringLiteral("zje")});
    addLegend(Qt::red, QStringLiteral("数量＜0：采购退货"));
    addButton(QStringLiteral("SB66"), QStringLiteral("统计"), [this] { statistics(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("明细"), [this] { drillDown(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setDoubleClick([this] { drillDown(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("zsl")))) < Money(0);
        return c;
    });
    setTotalsStatus({}, QString());
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("dw")},
               {QStringLiteral("0"), 0, QStringLiteral("zsl"), kRight},
               {QStringLiteral("0"), 0, QStringLiteral("zje"), kRight},
               {QString(), 0}});
    setWindowSize(800, 560);
}

void TFcgtj1::applyColumns()
{
    QString groupTitle = QStringLiteral("分组");
    if (m_grouping == Grouping::Supplier)
        groupTitle = QStringLiteral("厂商");
    else if (m_grouping == Grouping::Handler)
        groupTitle = QStringLiteral("经办人");
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 180},
                {"dw", "单位", 50},
                {"zsl", "数量", 80, true, kRight},
                {"zje", "金额", 90, true, kRight},
                {"fenzu", groupTitle, 120, m_grouping != Grouping::None}});
}

void TFcgtj1::clearTotals()
{
    setPanelText(QuantityPanel, QStringLiteral("0"));
    setPanelText(AmountPanel, QStringLiteral("0"));
}

void TFcgtj1::showEvent(QShowEvent *e)
{
    ListWindow::showEvent(e);
    // Only the first showing starts afresh; a window coming back keeps its result.
    if (m_started)
        return;
    m_started = true;
    setDateRange(QString(), QString());
    m_grouping = Grouping::None;
    applyColumns();
    clearTotals();
}

void TFcgtj1::setDateRange(const QString &from, const QString &to)
{
    m_from = from;
    m_to = to;
}

void TFcgtj1::setGrouping(Grouping g)
{
    dataset()->close();
    m_grouping = g;
    applyColumns();
    clearTotals();
}

ListGrouping TFcgtj1::printGrouping() const
{
    ListGrouping g;
    g.visible = !grid()->isColumnHidden(GroupColumn);
    g.title = model()->columns().at(GroupColumn).title;
    return g;
}

void TFcgtj1::statistics()
{
    setDateRange(QString(), QString());
    TFcxcgtj1 d(this);
    d.exec();
}

void TFcgtj1::runStatistics(const QStringList &conditions, const Params &params)
{
    static const QString sums = QStringLiteral("txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje from cgfx");
    QString head = QStringLiteral("select ") + sums;
    QString group = QStringLiteral("group by txm,ppgg,dw");
    QString order = QStringLiteral("order by txm");
    if (m_grouping == Grouping::Supplier) {
        head = QStringLiteral("select ghs as fenzu,") + sums;
        group = QStringLiteral("group by ghs,txm,ppgg,dw");
        order = QStringLiteral("order by ghs");
    } else if (m_grouping == Grouping::Handler) {
        head = QStringLiteral("select jsr as fenzu,") + sums;
        group = QStringLiteral("group by jsr,txm,ppgg,dw");
        order = QStringLiteral("order by jsr");
    }
    Dataset *ds = dataset();
    ds->disableControls();
    Money qty, amount;
    try {
        ds->close();
        ds->setSql(QStringList{head} + conditions + QStringList{group, order}, params);
        ds->open();
        for (ds->first(); !ds->eof(); ds->next()) {
            qty += Money::fromVariant(ds->fieldByName(QStringLiteral("zsl")).value());
            amount += Money::fromVariant(ds->fieldByName(QStringLiteral("zje")).value());
        }
        ds->first();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    setPanelText(QuantityPanel, qty.toPlain());
    setPanelText(AmountPanel, amount.toPlain());
    Msg::info(QStringLiteral("提示"), QStringLiteral("统计完毕！"));
}

void TFcgtj1::drillDown()
{
    if (!guardOpen())
        return;
    Dataset *ds = dataset();
    if (ds->isEmpty())
        return;
    QStringList lines{QStringLiteral("where ppgg IS :ppgg"), QStringLiteral("and txm IS :txm"),
                      QStringLiteral("and dw IS :dw")};
    Params params{{QStringLiteral("ppgg"), ds->fieldByName(QStringLiteral("ppgg")).asString()},
                  {QStringLiteral("txm"), ds->fieldByName(QStringLiteral("txm")).asString()},
                  {QStringLiteral("dw"), ds->fieldByName(QStringLiteral("dw")).asString()}};
    // The grouping of the result on screen decides, not the dialog's last choice.
    if (ds->hasField(QStringLiteral("fenzu")) && !grid()->isColumnHidden(GroupColumn)) {
        const QString title = model()->columns().at(GroupColumn).title;
        const QString value = ds->fieldByName(QStringLiteral("fenzu")).asString();
        if (title == QStringLiteral("厂商")) {
            lines << QStringLiteral("and ghs IS :grp");
            params.insert(QStringLiteral("grp"), value);
        } else if (title == QStringLiteral("经办人")) {
            lines << QStringLiteral("and jsr IS :grp");
            params.insert(QStringLiteral("grp"), value);
        }
    }
    if (!m_from.isEmpty() && !m_to.isEmpty()) {
        lines << QStringLiteral("and rq>=:d1 and rq<=:d2");
        params.insert(QStringLiteral("d1"), m_from);
        params.insert(QStringLiteral("d2"), m_to);
    }
    // An open list comes to the front with the rows behind the statistics row.
    TFcgfx1 *records = showSingleWindow(Fcgfx1);
    records->runQuery(lines, params);
}

void TFcgtj1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先统计！")))
        return;
    ListReports::printList(ListReports::purchaseStatistics(), dataset(), panelTexts(), this, printGrouping());
}

// ---- statistics dialog ----------------------------------------------------------------------

namespace {
// Positions of the dialog's fields.
enum { FType, FSupplier, FCode, FName, FHandler };
} // namespace

TFcxcgtj1::TFcxcgtj1(TFcgtj1 *list)
    : StatsQueryDialog(
          list,
          {{"ComboBox1", "类　型", "sl", QueryField::Choice, {"进货", "退货"}},
           {"Edit1", "厂　商", "ghs"},
           {"Edit2", "编　　码", "txm"},
           {"Edit3", "商品名称", "ppgg"},
           {"Edit4", "员　　工", "jsr"}},
          {{QStringLiteral("不分组统计"), QStringLiteral("厂商分组统计"), QStringLiteral("员工分组统计")},
           {{FSupplier, QStringLiteral("where ghs like :q0")},
            {FCode, QStringLiteral("and txm like :q1")},
            {FName, QStringLiteral("and ppgg like :q2")},
            {FHandler, QStringLiteral("and jsr like :q3")}},
           FType,
           QStringLiteral("进货"),
           QStringLiteral("Edit2"),
           QStringLiteral("Edit4"),
           QStringLiteral("Edit1")},
          [list](int g) { list->setGrouping(TFcgtj1::Grouping(g)); },
          [list](const QString &from, const QString &to) { list->setDateRange(from, to); },
          [list](const QStringList &lines, const Params &p) { list->runStatistics(lines, p); })
{
    setObjectName(QStringLiteral("Fcxcgtj1"));
}
