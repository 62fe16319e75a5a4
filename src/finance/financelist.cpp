// Debt lists and their query dialogs.
#include "finance/financelist.h"

#include "reports/listreport.h"
#include "shell/docentrydialog.h"
#include "shell/msg.h"
#include "shop/numbering.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

namespace {
const QString kWarn = QStringLiteral("警告");
}

FinanceList::FinanceList(const Debts::Side &side, bool repayments, QWidget *parent)
    : DocumentList(parent), m_side(side), m_repayments(repayments)
{
    Dataset *ds = nullptr;
    if (side.debtTable == Debts::payables().debtTable)
        ds = repayments ? DM1->AQfkfx1 : DM1->AQyffx1;
    else
        ds = repayments ? DM1->AQskfx1 : DM1->AQysfx1;
    setDataset(ds, repayments ? side.payTable : side.debtTable);
    setSums(tag(), {{amountColumn(), TotalPanel}});
}

QString FinanceList::tag() const
{
    return m_repayments ? m_side.payTable : m_side.debtTable;
}

QString FinanceList::amountColumn() const
{
    return m_repayments ? QStringLiteral("je") : QStringLiteral("qk");
}

void FinanceList::declare(const QVector<GridColumn> &columns, const QString &legend, const ListReportSpec &report,
                          DialogMaker makeDialog)
{
    m_report = &report;
    m_makeDialog = std::move(makeDialog);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns(columns);
    setCyanColumns({amountColumn()});
    addLegend(Qt::red, legend);
    declareCommands(m_repayments);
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

void FinanceList::defaultQuery()
{
    if (m_repayments)
        DocumentList::defaultQuery();
    else
        runQuery({}, {});
}

void FinanceList::openDialog(EntryMode mode, const QString &dh)
{
    std::unique_ptr<DocEntryDialog> d = m_makeDialog(mode, dh);
    d->setSavedHandler([this] { showWalkedTotals(); });
    d->exec();
}

void FinanceList::addRecord()
{
    if (m_repayments) {
        DocumentList::addRecord();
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
        Msg::warn(kWarn, DocNumbers::limitMessage());
        return;
    }
    openDialog(EntryMode::Add, dh);
}

void FinanceList::openEntry(EntryMode mode)
{
    openDialog(mode, mode == EntryMode::Add ? QString() : dataset()->fieldByName(QStringLiteral("dh")).asString());
}

bool FinanceList::editable()
{
    if (m_repayments && dataset()->fieldByName(QStringLiteral("shbj")).asString() == Debts::Audited) {
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    }
    return true;
}

bool FinanceList::audited() const
{
    return dataset()->fieldByName(QStringLiteral("shbj")).asString() != Debts::Held;
}

void FinanceList::takeBack()
{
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

void FinanceList::openQuery()
{
    if (m_repayments) {
        TFcxfkfx1 q(this, tag());
        q.exec();
    } else {
        TFcxyffx1 q(this, tag());
        q.exec();
    }
}

void FinanceList::printRows()
{
    ListReports::printList(*m_report, dataset(), panelTexts(), this);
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
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
}

QStringList TFcxyffx1::conditions(Params *params) const
{
    params->insert(QStringLiteral("party"), QStringLiteral("%") + value(0) + QStringLiteral("%"));
    return {partyLine(m_debts->side())};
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
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
    setFirstFocus(QStringLiteral("Edit1"));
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
