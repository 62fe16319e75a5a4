// Promotion windows.
#include "masterdata/promotions.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Promotions;

namespace {

const QString kTime = QStringLiteral("HH:mm");

QStringList listOf(const QString &text)
{
    QStringList out;
    for (QString s : QString(text).replace(QStringLiteral("，"), QStringLiteral(",")).split(QLatin1Char(','))) {
        s = s.trimmed();
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

// "1:3, 3:2.5" — from how many pieces, at what price.
QString tiersText(const QList<Tier> &tiers)
{
    QStringList parts;
    for (const Tier &t : tiers)
        parts << t.from.toPlain() + QLatin1Char(':') + t.price.toPlain();
    return parts.join(QStringLiteral(", "));
}

bool parseTiers(const QString &text, QList<Tier> *out)
{
    for (const QString &part : listOf(text)) {
        const QStringList fp = QString(part).replace(QStringLiteral("："), QStringLiteral(":")).split(QLatin1Char(':'));
        bool ok1 = false, ok2 = false;
        if (fp.size() != 2)
            return false;
        const Money from = Money::parse(fp.at(0).trimmed(), &ok1);
        const Money price = Money::parse(fp.at(1).trimmed(), &ok2);
        if (!ok1 || !ok2)
            return false;
        out->append({from, price});
    }
    return true;
}

} // namespace

// ---- list --------------------------------------------------------------------------------

TFcuxiao1::TFcuxiao1(QWidget *parent)
    : DocumentList(parent), m_ds(new Dataset(*DM1->ADOC1, QStringLiteral("AQcuxiao1"), QStringLiteral("cx"),
                                             QStringLiteral("SELECT * FROM cx"), this))
{
    setObjectName(QStringLiteral("Fcuxiao1"));
    setWindowTitle(QStringLiteral("促销活动"));
    setDataset(m_ds, QStringLiteral("cx"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{QStringLiteral("mc"), QStringLiteral("活动名称"), 160},
                {QStringLiteral("lx"), QStringLiteral("类型"), 80},
                {QStringLiteral("qsrq"), QStringLiteral("开始日期"), 85},
                {QStringLiteral("jzrq"), QStringLiteral("结束日期"), 85},
                {QStringLiteral("xq"), QStringLiteral("星期"), 60},
                {QStringLiteral("kssj"), QStringLiteral("开始时间"), 65},
                {QStringLiteral("jssj"), QStringLiteral("结束时间"), 65},
                {QStringLiteral("djfw"), QStringLiteral("会员等级"), 90},
                {QStringLiteral("fs"), QStringLiteral("方式"), 50},
                {QStringLiteral("sz1"), QStringLiteral("数值1"), 70, true, right},
                {QStringLiteral("sz2"), QStringLiteral("数值2"), 70, true, right},
                {QStringLiteral("ztbj"), QStringLiteral("状态"), 50}});
    addLegend(Qt::red, QStringLiteral("停用"));
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = ds.textAt(row, QStringLiteral("ztbj")) == QStringLiteral("停用");
        return c;
    });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addRecord(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editRecord(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deletePromotion(); });
    addButton(
        QStringLiteral("SB11"), QStringLiteral("模拟"), [this] { openSimulator(); },
        QStringLiteral("输入商品和数量，查看每行的价格和所用促销"));
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deletePromotion(); }, QStringLiteral("N1"));
    setDoubleClick([this] { editRecord(); });
    setCountStatus();
    setOrderLine(QStringLiteral("order by id desc"));
    setWindowSize(1000, 560);
}

void TFcuxiao1::defaultQuery()
{
    requery({});
}

void TFcuxiao1::deletePromotion()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除此促销活动么？")))
        return;
    Promotions::remove(*DM1->ADOC1, m_ds->fieldByName(QStringLiteral("id")).asInteger());
    defaultQuery();
}

void TFcuxiao1::openSimulator()
{
    TFcuxiao2 d(this);
    d.exec();
}

void TFcuxiao1::openEntry(EntryMode mode)
{
    TFtjcuxiao1 d(m_ds, mode, this);
    d.setSavedHandler([this] { defaultQuery(); });
    d.exec();
}

void TFcuxiao1::openQuery()
{
    defaultQuery();
}

void TFcuxiao1::printRows()
{
    exportGrid();
}

// ---- promotion dialog --------------------------------------------------------------------

TFtjcuxiao1::TFtjcuxiao1(Dataset *records, EntryMode mode, QWidget *parent)
    : DocEntryDialog(mode == EntryMode::Add ? QStringLiteral("新增促销活动") : QStringLiteral("修改促销活动"), mode,
                     parent)
{
    setObjectName(QStringLiteral("Ftjcuxiao1"));
    DocField kind{QStringLiteral("ComboBox1"), QStringLiteral("活动类型"), DocField::Choice};
    kind.items = Promotions::kinds();
    DocField state{QStringLiteral("ComboBox2"), QStringLiteral("状　　态"), DocField::Choice};
    state.items = QStringList{QStringLiteral("启用"), QStringLiteral("停用")};
    DocField how{QStringLiteral("ComboBox3"), QStringLiteral("方　　式"), DocField::Choice};
    how.items = QStringList{QString(), QStringLiteral("价格"), QStringLiteral("折扣"), QStringLiteral("满"),
                            QStringLiteral("每满")};
    DocField a{QStringLiteral("Edit6"), QStringLiteral("数 值 1"), DocField::Number};
    DocField b{QStringLiteral("Edit7"), QStringLiteral("数 值 2"), DocField::Number};
    setFields({{QStringLiteral("Edit1"), QStringLiteral("活动名称")},
               kind,
               {QStringLiteral("DateTimePicker1"), QStringLiteral("开始日期"), DocField::Date},
               {QStringLiteral("DateTimePicker2"), QStringLiteral("结束日期"), DocField::Date},
               {QStringLiteral("Edit2"), QStringLiteral("星　　期")},
               {QStringLiteral("Edit3"), QStringLiteral("开始时间")},
               {QStringLiteral("Edit4"), QStringLiteral("结束时间")},
               {QStringLiteral("Edit5"), QStringLiteral("会员等级")},
               state,
               how,
               a,
               b,
               {QStringLiteral("Edit8"), QStringLiteral("商品编码")},
               {QStringLiteral("Edit9"), QStringLiteral("商品类别")},
               {QStringLiteral("Edit10"), QStringLiteral("数量阶梯")}});
    addNotes({QStringLiteral("特价：方式“价格”时数值1为特价，“折扣”时为零售价的折扣（如0.8）；"),
              QStringLiteral("买N送M：数值1为N，数值2为M，每N+M件中最便宜的M件免费；"),
              QStringLiteral("第N件X折：数值1为N，数值2为折扣（如0.5）；"),
              QStringLiteral("数量阶梯：写作“1:3.00, 3:2.50”（件数起:单价）；"),
              QStringLiteral("满减：数值1为门槛，数值2为减额，方式“每满”可重复，“满”只减一次；"),
              QStringLiteral("星期填1到7的数字，空为每天；时间如08:00，空为全天；会员等级空为全部，"
                             "“会员”为所有会员，或写等级名称，以逗号分隔；商品和类别以逗号分隔。")});
    setFirstField(QStringLiteral("Edit1"));
    date(QStringLiteral("DateTimePicker1"))->setDate(Clock::today());
    date(QStringLiteral("DateTimePicker2"))->setDate(Clock::today().addDays(6));
    if (!editsRecord(records))
        return;
    const Promotion p = Promotions::read(*DM1->ADOC1, records->fieldByName(QStringLiteral("id")).asInteger());
    m_id = p.id;
    setText(QStringLiteral("Edit1"), p.name);
    choice(QStringLiteral("ComboBox1"))->setCurrentText(p.kind);
    if (p.from.isValid())
        date(QStringLiteral("DateTimePicker1"))->setDate(p.from);
    if (p.to.isValid())
        date(QStringLiteral("DateTimePicker2"))->setDate(p.to);
    setText(QStringLiteral("Edit2"), p.weekdays);
    setText(QStringLiteral("Edit3"), p.start.isValid() ? p.start.toString(kTime) : QString());
    setText(QStringLiteral("Edit4"), p.end.isValid() ? p.end.toString(kTime) : QString());
    setText(QStringLiteral("Edit5"), p.levels);
    choice(QStringLiteral("ComboBox2"))->setCurrentText(p.enabled ? QStringLiteral("启用") : QStringLiteral("停用"));
    choice(QStringLiteral("ComboBox3"))->setCurrentText(p.mode);
    amount(QStringLiteral("Edit6"))->setValue(p.a);
    amount(QStringLiteral("Edit7"))->setValue(p.b);
    setText(QStringLiteral("Edit8"), p.goods.join(QStringLiteral(",")));
    setText(QStringLiteral("Edit9"), p.categories.join(QStringLiteral(",")));
    setText(QStringLiteral("Edit10"), tiersText(p.tiers));
}

Promotion TFtjcuxiao1::promotion() const
{
    Promotion p;
    p.id = m_id;
    p.name = text(QStringLiteral("Edit1")).trimmed();
    p.kind = choice(QStringLiteral("ComboBox1"))->currentText();
    p.from = date(QStringLiteral("DateTimePicker1"))->date();
    p.to = date(QStringLiteral("DateTimePicker2"))->date();
    p.weekdays = text(QStringLiteral("Edit2")).trimmed();
    p.start = QTime::fromString(text(QStringLiteral("Edit3")).trimmed(), kTime);
    p.end = QTime::fromString(text(QStringLiteral("Edit4")).trimmed(), kTime);
    p.levels = listOf(text(QStringLiteral("Edit5"))).join(QStringLiteral(","));
    p.enabled = choice(QStringLiteral("ComboBox2"))->currentText() != QStringLiteral("停用");
    p.mode = choice(QStringLiteral("ComboBox3"))->currentText();
    p.a = amount(QStringLiteral("Edit6"))->value();
    p.b = amount(QStringLiteral("Edit7"))->value();
    p.goods = listOf(text(QStringLiteral("Edit8")));
    p.categories = listOf(text(QStringLiteral("Edit9")));
    parseTiers(text(QStringLiteral("Edit10")), &p.tiers);
    return p;
}

bool TFtjcuxiao1::check()
{
    for (const char *name : {"Edit3", "Edit4"}) {
        const QString t = text(QLatin1String(name)).trimmed();
        if (!t.isEmpty() && !QTime::fromString(t, kTime).isValid())
            return refuse(QLatin1String(name), QStringLiteral("时间应写作 时:分，如 08:00！"));
    }
    QList<Tier> tiers;
    if (!parseTiers(text(QStringLiteral("Edit10")), &tiers))
        return refuse(QStringLiteral("Edit10"), QStringLiteral("数量阶梯应写作“1:3.00, 3:2.50”！"));
    const Promotion p = promotion();
    const QString why = Promotions::check(p);
    if (why.isEmpty())
        return true;
    // The field the refusal is about takes the focus.
    QString field = QStringLiteral("Edit6");
    if (why.contains(QStringLiteral("名称")))
        field = QStringLiteral("Edit1");
    else if (why.contains(QStringLiteral("类型")))
        field = QStringLiteral("ComboBox1");
    else if (why.contains(QStringLiteral("日期")))
        field = QStringLiteral("DateTimePicker2");
    else if (why.contains(QStringLiteral("星期")))
        field = QStringLiteral("Edit2");
    else if (why.contains(QStringLiteral("时段")))
        field = QStringLiteral("Edit3");
    else if (why.contains(QStringLiteral("阶梯")))
        field = QStringLiteral("Edit10");
    else if (why.contains(QStringLiteral("商品或类别")))
        field = QStringLiteral("Edit8");
    return refuse(field, why);
}

bool TFtjcuxiao1::write()
{
    Promotion p = promotion();
    Promotions::save(*DM1->ADOC1, p);
    m_id = adding() ? 0 : p.id;
    return true;
}

void TFtjcuxiao1::resetForNext()
{
    m_id = 0;
    for (const char *name : {"Edit1", "Edit8", "Edit9", "Edit10"})
        setText(QLatin1String(name), QString());
}

// ---- basket simulator --------------------------------------------------------------------

TFcuxiao2::TFcuxiao2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fcuxiao2"));
    setWindowTitle(QStringLiteral("促销模拟"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("商品编码和数量"));
    Memo1->setPlaceholderText(QStringLiteral("每行一种商品：编码 数量，如\n6901 2\n6903 3"));
    Memo1->setMaximumHeight(140);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("会员等级"));
    for (const auto &r : DM1->ADOC1->execute(QStringLiteral("SELECT dj FROM dj ORDER BY id")).rows)
        ComboBox1->addItem(r.at(0).toString());
    DateTime1 = new QDateTimeEdit(Clock::now(), this);
    DateTime1->setObjectName(QStringLiteral("DateTime1"));
    DateTime1->setAccessibleName(QStringLiteral("时间"));
    DateTime1->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    auto *run = new QPushButton(QStringLiteral("计算"), this);
    run->setObjectName(QStringLiteral("SB1"));
    run->setAccessibleName(QStringLiteral("计算"));
    Command::onClick(run, this, &TFcuxiao2::calculate);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("SB2"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    Grid1 = new QTableWidget(0, 9, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setAccessibleName(QStringLiteral("模拟结果"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                      QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("成交价"),
                                      QStringLiteral("金额"), QStringLiteral("优惠"), QStringLiteral("促销")});
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("合计"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("会员等级"), this));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("时间"), this));
    top->addWidget(DateTime1);
    top->addStretch(1);
    top->addWidget(run);
    top->addWidget(close);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Memo1);
    v->addLayout(top);
    v->addWidget(Grid1, 1);
    v->addWidget(Label1);
    resize(820, 480);
}

void TFcuxiao2::calculate()
{
    QList<QPair<QString, Money>> items;
    for (const QString &l : Memo1->toPlainText().split(QLatin1Char('\n'))) {
        const QStringList parts = l.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        bool ok = true;
        const Money sl = parts.size() > 1 ? Money::parse(parts.at(1), &ok) : Money(1);
        if (!ok || sl <= Money()) {
            Msg::info(QStringLiteral("提示"), QStringLiteral("数量应为正数：%1！").arg(l.trimmed()));
            return;
        }
        items.append({parts.at(0), sl});
    }
    const Basket b = Promotions::simulate(*DM1->ADOC1, items, ComboBox1->currentText(), DateTime1->dateTime());
    Grid1->setRowCount(int(b.rows.size()));
    for (int i = 0; i < b.rows.size(); ++i) {
        const BasketRow &r = b.rows.at(i);
        const QStringList cells = {r.txm,
                                   r.ppgg,
                                   r.sl.toPlain(),
                                   r.found ? r.retail.toFixed2() : QString(),
                                   r.found ? r.price.toFixed2() : QString(),
                                   r.found ? r.jg.toFixed2() : QString(),
                                   r.found ? r.je.toFixed2() : QString(),
                                   r.found ? r.saved.toFixed2() : QString(),
                                   r.why};
        for (int c = 0; c < cells.size(); ++c)
            Grid1->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    QString text = QStringLiteral("合计金额：%1　本单共优惠%2元").arg(b.total.toFixed2(), b.saved.toFixed2());
    if (b.off > Money())
        text += QStringLiteral("　（%1：减%2元）").arg(b.offName, b.off.toFixed2());
    Label1->setText(text);
}
