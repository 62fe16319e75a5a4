// Other income and expense windows.
#include "finance/fszfx1.h"

#include "finance/fszxm1.h"
#include "masterdata/fyg1.h"
#include "reports/listreport.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/clock.h"
#include "store/dm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

QToolButton *pickButton(QWidget *parent, const QString &name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// ---- list --------------------------------------------------------------------------------

TFszfx1::TFszfx1(QWidget *parent) : ListWindow(parent)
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
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addRecord(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editRecord(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteRecord(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryRecords(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteRecord(); }, QStringLiteral("N1"));
    setDoubleClick([this] { editRecord(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::parse(ds.textAt(row, QStringLiteral("ze"))) > Money();
        return c;
    });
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

void TFszfx1::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
}

void TFszfx1::showTotals(Money income, Money expense)
{
    setPanelText(IncomePanel, income.toPlain());
    setPanelText(ExpensePanel, expense.toPlain());
    setPanelText(BalancePanel, (income - expense).toPlain());
}

void TFszfx1::runQuery(const QStringList &conditions, const Params &params)
{
    const RowSet sums = DM1->ADOC1->execute(
        QStringLiteral("SELECT sum(se),sum(ze) FROM szfx ") + conditions.join(QLatin1Char(' ')), params);
    showTotals(Money::fromVariant(sums.value(0, 0)), Money::fromVariant(sums.value(0, 1)));
    requery(conditions, params);
}

void TFszfx1::showWalkedTotals()
{
    Dataset *ds = dataset();
    Money se, ze;
    for (int r = 0; r < ds->recordCount(); ++r) {
        se = se + Money::parse(ds->textAt(r, QStringLiteral("se")));
        ze = ze + Money::parse(ds->textAt(r, QStringLiteral("ze")));
    }
    showTotals(se, ze);
}

void TFszfx1::addRecord()
{
    openForAdding();
    TFtjszfx1 d(dataset(), QStringLiteral("新增"), this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

void TFszfx1::editRecord()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    TFtjszfx1 d(dataset(), QStringLiteral("修改"), this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

void TFszfx1::deleteRecord()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除么？")))
        return;
    dataset()->remove();
    showWalkedTotals();
}

void TFszfx1::queryRecords()
{
    TFcxszfx1 q(this);
    q.exec();
}

void TFszfx1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::incomeExpense(), dataset(), panelTexts(), this);
}

// ---- entry dialog ------------------------------------------------------------------------

TFtjszfx1::TFtjszfx1(Dataset *records, const QString &mode, QWidget *parent)
    : QDialog(parent), m_ds(records), m_mode(mode)
{
    setObjectName(QStringLiteral("Ftjszfx1"));
    setWindowTitle(adding() ? QStringLiteral("新增其他收支") : QStringLiteral("修改其他收支"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto line = [this](const char *name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(180);
        return e;
    };
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = line("Edit1", QStringLiteral("经办人"), true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("收支类别"));
    ComboBox1->addItems({kIncome, kExpense}); // only the two classes: a typed one would book nothing
    Edit2 = line("Edit2", QStringLiteral("收支项目"), false);
    Edit3 = new NumberEdit(this, false);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setAccessibleName(QStringLiteral("收支金额"));
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            Edit3->setText(QStringLiteral("0.00"));
    });
    Edit4 = line("Edit4", QStringLiteral("备注说明"), false);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *input, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(input);
        form->addWidget(label, row, 0, Qt::AlignRight);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(input, 1);
        if (extra)
            cell->addWidget(extra);
        form->addLayout(cell, row++, 1);
    };
    QToolButton *b1 = pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择员工"));
    QToolButton *b2 = pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择收支项目"));
    connect(b1, &QToolButton::clicked, this, &TFtjszfx1::pickHandler);
    connect(b2, &QToolButton::clicked, this, &TFtjszfx1::pickItem);
    addRow(QStringLiteral("　　日期"), DateTimePicker1);
    addRow(QStringLiteral("　经办人"), Edit1, b1);
    addRow(QStringLiteral("收支类别"), ComboBox1);
    addRow(QStringLiteral("收支项目"), Edit2, b2);
    addRow(QStringLiteral("收支金额"), Edit3);
    addRow(QStringLiteral("备注说明"), Edit4);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { save(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);

    const QList<QWidget *> order{DateTimePicker1, Edit1, ComboBox1, Edit2, Edit3, Edit4};
    for (int i = 0; i < order.size(); ++i) {
        order.at(i)->installEventFilter(this);
        if (i > 0)
            setTabOrder(order.at(i - 1), order.at(i));
    }

    if (adding() || !m_ds || !m_ds->active() || m_ds->recordCount() == 0) {
        DateTimePicker1->setDate(Clock::today());
        ComboBox1->setCurrentText(kExpense);
        Edit3->setText(QStringLiteral("0"));
    } else {
        auto f = [this](const char *c) { return m_ds->fieldByName(QString::fromLatin1(c)).asString(); };
        DateTimePicker1->setDate(QDate::fromString(f("rq"), QStringLiteral("yyyy-MM-dd")));
        const QString lb = f("lb");
        ComboBox1->setCurrentIndex(qMax(0, ComboBox1->findText(lb)));
        Edit1->setText(f("jsr"));
        Edit2->setText(f("xm"));
        Edit3->setText(lb == kIncome ? f("se") : f("ze"));
        Edit4->setText(f("bz"));
    }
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

bool TFtjszfx1::save()
{
    if (!Edit3->checkForSave())
        return false;
    Edit3->normalizedForSave();
    auto refuse = [](QWidget *w, const QString &text) {
        Msg::info(QStringLiteral("提示"), text);
        w->setFocus();
        return false;
    };
    if (Edit1->text().trimmed().isEmpty())
        return refuse(Edit1, QStringLiteral("经办人不可为空！"));
    const QString lb = ComboBox1->currentText().trimmed();
    if (lb.isEmpty())
        return refuse(ComboBox1, QStringLiteral("类别不可为空！"));
    if (Edit2->text().trimmed().isEmpty())
        return refuse(Edit2, QStringLiteral("项目不可为空！"));
    const Money amount = Edit3->value();
    if (amount == Money())
        return refuse(Edit3, QStringLiteral("金额不可为零！"));

    m_ds->disableControls();
    try {
        if (adding())
            m_ds->append();
        else
            m_ds->edit();
        auto set = [this](const char *c, const QString &v) {
            m_ds->fieldByName(QString::fromLatin1(c)).setAsString(v);
        };
        set("rq", DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
        set("jsr", Edit1->text());
        set("lb", lb);
        set("xm", Edit2->text());
        const bool income = lb == kIncome;
        m_ds->fieldByName(QStringLiteral("se")).setAsMoney(income ? amount : Money());
        m_ds->fieldByName(QStringLiteral("ze")).setAsMoney(income ? Money() : amount);
        set("bz", Edit4->text());
        m_ds->post();
    } catch (...) {
        m_ds->cancel();
        m_ds->enableControls();
        throw;
    }
    if (m_saved)
        m_saved();
    m_ds->enableControls();
    if (adding()) {
        Edit2->clear();
        Edit4->clear();
        Edit3->setText(QStringLiteral("0"));
        Edit2->setFocus();
    } else {
        accept();
    }
    return true;
}

void TFtjszfx1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->setFocus();
}

void TFtjszfx1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool TFtjszfx1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1)
            pickHandler();
        else if (watched == Edit2)
            pickItem();
        else
            return QDialog::eventFilter(watched, event);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    auto to = [](QWidget *w) {
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
    };
    if (watched == DateTimePicker1)
        to(Edit1);
    else if (watched == Edit1)
        Edit1->text().trimmed().isEmpty() ? pickHandler() : to(ComboBox1);
    else if (watched == ComboBox1)
        to(Edit2);
    else if (watched == Edit2)
        Edit2->text().trimmed().isEmpty() ? pickItem() : to(Edit3);
    else if (watched == Edit3)
        to(Edit4);
    else if (watched == Edit4)
        save();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

// ---- query -------------------------------------------------------------------------------

TFcxszfx1::TFcxszfx1(TFszfx1 *list)
    : QueryDialog(list,
                  {{"ComboBox1", "类　别", "lb", QueryField::Choice, {"收入", "支出"}},
                   {"Edit1", "收支项目", "xm"},
                   {"Edit2", "员　　工", "jsr"}},
                  QStringLiteral("rq")),
      m_records(list)
{
    setObjectName(QStringLiteral("Fcxszfx1"));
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

void TFcxszfx1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_records->runQuery(lines, params);
    accept();
}

void TFcxszfx1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    field(QStringLiteral("Edit1"))->setFocus();
}

// Enter: the class goes to the item; the employee runs the query.
bool TFcxszfx1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == field(QStringLiteral("ComboBox1"))) {
                field(QStringLiteral("Edit1"))->setFocus();
                return true;
            }
            if (watched == field(QStringLiteral("Edit2"))) {
                query();
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}
