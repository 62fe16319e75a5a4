// Members.
#include "masterdata/members.h"

#include "masterdata/listimport.h"
#include "masterdata/memberlevels.h"
#include "masterdata/pinyinfield.h"
#include "reports/listreport.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The walk-in customer: the member every sale without a card goes to.
const QString kWalkInCard = QStringLiteral("0");
const QString kUnusable = QStringLiteral("不可用");

QVector<GridColumn> memberColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{"bm", "会员卡号", 90},
            {"mc", "会员姓名", 80},
            {"xb", "性别", 40},
            {"dj", "会员等级", 80},
            {"zk", "会员折扣", 64, true, right},
            {"zjf", "总积分", 64, true, right},
            {"zxf", "总消费", 72, true, right},
            {"zj", "证件编码", 150},
            {"yb", "邮政编码", 64},
            {"csrq", "出生日期", 72},
            {"lxdh", "联系方式", 100},
            {"lxdz", "联系地址", 150},
            {"bz", "备注", 100},
            {"kkrq", "开卡日期", 80},
            {"ztbj", "可用标记", 64}};
}

RowColours unusableInRed(Dataset &ds, int row)
{
    RowColours c;
    c.red = ds.textAt(row, QStringLiteral("ztbj")) == kUnusable;
    return c;
}

QVector<EditField> memberFields(std::function<void()> pickLevel)
{
    return {
        {"Edit1", "会员卡号", "bm", EditField::Text, "会员卡号不可为空！"},
        {.name = "Edit2",
         .caption = "会员姓名",
         .column = "mc",
         .kind = EditField::Text,
         .required = "会员姓名不可为空！",
         .proposed = "未知"},
        {"Edit13", "　拼音码", "pym"},
        {.name = "ComboBox1",
         .caption = "会员性别",
         .column = "xb",
         .kind = EditField::EditableChoice,
         .required = "会员性别不可为空！",
         .proposed = "女",
         .items = {QStringLiteral("男"), QStringLiteral("女")}},
        {.name = "Edit3",
         .caption = "出生日期",
         .column = "csrq",
         .kind = EditField::Text,
         .maxLength = 8,
         .hint = "格式：19810205"},
        {"Edit4", "证件编码", "zj"},
        {.name = "Edit5", .caption = "邮政编码", .column = "yb", .kind = EditField::Text, .maxLength = 6},
        {"Edit6", "联系方式", "lxdh"},
        {"Edit7", "联系地址", "lxdz"},
        {.name = "Edit8",
         .caption = "会员等级",
         .column = "dj",
         .kind = EditField::Text,
         .required = "会员等级不可为空！",
         .readOnly = true,
         .picker = std::move(pickLevel),
         .pickerHint = "选择等级"},
        // Shown beside the level, without a caption of its own.
        {.name = "Edit9",
         .caption = "会员折扣",
         .column = "zk",
         .kind = EditField::Text,
         .proposed = "1",
         .readOnly = true},
        {.name = "Edit10", .caption = "　总积分", .column = "zjf", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit11", .caption = "　总消费", .column = "zxf", .kind = EditField::Number, .proposed = "0"},
        {"Edit12", "备注说明", "bz"},
    };
}

} // namespace

// ---- member list ---------------------------------------------------------------------------

TFkh1::TFkh1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fkh1"));
    setWindowTitle(QStringLiteral("会员资料"));
    setDataset(DM1->AQkh1, QStringLiteral("kh"));
    setColumns(memberColumns());
    addLegend(QColor(255, 0, 0), QStringLiteral("不可用会员"));
    addButton(QStringLiteral("SB33"), QStringLiteral("导入"), [this] { importMembers(); });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addMember(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editMember(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteMember(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryMembers(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteMember(); }, QStringLiteral("N1"));
    addPopup(
        QStringLiteral("改标记：不可用"), [this] { setFlag(kUnusable); }, QStringLiteral("N2"));
    addPopup(
        QStringLiteral("改标记：可用"), [this] { setFlag(QStringLiteral("可用")); }, QStringLiteral("N3"));
    setRowRule(unusableInRed);
    setDoubleClick([this] { editMember(); });
    setWindowSize(1000, 560);
}

void TFkh1::addMember()
{
    openForAdding();
    TFtjkh1 e(EntryMode::Add, this);
    e.exec();
    refreshStatus();
}

void TFkh1::editMember()
{
    // Only the administrator changes existing members; anyone may add them.
    if (!Session::isAdmin()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("对不起，你无权修改会员资料！"));
        return;
    }
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    TFtjkh1 e(EntryMode::Change, this);
    e.exec();
}

void TFkh1::deleteMember()
{
    deleteCurrent(QStringLiteral("没有数据可删除，请先查询！"), QStringLiteral("确定要删除此会员么？"), [this] {
        // The walk-in customer is known by its card, whatever its name reads.
        if (dataset()->fieldByName(QStringLiteral("bm")).asString().trimmed() == kWalkInCard) {
            Msg::warn(QStringLiteral("警告"), QStringLiteral("不可删除“无卡顾客”！"));
            return true;
        }
        return false;
    });
}

void TFkh1::setFlag(const QString &flag)
{
    if (!guardRows(QStringLiteral("没有会员可修改！")))
        return;
    Dataset *ds = dataset();
    if (ds->fieldByName(QStringLiteral("ztbj")).asString() == flag) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("“%1”标记，无须修改！").arg(flag));
        return;
    }
    ds->edit();
    ds->fieldByName(QStringLiteral("ztbj")).setAsString(flag);
    ds->post();
}

void TFkh1::queryMembers()
{
    TFcxkh1 q(this);
    q.exec();
}

void TFkh1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::members(), dataset(), panelTexts(), this);
}

void TFkh1::importMembers()
{
    if (!guardOpen())
        return;
    importInto(this, QStringLiteral("kh"));
}

// ---- member editor -------------------------------------------------------------------------

TFtjkh1::TFtjkh1(EntryMode mode, QWidget *parent)
    : EditDialog(DM1->AQkh1, QStringLiteral("kh"),
                 mode == EntryMode::Add ? QStringLiteral("新增会员资料") : QStringLiteral("修改会员资料"), mode,
                 memberFields([this] { pickLevel(); }), parent)
{
    setObjectName(QStringLiteral("Ftjkh1"));

    // The discount sits beside the level, without a label: it only follows the level.
    auto *level = field(QStringLiteral("Edit8"));
    auto *discount = qobject_cast<QLineEdit *>(field(QStringLiteral("Edit9")));
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->buddy() == discount) {
            m_form->removeWidget(l);
            l->hide();
        }
    }
    for (int r = 0; r < m_form->rowCount(); ++r) {
        QLayoutItem *cell = m_form->itemAtPosition(r, 1);
        if (!cell || !cell->layout())
            continue;
        if (cell->layout()->indexOf(discount) >= 0)
            cell->layout()->removeWidget(discount);
    }
    for (int r = 0; r < m_form->rowCount(); ++r) {
        QLayoutItem *cell = m_form->itemAtPosition(r, 1);
        if (cell && cell->layout() && cell->layout()->indexOf(level) >= 0)
            static_cast<QHBoxLayout *>(cell->layout())->addWidget(discount);
    }
    level->setMinimumWidth(110);
    discount->setMinimumWidth(50);
    discount->setMaximumWidth(64);
    discount->setToolTip(QStringLiteral("会员折扣"));

    // Birth date and post code take digits and "." only.
    for (const char *name : {"Edit3", "Edit5"}) {
        auto *e = qobject_cast<QLineEdit *>(field(QLatin1String(name)));
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    }
    field(QStringLiteral("Edit3"))->setToolTip(QStringLiteral("格式：19810205"));

    // A member always has a name: a blank one reads "未知".
    auto *name = qobject_cast<QLineEdit *>(field(QStringLiteral("Edit2")));
    connect(name, &QLineEdit::textChanged, this, [name](const QString &t) {
        if (t.trimmed().isEmpty())
            name->setText(QStringLiteral("未知"));
    });
    if (name->text().trimmed().isEmpty())
        name->setText(QStringLiteral("未知"));
    PinyinField::follow(name, qobject_cast<QLineEdit *>(field(QStringLiteral("Edit13"))));

    // The walk-in customer keeps its card "0": sales slips start with it.
    if (!adding() && text(QStringLiteral("Edit1")).trimmed() == kWalkInCard) {
        m_walkIn = true;
        auto *card = qobject_cast<QLineEdit *>(field(QStringLiteral("Edit1")));
        card->setReadOnly(true);
        card->setToolTip(QStringLiteral("“无卡顾客”的会员卡号不可修改"));
    }
}

void TFtjkh1::pickLevel()
{
    // A list window deletes itself when it closes, so it lives on the heap.
    auto *w = new TFdj1(
        [this](const QString &level, const QString &discount) {
            setText(QStringLiteral("Edit8"), level);
            setText(QStringLiteral("Edit9"), discount);
        },
        this);
    w->exec();
}

bool TFtjkh1::check()
{
    if (m_walkIn && text(QStringLiteral("Edit1")).trimmed() != kWalkInCard) {
        refuse(QStringLiteral("Edit1"), QStringLiteral("警告"), QStringLiteral("不可修改“无卡顾客”的会员卡号！"), true);
        return false;
    }
    if (adding()) {
        const RowSet rs = DM1->ADOC1->execute(QStringLiteral("select bm from kh where bm=:bm"),
                                              {{QStringLiteral("bm"), text(QStringLiteral("Edit1")).trimmed()}});
        if (!rs.isEmpty()) {
            // The focus goes to the name, so that the operator can look at whom the card is for.
            refuse(QStringLiteral("Edit2"), QStringLiteral("警告"), QStringLiteral("会员卡号不可重复！"), true);
            return false;
        }
    }
    return true;
}

void TFtjkh1::write(Dataset *ds)
{
    EditDialog::write(ds);
    ds->fieldByName(QStringLiteral("pym"))
        .setAsString(PinyinField::toSave(text(QStringLiteral("Edit2")), text(QStringLiteral("Edit13"))));
    // The card date is the day of the last save.
    ds->fieldByName(QStringLiteral("kkrq")).setAsString(Clock::todayText());
    if (adding())
        ds->fieldByName(QStringLiteral("ztbj")).setAsString(QStringLiteral("可用"));
}

void TFtjkh1::resetForNext()
{
    // Sex, level and discount stay for the next member.
    const QString sex = text(QStringLiteral("ComboBox1"));
    const QString level = text(QStringLiteral("Edit8"));
    const QString discount = text(QStringLiteral("Edit9"));
    EditDialog::resetForNext();
    setText(QStringLiteral("ComboBox1"), sex);
    setText(QStringLiteral("Edit8"), level);
    setText(QStringLiteral("Edit9"), discount);
    setText(QStringLiteral("Edit13"), PinyinField::toSave(text(QStringLiteral("Edit2")), QString()));
}

bool TFtjkh1::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a filled level skips the discount, which only follows the level.
    if (event->type() == QEvent::KeyPress && watched == field(QStringLiteral("Edit8"))) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            !text(QStringLiteral("Edit8")).trimmed().isEmpty()) {
            auto *points = qobject_cast<QLineEdit *>(field(QStringLiteral("Edit10")));
            points->setFocus();
            points->selectAll();
            return true;
        }
    }
    return EditDialog::eventFilter(watched, event);
}

// ---- member query --------------------------------------------------------------------------

TFcxkh1::TFcxkh1(ListWindow *list)
    : QueryDialog(list, {{"Edit1", "卡　号", "bm"},
                         {"Edit2", "姓　名", "mc"},
                         {"ComboBox1",
                          "生　　日",
                          "csrq",
                          QueryField::Choice,
                          {QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("后天")}},
                         {"ComboBox2", "状　　态", "ztbj", QueryField::Choice, {QStringLiteral("可用"), kUnusable}},
                         {"Edit3", "电　　话", "lxdh"},
                         {"Edit4", "地　　址", "lxdz"}})
{
    setObjectName(QStringLiteral("Fcxkh1"));

    // The card-date range heads the form: move the fields down two rows.
    auto *form = qobject_cast<QGridLayout *>(layout()->itemAt(0)->layout());
    struct Placed
    {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    while (form->count() > 0) {
        Placed p{};
        form->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = form->takeAt(0);
        placed << p;
    }
    for (const Placed &p : std::as_const(placed))
        form->addItem(p.item, p.row + 2, p.column, p.rowSpan, p.columnSpan, p.item->alignment());

    m_range = new QCheckBox(QStringLiteral("日期从"), this);
    m_range->setObjectName(QStringLiteral("CheckBox1"));
    m_range->setAccessibleName(QStringLiteral("日期从"));
    m_first = new QDateEdit(this);
    m_first->setObjectName(QStringLiteral("DateTimePicker1"));
    m_first->setAccessibleName(QStringLiteral("开卡日期从"));
    m_last = new QDateEdit(this);
    m_last->setObjectName(QStringLiteral("DateTimePicker2"));
    m_last->setAccessibleName(QStringLiteral("开卡日期至"));
    for (QDateEdit *d : {m_first, m_last}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->installEventFilter(this);
    }
    m_range->installEventFilter(this);
    // The range never runs backwards: moving one end past the other moves both.
    connect(m_first, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d > m_last->date())
            m_last->setDate(d);
    });
    connect(m_last, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d < m_first->date())
            m_first->setDate(d);
    });
    form->addWidget(m_range, 0, 0, Qt::AlignRight);
    form->addWidget(m_first, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("　　至"), this), 1, 0, Qt::AlignRight);
    form->addWidget(m_last, 1, 1, 1, 3);
}

QStringList TFcxkh1::conditions(Params *params) const
{
    // Card and name always take part (untrimmed); the others only when given.
    QStringList lines{QStringLiteral("where bm like :bm"), QStringLiteral("and mc like :mc")};
    params->insert(QStringLiteral("bm"), QStringLiteral("%") + value(0) + QStringLiteral("%"));
    params->insert(QStringLiteral("mc"), QStringLiteral("%") + value(1) + QStringLiteral("%"));
    if (!value(4).trimmed().isEmpty()) {
        lines << QStringLiteral("and lxdh like :lxdh");
        params->insert(QStringLiteral("lxdh"), QStringLiteral("%") + value(4) + QStringLiteral("%"));
    }
    if (!value(5).trimmed().isEmpty()) {
        lines << QStringLiteral("and lxdz like :lxdz");
        params->insert(QStringLiteral("lxdz"), QStringLiteral("%") + value(5) + QStringLiteral("%"));
    }
    // Birthday: birth dates ending in the month and day of today, tomorrow or the day after.
    const int days = qobject_cast<QComboBox *>(m_inputs.at(2))->currentIndex() - 1;
    if (days >= 0) {
        lines << QStringLiteral("and csrq like :mmdd");
        params->insert(QStringLiteral("mmdd"),
                       QStringLiteral("%") + Clock::today().addDays(days).toString(QStringLiteral("MMdd")));
    }
    if (value(3) != QStringLiteral("全部")) {
        lines << QStringLiteral("and ztbj=:ztbj");
        params->insert(QStringLiteral("ztbj"), value(3));
    }
    if (m_range->isChecked()) {
        lines << QStringLiteral("and kkrq>=:d1 and kkrq<=:d2");
        params->insert(QStringLiteral("d1"), m_first->date().toString(QStringLiteral("yyyy-MM-dd")));
        params->insert(QStringLiteral("d2"), m_last->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    return lines;
}

bool TFcxkh1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The range first, then the fields; Enter in the address queries.
            QList<QWidget *> order{m_range, m_first, m_last};
            order.append(QList<QWidget *>(m_inputs.begin(), m_inputs.end()));
            const int i = int(order.indexOf(qobject_cast<QWidget *>(watched)));
            if (i >= 0) {
                if (i + 1 < order.size())
                    order.at(i + 1)->setFocus();
                else
                    Command::run([&] { query(); });
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}

// ---- member picker -------------------------------------------------------------------------

QStringList TFkh2::servedTags()
{
    return {QStringLiteral("tjxs"), QStringLiteral("tjdui"), QStringLiteral("tjysfx")};
}

TFkh2::TFkh2(const QString &callerTag, std::function<void(const QString &)> sink, QWidget *parent)
    : SearchPicker(DM1->AQkh1, QStringLiteral("kh"), {QStringLiteral("按会员卡号查询"), QStringLiteral("bm")},
                   {QStringLiteral("按会员姓名查询"), QStringLiteral("mc")}, QStringLiteral("bm"),
                   QStringLiteral("没有会员可选择！"), parent)
{
    setObjectName(QStringLiteral("Fkh2"));
    setWindowTitle(QStringLiteral("选择会员资料"));
    setColumns(memberColumns());
    setRowRule(unusableInRed);
    setServedTags(servedTags());
    setCaller(callerTag, std::move(sink));
    setAddAction([this] {
        TFtjkh1 e(EntryMode::Add, this);
        e.exec();
    });
    setWindowSize(960, 500);
}


void TFkh2::search()
{
    // Card and name are found anywhere in them; typed initials find the members whose pinyin
    // code starts with them, in either field.
    Params p;
    const QString byCard =
        PinyinField::searchClause(QStringLiteral("where"), QStringLiteral("bm"), Edit1->text(), QStringLiteral("s1"), p);
    const QString byName =
        PinyinField::searchClause(QStringLiteral("and"), QStringLiteral("mc"), Edit2->text(), QStringLiteral("s2"), p);
    requery({byCard, byName}, p);
}
