// Birthday reminder.
#include "app/birthdayreminder.h"

#include "app/mainwindow.h"
#include "reports/listreport.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QLabel>
#include <QToolButton>

namespace {
struct DayButton
{
    const char *name;
    const char *caption;
    int days;
    const char *label;
};
const DayButton kDays[] = {
    {"SB77", "今天生日", 0, "今天生日的会员"},   {"SB66", "明天生日", 1, "明天生日的会员"},
    {"SB55", "后天生日", 2, "后天生日的会员"},   {"SB44", "第四天生日", 3, "第四天生日的会员"},
    {"SB33", "第五天生日", 4, "第五天生日的会员"},
};
} // namespace

TFtixing1::TFtixing1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Ftixing1"));
    setWindowTitle(QStringLiteral("5天内会员生日提醒"));
    setDataset(DM1->AQkh1, QStringLiteral("kh"));
    setColumns({{"bm", "会员卡号", 80},   {"mc", "会员姓名", 80},  {"xb", "性别", 40},     {"dj", "会员等级", 70},
                {"zk", "会员折扣", 60},   {"zjf", "总积分", 60},   {"zxf", "总消费", 70},  {"zj", "证件编码", 120},
                {"yb", "邮政编码", 60},   {"csrq", "出生日期", 70}, {"lxdh", "联系方式", 100}, {"lxdz", "联系地址", 140},
                {"bz", "备注", 100},      {"kkrq", "开卡日期", 80}, {"ztbj", "可用标记", 60}});
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    addLegendWidget(Label1);
    for (const DayButton &d : kDays) {
        const int days = d.days;
        const QString label = QString::fromUtf8(d.label);
        addButton(QString::fromLatin1(d.name), QString::fromUtf8(d.caption), [this, days, label] {
            Label1->setText(label);
            showDay(days);
        });
    }
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setPanels({{.text = QStringLiteral("记录数："), .width = 80, .align = Qt::AlignRight | Qt::AlignVCenter},
               {QStringLiteral("0"), 80},
               {QStringLiteral("默认显示后天生日的会员"), 0},
               {QString(), 0}});
    setWindowSize(900, 480);
}

void TFtixing1::defaultQuery()
{
    Label1->setText(QStringLiteral("后天生日的会员"));
    showDay(2);
    setPanelText(FiveDayPanel, QStringLiteral("5天内过生日的会员共%1人").arg(birthdayCount(Clock::today())));
}

int TFtixing1::birthdayCount(const QDate &today)
{
    const QStringList days = TFmain1::birthdayDays(today);
    QStringList lines{QStringLiteral("SELECT count(*) FROM kh")};
    Params params;
    for (int i = 0; i < days.size(); ++i) {
        const QString p = QStringLiteral("d%1").arg(i);
        lines << QStringLiteral("%1 csrq like :%2").arg(i == 0 ? QStringLiteral("where") : QStringLiteral("or"), p);
        params.insert(p, QStringLiteral("%") + days.at(i));
    }
    return DM1->ADOC1->execute(lines.join(QLatin1Char(' ')), params).value(0, 0).toInt();
}

void TFtixing1::showDay(int days)
{
    const QString mmdd = Clock::today().addDays(days).toString(QStringLiteral("MMdd"));
    requery({QStringLiteral("where csrq like :mmdd")}, {{QStringLiteral("mmdd"), QStringLiteral("%") + mmdd}});
}

void TFtixing1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::members(), dataset(), panelTexts(), this);
}
