// Held-slip picker.
#include "sales/heldslips.h"

#include "shell/command.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFxzxs1::TFxzxs1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fxzxs1"));
    setWindowTitle(QStringLiteral("选择挂单（未审销售单）"));
    setDataset(DM1->AQxsz1, QStringLiteral("xsglz"));
    setClosesDataset(false);
    setToolbarVisible(false);
    setStatusVisible(false);
    setColumns({{"shbj", "审核", 60},    {"dh", "单号", 130},      {"rq", "销售日期", 90},
                {"hybm", "会员卡号", 90}, {"hymc", "会员姓名", 90}, {"hjsl", "销售数量", 70},
                {"hjje", "销售金额", 80}, {"bcjf", "本次积分", 70}, {"jsr", "业务员", 70}});
    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    Edit1 = new QLineEdit(bar);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("会员卡号"));
    Edit1->setToolTip(QStringLiteral("会员卡号"));
    Edit2 = new QLineEdit(bar);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("会员姓名"));
    Edit2->setToolTip(QStringLiteral("会员姓名"));
    CheckBox1 = new QCheckBox(QStringLiteral("日期"), bar);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateTimePicker1 = new QDateEdit(bar);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("起始日期"));
    DateTimePicker2 = new QDateEdit(bar);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setAccessibleName(QStringLiteral("截止日期"));
    for (QDateEdit *d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d > DateTimePicker2->date())
            DateTimePicker2->setDate(d);
    });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d < DateTimePicker1->date())
            DateTimePicker1->setDate(d);
    });
    auto button = [bar](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn2 = button("BitBtn2", QStringLiteral("选择"));
    BitBtn3 = button("BitBtn3", QStringLiteral("关闭"));
    h->addWidget(new QLabel(QStringLiteral("会员"), bar));
    h->addWidget(Edit1);
    h->addWidget(Edit2);
    h->addWidget(CheckBox1);
    h->addWidget(DateTimePicker1);
    h->addWidget(DateTimePicker2);
    h->addStretch(1);
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    h->addWidget(BitBtn3);
    setBottomWidget(bar);
    Command::onClick(BitBtn1, this, &TFxzxs1::query);
    Command::onClick(BitBtn2, this, &TFxzxs1::choose);
    Command::onClick(BitBtn3, this, &ListWindow::closeWindow);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(860, 460);
}

void TFxzxs1::defaultQuery()
{
    DateTimePicker1->setDate(Clock::today().addMonths(-1));
    DateTimePicker2->setDate(Clock::today());
    CheckBox1->setChecked(false);
    query();
}

void TFxzxs1::query()
{
    QStringList lines{QStringLiteral("where hybm like :card"), QStringLiteral("and hymc like :name")};
    Params p{{QStringLiteral("card"), QStringLiteral("%") + Edit1->text() + QStringLiteral("%")},
             {QStringLiteral("name"), QStringLiteral("%") + Edit2->text() + QStringLiteral("%")}};
    if (CheckBox1->isChecked()) {
        lines << QStringLiteral("and rq>=:d1 and rq<=:d2");
        p.insert(QStringLiteral("d1"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
        p.insert(QStringLiteral("d2"), DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    lines << QStringLiteral("and shbj='未审核'");
    requery(lines, p);
    grid()->setFocus();
}

void TFxzxs1::choose()
{
    if (!guardRows(QStringLiteral("没有单据可选择！")))
        return;
    setResult(QDialog::Accepted);
    closeWindow();
}

bool TFxzxs1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == Edit1) {
            Edit2->setFocus();
            return true;
        }
        if (enter && watched == Edit2) {
            Command::run([&] { query(); });
            return true;
        }
        if (ke->key() == Qt::Key_Escape && (watched == Edit1 || watched == Edit2)) {
            Command::run([&] { closeWindow(); });
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
