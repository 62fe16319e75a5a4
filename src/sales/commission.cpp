// Employee commission.
#include "sales/commission.h"

#include "reports/listreport.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TFxstj2::TFxstj2(QWidget *parent) : StatsWindow(parent)
{
    setObjectName(QStringLiteral("Fxstj2"));
    setWindowTitle(QStringLiteral("员工提成表"));
    setDataset(DM1->AQxstj2, QStringLiteral("xstj2"));
    setColumns({{"yuangong", "员工", 120},
                {"sltc", "销售提成额", 110, true, kRight},
                {"jetc", "金额提成额", 110, true, kRight},
                {"ztc", "总提成额", 110, true, kRight}});

    auto *label = new QLabel(QStringLiteral("员　　工"), this);
    pattern = new QLineEdit(this);
    pattern->setObjectName(QStringLiteral("Edit1"));
    pattern->setAccessibleName(QStringLiteral("员　　工"));
    label->setBuddy(pattern);
    dateRange = new QCheckBox(QStringLiteral("日期范围"), this);
    dateRange->setObjectName(QStringLiteral("CheckBox1"));
    fromDate = new QDateEdit(this);
    fromDate->setObjectName(QStringLiteral("DateTimePicker1"));
    toDate = new QDateEdit(this);
    toDate->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit *d : {fromDate, toDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    connect(fromDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d > toDate->date())
            toDate->setDate(d);
    });
    connect(toDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d < fromDate->date())
            fromDate->setDate(d);
    });
    for (QWidget *w : std::initializer_list<QWidget *>{label, pattern, dateRange, fromDate, toDate}) {
        w->installEventFilter(this);
        addLegendWidget(w);
    }

    addButton(QStringLiteral("BB1"), QStringLiteral("统计"), [this] { calculate(); });
    addButton(QStringLiteral("BB2"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("BB3"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("BB4"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("ztc")))) < Money(0);
        return c;
    });
    declareChart({QStringLiteral("yuangong")}, QStringLiteral("ztc"));
    setTotals({{QStringLiteral("sltc"), QuantityCommissionPanel},
               {QStringLiteral("jetc"), AmountCommissionPanel},
               {QStringLiteral("ztc"), TotalPanel}},
              QStringLiteral("0.00"));
    setTotalsStatus({}, QString());
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0},
               {QStringLiteral("0.00"), 0, QStringLiteral("sltc"), kRight},
               {QStringLiteral("0.00"), 0, QStringLiteral("jetc"), kRight},
               {QStringLiteral("0.00"), 0, QStringLiteral("ztc"), kRight},
               {QString(), 0}});
    setWindowSize(700, 500);
}

void TFxstj2::startAfresh()
{
    pattern->clear();
    const QDate today = Clock::today();
    toDate->setDate(today);
    fromDate->setDate(today.addMonths(-1));
    dateRange->setChecked(false);
    clearResult();
    pattern->setFocus();
}

void TFxstj2::calculate()
{
    // A sales line earns commission only from the goods of the same code, name and unit, at
    // the goods' rates of today.
    QStringList lines{
        QStringLiteral("select xsfx.jsr as yuangong,"),
        QStringLiteral("sum(xsfx.sl*sp.slt) as sltc,sum(xsfx.je*sp.jet) as jetc,"
                       "sum(xsfx.sl*sp.slt+xsfx.je*sp.jet)as ztc from sp left join xsfx on sp.txm=xsfx.txm"),
        QStringLiteral("and sp.txm=xsfx.txm and sp.ppgg=xsfx.ppgg and sp.dw=xsfx.dw"),
        QStringLiteral("where jsr like :yg")};
    Params params{{QStringLiteral("yg"), QStringLiteral("%") + pattern->text() + QStringLiteral("%")}};
    if (dateRange->isChecked()) {
        lines << QStringLiteral("and rq>=:d1 and rq<=:d2");
        params.insert(QStringLiteral("d1"), fromDate->date().toString(QStringLiteral("yyyy-MM-dd")));
        params.insert(QStringLiteral("d2"), toDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    lines << QStringLiteral("group by xsfx.jsr order by xsfx.jsr");

    runSql(lines, params);
}

void TFxstj2::printRows()
{
    ListReports::printList(ListReports::commission(), dataset(), panelTexts(), this);
}

bool TFxstj2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == pattern || watched == dateRange || watched == fromDate || watched == toDate) {
                focusNextChild();
                return true;
            }
        }
    }
    return ListWindow::eventFilter(watched, event);
}
