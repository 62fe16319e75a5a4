// Other stock-in windows, and the pieces the stock-out windows share with them.
#include "stock/frkfx1.h"

#include "masterdata/fyg1.h"
#include "masterdata/goodslookup.h"
#include "reports/listreport.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "stock/fckfx1.h"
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

using OtherStock::Kind;

namespace {

const QString kWarn = QStringLiteral("警告");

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

Dataset *recordsOf(Kind k)
{
    return k == Kind::In ? DM1->AQrkfx1 : DM1->AQckfx1;
}

} // namespace

// ---- list --------------------------------------------------------------------------------

OtherStockList::OtherStockList(Kind kind, QWidget *parent) : ListWindow(parent), m_kind(kind)
{
    setDataset(recordsOf(kind), OtherStock::table(kind));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{"shbj", "审核", 60},
                {"rq", "日期", 85},
                {"txm", "编码", 110},
                {"ppgg", "商品名称", 160},
                {"dw", "单位", 50},
                {"sl", "数量", 70, true, right},
                {"jg", "单价", 70, true, right},
                {"je", "金额", 80, true, right},
                {"lx", "类型", 100},
                {"jsr", "经办人", 70},
                {"bz", "备注", 120}});
    setCyanColumns({QStringLiteral("sl"), QStringLiteral("je")});
    addLegend(DatasetModel::lightGreen(), QStringLiteral("未审核数据"));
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
    addPopup(
        QStringLiteral("反审核"), [this] { cancelAudit(); }, QStringLiteral("N2"));
    setDoubleClick([this] { editRecord(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == Purchases::Held;
        return c;
    });
    setTotalsStatus({}, QStringLiteral("默认显示当天数据"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("ppgg")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), right},
               {QString(), 0, QStringLiteral("jg")},
               {QStringLiteral("0"), 0, QStringLiteral("je"), right},
               {QString(), 0, QStringLiteral("lx")},
               {QStringLiteral("默认显示当天数据"), 0}});
    setWindowSize(1000, 560);
}

void OtherStockList::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
}

void OtherStockList::runQuery(const QStringList &conditions, const Params &params)
{
    const RowSet sums =
        DM1->ADOC1->execute(QStringLiteral("SELECT sum(sl),sum(je) FROM %1 ").arg(OtherStock::table(m_kind)) +
                                conditions.join(QLatin1Char(' ')),
                            params);
    setPanelText(QuantityPanel, Money::fromVariant(sums.value(0, 0)).toPlain());
    setPanelText(AmountPanel, Money::fromVariant(sums.value(0, 1)).toPlain());
    requery(conditions, params);
}

void OtherStockList::showWalkedTotals()
{
    const auto [sl, je] = Purchases::walkTotals(*dataset());
    setPanelText(QuantityPanel, sl.toPlain());
    setPanelText(AmountPanel, je.toPlain());
}

void OtherStockList::cancelAudit()
{
    if (!guardRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    if (dataset()->fieldByName(QStringLiteral("shbj")).asString() == Purchases::Held) {
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要反审么？")))
        return;
    // A row read before someone else's cancel is refused by the table's own flag.
    if (OtherStock::cancelAudit(m_kind, *dataset()) == Purchases::CancelResult::AlreadyHeld)
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
}

void OtherStockList::addRecord()
{
    openForAdding();
    openEntry(QStringLiteral("新增"));
}

void OtherStockList::editRecord()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    if (!Purchases::editable(*dataset())) {
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return;
    }
    openEntry(QStringLiteral("修改"));
}

void OtherStockList::deleteRecord()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除么？")))
        return;
    // Stock stays as it is: a booked record is first taken back by 反审.
    dataset()->remove();
    showWalkedTotals();
}

void OtherStockList::queryRecords()
{
    TFcxrk1 q(this, OtherStock::table(m_kind));
    q.exec();
}

void OtherStockList::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(m_kind == Kind::In ? ListReports::otherStockIn() : ListReports::otherStockOut(), dataset(),
                           panelTexts(), this);
}

// ---- entry dialog ------------------------------------------------------------------------

OtherStockEntry::OtherStockEntry(Kind kind, Dataset *records, const QString &mode, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_ds(records), m_mode(mode)
{
    const QString w = OtherStock::word(kind);
    setWindowTitle((adding() ? QStringLiteral("新增其他") : QStringLiteral("修改其他")) + w);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto line = [this](const char *name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(170);
        return e;
    };
    auto number = [this](const char *name, const QString &caption) {
        auto *e = new NumberEdit(this, false);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(caption);
        e->setMinimumWidth(110);
        return e;
    };
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = line("Edit1", w + QStringLiteral("类型"), true);
    Edit2 = line("Edit2", QStringLiteral("经办人"), true);
    Edit3 = line("Edit3", QStringLiteral("编码"), false);
    Edit4 = line("Edit4", QStringLiteral("商品名称"), true);
    Edit5 = number("Edit5", w + QStringLiteral("单价"));
    Edit6 = number("Edit6", w + QStringLiteral("数量"));
    Edit7 = line("Edit7", QStringLiteral("单位"), true);
    Edit7->setMinimumWidth(50);
    Edit7->setMaximumWidth(60);
    Edit8 = line("Edit8", w + QStringLiteral("金额"), true);
    Edit9 = line("Edit9", QStringLiteral("备注说明"), false);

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
    QToolButton *b1 = pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择类型"));
    QToolButton *b2 = pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    QToolButton *b3 = pickButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("选择商品"));
    connect(b1, &QToolButton::clicked, this, &OtherStockEntry::pickType);
    connect(b2, &QToolButton::clicked, this, &OtherStockEntry::pickHandler);
    connect(b3, &QToolButton::clicked, this, &OtherStockEntry::pickGoods);
    addRow(QStringLiteral("　　日期"), DateTimePicker1);
    addRow(w + QStringLiteral("类型"), Edit1, b1);
    addRow(QStringLiteral("　经办人"), Edit2, b2);
    addRow(QStringLiteral("　　编码"), Edit3, b3);
    addRow(QStringLiteral("商品名称"), Edit4);
    addRow(w + QStringLiteral("单价"), Edit5);
    addRow(w + QStringLiteral("数量"), Edit6, Edit7);
    addRow(w + QStringLiteral("金额"), Edit8);
    addRow(QStringLiteral("备注说明"), Edit9);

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

    const QList<QWidget *> order{DateTimePicker1, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
    for (int i = 0; i < order.size(); ++i) {
        order.at(i)->installEventFilter(this);
        if (i > 0)
            setTabOrder(order.at(i - 1), order.at(i));
    }

    if (adding() || !m_ds || !m_ds->active() || m_ds->recordCount() == 0) {
        DateTimePicker1->setDate(Clock::today());
        Edit5->setText(QStringLiteral("0"));
        Edit6->setText(QStringLiteral("0"));
        Edit8->setText(QStringLiteral("0"));
    } else {
        m_lookup = QStringLiteral("xuan");
        auto f = [this](const char *c) { return m_ds->fieldByName(QString::fromLatin1(c)).asString(); };
        DateTimePicker1->setDate(QDate::fromString(f("rq"), QStringLiteral("yyyy-MM-dd")));
        Edit1->setText(f("lx"));
        Edit2->setText(f("jsr"));
        Edit3->setText(f("txm"));
        Edit4->setText(f("ppgg"));
        Edit7->setText(f("dw"));
        Edit5->setText(f("jg"));
        Edit6->setText(f("sl"));
        Edit8->setText(f("je"));
        Edit9->setText(f("bz"));
    }
    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        if (m_lookup == QStringLiteral("sao"))
            lookUpCode();
    });
    connect(Edit5, &QLineEdit::textChanged, this, &OtherStockEntry::recompute);
    connect(Edit6, &QLineEdit::textChanged, this, &OtherStockEntry::recompute);
}

QString OtherStockEntry::tag() const
{
    return m_kind == Kind::In ? QStringLiteral("tjrk") : QStringLiteral("tjck");
}

void OtherStockEntry::setLookupMarker(const QString &marker)
{
    m_lookup = marker;
}

void OtherStockEntry::setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                                     const std::optional<Money> &price)
{
    Edit3->setText(txm);
    Edit4->setText(ppgg);
    Edit7->setText(dw);
    if (price)
        Edit5->setText(price->toPlain());
}

// A typed code that names exactly one goods row fills name, unit and its stock unit cost.
void OtherStockEntry::lookUpCode()
{
    if (const auto g = lookUpGoods(*DM1->ADOC1, Edit3->text())) {
        Edit4->setText(g->ppgg);
        Edit7->setText(g->dw);
        Edit5->setText(g->kcjg.toPlain());
    } else {
        Edit4->clear();
        Edit7->clear();
        Edit5->setText(QStringLiteral("0"));
    }
}

void OtherStockEntry::recompute()
{
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0")); // comes back here
    else if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    else
        Edit8->setText(NumberEdit::amountText([this] { return Purchases::amountOf(Edit5->value(), Edit6->value()); }));
}

void OtherStockEntry::pickType()
{
    auto sink = [this](const QString &lx) { Edit1->setText(lx); };
    if (m_kind == Kind::In) {
        TFrklx1 types(sink, this);
        types.exec();
    } else {
        TFcklx1 types(sink, this);
        types.exec();
    }
}

void OtherStockEntry::pickHandler()
{
    TFyg2 p(
        tag(), [this](const QString &xm) { Edit2->setText(xm); }, this);
    p.exec();
}

void OtherStockEntry::pickGoods()
{
    m_lookup = QStringLiteral("xuan");
    TFsp2 p(tag(), this, this);
    p.exec();
}

bool OtherStockEntry::save()
{
    if (!Edit5->checkForSave() || !Edit6->checkForSave() ||
        !NumberEdit::productInRange(Edit5->value(), Edit6->value(), QStringLiteral("金额"), Edit6))
        return false;
    // Rewriting price or quantity recomputes the amount from the stored values.
    Edit5->normalizedForSave();
    Edit6->normalizedForSave();

    OtherStock::Line l;
    l.rq = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    l.lx = Edit1->text().trimmed();
    l.jsr = Edit2->text().trimmed();
    l.txm = Edit3->text().trimmed();
    l.ppgg = Edit4->text().trimmed();
    l.dw = Edit7->text().trimmed();
    l.bz = Edit9->text().trimmed();
    l.jg = Edit5->value();
    l.sl = Edit6->value();
    l.je = Purchases::amountOf(l.jg, l.sl);
    if (const auto r = OtherStock::check(m_kind, l)) {
        QWidget *focus = r->field == QStringLiteral("lx")    ? static_cast<QWidget *>(Edit1)
                         : r->field == QStringLiteral("jsr") ? static_cast<QWidget *>(Edit2)
                         : r->field == QStringLiteral("txm") ? static_cast<QWidget *>(Edit3)
                                                             : static_cast<QWidget *>(Edit6);
        Msg::info(QStringLiteral("提示"), r->text);
        focus->setFocus();
        return false;
    }
    switch (OtherStock::saveLine(m_kind, *m_ds, l, adding())) {
    case Purchases::SaveResult::AlreadyAudited:
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case Purchases::SaveResult::NoRecord:
        Msg::warn(kWarn, QStringLiteral("数据已经删除，不可修改！"));
        return false;
    case Purchases::SaveResult::Saved:
        break;
    }
    if (m_saved)
        m_saved();
    if (adding()) {
        Edit3->clear();
        Edit4->clear();
        Edit7->clear();
        Edit9->clear();
        Edit5->setText(QStringLiteral("0"));
        Edit6->setText(QStringLiteral("0"));
        Edit8->setText(QStringLiteral("0"));
        Edit3->setFocus();
    } else {
        accept();
    }
    return true;
}

void OtherStockEntry::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    (adding() ? Edit1 : Edit3)->setFocus();
}

void OtherStockEntry::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool OtherStockEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == Edit3)
        m_lookup = QStringLiteral("sao");
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1)
            pickType();
        else if (watched == Edit2)
            pickHandler();
        else if (watched == Edit3)
            pickGoods();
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
        Edit1->text().trimmed().isEmpty() ? pickType() : to(Edit2);
    else if (watched == Edit2)
        Edit2->text().trimmed().isEmpty() ? pickHandler() : to(Edit3);
    else if (watched == Edit3 || watched == Edit4)
        Edit4->text().trimmed().isEmpty() ? pickGoods() : to(Edit5);
    else if (watched == Edit5)
        to(Edit6);
    else if (watched == Edit6 || watched == Edit7 || watched == Edit8)
        to(Edit9);
    else if (watched == Edit9)
        save();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

// ---- types -------------------------------------------------------------------------------

NameListSpec OtherStockTypes::spec(Kind kind)
{
    const QString w = OtherStock::word(kind);
    const bool in = kind == Kind::In;
    return {in ? QStringLiteral("Frklx1") : QStringLiteral("Fcklx1"),
            w + QStringLiteral("类型设置"),
            in ? DM1->AQrklx1 : DM1->AQcklx1,
            OtherStock::typeTable(kind),
            QStringLiteral("lx"),
            w + QStringLiteral("类型"),
            QStringLiteral("类型"),
            QStringLiteral("Ftjcklx1"),
            QStringLiteral("新增") + w + QStringLiteral("类型"),
            QString(),
            true,
            false,
            false};
}

OtherStockTypes::OtherStockTypes(Kind kind, std::function<void(const QString &)> chooser, QWidget *parent)
    : TNameList(spec(kind), parent), m_kind(kind)
{
    m_chooser = std::move(chooser);
}

void OtherStockTypes::addName()
{
    openForAdding();
    TFtjcklx1 e(m_kind, this);
    e.exec();
    refreshStatus();
}

TFtjcklx1::TFtjcklx1(Kind kind, QWidget *parent)
    : EditDialog(OtherStockTypes::spec(kind).dataset, OtherStock::typeTable(kind),
                 QStringLiteral("新增") + OtherStock::word(kind) + QStringLiteral("类型"), QStringLiteral("新增"),
                 {{QStringLiteral("Edit1"), OtherStock::word(kind) + QStringLiteral("类型"), QStringLiteral("lx"),
                   EditField::Text, QStringLiteral("类型不可为空！"), QStringLiteral("类型不可重复！")}},
                 parent)
{
    setObjectName(QStringLiteral("Ftjcklx1"));
}

// ---- query -------------------------------------------------------------------------------

TFcxrk1::TFcxrk1(OtherStockList *list, const QString &tag)
    : QueryDialog(list,
                  {{"ComboBox1", "审　核", "shbj", QueryField::Choice, {"已审核", "未审核"}},
                   {"Edit1", "类　型", "lx"},
                   {"Edit2", "编　　码", "txm"},
                   {"Edit3", "商品名称", "ppgg"},
                   {"Edit4", "员　　工", "jsr"}},
                  QStringLiteral("rq")),
      m_records(list), m_tag(tag)
{
    setObjectName(QStringLiteral("Fcxrk1"));
    rangeBox()->installEventFilter(this);
}

// The four text lines are always there: an empty text matches any value present.
QStringList TFcxrk1::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 1; i <= 4; ++i) {
        const QString p = QStringLiteral("q%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(i == 1 ? QStringLiteral("where") : QStringLiteral("and"), m_fields.at(i).column, p);
        params->insert(p, QStringLiteral("%") + value(i) + QStringLiteral("%"));
    }
    const QString audit = value(0);
    if (audit == Purchases::Audited || audit == Purchases::Held) {
        lines << QStringLiteral("and shbj=:shbj");
        params->insert(QStringLiteral("shbj"), audit);
    }
    appendDateRange(&lines, params);
    return lines;
}

void TFcxrk1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_records->runQuery(lines, params);
    accept();
}

void TFcxrk1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    field(QStringLiteral("Edit2"))->setFocus();
}

// Enter: date check box, from, to, audit, type, code, name, employee; the employee runs it.
bool TFcxrk1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QList<QWidget *> order{rangeBox(),
                                         firstDate(),
                                         lastDate(),
                                         field(QStringLiteral("ComboBox1")),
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
            if (watched == field(QStringLiteral("Edit1"))) {
                field(QStringLiteral("Edit2"))->setFocus();
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}

// ---- stock-in ----------------------------------------------------------------------------

TFrkfx1::TFrkfx1(QWidget *parent) : OtherStockList(Kind::In, parent)
{
    setObjectName(QStringLiteral("Frkfx1"));
    setWindowTitle(QStringLiteral("其他入库"));
}

void TFrkfx1::openEntry(const QString &mode)
{
    TFtjrk1 d(dataset(), mode, this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

TFtjrk1::TFtjrk1(Dataset *records, const QString &mode, QWidget *parent)
    : OtherStockEntry(Kind::In, records, mode, parent)
{
    setObjectName(QStringLiteral("Ftjrk1"));
}

TFrklx1::TFrklx1(std::function<void(const QString &)> chooser, QWidget *parent)
    : OtherStockTypes(Kind::In, std::move(chooser), parent)
{}
