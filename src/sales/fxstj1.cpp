// Sales statistics.
#include "sales/fxstj1.h"

#include "sales/fxsfx1.h"
#include "shell/frame.h"
#include "shell/msg.h"
#include "shell/session.h"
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

Money money(Dataset *ds, const QString &code)
{
    return Money::fromVariant(ds->fieldByName(code).value());
}

} // namespace

TFxstj1::TFxstj1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fxstj1"));
    setWindowTitle(QStringLiteral("销售统计表"));
    setDataset(DM1->AQxstj1, QStringLiteral("xstj1"));
    setOpenGuardText(QStringLiteral("数据表未打开，请先统计！"));
    applyColumns();
    addLegend(Qt::red, QStringLiteral("数量＜0：销售退货"));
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
               {QString(), 0, QStringLiteral("zsl"), kRight},
               {QString(), 0, QStringLiteral("zje"), kRight},
               {QString(), 0, QStringLiteral("zcb"), kRight},
               {QString(), 0, QStringLiteral("zmaoli"), kRight},
               {QString(), 0}});
    setWindowSize(900, 560);
}

void TFxstj1::applyColumns()
{
    const bool admin = Session::isAdmin();
    QString groupTitle = QStringLiteral("分组");
    if (m_grouping == Grouping::Member)
        groupTitle = QStringLiteral("会员卡号");
    else if (m_grouping == Grouping::Salesperson)
        groupTitle = QStringLiteral("经办人");
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 180},
                {"dw", "单位", 50},
                {"zsl", "数量", 70, true, kRight},
                {"zje", "金额", 80, true, kRight},
                {"zcb", "成本额", 80, admin, kRight},
                {"zmaoli", "毛利润", 80, admin, kRight},
                {"fenzu", groupTitle, 100, m_grouping != Grouping::None}});
}

void TFxstj1::clearTotals()
{
    for (int p : {QuantityPanel, AmountPanel, CostPanel, ProfitPanel})
        setPanelText(p, QString());
}

void TFxstj1::showEvent(QShowEvent *e)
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

void TFxstj1::setDateRange(const QString &from, const QString &to)
{
    m_from = from;
    m_to = to;
}

void TFxstj1::setGrouping(Grouping g)
{
    dataset()->close();
    m_grouping = g;
    applyColumns();
    clearTotals();
}

ListGrouping TFxstj1::printGrouping() const
{
    ListGrouping g;
    g.visible = !grid()->isColumnHidden(GroupColumn);
    g.title = model()->columns().at(GroupColumn).title;
    return g;
}

void TFxstj1::statistics()
{
    setDateRange(QString(), QString());
    TFcxxstj1 d(this);
    d.exec();
}

void TFxstj1::runStatistics(const QStringList &conditions, const Params &params)
{
    static const QString sums =
        QStringLiteral("txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje,sum(cbje)as zcb,sum(maoli)as zmaoli from xsfx");
    QString head = QStringLiteral("select ") + sums;
    QString group = QStringLiteral("group by txm,ppgg,dw");
    QString order = QStringLiteral("order by txm");
    if (m_grouping == Grouping::Member) {
        head = QStringLiteral("select hybm as fenzu,") + sums;
        group = QStringLiteral("group by hybm,txm,ppgg,dw");
        order = QStringLiteral("order by hybm");
    } else if (m_grouping == Grouping::Salesperson) {
        head = QStringLiteral("select jsr as fenzu,") + sums;
        group = QStringLiteral("group by jsr,txm,ppgg,dw");
        order = QStringLiteral("order by jsr");
    }
    Dataset *ds = dataset();
    ds->disableControls();
    Money qty, amount, cost, profit;
    try {
        ds->close();
        ds->setSql(QStringList{head} + conditions + QStringList{group, order}, params);
        ds->open();
        for (ds->first(); !ds->eof(); ds->next()) {
            qty += money(ds, QStringLiteral("zsl"));
            amount += money(ds, QStringLiteral("zje"));
            cost += money(ds, QStringLiteral("zcb"));
            profit += money(ds, QStringLiteral("zmaoli"));
        }
        ds->first();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    const bool admin = Session::isAdmin();
    setPanelText(QuantityPanel, qty.toPlain());
    setPanelText(AmountPanel, amount.toPlain());
    setPanelText(CostPanel, admin ? cost.toPlain() : QString());
    setPanelText(ProfitPanel, admin ? profit.toPlain() : QString());
    Msg::info(QStringLiteral("提示"), QStringLiteral("统计完毕！"));
}

void TFxstj1::drillDown()
{
    if (!guardOpen())
        return;
    Dataset *ds = dataset();
    if (ds->isEmpty())
        return;
    const QString ppgg = ds->fieldByName(QStringLiteral("ppgg")).asString();
    const QString txm = ds->fieldByName(QStringLiteral("txm")).asString();
    const QString dw = ds->fieldByName(QStringLiteral("dw")).asString();
    QStringList lines{QStringLiteral("where ppgg IS :ppgg"), QStringLiteral("and txm IS :txm"),
                      QStringLiteral("and dw IS :dw")};
    Params params{{QStringLiteral("ppgg"), ppgg}, {QStringLiteral("txm"), txm}, {QStringLiteral("dw"), dw}};
    if (ds->hasField(QStringLiteral("fenzu")) && !grid()->isColumnHidden(GroupColumn)) {
        const QString title = model()->columns().at(GroupColumn).title;
        const QString value = ds->fieldByName(QStringLiteral("fenzu")).asString();
        if (title == QStringLiteral("会员卡号")) {
            lines << QStringLiteral("and hybm IS :grp");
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
    TFxsfx1 *details = showSingleWindow(Fxsfx1);
    details->runQuery(lines, params);
}

void TFxstj1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先统计！")))
        return;
    ListReports::printList(ListReports::salesStatistics(), dataset(), panelTexts(), this, printGrouping());
}

// ---- statistics dialog ----------------------------------------------------------------------

namespace {
// Positions of the dialog's fields.
enum { FCode, FName, FType, FMember, FSalesperson };
} // namespace

TFcxxstj1::TFcxxstj1(TFxstj1 *list)
    : StatsQueryDialog(
          list,
          {{"Edit1", "编　　码", "txm"},
           {"Edit2", "商品名称", "ppgg"},
           {"ComboBox1", "类　型", "sl", QueryField::Choice, {"销货", "退货"}},
           {"Edit4", "会　员", "hybm"},
           {"Edit3", "员　　工", "jsr"}},
          {{QStringLiteral("不分组统计"), QStringLiteral("会员分组统计"), QStringLiteral("员工分组统计")},
           {{FMember, QStringLiteral("where hybm like :q0")},
            {FCode, QStringLiteral("and txm like :q1")},
            {FName, QStringLiteral("and ppgg like :q2")},
            {FSalesperson, QStringLiteral("and jsr like :q3")}},
           FType,
           QStringLiteral("销货"),
           QStringLiteral("Edit1"),
           QStringLiteral("Edit3"),
           QStringLiteral("Edit4")},
          [list](int g) { list->setGrouping(TFxstj1::Grouping(g)); },
          [list](const QString &from, const QString &to) { list->setDateRange(from, to); },
          [list](const QStringList &lines, const Params &p) { list->runStatistics(lines, p); })
{
    setObjectName(QStringLiteral("Fcxxstj1"));
}
