// Shop dashboard.
#include "sales/dashboardwindow.h"

#include "store/autobackup.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "shop/expiry.h"
#include "shop/ownerlog.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &titles)
{
    auto *g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void setCell(QTableWidget *g, int row, int col, const QString &text,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    // A name cut short by its column reads whole under the pointer.
    if (!(align & Qt::AlignRight))
        item->setToolTip(text);
    g->setItem(row, col, item);
}

// A list whose figures always show whole: they take the room they need, the name column
// (`stretch`) takes what is left and elides with "…".
void fitColumns(QTableWidget *g, int stretch)
{
    QHeaderView *h = g->horizontalHeader();
    h->setStretchLastSection(false);
    for (int c = 0; c < g->columnCount(); ++c)
        h->setSectionResizeMode(c, c == stretch ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    g->setTextElideMode(Qt::ElideRight);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// One row of a list: the columns from `firstNumber` on are figures, aligned right.
void setRow(QTableWidget *g, int row, const QStringList &cells, int firstNumber)
{
    for (int c = 0; c < cells.size(); ++c)
        setCell(g, row, c, cells.at(c), c >= firstNumber ? kRight : Qt::AlignLeft | Qt::AlignVCenter);
}

QGroupBox *box(QWidget *parent, const QString &title, QWidget *content, QLayout *extra = nullptr)
{
    auto *b = new QGroupBox(title, parent);
    auto *v = new QVBoxLayout(b);
    v->setContentsMargins(6, 6, 6, 6);
    if (extra)
        v->addLayout(extra);
    v->addWidget(content);
    return b;
}

} // namespace

TFjyzk1::TFjyzk1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fjyzk1"));
    setWindowTitle(QStringLiteral("经营概况"));
    setAttribute(Qt::WA_DeleteOnClose);

    Grid1 = makeGrid(this, QStringLiteral("Grid1"),
                     {QString(), QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("上周同日")});
    const QStringList rows{QStringLiteral("实收金额"), QStringLiteral("销售额"),   QStringLiteral("销售单数"),
                           QStringLiteral("退货单数"), QStringLiteral("客单价"), QStringLiteral("毛利润")};
    Grid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        setCell(Grid1, r, 0, rows.at(r));
    // Every row and column shown whole without scrolling.
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->horizontalHeader()->setStretchLastSection(false);
    Grid1->horizontalHeader()->setFixedHeight(24);
    Grid1->setColumnWidth(0, 80);
    for (int c = 1; c < 4; ++c)
        Grid1->setColumnWidth(c, 90);
    Grid1->setFixedSize(80 + 3 * 90 + 2 * Grid1->frameWidth(),
                        24 + int(rows.size()) * 22 + 2 * Grid1->frameWidth());
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label1->setWordWrap(true);
    Label1->setMaximumWidth(80 + 3 * 90 + 4);

    Chart1 = new QChartView(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setMinimumHeight(180);

    Grid2 = makeGrid(this, QStringLiteral("Grid2"),
                     {QStringLiteral("编码"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                      QStringLiteral("数量"), QStringLiteral("金额")});
    Grid3 = makeGrid(
        this, QStringLiteral("Grid3"),
        {QStringLiteral("编码"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("库存数量")});
    Grid4 = makeGrid(this, QStringLiteral("Grid4"),
                     {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("出生日期"),
                      QStringLiteral("联系电话")});
    fitColumns(Grid2, 1);
    fitColumns(Grid3, 1);
    fitColumns(Grid4, 1);
    // The ten best sellers all in view.
    Grid2->setMinimumHeight(24 + 10 * 22 + 2 * Grid2->frameWidth() + 2);

    auto *thresholdCaption = new QLabel(QStringLiteral("库存不高于"), this);
    Edit1 = new NumberEdit(this, true);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("库存预警"));
    Edit1->setMaximumWidth(80);
    thresholdCaption->setBuddy(Edit1);
    BB2 = namedButton(this, QStringLiteral("BB2"), QStringLiteral("保存"));
    auto *thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(thresholdCaption);
    thresholdRow->addWidget(Edit1);
    thresholdRow->addWidget(BB2);
    thresholdRow->addStretch();

    BB1 = namedButton(this, QStringLiteral("BB1"), QStringLiteral("刷新"));
    BB3 = namedButton(this, QStringLiteral("BB3"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BB1);
    buttons->addWidget(BB3);

    auto *figures = new QVBoxLayout;
    figures->addWidget(Grid1);
    figures->addWidget(Label1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setMaximumWidth(80 + 3 * 90 + 4);
    figures->addWidget(Label2);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setMaximumWidth(80 + 3 * 90 + 4);
    figures->addWidget(Label3);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Label4->setMaximumWidth(80 + 3 * 90 + 4);
    figures->addWidget(Label4);
    figures->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(figures);
    top->addWidget(box(this, QStringLiteral("近30天每日实收"), Chart1), 1);

    auto *lists = new QHBoxLayout;
    lists->addWidget(box(this, QStringLiteral("近7天销售前10名"), Grid2), 3);
    lists->addWidget(box(this, QStringLiteral("库存预警"), Grid3, thresholdRow), 2);
    lists->addWidget(box(this, QStringLiteral("5天内过生日的会员"), Grid4), 2);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top, 1);
    v->addLayout(lists, 1);
    v->addLayout(buttons);
    resize(1000, 620);

    Command::onClick(BB1, this, &TFjyzk1::refresh);
    Command::onClick(BB2, this, &TFjyzk1::saveThreshold);
    Command::onClick(BB3, this, &TFjyzk1::closeWindow);
}

void TFjyzk1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    refresh();
}

void TFjyzk1::refresh()
{
    m_overview = Dashboard::overview(DM1, Clock::today(), Session::isAdmin());
    showFigures();
    showChart();
}

void TFjyzk1::saveThreshold()
{
    if (Edit1->isLoneDot()) {
        Msg::warn(QStringLiteral("提示"), QStringLiteral("库存预警数量不正确，请重新输入！"));
        Edit1->setFocus();
        return;
    }
    Dashboard::setStockThreshold(DM1, Edit1->value());
    refresh();
}

void TFjyzk1::showFigures()
{
    const Dashboard::Overview &o = m_overview;
    const Dashboard::DayFigures *days[] = {&o.today, &o.yesterday, &o.lastWeek};
    for (int c = 0; c < 3; ++c) {
        const Dashboard::DayFigures &d = *days[c];
        setCell(Grid1, 0, c + 1, d.takings.total().toFixed2(), kRight);
        setCell(Grid1, 1, c + 1, d.sales.toFixed2(), kRight);
        setCell(Grid1, 2, c + 1, QString::number(d.slips), kRight);
        setCell(Grid1, 3, c + 1, QString::number(d.returns), kRight);
        setCell(Grid1, 4, c + 1, d.average.roundedHalfAway(2).toFixed2(), kRight);
        setCell(Grid1, 5, c + 1, o.profitShown ? d.profit.toFixed2() : QString(), kRight);
    }
    // Cost and profit are the administrator's business only.
    Grid1->setRowHidden(5, !o.profitShown);
    Label1->setText(QStringLiteral("今日实收：") + o.today.takings.text());
    bool stale = false;
    Label2->setText(AutoBackup::statusText(AutoBackup::read(*DM1), Clock::now(), &stale));
    Label2->setStyleSheet(stale ? QStringLiteral("color: red") : QString());
    QStringList acts;
    for (const QString &kind : OwnerLog::kinds()) {
        if (const int n = o.logCounts.value(kind))
            acts << QStringLiteral("%1 %2次").arg(kind).arg(n);
    }
    Label3->setText(QStringLiteral("今日操作日志：") + (acts.isEmpty() ? QStringLiteral("无") : acts.join(QStringLiteral("，"))));
    Label3->setStyleSheet(acts.isEmpty() ? QString() : QStringLiteral("color: red"));
    // The first few goods expiring, earliest first; the current stock window lists them all.
    const int expiryDays = Expiry::warningDays(*DM1->ADOC1);
    const QList<Expiry::Item> expiring = Expiry::expiring(*DM1->ADOC1, Clock::today(), expiryDays);
    QStringList soon;
    for (int i = 0; i < expiring.size() && i < 5; ++i)
        soon << QStringLiteral("%1（%2到期，%3%4）")
                    .arg(expiring.at(i).ppgg, expiring.at(i).dqrq.toString(QStringLiteral("MM-dd")),
                         expiring.at(i).quantity.toPlain(), expiring.at(i).dw);
    Label4->setText(QStringLiteral("%1天内到期的商品：").arg(expiryDays) +
                    (expiring.isEmpty() ? QStringLiteral("无")
                                        : QStringLiteral("%1种 ").arg(expiring.size()) + soon.join(QStringLiteral("、"))));
    Label4->setStyleSheet(expiring.isEmpty() ? QString() : QStringLiteral("color: red"));

    Grid2->setRowCount(int(o.top.size()));
    for (int r = 0; r < o.top.size(); ++r) {
        const Dashboard::TopGoods &g = o.top.at(r);
        setRow(Grid2, r, {g.txm, g.ppgg, g.dw, g.quantity.toPlain(), g.amount.toFixed2()}, 3);
    }
    if (!Edit1->hasFocus())
        Edit1->setValue(o.threshold);
    Grid3->setRowCount(int(o.low.size()));
    for (int r = 0; r < o.low.size(); ++r) {
        const Dashboard::LowStock &g = o.low.at(r);
        setRow(Grid3, r, {g.txm, g.ppgg, g.dw, g.stock.toPlain()}, 3);
    }
    Grid4->setRowCount(int(o.birthdays.size()));
    for (int r = 0; r < o.birthdays.size(); ++r) {
        const Dashboard::Birthday &b = o.birthdays.at(r);
        setRow(Grid4, r, {b.bm, b.mc, b.csrq, b.lxdh}, 4);
    }
}

void TFjyzk1::showChart()
{
    auto *series = new QLineSeries;
    series->setName(QStringLiteral("实收金额"));
    Money top;
    for (const Dashboard::DayTakings &d : std::as_const(m_overview.daily)) {
        // Only the chart's position needs a double; the figures stay exact.
        series->append(QDateTime(d.day, QTime(0, 0)).toMSecsSinceEpoch(), d.amount.toDouble());
        top = std::max(top, d.amount);
    }
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-dd"));
    x->setTickCount(6);
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setRange(0, std::max(1.0, top.toDouble() * 1.1));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    QChart *old = Chart1->chart();
    Chart1->setChart(chart);
    delete old;
}

void TFjyzk1::closeWindow()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}
