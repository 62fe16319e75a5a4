// Other income and expense windows.
#include "finance/incomeexpense.h"

#include "finance/incomeexpenseitems.h"
#include "shop/incomes.h"
#include "masterdata/employees.h"
#include "reports/listreport.h"
#include "shell/numberedit.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace {

const QString kIncome = Incomes::Income;
const QString kExpense = Incomes::Expense;

} // namespace

// ---- list --------------------------------------------------------------------------------

TFszfx1::TFszfx1(QWidget *parent) : DocumentList(parent)
{
    setObjectName(QStringLiteral("Fszfx1"));
    setWindowTitle(QStringLiteral("其他收支"));
    setDataset(DM1->AQszfx1, QStringLiteral("szfx"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{QStringLiteral("rq"), QStringLiteral("日期"), 85},
                {QStringLiteral("lb"), QStringLiteral("类别"), 60},
                {QStringLiteral("xm"), QStringLiteral("项目"), 160},
                {QStringLiteral("se"), QStringLiteral("收入额"), 90, true, right},
                {QStringLiteral("ze"), QStringLiteral("支出额"), 90, true, right},
                {QStringLiteral("jsr"), QStringLiteral("经办人"), 80},
                {QStringLiteral("bz"), QStringLiteral("备注"), 200}});
    setCyanColumns({QStringLiteral("se"), QStringLiteral("ze")});
    addLegend(Qt::red, QStringLiteral("其他支出费用"));
    declareCommands(false);
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::parse(ds.textAt(row, QStringLiteral("ze"))) > Money();
        return c;
    });
    setSums(QStringLiteral("szfx"), {{QStringLiteral("se"), IncomePanel}, {QStringLiteral("ze"), ExpensePanel}});
    setTotalsStatus({}, QStringLiteral("默认显示当天数据"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("xm")},
               {QStringLiteral("0"), 0, QStringLiteral("se"), right},
               {QStringLiteral("0"), 0, QStringLiteral("ze"), right},
               {QStringLiteral("0"), 0, QStringLiteral("jsr"), right},
               {QString(), 0, QStringLiteral("bz")},
               {QStringLiteral("默认显示当天数据"), 0}});
    setWindowSize(900, 560);
}

void TFszfx1::showSums(const QVector<Money> &sums)
{
    DocumentList::showSums(sums);
    setPanelText(BalancePanel, (sums.value(0) - sums.value(1)).toPlain());
}

void TFszfx1::openEntry(EntryMode mode)
{
    runEntry<TFtjszfx1>(mode);
}

void TFszfx1::openQuery()
{
    TFcxszfx1 q(this);
    q.exec();
}

void TFszfx1::printRows()
{
    ListReports::printList(ListReports::incomeExpense(), dataset(), panelTexts(), this);
}

// ---- entry dialog ------------------------------------------------------------------------

TFtjszfx1::TFtjszfx1(Dataset *records, EntryMode mode, QWidget *parent)
    : DocEntryDialog(mode == EntryMode::Add ? QStringLiteral("新增其他收支") : QStringLiteral("修改其他收支"), mode,
                     parent),
      m_ds(records)
{
    setObjectName(QStringLiteral("Ftjszfx1"));
    setCompactPickerButtons(true);
    DocField kind{QStringLiteral("ComboBox1"), QStringLiteral("收支类别"), DocField::Choice};
    kind.items = QStringList{kIncome, kExpense}; // only the two classes: a typed one would book nothing
    DocField amountField{QStringLiteral("Edit3"), QStringLiteral("收支金额"), DocField::Number};
    amountField.emptyText = QStringLiteral("0.00");
    setFields({{QStringLiteral("DateTimePicker1"), QStringLiteral("　　日期"), DocField::Date},
               {.name = QStringLiteral("Edit1"),
                .caption = QStringLiteral("　经办人"),
                .kind = DocField::ReadOnly,
                .picker = [this] { pickHandler(); },
                .pickerButton = QStringLiteral("选择员工")},
               kind,
               {.name = QStringLiteral("Edit2"),
                .caption = QStringLiteral("收支项目"),
                .kind = DocField::Text,
                .picker = [this] { pickItem(); },
                .pickerButton = QStringLiteral("选择收支项目")},
               amountField,
               {QStringLiteral("Edit4"), QStringLiteral("备注说明")}});
    DateTimePicker1 = date(QStringLiteral("DateTimePicker1"));
    Edit1 = line(QStringLiteral("Edit1"));
    ComboBox1 = choice(QStringLiteral("ComboBox1"));
    Edit2 = line(QStringLiteral("Edit2"));
    Edit3 = amount(QStringLiteral("Edit3"));
    Edit4 = line(QStringLiteral("Edit4"));
    BitBtn1 = saveButton();
    BitBtn2 = closeButton();
    setFirstField(QStringLiteral("Edit1"));
    setNextField(QStringLiteral("Edit2"));

    if (!editsRecord(m_ds)) {
        ComboBox1->setCurrentText(kExpense);
        return;
    }
    fillFrom(m_ds, {{QStringLiteral("DateTimePicker1"), QStringLiteral("rq")},
                    {QStringLiteral("ComboBox1"), QStringLiteral("lb")},
                    {QStringLiteral("Edit1"), QStringLiteral("jsr")},
                    {QStringLiteral("Edit2"), QStringLiteral("xm")},
                    {QStringLiteral("Edit4"), QStringLiteral("bz")}});
    const bool income = m_ds->fieldByName(QStringLiteral("lb")).asString() == kIncome;
    Edit3->setText(m_ds->fieldByName(income ? QStringLiteral("se") : QStringLiteral("ze")).asString());
}

void TFtjszfx1::pickHandler()
{
    TFyg2 p(
        QStringLiteral("tjszfx"), [this](const QString &xm) { Edit1->setText(xm); }, this);
    p.exec();
}

void TFtjszfx1::pickItem()
{
    // Only the item name comes back: the class field stays as the operator set it.
    TFszxm1 items([this](const QString &xm) { Edit2->setText(xm); }, this);
    items.exec();
}

bool TFtjszfx1::check()
{
    if (Edit1->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Edit1"), QStringLiteral("经办人不可为空！"));
    if (ComboBox1->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("ComboBox1"), QStringLiteral("类别不可为空！"));
    if (Edit2->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Edit2"), QStringLiteral("项目不可为空！"));
    if (Edit3->value() == Money())
        return refuse(QStringLiteral("Edit3"), QStringLiteral("金额不可为零！"));
    return true;
}

bool TFtjszfx1::write()
{
    Incomes::save(*m_ds,
                  {dateText(QStringLiteral("DateTimePicker1")), Edit1->text(), ComboBox1->currentText().trimmed(),
                   Edit2->text(), Edit4->text(), Edit3->value()},
                  adding());
    return true;
}

void TFtjszfx1::resetForNext()
{
    Edit2->clear();
    Edit4->clear();
    Edit3->setText(QStringLiteral("0"));
}

// ---- query -------------------------------------------------------------------------------

TFcxszfx1::TFcxszfx1(TFszfx1 *list)
    : QueryDialog(list,
                  {{"ComboBox1", "类　别", "lb", QueryField::Choice, {"收入", "支出"}},
                   {"Edit1", "收支项目", "xm"},
                   {"Edit2", "员　　工", "jsr"}},
                  QStringLiteral("rq"))
{
    setObjectName(QStringLiteral("Fcxszfx1"));
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
    setFirstFocus(QStringLiteral("Edit1"));
    // Enter in the employee runs the query.
    setEnterJump(field(QStringLiteral("Edit2")), nullptr);
}

// Item and employee lines are always there: an empty text matches any value present.
QStringList TFcxszfx1::conditions(Params *params) const
{
    QStringList lines{QStringLiteral("where xm like :xm"), QStringLiteral("and jsr like :jsr")};
    params->insert(QStringLiteral("xm"), QStringLiteral("%") + value(1) + QStringLiteral("%"));
    params->insert(QStringLiteral("jsr"), QStringLiteral("%") + value(2) + QStringLiteral("%"));
    const QString lb = value(0);
    if (lb == kIncome || lb == kExpense) {
        lines << QStringLiteral("and lb=:lb");
        params->insert(QStringLiteral("lb"), lb);
    }
    appendDateRange(&lines, params);
    return lines;
}
