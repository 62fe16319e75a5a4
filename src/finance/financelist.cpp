// Debt lists and their query dialogs.
#include "finance/financelist.h"

#include "reports/listreport.h"
#include "shell/docentrydialog.h"
#include "shell/msg.h"
#include "store/clock.h"
#include "store/dm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

namespace {
const QString kWarn = QStringLiteral("警告");
}

FinanceList::FinanceList(const Debts::Side &side, bool repayments, QWidget *parent)
    : ListWindow(parent), m_side(side), m_repayments(repayments)
{
    Dataset *ds = nullptr;
    if (side.debtTable == Debts::payables().debtTable)
        ds = repayments ? DM1->AQfkfx1 : DM1->AQyffx1;
    else
        ds = repayments ? DM1->AQskfx1 : DM1->AQysfx1;
    setDataset(ds, repayments ? side.payTable : side.debtTable);
}

QString FinanceList::tag() const
{
    return m_repayments ? m_side.payTable : m_side.debtTable;
}

QString FinanceList::amountColumn() const
{
    return m_repayments ? QStringLiteral("je") : QStringLiteral("qk");
}

void FinanceList::declare(const QVector<GridColumn> &columns, const QString &legend)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns(columns);
    setCyanColumns({amountColumn()});
    addLegend(Qt::red, legend);
    if (m_repayments)
        addButton(
            QStringLiteral("SB33"), QStringLiteral("反审"), [this] { cancelAudit(); }, QStringLiteral("取消审核"));
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addRecord(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editRecord(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteRecord(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryRecords(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteRecord(); }, QStringLiteral("N1"));
    if (m_repayments)
        addPopup(
            QStringLiteral("反审核"), [this] { cancelAudit(); }, QStringLiteral("N2"));
    setDoubleClick([this] { editRecord(); });
    const QString amount = amountColumn();
    const bool audited = m_repayments;
    setRowRule([amount, audited](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::parse(ds.textAt(row, amount)) < Money();
        c.lightGreen = audited && ds.textAt(row, QStringLiteral("shbj")) == Debts::Held;
        return c;
    });
    const QString note = m_repayments ? QStringLiteral("默认显示当天数据") : QStringLiteral("默认显示全部数据");
    // Totals style with the five panels of these lists; the sum is filled by runQuery.
    setTotalsStatus({}, note);
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0},
               {QStringLiteral("0"), 0, amount, right},
               {QString(), 0, QStringLiteral("jsr")},
               {note, 0}});
    setWindowSize(900, 560);
}

void FinanceList::runQuery(const QStringList &conditions, const Params &params)
{
    // The table name is this list's own, never the operator's text.
    const RowSet sum = DM1->ADOC1->execute(QStringLiteral("SELECT sum(%1) FROM %2 ").arg(amountColumn(), tag()) +
                                               conditions.join(QLatin1Char(' ')),
                                           params);
    setPanelText(TotalPanel, Money::fromVariant(sum.value(0, 0)).toPlain());
    requery(conditions, params);
}

void FinanceList::defaultQuery()
{
    if (m_repayments)
        runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
    else
        runQuery({}, {});
}

void FinanceList::showWalkedTotals()
{
    Dataset *ds = dataset();
    Money total;
    if (ds->active()) {
        for (int r = 0; r < ds->recordCount(); ++r)
            total += Money::parse(ds->textAt(r, amountColumn()));
    }
    setPanelText(TotalPanel, total.toPlain());
}

void FinanceList::openDialog(const QString &mode, const QString &dh)
{
    std::unique_ptr<DocEntryDialog> d = makeDialog(mode, dh);
    d->setSavedHandler([this] { showWalkedTotals(); });
    d->exec();
}

void FinanceList::addRecord()
{
    if (m_repayments) {
        openForAdding();
        openDialog(QStringLiteral("新增"));
        return;
    }
    // The list shows the debts entered today in number order; the new one continues them.
    setOrderLine(QStringLiteral("order by dh"));
    try {
        runQuery({QStringLiteral("where kdrq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
    } catch (...) {
        setOrderLine(QStringLiteral("order by id"));
        throw;
    }
    setOrderLine(QStringLiteral("order by id"));
    QString dh;
    if (Debts::firstNumber(*DM1->ADOC1, m_side, Clock::today(), &dh) == Debts::Numbering::LimitReached) {
        Msg::warn(kWarn, QStringLiteral("每天录入不可超过9999单！"));
        return;
    }
    openDialog(QStringLiteral("新增"), dh);
}

void FinanceList::editRecord()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    if (m_repayments && dataset()->fieldByName(QStringLiteral("shbj")).asString() == Debts::Audited) {
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return;
    }
    openDialog(QStringLiteral("修改"), dataset()->fieldByName(QStringLiteral("dh")).asString());
}

void FinanceList::deleteRecord()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除么？")))
        return;
    // Only the record goes: a debt keeps what was paid against it, a payment its debt.
    dataset()->remove();
    showWalkedTotals();
}

void FinanceList::cancelAudit()
{
    if (!guardRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    if (dataset()->fieldByName(QStringLiteral("shbj")).asString() == Debts::Held) {
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要反审么？")))
        return;
    switch (Debts::cancelAudit(*dataset(), m_side)) {
    case Debts::Cancel::AlreadyHeld:
        // Taken back meanwhile: the listed row was stale.
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        break;
    case Debts::Cancel::NoRecord:
        Msg::warn(kWarn, QStringLiteral("数据已被删除，请重新查询！"));
        break;
    case Debts::Cancel::Raised:
    case Debts::Cancel::Recreated:
        break;
    }
}

void FinanceList::queryRecords()
{
    if (m_repayments) {
        TFcxfkfx1 q(this, tag());
        q.exec();
    } else {
        TFcxyffx1 q(this, tag());
        q.exec();
    }
}

void FinanceList::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(report(), dataset(), panelTexts(), this);
}

// ---- query dialogs -----------------------------------------------------------------------

namespace {

// The party condition: the supplier, or the member's card or name.
QString partyLine(const Debts::Side &side)
{
    return side.party.size() == 1
               ? QStringLiteral("where %1 like :party").arg(side.party.first())
               : QStringLiteral("where (%1 like :party or %2 like :party)").arg(side.party.at(0), side.party.at(1));
}

} // namespace

TFcxyffx1::TFcxyffx1(FinanceList *list, const QString &tag)
    : QueryDialog(list, {{"Edit1", "往来单位", list->side().party.first()}}), m_debts(list), m_tag(tag)
{
    setObjectName(QStringLiteral("Fcxyffx1"));
}

QStringList TFcxyffx1::conditions(Params *params) const
{
    params->insert(QStringLiteral("party"), QStringLiteral("%") + value(0) + QStringLiteral("%"));
    return {partyLine(m_debts->side())};
}

void TFcxyffx1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_debts->runQuery(lines, params);
    accept();
}

TFcxfkfx1::TFcxfkfx1(FinanceList *list, const QString &tag)
    : QueryDialog(list,
                  {{"ComboBox1", "审　核", "shbj", QueryField::Choice, {"未审核", "已审核"}},
                   {"Edit1", "往来单位", list->side().party.first()},
                   {"Edit2", "员　　工", "jsr"}},
                  QStringLiteral("rq")),
      m_payments(list), m_tag(tag)
{
    setObjectName(QStringLiteral("Fcxfkfx1"));
    setEnterOrder({rangeBox(), firstDate(), lastDate(), field(QStringLiteral("ComboBox1")),
                   field(QStringLiteral("Edit1")), field(QStringLiteral("Edit2"))});
}

QStringList TFcxfkfx1::conditions(Params *params) const
{
    // The party condition is bracketed so the ones after it hold for every row.
    QStringList lines{partyLine(m_payments->side()), QStringLiteral("and jsr like :jsr")};
    params->insert(QStringLiteral("party"), QStringLiteral("%") + value(1) + QStringLiteral("%"));
    params->insert(QStringLiteral("jsr"), QStringLiteral("%") + value(2) + QStringLiteral("%"));
    const QString audit = value(0);
    if (audit != QStringLiteral("全部")) {
        lines << QStringLiteral("and shbj=:shbj");
        params->insert(QStringLiteral("shbj"), audit);
    }
    appendDateRange(&lines, params);
    return lines;
}

void TFcxfkfx1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_payments->runQuery(lines, params);
    accept();
}

void TFcxfkfx1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    field(QStringLiteral("Edit1"))->setFocus();
}
