// List reports: the shared layout, the forms, the hand-off and the table of list reports.
#include "reports/listreport.h"

#include "store/datamodule.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Band heights and paddings of the list layout, in millimetres.
constexpr double kHeaderH = 14;
constexpr double kTitlesH = 8;
constexpr double kRowH = 6.5;
constexpr double kSummaryH = 8;
constexpr double kFooterH = 8;
// Inset of every cell on each side, so text stays clear of the column lines.
constexpr double kPad = 1;

// Maps the spec letters: 'C' is centred, 'R' is right-aligned, and anything else is left-aligned.
Qt::Alignment alignmentOf(char a)
{
    switch (a) {
    case 'C':
        return Qt::AlignHCenter;
    case 'R':
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

// ---- the form ----------------------------------------------------------------------------

TFdyList::TFdyList(const ListReportSpec &layout, QObject *parent)
    : QObject(parent), QuickRep1(new Report(this)), summaryCaption(nullptr), m_columns(int(layout.columns.size()))
{
    // Named after the spec's form, the same key under which form() keeps it.
    setObjectName(layout.form);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setPageSize(QPageSize(QPageSize::A4));
    QuickRep1->setOrientation(QPageLayout::Portrait);
    QuickRep1->setMargins(QMarginsF(10, 10, 10, 10));
    // The page header also prints on the first page and the footer on the last; printIfEmpty still
    // produces the report when the dataset has no rows.
    QuickRep1->pageHeaderOnFirstPage = true;
    QuickRep1->pageFooterOnLastPage = true;
    QuickRep1->printIfEmpty = true;

    // Widths are relative: each column gets the content width times its share of the sum. E.g.
    // suppliers 5, 2, 3, 6 sum to 16; at 190 mm this gives 59.375, 23.75, 35.625 and 71.25 mm,
    // starting at 0, 59.375, 83.125 and 118.75.
    const double width = QuickRep1->contentWidthMm();
    double sum = 0;
    for (const ListColumn &c : layout.columns)
        sum += c.width;
    QList<double> left;
    QList<double> w;
    double x = 0;
    for (const ListColumn &c : layout.columns) {
        left << x;
        w << width * c.width / sum;
        x += w.last();
    }

    ReportBand *header = QuickRep1->band(BandKind::PageHeader, kHeaderH);
    // The heading text is set per print in apply.
    QRLdw = header->addLabel(QStringLiteral("QRLdw"), QRectF(0, 2, width, 10), QString(), Qt::AlignHCenter,
                             reportFont(16, true));

    ReportBand *titlesBand = QuickRep1->band(BandKind::ColumnHeader, kTitlesH);
    // The titles band has borders only at the top and bottom.
    titlesBand->addBox(QRectF(0, 0, width, kTitlesH), Qt::TopEdge | Qt::BottomEdge);
    ReportBand *detail = QuickRep1->band(BandKind::Detail, kRowH);
    // Each column gets a bold centred title and a data field, both inset by kPad; the field's
    // dataset is bound later in apply.
    for (int i = 0; i < m_columns; ++i) {
        const ListColumn &c = layout.columns.at(i);
        titles << titlesBand->addLabel(QStringLiteral("QRLabel%1").arg(i + 1),
                                       QRectF(left[i] + kPad, 0, w[i] - 2 * kPad, kTitlesH), c.title, Qt::AlignHCenter,
                                       reportFont(10, true));
        fields << detail->addField(QStringLiteral("QRDBText%1").arg(i + 1),
                                   QRectF(left[i] + kPad, 0, w[i] - 2 * kPad, kRowH), nullptr, c.field,
                                   alignmentOf(c.align));
        // Separators go at the left edge of every column but the first, so the table has no outer
        // vertical borders.
        if (i > 0) {
            titlesBand->addLine(QPointF(left[i], 0), QPointF(left[i], kTitlesH));
            detail->addLine(QPointF(left[i], 0), QPointF(left[i], kRowH));
        }
    }
    // A rule under every detail row.
    detail->addLine(QPointF(0, kRowH), QPointF(width, kRowH));

    // Only layouts with totals get a summary band, caption and chart; otherwise summaryCaption
    // stays null and apply skips it.
    if (!layout.totals.isEmpty()) {
        ReportBand *summary = QuickRep1->band(BandKind::Summary, kSummaryH);
        summaryCaption = summary->addLabel(QStringLiteral("QRLzj"), QRectF(kPad, 0, 30, kSummaryH),
                                           layout.summaryCaption, Qt::AlignLeft, reportFont(10, true));
        for (const ListTotal &t : layout.totals) {
            const int i = t.column;
            // apply finds each total label again by this name; it sits under its column with that
            // column's alignment.
            totals << summary->addLabel(t.label, QRectF(left[i] + kPad, 0, w[i] - 2 * kPad, kSummaryH), QString(),
                                        alignmentOf(layout.columns.at(i).align), reportFont(10, true));
        }
        // Starts hidden with zero height; apply sizes it and shows it when a chart image is given.
        chart = summary->addPicture(QStringLiteral("QRImage1"), QRectF(0, kSummaryH + 4, width, 0));
        chart->visible = false;
    }

    ReportBand *footer = QuickRep1->band(BandKind::PageFooter, kFooterH);
    footer->addPageNumber(QStringLiteral("QRSysData1"), QRectF(0, 1, width, kFooterH - 2), Qt::AlignHCenter);
}

void TFdyList::apply(const ListReportSpec &spec, Dataset *ds, const QStringList &panels, const ListGrouping &grouping)
{
    // Lists sharing a form declare the same columns; a shorter declaration blanks the rest.
    Q_ASSERT(spec.columns.size() == m_columns && spec.totals.size() == totals.size());
    // E.g. the shop heading from printHeading followed by "赠品库存表".
    QRLdw->text = ListReports::printHeading() + spec.reportName;
    QuickRep1->setDataset(ds);
    for (int i = 0; i < m_columns; ++i) {
        const ListColumn c = spec.columns.value(i);
        titles[i]->text = c.title;
        fields[i]->dataset = ds;
        fields[i]->field = c.field;
        // Reset to black on each print, so white values left by a hidden grouping column of an
        // earlier statistics print do not carry over.
        fields[i]->color = Qt::black;
    }
    // A hidden grouping column of a statistics list prints no title and white values.
    if (spec.groupingColumn >= 0 && spec.groupingColumn < m_columns) {
        titles[spec.groupingColumn]->text = grouping.visible ? grouping.title : QString();
        fields[spec.groupingColumn]->color = grouping.visible ? QColor(Qt::black) : QColor(Qt::white);
    }
    // All totals are cleared first, then each gets the text of its status panel; a panel index
    // outside the list gives an empty text. For gifts(), label e1 under 库存数量 takes panel 2,
    // TFzp1's QuantityPanel.
    for (ReportItem *t : totals)
        t->text.clear();
    for (const ListTotal &t : spec.totals)
        if (ReportItem *label = QuickRep1->item(t.label))
            label->text = panels.value(t.panel);
    if (summaryCaption)
        summaryCaption->text = spec.summaryCaption;
    if (chart) {
        // The chart keeps its proportions across the page width, at most a third of the paper high.
        const QImage &img = grouping.chart;
        // Hidden without an image, which also keeps a zero width out of the division below.
        chart->visible = !img.isNull() && img.width() > 0;
        chart->image = img;
        double w = QuickRep1->contentWidthMm(), h = 0;
        if (chart->visible) {
            // E.g. a 190 mm width and an 800×600 image give h = 142.5; A4 allows 297 / 3 = 99, so
            // w becomes 190 × 99 / 142.5 = 132 and h becomes 99.
            h = w * img.height() / img.width();
            const double most = QuickRep1->paperSizeMm().height() / 3;
            if (h > most) {
                w = w * most / h;
                h = most;
            }
        }
        chart->rect = QRectF(0, kSummaryH + 4, w, h);
        // The band is 8 mm for the totals plus, with a chart, 4 mm above it, its height and 4 mm
        // below: 115 mm in the example. Without a chart it shrinks back to 8 mm.
        QuickRep1->findBand(BandKind::Summary)->setHeight(kSummaryH + (chart->visible ? h + 8 : 0));
    }
    QuickRep1->setReportTitle(QStringLiteral("打印预览"));
}

// ---- registry and hand-off ---------------------------------------------------------------

namespace ListReports {

QString printHeading()
{
    // Opens the shop dataset on demand; with no row the heading is empty, and only the first row
    // is read.
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    if (!dw->recordCount())
        return QString();
    // A shop that left the print heading blank still prints its name.
    const QString heading = dw->textAt(0, QStringLiteral("mcdy"));
    return heading.trimmed().isEmpty() ? dw->textAt(0, QStringLiteral("mczc")) : heading;
}

TFdyList *form(const ListReportSpec &spec)
{
    // The forms live as children of the application, for the whole run.
    static QHash<QString, QPointer<TFdyList>> forms;
    // Holding a reference into the hash lets a missing or deleted form be rebuilt in place; the
    // QPointer turns null when its form is deleted.
    QPointer<TFdyList> &f = forms[spec.form];
    // Built from the layout of the first spec that asks for this form name; specs made with
    // renamed keep the column count and widths, so the layout fits them too.
    if (!f)
        f = new TFdyList(spec, QCoreApplication::instance());
    return f;
}

void createForms()
{
    // Builds the forms in the order of all(), so gifts() builds Fdyzp1 before stockWithoutPrices()
    // reuses it.
    for (const ListReportSpec *s : all())
        form(*s);
}

TFdyList *prepare(const ListReportSpec &spec, Dataset *ds, const QStringList &panels, const ListGrouping &grouping)
{
    // apply runs before every preview because the form may last have printed another spec.
    TFdyList *f = form(spec);
    f->apply(spec, ds, panels, grouping);
    return f;
}

void printList(const ListReportSpec &spec, Dataset *ds, const QStringList &panels, QWidget *parent,
               const ListGrouping &grouping)
{
    // Modal preview over parent.
    prepare(spec, ds, panels, grouping)->QuickRep1->previewModal(parent);
}

// ---- the list reports --------------------------------------------------------------------
// Columns: title, field, alignment, relative width. Totals: label, column, status panel.

namespace {

ListReportSpec make(const char *form, const char *name, QList<ListColumn> columns, QList<ListTotal> totals = {})
{
    // summaryCaption and groupingColumn keep their ListReportSpec defaults.
    ListReportSpec s;
    s.form = QString::fromUtf8(form);
    s.reportName = QString::fromUtf8(name);
    s.columns = std::move(columns);
    s.totals = std::move(totals);
    return s;
}

// Works on a copy: form, totals and untouched columns stay, and only the name and the columns
// given by index change.
ListReportSpec renamed(ListReportSpec s, const char *name, QList<std::pair<int, ListColumn>> changes = {})
{
    s.reportName = QString::fromUtf8(name);
    for (const auto &[i, c] : changes)
        s.columns[i] = c;
    return s;
}

ListReportSpec statistics(ListReportSpec s, int grouping = -1)
{
    // Marks a statistics list: the summary gets a caption, and grouping names the column apply may
    // hide, with -1 for none.
    s.summaryCaption = QStringLiteral("总　　计");
    s.groupingColumn = grouping;
    return s;
}

} // namespace

const ListReportSpec &suppliers()
{
    // No totals, so this form gets no summary band.
    static const ListReportSpec s = make("Fdyghs1", "厂商信息表",
                                         {{"名称", "mc", 'L', 5},
                                          {"联系人", "lxr", 'L', 2},
                                          {"联系方式", "lxdh", 'L', 3},
                                          {"联系地址", "lxdz", 'L', 6}});
    return s;
}

const ListReportSpec &members()
{
    static const ListReportSpec s = make("Fdykh1", "会员信息表",
                                         {{"卡号", "bm", 'C', 3},
                                          {"姓名", "mc", 'L', 3},
                                          {"性别", "xb", 'C', 1.2},
                                          {"等级", "dj", 'C', 2.5},
                                          {"折扣", "zk", 'R', 1.5},
                                          {"联系方式", "lxdh", 'L', 3.5}});
    return s;
}

const ListReportSpec &goods()
{
    static const ListReportSpec s = make("Fdysp1", "商品价格表",
                                         {{"编码", "txm", 'C', 3.5},
                                          {"类别", "lb", 'L', 2.5},
                                          {"商品名称", "ppgg", 'L', 5.5},
                                          {"单位", "dw", 'L', 1.3},
                                          {"销售单价", "xj", 'R', 2}});
    return s;
}

const ListReportSpec &gifts()
{
    // The total e1 prints panel 2 under column 3, 库存数量.
    static const ListReportSpec s = make("Fdyzp1", "赠品库存表",
                                         {{"编码", "txm", 'C', 3.5},
                                          {"赠品名称", "ppgg", 'L', 5.5},
                                          {"单位", "dw", 'C', 1.3},
                                          {"库存数量", "sl", 'R', 2},
                                          {"所需积分", "jfjs", 'R', 2}},
                                         {{"e1", 3, 2}});
    return s;
}

const ListReportSpec &stockWithoutPrices()
{
    // Shares form Fdyzp1 with gifts(): the name, quantity and price columns are replaced at the
    // same widths, and the quantity total stays.
    static const ListReportSpec s = renamed(
        gifts(), "商品库存表",
        {{1, {"商品名称", "ppgg", 'L', 5.5}}, {3, {"库存数量", "kcsl", 'R', 2}}, {4, {"销售单价", "xj", 'R', 2}}});
    return s;
}

const ListReportSpec &stockWithPrices()
{
    // Two totals: panel 2 under 库存数量 and panel 4 under 库存金额.
    static const ListReportSpec s = make("Fdykc1", "商品库存表",
                                         {{"编码", "txm", 'C', 3.2},
                                          {"商品名称", "ppgg", 'L', 5},
                                          {"单位", "dw", 'C', 1.2},
                                          {"库存数量", "kcsl", 'R', 2},
                                          {"库存单价", "kcjg", 'R', 2},
                                          {"库存金额", "kcje", 'R', 2.2}},
                                         {{"e1", 3, 2}, {"e2", 5, 4}});
    return s;
}

const ListReportSpec &purchases()
{
    static const ListReportSpec s = make("Fdycgfx1", "采购明细表",
                                         {{"日期", "rq", 'C', 2.3},
                                          {"编码", "txm", 'C', 3},
                                          {"商品名称", "ppgg", 'L', 4.5},
                                          {"单位", "dw", 'C', 1.1},
                                          {"数量", "sl", 'R', 1.6},
                                          {"单价", "jg", 'R', 1.6},
                                          {"金额", "je", 'R', 2}},
                                         {{"e1", 4, 2}, {"e2", 6, 4}});
    return s;
}

const ListReportSpec &otherStockIn()
{
    // Same form and layout as purchases(); only the report name differs, as for the next two
    // lists.
    static const ListReportSpec s = renamed(purchases(), "其他入库明细表");
    return s;
}

const ListReportSpec &otherStockOut()
{
    static const ListReportSpec s = renamed(purchases(), "其他出库明细表");
    return s;
}

const ListReportSpec &salesDetails()
{
    static const ListReportSpec s = renamed(purchases(), "销售明细表");
    return s;
}

const ListReportSpec &redemptions()
{
    // Only the quantity total is printed, from panel 2; the points sum in TFduihuan1's panel 4 has
    // no column here.
    static const ListReportSpec s = make("Fdydui1", "兑换赠品明细表",
                                         {{"日期", "rq", 'C', 2.3},
                                          {"编码", "txm", 'C', 3},
                                          {"赠品名称", "ppgg", 'L', 4},
                                          {"单位", "dw", 'C', 1.1},
                                          {"数量", "sl", 'R', 1.5},
                                          {"会员卡号", "hybm", 'L', 2.5},
                                          {"会员姓名", "hymc", 'L', 2.2}},
                                         {{"e1", 4, 2}});
    return s;
}

const ListReportSpec &payables()
{
    static const ListReportSpec s = make("Fdyyffx1", "采购应付明细表",
                                         {{"日期", "rq", 'C', 2.3},
                                          {"单号", "dh", 'C', 3.3},
                                          {"厂商", "ghs", 'L', 5},
                                          {"经办人", "jsr", 'L', 2},
                                          {"应付款", "qk", 'R', 2.2}},
                                         {{"e1", 4, 2}});
    return s;
}

const ListReportSpec &receivables()
{
    // Changes only the partner and amount columns, at the same widths as payables().
    static const ListReportSpec s =
        renamed(payables(), "销售应收明细表", {{2, {"顾客", "hymc", 'L', 5}}, {4, {"应收款", "qk", 'R', 2.2}}});
    return s;
}

const ListReportSpec &supplierPayments()
{
    static const ListReportSpec s = make("Fdyfkfx1", "采购付款明细表",
                                         {{"日期", "rq", 'C', 2.3},
                                          {"单号", "dh", 'C', 3.3},
                                          {"厂商", "ghs", 'L', 5},
                                          {"经办人", "jsr", 'L', 2},
                                          {"付款", "je", 'R', 2.2}},
                                         {{"e1", 4, 2}});
    return s;
}

const ListReportSpec &customerReceipts()
{
    static const ListReportSpec s =
        renamed(supplierPayments(), "销售收款明细表", {{2, {"顾客", "hymc", 'L', 5}}, {4, {"收款", "je", 'R', 2.2}}});
    return s;
}

const ListReportSpec &incomeExpense()
{
    static const ListReportSpec s = make("Fdyszfx1", "其他收支明细表",
                                         {{"日期", "rq", 'C', 2.3},
                                          {"类别", "lb", 'C', 1.5},
                                          {"项目", "xm", 'L', 4},
                                          {"收入额", "se", 'R', 2},
                                          {"支出额", "ze", 'R', 2},
                                          {"经办人", "jsr", 'L', 2}},
                                         {{"e1", 3, 2}, {"e2", 4, 3}});
    return s;
}

const ListReportSpec &salesSlips()
{
    static const ListReportSpec s = make("Fdyxsgl1", "销售单据明细表",
                                         {{"日期", "rq", 'C', 2.3},
                                          {"单号", "dh", 'C', 3.3},
                                          {"会员卡号", "hybm", 'C', 2.5},
                                          {"会员姓名", "hymc", 'L', 2.5},
                                          {"合计数量", "hjsl", 'R', 2},
                                          {"合计金额", "hjje", 'R', 2.2}},
                                         {{"e1", 4, 2}, {"e2", 5, 3}});
    return s;
}

const ListReportSpec &purchaseStatistics()
{
    // The untitled fenzu column, index 4, is the grouping column; apply gives it a title only when
    // the grouping is visible.
    static const ListReportSpec s = statistics(make("Fdycgtj1", "采购统计表",
                                                    {{"商品名称", "ppgg", 'L', 5},
                                                     {"单位", "dw", 'C', 1.3},
                                                     {"采购数量", "zsl", 'R', 2},
                                                     {"采购金额", "zje", 'R', 2.2},
                                                     {"", "fenzu", 'L', 3}},
                                                    {{"e1", 2, 2}, {"e2", 3, 3}}),
                                               4);
    return s;
}

const ListReportSpec &salesStatistics()
{
    static const ListReportSpec s = statistics(make("Fdyxstj1", "销售统计表",
                                                    {{"商品名称", "ppgg", 'L', 5},
                                                     {"单位", "dw", 'C', 1.3},
                                                     {"销售数量", "zsl", 'R', 2},
                                                     {"销售金额", "zje", 'R', 2.2},
                                                     {"", "fenzu", 'L', 3}},
                                                    {{"e1", 2, 2}, {"e2", 3, 3}}),
                                               4);
    return s;
}

const ListReportSpec &commission()
{
    // No grouping column here, so grouping stays -1.
    static const ListReportSpec s = statistics(make("Fdyxstj2", "员工提成表",
                                                    {{"员工", "yuangong", 'L', 3},
                                                     {"销售提成额", "sltc", 'R', 2.5},
                                                     {"金额提成额", "jetc", 'R', 2.5},
                                                     {"总提成额", "ztc", 'R', 2.5}},
                                                    {{"e1", 1, 2}, {"e2", 2, 3}, {"e3", 3, 4}}));
    return s;
}

QList<const ListReportSpec *> all()
{
    // Addresses of function-local statics that last for the whole run; createForms walks this
    // list.
    return {&suppliers(),
            &members(),
            &goods(),
            &gifts(),
            &stockWithoutPrices(),
            &stockWithPrices(),
            &purchases(),
            &otherStockIn(),
            &otherStockOut(),
            &salesDetails(),
            &redemptions(),
            &payables(),
            &receivables(),
            &supplierPayments(),
            &customerReceipts(),
            &incomeExpense(),
            &salesSlips(),
            &purchaseStatistics(),
            &salesStatistics(),
            &commission()};
}

} // namespace ListReports
