// Points redemption list, entry dialog and query dialog.
#include "points/fduihuan1.h"

#include "masterdata/fkh1.h"
#include "masterdata/fyg1.h"
#include "points/fzp1.h"
#include "points/redemption.h"
#include "reports/listreport.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/clock.h"
#include "store/dm1.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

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

} // namespace

TFduihuan1::TFduihuan1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fduihuan1"));
    setWindowTitle(QStringLiteral("积分兑换赠品"));
    setDataset(DM1->AQduihuan1, QStringLiteral("duihuan"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{"shbj", "审核", 60},
                {"rq", "日期", 85},
                {"txm", "编码", 110},
                {"ppgg", "赠品名称", 150},
                {"dw", "单位", 50},
                {"sl", "数量", 70, true, right},
                {"jfjs", "扣分基数", 70, true, right},
                {"bcjf", "本次扣分", 80, true, right},
                {"hybm", "会员卡号", 100},
                {"hymc", "会员姓名", 80},
                {"jsr", "经办人", 70},
                {"bz", "备注", 120}});
    addLegend(QColor(225, 255, 225), QStringLiteral("未审核数据"));
    addButton(
        QStringLiteral("SB33"), QStringLiteral("反审"), [this] { cancelAudit(); }, QStringLiteral("取消审核"));
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addRedemption(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editRedemption(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteRedemption(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryRedemptions(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteRedemption(); }, QStringLiteral("N1"));
    addPopup(
        QStringLiteral("反审核"), [this] { cancelAudit(); }, QStringLiteral("N2"));
    setDoubleClick([this] { editRedemption(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == Redemption::Held;
        return c;
    });
    setTotalsStatus({}, QStringLiteral("默认显示当天兑换"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("dw")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), right},
               {QString(), 0, QStringLiteral("jfjs")},
               {QStringLiteral("0"), 0, QStringLiteral("bcjf"), right},
               {QString(), 0, QStringLiteral("hybm")},
               {QStringLiteral("默认显示当天兑换"), 0}});
    setWindowSize(1060, 560);
}

void TFduihuan1::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
}

void TFduihuan1::runQuery(const QStringList &conditions, const Params &params)
{
    const RowSet sums = DM1->ADOC1->execute(
        QStringLiteral("SELECT sum(sl),sum(bcjf) FROM duihuan ") + conditions.join(QLatin1Char(' ')), params);
    setPanelText(QuantityPanel, Money::fromVariant(sums.value(0, 0)).toPlain());
    setPanelText(PointsPanel, Money::fromVariant(sums.value(0, 1)).toPlain());
    requery(conditions, params);
}

void TFduihuan1::showWalkedTotals()
{
    const auto [sl, bcjf] = Redemption::walkTotals(*dataset(), QStringLiteral("bcjf"));
    setPanelText(QuantityPanel, sl.toPlain());
    setPanelText(PointsPanel, bcjf.toPlain());
}

void TFduihuan1::cancelAudit()
{
    if (!guardRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要反审么？")))
        return;
    switch (Redemption::cancel(*dataset())) {
    case Redemption::CancelResult::AlreadyHeld:
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        break;
    case Redemption::CancelResult::NoMember:
        Msg::warn(kWarn, QStringLiteral("会员资料不存在，不可反审！"));
        break;
    case Redemption::CancelResult::NoRecord:
    case Redemption::CancelResult::Done:
        break;
    }
}

void TFduihuan1::addRedemption()
{
    openForAdding();
    TFtjdui1 d(dataset(), QStringLiteral("新增"), this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

void TFduihuan1::editRedemption()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    if (!Redemption::editable(*dataset())) {
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return;
    }
    TFtjdui1 d(dataset(), QStringLiteral("修改"), this);
    d.setSavedHandler([this] { showWalkedTotals(); });
    d.exec();
}

void TFduihuan1::deleteRedemption()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除么？")))
        return;
    // Points and stock stay as they are: a redemption to be undone is first given back by 反审.
    dataset()->remove();
    showWalkedTotals();
}

void TFduihuan1::queryRedemptions()
{
    TFcxdui1 q(this);
    q.exec();
}

void TFduihuan1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::redemptions(), dataset(), panelTexts(), this);
}

// ---- entry dialog ------------------------------------------------------------------------

TFtjdui1::TFtjdui1(Dataset *redemptions, const QString &mode, QWidget *parent)
    : QDialog(parent), m_ds(redemptions), m_mode(mode)
{
    setObjectName(QStringLiteral("Ftjdui1"));
    setWindowTitle(adding() ? QStringLiteral("新增兑换赠品") : QStringLiteral("修改兑换赠品"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_modeLabel = new QLabel(mode, this);
    m_modeLabel->setObjectName(QStringLiteral("STbj"));
    m_modeLabel->hide();

    auto line = [this](const char *name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(120);
        return e;
    };
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit10 = line("Edit10", QStringLiteral("会员积分"), true);
    Edit10->setToolTip(QStringLiteral("会员积分"));
    Edit1 = line("Edit1", QStringLiteral("会员卡号"), false);
    Edit2 = line("Edit2", QStringLiteral("会员姓名"), true);
    Edit2->setToolTip(QStringLiteral("会员姓名"));
    Edit3 = line("Edit3", QStringLiteral("经办人"), true);
    Edit4 = line("Edit4", QStringLiteral("编码"), false);
    Edit5 = line("Edit5", QStringLiteral("赠品名称"), true);
    Edit6 = line("Edit6", QStringLiteral("扣分基数"), true);
    Edit7 = new NumberEdit(this, false);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Edit7->setAccessibleName(QStringLiteral("兑换数量"));
    Edit8 = line("Edit8", QStringLiteral("计量单位"), true);
    Edit8->setToolTip(QStringLiteral("计量单位"));
    Edit8->setMinimumWidth(50);
    Edit8->setMaximumWidth(60);
    Edit9 = line("Edit9", QStringLiteral("本次扣分"), true);
    Edit11 = line("Edit11", QStringLiteral("备注说明"), false);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *input, QWidget *extra = nullptr, QWidget *extra2 = nullptr) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(input);
        form->addWidget(label, row, 0, Qt::AlignRight);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(input, 1);
        if (extra)
            cell->addWidget(extra);
        if (extra2)
            cell->addWidget(extra2);
        form->addLayout(cell, row++, 1);
    };
    QToolButton *b1 = pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择会员"));
    QToolButton *b2 = pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    QToolButton *b3 = pickButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("选择增品"));
    connect(b1, &QToolButton::clicked, this, &TFtjdui1::pickMember);
    connect(b2, &QToolButton::clicked, this, &TFtjdui1::pickHandler);
    connect(b3, &QToolButton::clicked, this, &TFtjdui1::pickGift);
    addRow(QStringLiteral("　　日期"), DateTimePicker1, Edit10);
    addRow(QStringLiteral("会员卡号"), Edit1, b1, Edit2);
    addRow(QStringLiteral("　经办人"), Edit3, b2);
    addRow(QStringLiteral("　　编码"), Edit4, b3);
    addRow(QStringLiteral("赠品名称"), Edit5);
    addRow(QStringLiteral("扣分基数"), Edit6);
    addRow(QStringLiteral("兑换数量"), Edit7, Edit8);
    addRow(QStringLiteral("本次扣分"), Edit9);
    addRow(QStringLiteral("备注说明"), Edit11);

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

    const QList<QWidget *> order{DateTimePicker1, Edit10, Edit1, Edit2, Edit3, Edit4,
                                 Edit5,           Edit6,  Edit7, Edit8, Edit9, Edit11};
    for (QWidget *w : order)
        w->installEventFilter(this);
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));

    connect(Edit1, &QLineEdit::textChanged, this, &TFtjdui1::lookUpMember);
    if (adding() || !m_ds || !m_ds->active() || m_ds->recordCount() == 0) {
        DateTimePicker1->setDate(Clock::today());
        Edit10->setText(QStringLiteral("0"));
        Edit6->setText(QStringLiteral("0"));
        Edit7->setText(QStringLiteral("0"));
        Edit9->setText(QStringLiteral("0"));
    } else {
        m_lookup = QStringLiteral("xuan");
        auto f = [this](const char *c) { return m_ds->fieldByName(QString::fromLatin1(c)).asString(); };
        DateTimePicker1->setDate(QDate::fromString(f("rq"), QStringLiteral("yyyy-MM-dd")));
        Edit1->setText(f("hybm")); // fills name and points
        Edit3->setText(f("jsr"));
        Edit4->setText(f("txm"));
        Edit5->setText(f("ppgg"));
        Edit8->setText(f("dw"));
        Edit6->setText(f("jfjs"));
        Edit7->setText(f("sl"));
        Edit9->setText(f("bcjf"));
        Edit11->setText(f("bz"));
    }
    connect(Edit4, &QLineEdit::textChanged, this, [this] {
        if (m_lookup == QStringLiteral("sao"))
            lookUpGift();
    });
    connect(Edit7, &QLineEdit::textChanged, this, &TFtjdui1::recompute);
}

void TFtjdui1::lookUpMember()
{
    if (const auto m = Redemption::member(*DM1->ADOC1, Edit1->text())) {
        Edit2->setText(m->name);
        Edit10->setText(m->points.toPlain());
    } else {
        Edit2->clear();
        Edit10->setText(QStringLiteral("0"));
    }
}

void TFtjdui1::lookUpGift()
{
    if (const auto g = Redemption::giftByCode(*DM1->ADOC1, Edit4->text())) {
        Edit5->setText(g->ppgg);
        Edit8->setText(g->dw);
        Edit6->setText(g->jfjs.toPlain());
    } else {
        Edit5->clear();
        Edit8->clear();
        Edit6->setText(QStringLiteral("0"));
    }
}

// Only a change of the quantity recomputes the points; a later gift change does not.
void TFtjdui1::recompute()
{
    if (Edit7->text().isEmpty()) {
        Edit7->setText(QStringLiteral("0")); // comes back here
        return;
    }
    Edit9->setText(
        NumberEdit::amountText([this] { return Redemption::pointsFor(Edit7->value(), Money::parse(Edit6->text())); }));
}

void TFtjdui1::pickMember()
{
    TFkh2 p(
        QStringLiteral("tjdui"), [this](const QString &bm) { Edit1->setText(bm); }, this);
    p.exec();
}

void TFtjdui1::pickHandler()
{
    TFyg2 p(
        QStringLiteral("tjdui"), [this](const QString &xm) { Edit3->setText(xm); }, this);
    p.exec();
}

void TFtjdui1::pickGift()
{
    m_lookup = QStringLiteral("xuan");
    TFzp2 p(
        QStringLiteral("tjdui"),
        [this](const PickedGift &g) {
            Edit4->setText(g.txm);
            Edit5->setText(g.ppgg);
            Edit8->setText(g.dw);
            Edit6->setText(g.jfjs.toPlain());
        },
        this);
    p.exec();
    m_lookup = QStringLiteral("sao");
    // The picker shares the gift list's dataset and closes it.
    if (Fzp1)
        Fzp1->defaultQuery();
}

void TFtjdui1::refuse(QWidget *focus, const QString &text)
{
    Msg::info(QStringLiteral("提示"), text);
    if (focus)
        focus->setFocus();
}

bool TFtjdui1::save()
{
    auto normalize = [](QLineEdit *e) {
        const Money v = Money::parse(e->text());
        const int dot = int(e->text().indexOf(QLatin1Char('.')));
        if (dot >= 0 && e->text().size() - dot - 1 > 2)
            e->setText(v.toFixed2());
    };
    if (!Edit7->checkForSave() ||
        !NumberEdit::productInRange(Edit7->value(), Money::parse(Edit6->text()), QStringLiteral("本次扣分"), Edit7))
        return false;
    normalize(Edit6);
    Edit7->normalizedForSave();
    normalize(Edit9);

    Redemption::Entry e;
    e.rq = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    e.hybm = Edit1->text().trimmed();
    e.hymc = Edit2->text().trimmed();
    e.jsr = Edit3->text().trimmed();
    e.txm = Edit4->text().trimmed();
    e.ppgg = Edit5->text().trimmed();
    e.dw = Edit8->text().trimmed();
    e.bz = Edit11->text().trimmed();
    e.jfjs = Money::parse(Edit6->text());
    e.sl = Edit7->value();
    e.bcjf = Money::parse(Edit9->text());
    const Money shown = Money::parse(Edit10->text());
    if (const auto r = Redemption::check(e, shown)) {
        QWidget *focus = r->field == QStringLiteral("hybm")  ? static_cast<QWidget *>(Edit1)
                         : r->field == QStringLiteral("jsr") ? static_cast<QWidget *>(Edit3)
                         : r->field == QStringLiteral("sl")  ? static_cast<QWidget *>(Edit7)
                                                             : nullptr;
        refuse(focus, r->text);
        return false;
    }
    switch (Redemption::save(*m_ds, e, adding())) {
    case Redemption::SaveResult::AlreadyAudited:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case Redemption::SaveResult::NoRecord:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("数据已经删除，不可修改！"));
        return false;
    case Redemption::SaveResult::Saved:
        break;
    }
    Edit10->setText((shown - e.bcjf).toPlain());
    if (m_saved)
        m_saved();
    if (adding()) {
        Edit4->clear();
        Edit5->clear();
        Edit8->clear();
        Edit11->clear();
        Edit6->setText(QStringLiteral("0"));
        Edit7->setText(QStringLiteral("0"));
        Edit9->setText(QStringLiteral("0"));
        Edit4->setFocus();
    } else {
        accept();
    }
    return true;
}

void TFtjdui1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->setFocus();
}

void TFtjdui1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool TFtjdui1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == Edit4)
        m_lookup = QStringLiteral("sao");
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1)
            pickMember();
        else if (watched == Edit3)
            pickHandler();
        else if (watched == Edit4)
            pickGift();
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
        to(Edit10);
    else if (watched == Edit10)
        to(Edit3);
    else if (watched == Edit1 || watched == Edit2)
        Edit2->text().trimmed().isEmpty() ? pickMember() : to(Edit3);
    else if (watched == Edit3)
        Edit3->text().trimmed().isEmpty() ? pickHandler() : to(Edit4);
    else if (watched == Edit4 || watched == Edit5)
        Edit5->text().trimmed().isEmpty() ? pickGift() : to(Edit7);
    else if (watched == Edit6)
        to(Edit7);
    else if (watched == Edit7 || watched == Edit8)
        to(Edit11);
    else if (watched == Edit9)
        to(Edit11);
    else if (watched == Edit11)
        save();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

// ---- query dialog ------------------------------------------------------------------------

TFcxdui1::TFcxdui1(TFduihuan1 *list)
    : QueryDialog(list,
                  {{"Edit1", "编　　码", "txm"},
                   {"Edit2", "赠品名称", "ppgg"},
                   {"ComboBox1", "审　核", "shbj", QueryField::Choice, {"未审核", "已审核"}},
                   {"Edit4", "会　员", "hybm"},
                   {"Edit3", "员　　工", "jsr"}},
                  QStringLiteral("rq")),
      m_list(list)
{
    setObjectName(QStringLiteral("Fcxdui1"));
    // Enter walks code, name, audit, member and handler; Enter in the handler runs the query.
    setEnterOrder({field(QStringLiteral("Edit1")), field(QStringLiteral("Edit2")), field(QStringLiteral("ComboBox1")),
                   field(QStringLiteral("Edit4")), field(QStringLiteral("Edit3"))});
}

QStringList TFcxdui1::conditions(Params *params) const
{
    auto like = [](const QString &v) { return QStringLiteral("%") + v + QStringLiteral("%"); };
    QStringList lines{QStringLiteral("where hybm like :member"), QStringLiteral("and txm like :code"),
                      QStringLiteral("and ppgg like :name"), QStringLiteral("and jsr like :handler")};
    params->insert(QStringLiteral("member"), like(value(3)));
    params->insert(QStringLiteral("code"), like(value(0)));
    params->insert(QStringLiteral("name"), like(value(1)));
    params->insert(QStringLiteral("handler"), like(value(4)));
    const QString audit = value(2);
    if (audit == Redemption::Held || audit == Redemption::Audited) {
        lines << QStringLiteral("and shbj=:audit");
        params->insert(QStringLiteral("audit"), audit);
    }
    appendDateRange(&lines, params);
    return lines;
}

void TFcxdui1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_list->runQuery(lines, params);
    accept();
}

void TFcxdui1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    field(QStringLiteral("Edit1"))->setFocus();
}
