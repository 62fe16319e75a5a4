// Daily closing.
#include "sales/dailyclosing.h"

#include "reports/listreport.h"
#include "reports/report.h"
#include "shell/msg.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

struct PrintColumn
{
    const char *field;
    const char *title;
    double width; // millimetres
    bool right;
};
const PrintColumn kPrintColumns[] = {
    {"dh", "单号", 32, false},       {"hymc", "会员姓名", 26, false}, {"hjje", "合计金额", 20, true},
    {"zffs", "支付方式", 18, false}, {"zfxj", "现金", 16, true},      {"zfwx", "微信", 16, true},
    {"zfzfb", "支付宝", 16, true},   {"zfyhk", "银行卡", 16, true},   {"zfqt", "其他", 14, true},
};

} // namespace

TFrijie1::TFrijie1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Frijie1"));
    setWindowTitle(QStringLiteral("日结"));
    // Its own rows: the slip list and the sales slip keep theirs.
    setDataset(new Dataset(*DM1->ADOC1, QStringLiteral("AQrijie1"), QStringLiteral("xsglz"),
                           QStringLiteral("SELECT * FROM xsglz"), this),
               QStringLiteral("xsglz"));
    setColumns({{"dh", "单号", 120},
                {"hymc", "会员姓名", 90},
                {"hjje", "合计金额", 80, true, kRight},
                {"zffs", "支付方式", 80},
                {"zfxj", "现金", 70, true, kRight},
                {"zfwx", "微信", 70, true, kRight},
                {"zfzfb", "支付宝", 70, true, kRight},
                {"zfyhk", "银行卡", 70, true, kRight},
                {"zfqt", "其他", 70, true, kRight},
                {"jsr", "销售员", 70}});
    auto *caption = new QLabel(QStringLiteral("日　　期"), this);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    caption->setBuddy(DateTimePicker1);
    addLegendWidget(caption);
    addLegendWidget(DateTimePicker1);
    // Another day shows at once.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] {
        if (isVisible())
            showDay();
    });
    addButton(QStringLiteral("BB1"), QStringLiteral("查询"), [this] { showDay(); });
    addButton(QStringLiteral("BB2"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("BB3"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("BB4"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("hjje")))) < Money(0);
        return c;
    });
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label1->setMargin(6);
    // The day's shifts under the figures: who counted what at which till.
    DBGrid2 = new QTableWidget(0, 8, this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("当日交班"));
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("收银员"), QStringLiteral("收款机"), QStringLiteral("开始"),
                                        QStringLiteral("结束"), QStringLiteral("应有"), QStringLiteral("实点"),
                                        QStringLiteral("差异"), QStringLiteral("长短款")});
    DBGrid2->verticalHeader()->hide();
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setMaximumHeight(130);
    auto *bottom = new QWidget(this);
    auto *bottomBox = new QVBoxLayout(bottom);
    bottomBox->setContentsMargins(0, 0, 0, 0);
    bottomBox->addWidget(Label1);
    bottomBox->addWidget(DBGrid2);
    setBottomWidget(bottom);
    setCountStatus();
    setWindowSize(900, 560);
}

void TFrijie1::defaultQuery()
{
    DateTimePicker1->setDate(Clock::today());
    showDay();
}

void TFrijie1::showDay()
{
    const QDate day = DateTimePicker1->date();
    m_closing = Payments::dailyClosing(DM1, day);
    setOrderLine(QStringLiteral("order by dh"));
    requery({QStringLiteral("where rq=:d and shbj='已审核'")},
            {{QStringLiteral("d"), day.toString(QStringLiteral("yyyy-MM-dd"))}});
    Label1->setText(figureLines().join(QLatin1Char('\n')));
    m_shifts = Shifts::ofDay(DM1, day.toString(QStringLiteral("yyyy-MM-dd")));
    DBGrid2->setRowCount(int(m_shifts.size()));
    for (int r = 0; r < m_shifts.size(); ++r) {
        const Shifts::DayShift &d = m_shifts.at(r);
        // A shift not yet counted shows no figures: its cashier counts blind.
        const QStringList cells{d.shift.czy,
                                QString::number(d.shift.skj),
                                d.shift.kssj,
                                d.shift.zt == Shifts::OnDuty ? Shifts::OnDuty : d.shift.jssj,
                                d.shift.counted ? d.expected.toFixed2() : QString(),
                                d.shift.counted ? d.counted.toFixed2() : QString(),
                                d.shift.counted ? d.difference.toFixed2() : QString(),
                                d.shift.counted ? Shifts::differenceText(d.difference) : QStringLiteral("未清点")};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 4 && c <= 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid2->setItem(r, c, item);
        }
    }
    DBGrid2->resizeColumnsToContents();
    for (int c = 3; c <= 6; ++c)
        DBGrid2->setColumnWidth(c, std::max(DBGrid2->columnWidth(c), 80));
}

QStringList TFrijie1::shiftLines() const
{
    QStringList out;
    for (const Shifts::DayShift &d : m_shifts) {
        QString line = QStringLiteral("交班：%1　收款机 %2　%3 至 %4")
                           .arg(d.shift.czy)
                           .arg(d.shift.skj)
                           .arg(d.shift.kssj, d.shift.zt == Shifts::OnDuty ? Shifts::OnDuty : d.shift.jssj);
        if (d.shift.counted)
            line += QStringLiteral("　应有 %1　实点 %2　%3")
                        .arg(d.expected.toFixed2(), d.counted.toFixed2(), Shifts::differenceText(d.difference));
        out << line;
    }
    return out;
}

QStringList TFrijie1::figureLines() const
{
    const Payments::DailyClosing &d = m_closing;
    QStringList methods;
    for (int m = 0; m < Payments::MethodCount; ++m)
        methods << Payments::methodName(m) + QStringLiteral("：") + d.takings.amount[m].toPlain();
    return {QStringLiteral("销售单：%1 单，金额 %2　　退货单：%3 单，金额 %4")
                .arg(d.slips)
                .arg(d.sales.toPlain())
                .arg(d.returns)
                .arg(d.refunds.toPlain()),
            QStringLiteral("实收：") + d.takings.total().toPlain() + QStringLiteral("（") +
                methods.join(QStringLiteral("，")) + QStringLiteral("）"),
            QStringLiteral("钱箱应有现金：") + d.cashExpected.toPlain(),
            QStringLiteral("当日应收欠款：%1 笔，金额 %2").arg(d.receivables).arg(d.receivableAmount.toPlain())};
}

Report *TFrijie1::buildReport(QObject *parent) const
{
    auto *r = new Report(parent);
    r->setReportTitle(QStringLiteral("日结"));
    const double width = r->contentWidthMm();
    ReportBand *title = r->band(BandKind::PageHeader, 16);
    title->addLabel(QStringLiteral("QRLTitle"), QRectF(0, 0, width, 8),
                    ListReports::printHeading() + QStringLiteral("日结　") +
                        DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
                    Qt::AlignHCenter, reportFont(14, true));
    ReportBand *head = r->band(BandKind::ColumnHeader, 7);
    ReportBand *detail = r->band(BandKind::Detail, 6);
    double x = 0;
    for (const PrintColumn &c : kPrintColumns) {
        const Qt::Alignment a = c.right ? Qt::AlignRight : Qt::AlignLeft;
        head->addLabel(QString(), QRectF(x + 1, 0, c.width - 2, 7), QString::fromUtf8(c.title), a);
        detail->addField(QString::fromLatin1(c.field), QRectF(x + 1, 0, c.width - 2, 6), dataset(),
                         QString::fromLatin1(c.field), a);
        x += c.width;
    }
    head->addBox(QRectF(0, 0, x, 7));
    detail->addLine(QPointF(0, 6), QPointF(x, 6), 0.1);
    const QStringList lines = figureLines() + shiftLines();
    ReportBand *summary = r->band(BandKind::Summary, 8 + 6 * lines.size());
    for (int i = 0; i < lines.size(); ++i)
        summary->addLabel(QStringLiteral("QRLfigure%1").arg(i + 1), QRectF(0, 4 + 6 * i, width, 6), lines.at(i));
    ReportBand *footer = r->band(BandKind::PageFooter, 8);
    footer->addPageNumber(QStringLiteral("QRPage"), QRectF(0, 2, width, 5));
    r->setDataset(dataset());
    return r;
}

void TFrijie1::print()
{
    if (!guardOpen())
        return;
    Report *r = buildReport(this);
    r->previewModal(this);
    r->deleteLater();
}
