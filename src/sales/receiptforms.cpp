// Sales report forms: the 241 mm slip and the 57 mm receipts.
#include "sales/receiptforms.h"

#include "sales/receipts.h"
#include "shop/capitals.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Hyphen rows need half-width hyphens of a fixed width to span the paper as designed.
QFont monoFont(double pointSize)
{
    QFont f = reportFont(pointSize);
    f.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("SimSun"), QStringLiteral("Monospace")});
    return f;
}

const QString kHyphens = QStringLiteral("-----------------------");

// ---- the 241 mm slip, millimetres ----
constexpr double kSlipTable = 160; // the ruled table's width
constexpr double kSlipCols[] = {0, 75, 90, 110, 134.5, 160};
constexpr double kSlipTitleH = 15.9;
constexpr double kSlipHeadH = 7.9;
constexpr double kSlipRowH = 6.1;
constexpr double kSlipSummaryH = 23.8;
constexpr double kSlipTextH = 4.2;

// ---- the 57 mm receipts ----
constexpr double kRcptWidth = 48; // the designed printing width
constexpr double kRcptTitleH = 23.5;
constexpr double kRcptRowH = 7.4;
constexpr double kRcptTextH = 3.7;
constexpr double kZfRow = 3.8; // the payment row under the footnotes

// A line a promotion priced (the sales details of before the promotions have no cxmc).
bool promotedRow(Dataset *ds, int row)
{
    return ds && ds->hasField(QStringLiteral("cxmc")) && !ds->textAt(row, QStringLiteral("cxmc")).isEmpty();
}

} // namespace

ShopPrint ShopPrint::read()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    ShopPrint s;
    if (dw->recordCount() == 0)
        return s;
    s.mcdy = dw->textAt(0, QStringLiteral("mcdy"));
    s.dybz1 = dw->textAt(0, QStringLiteral("dybz1"));
    s.dybz2 = dw->textAt(0, QStringLiteral("dybz2"));
    s.dybz3 = dw->textAt(0, QStringLiteral("dybz3"));
    s.dybz4 = dw->textAt(0, QStringLiteral("dybz4"));
    s.dy = dw->textAt(0, QStringLiteral("dy"));
    s.dyj = dw->textAt(0, QStringLiteral("dyj"));
    return s;
}

// ---- TFdyxsd1 -----------------------------------------------------------------------------

TFdyxsd1::TFdyxsd1(QObject *parent) : QObject(parent), QuickRep1(new Report(this))
{
    setObjectName(QStringLiteral("Fdyxsd1"));
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setPageSize(
        QPageSize(QSizeF(241, 93), QPageSize::Millimeter, QStringLiteral("241×93"), QPageSize::ExactMatch));
    QuickRep1->setOrientation(QPageLayout::Portrait);
    QuickRep1->setMargins(QMarginsF(40, 10, 0, 10));
    QuickRep1->pageHeaderOnFirstPage = true;
    QuickRep1->printIfEmpty = true;

    const QFont bold14 = reportFont(14, true);
    auto caption = [](ReportBand *b, double x, double y, const QString &text) {
        b->addLabel(QString(), QRectF(x, y, 10, kSlipTextH), text);
    };

    ReportBand *title = QuickRep1->band(BandKind::PageHeader, kSlipTitleH);
    QRLdw =
        title->addLabel(QStringLiteral("QRLdw"), QRectF(0, 0.5, kSlipTable, 6.5), QString(), Qt::AlignHCenter, bold14);
    caption(title, 0.5, 7, QStringLiteral("顾客:"));
    QRLgk = title->addLabel(QStringLiteral("QRLgk"), QRectF(10.6, 7, 113, kSlipTextH), QString());
    caption(title, 124.4, 7, QStringLiteral("单号:"));
    QRLdh = title->addLabel(QStringLiteral("QRLdh"), QRectF(134.4, 7, 66, kSlipTextH), QString());
    caption(title, 0.5, 11.6, QStringLiteral("备注:"));
    QRLbz = title->addLabel(QStringLiteral("QRLbz"), QRectF(10.6, 11.6, 113, kSlipTextH), QString());
    caption(title, 124.4, 11.6, QStringLiteral("日期:"));
    QRLrq = title->addLabel(QStringLiteral("QRLrq"), QRectF(134.4, 11.6, 66, kSlipTextH), QString());

    // The table: titles boxed and ruled, each line ruled between columns and below.
    ReportBand *head = QuickRep1->band(BandKind::ColumnHeader, kSlipHeadH);
    ReportBand *detail = QuickRep1->band(BandKind::Detail, kSlipRowH);
    head->addBox(QRectF(0, 0, kSlipTable, kSlipHeadH));
    const QStringList titles = {QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("数  量"),
                                QStringLiteral("单  价"), QStringLiteral("金  额")};
    for (int i = 0; i < 5; ++i) {
        const double l = kSlipCols[i], r = kSlipCols[i + 1];
        head->addLabel(QStringLiteral("QRLabel%1").arg(i + 1), QRectF(l, 0, r - l, kSlipHeadH), titles[i],
                       Qt::AlignHCenter);
        if (i > 0)
            head->addLine(QPointF(l, 0), QPointF(l, kSlipHeadH));
    }
    for (double x : kSlipCols)
        detail->addLine(QPointF(x, 0), QPointF(x, kSlipRowH));
    detail->addLine(QPointF(0, kSlipRowH), QPointF(kSlipTable, kSlipRowH));
    ReportItem *name = detail->addField(QStringLiteral("ppgg"), QRectF(2.6, 0, 72, kSlipRowH), nullptr,
                                        QStringLiteral("ppgg"));
    // The promotion that priced a line follows its name, as the receipts print it under it.
    name->compute = [](Dataset *ds, int row) {
        const QString text = ds->textAt(row, QStringLiteral("ppgg"));
        return promotedRow(ds, row) ? text + QStringLiteral("（促销：") + ds->textAt(row, QStringLiteral("cxmc")) +
                                          QStringLiteral("）")
                                    : text;
    };
    fields << name
           << detail->addField(QStringLiteral("dw"), QRectF(75, 0, 15, kSlipRowH), nullptr, QStringLiteral("dw"),
                               Qt::AlignHCenter)
           << detail->addField(QStringLiteral("sl"), QRectF(90.5, 0, 18, kSlipRowH), nullptr, QStringLiteral("sl"),
                               Qt::AlignRight)
           << detail->addField(QStringLiteral("jg"), QRectF(110.5, 0, 22.3, kSlipRowH), nullptr, QStringLiteral("jg"),
                               Qt::AlignRight)
           << detail->addField(QStringLiteral("je"), QRectF(135, 0, 23.5, kSlipRowH), nullptr, QStringLiteral("je"),
                               Qt::AlignRight);

    // Totals and signatures on two ruled rows, then the footnotes.
    ReportBand *summary = QuickRep1->band(BandKind::Summary, kSlipSummaryH);
    summary->addBox(QRectF(0, 0, kSlipTable, kSlipRowH), Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    summary->addBox(QRectF(0, kSlipRowH, kSlipTable, kSlipRowH), Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    summary->addLabel(QString(), QRectF(2.6, 0, 10, kSlipRowH), QStringLiteral("合计:"));
    QRLdx = summary->addLabel(QStringLiteral("QRLdx"), QRectF(12.7, 0, 77.3, kSlipRowH), QString());
    QRLhjsl = summary->addLabel(QStringLiteral("QRLhjsl"), QRectF(90.5, 0, 18, kSlipRowH), QString(), Qt::AlignRight);
    QRLhjje = summary->addLabel(QStringLiteral("QRLhjje"), QRectF(110.5, 0, 48, kSlipRowH), QString(), Qt::AlignRight);
    summary->addLabel(QString(), QRectF(92.6, kSlipRowH, 10, kSlipRowH), QStringLiteral("业务:"));
    QRLjsr = summary->addLabel(QStringLiteral("QRLjsr"), QRectF(102.7, kSlipRowH, 21.5, kSlipRowH), QString());
    summary->addLabel(QString(), QRectF(124.4, kSlipRowH, 10, kSlipRowH), QStringLiteral("制单:"));
    QRLzd = summary->addLabel(QStringLiteral("QRLzd"), QRectF(134.4, kSlipRowH, 25.6, kSlipRowH), QString());
    // How it was paid, when not wholly in cash.
    QRLzfbt =
        summary->addLabel(QStringLiteral("QRLzfbt"), QRectF(2.6, kSlipRowH, 10, kSlipRowH), QStringLiteral("付款:"));
    QRLzf = summary->addLabel(QStringLiteral("QRLzf"), QRectF(12.7, kSlipRowH, 79, kSlipRowH), QString());
    QRLbz1 = summary->addLabel(QStringLiteral("QRLbz1"), QRectF(0.5, 13.2, 200, 4.5), QString(), Qt::AlignLeft,
                               reportFont(9));
    QRLbz2 = summary->addLabel(QStringLiteral("QRLbz2"), QRectF(0.5, 17.8, 200, 4.5), QString(), Qt::AlignLeft,
                               reportFont(9));
    // What the promotions saved, at the table's right under the totals.
    QRLyh = summary->addLabel(QStringLiteral("QRLyh"), QRectF(100, 13.2, kSlipTable - 100, 4.5), QString(),
                              Qt::AlignRight, reportFont(9));
}

void TFdyxsd1::apply(const ReceiptData &sale, const ShopPrint &shop)
{
    QRLdw->text = shop.mcdy + QStringLiteral("销售单");
    QRLgk->text = sale.hymc + QStringLiteral("  ") + sale.dhdz;
    QRLdh->text = sale.dh;
    QRLbz->text = sale.bz;
    QRLrq->text = sale.rqText.isEmpty() ? sale.rq.toString(QStringLiteral("yyyy-MM-dd")) : sale.rqText;
    QRLdx->text = ReceiptForms::capitalsText(sale.hjje);
    QRLhjsl->text = sale.hjsl.toPlain();
    QRLhjje->text = ReceiptForms::totalText(sale.hjje);
    QRLjsr->text = sale.jsr;
    QRLzd->text = sale.operatorName;
    QRLzf->text = sale.paymentText();
    QRLzfbt->visible = QRLzf->visible = !sale.payments.isEmpty();
    QRLbz1->text = shop.dybz1;
    QRLbz2->text = shop.dybz2;
    const Money saved = Receipts::promotionSaving(sale);
    QRLyh->text = saved > Money() ? QStringLiteral("本单共优惠") + saved.toFixed2() + QStringLiteral("元") : QString();
    QRLyh->visible = saved > Money();
    // The first footnote gives way to it.
    QRLbz1->rect.setWidth(QRLyh->visible ? 99.5 : 200);
    QuickRep1->setDataset(sale.lines);
    for (ReportItem *f : fields)
        f->dataset = sale.lines;
}

// ---- TFdyxsd2, TFdyxsd3 -------------------------------------------------------------------

TFdyReceipt::TFdyReceipt(const QString &name, const QMarginsF &margins, double summaryHeight, QObject *parent)
    : QObject(parent), QuickRep1(new Report(this))
{
    setObjectName(name);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setPageSize(
        QPageSize(QSizeF(57, kDesignLengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    QuickRep1->setOrientation(QPageLayout::Portrait);
    QuickRep1->setMargins(margins);
    QuickRep1->pageHeaderOnFirstPage = true;
    QuickRep1->printIfEmpty = true;

    const QFont f9 = reportFont(9);
    auto label = [&f9](ReportBand *b, const QString &name, const QRectF &r, const QString &text,
                       Qt::Alignment a = Qt::AlignLeft) { return b->addLabel(name, r, text, a, f9); };

    ReportBand *title = QuickRep1->band(BandKind::PageHeader, kRcptTitleH);
    QRLdw = title->addLabel(QStringLiteral("QRLdw"), QRectF(0, 1, kRcptWidth, 6), QString(), Qt::AlignHCenter,
                            reportFont(10));
    label(title, QString(), QRectF(0, 8.5, 10, kRcptTextH), QStringLiteral("单号："));
    QRLdh = label(title, QStringLiteral("QRLdh"), QRectF(10.1, 8.5, kRcptWidth - 10.1, kRcptTextH), QString());
    label(title, QString(), QRectF(0, 12.2, 10, kRcptTextH), QStringLiteral("日期："));
    QRLrq = label(title, QStringLiteral("QRLrq"), QRectF(10.1, 12.2, kRcptWidth - 10.1, kRcptTextH), QString());
    label(title, QString(), QRectF(0, 17.7, 14, kRcptTextH), QStringLiteral("品名"));
    label(title, QString(), QRectF(14.8, 17.7, 13, kRcptTextH), QStringLiteral("数量"));
    label(title, QString(), QRectF(28.0, 17.7, 13, kRcptTextH), QStringLiteral("单价"));
    label(title, QString(), QRectF(41.3, 17.7, 8, kRcptTextH), QStringLiteral("金额"));
    title->addLabel(QStringLiteral("QRLine1"), QRectF(0, 20.3, kRcptWidth, 3.2), kHyphens, Qt::AlignLeft, monoFont(11));

    // Each line on two rows: the name, then quantity, price and amount under their heads.
    ReportBand *detail = QuickRep1->band(BandKind::Detail, kRcptRowH);
    fields << detail->addField(QStringLiteral("ppgg"), QRectF(0, 0, kRcptWidth, kRcptTextH), nullptr,
                               QStringLiteral("ppgg"), Qt::AlignLeft, f9)
           << detail->addField(QStringLiteral("sl"), QRectF(0, kRcptTextH, 21.2, kRcptTextH), nullptr,
                               QStringLiteral("sl"), Qt::AlignRight, f9)
           << detail->addField(QStringLiteral("jg"), QRectF(21.2, kRcptTextH, 13.2, kRcptTextH), nullptr,
                               QStringLiteral("jg"), Qt::AlignRight, f9)
           << detail->addField(QStringLiteral("je"), QRectF(34.4, kRcptTextH, 13.2, kRcptTextH), nullptr,
                               QStringLiteral("je"), Qt::AlignRight, f9);
    // The promotion under the figures, as the text receipt prints it: a third row for the
    // lines a promotion priced only.
    detail->rowHeight = [](Dataset *ds, int row) {
        return promotedRow(ds, row) ? kRcptRowH + kRcptTextH : kRcptRowH;
    };
    cxmc = detail->addField(QStringLiteral("cxmc"), QRectF(0, 2 * kRcptTextH, kRcptWidth, kRcptTextH), nullptr,
                            QStringLiteral("cxmc"), Qt::AlignLeft, f9);
    cxmc->compute = [](Dataset *ds, int row) {
        const QString name = ds->textAt(row, QStringLiteral("cxmc"));
        return name.isEmpty() ? QString() : QStringLiteral("  促销：") + name;
    };

    ReportBand *summary = QuickRep1->band(BandKind::Summary, summaryHeight);
    summary->addLabel(QStringLiteral("QRLine2"), QRectF(0, 0, kRcptWidth, 3.2), kHyphens, Qt::AlignLeft, monoFont(11));
    const double rows[] = {3.6, 7.4, 11.2, 15.0, 18.8, 22.6, 26.4};
    const QStringList captionTexts = {QStringLiteral("应付：人民币"), QStringLiteral("付款：人民币"),
                                      QStringLiteral("找零：人民币")};
    const QStringList payNames = {QStringLiteral("QRLys"), QStringLiteral("QRLfk"), QStringLiteral("QRLzl")};
    QList<ReportItem *> pay;
    for (int i = 0; i < 3; ++i) {
        payCaptions << label(summary, QString(), QRectF(0, rows[i], 20, kRcptTextH), captionTexts[i]);
        pay << label(summary, payNames[i], QRectF(20, rows[i], 27.9, kRcptTextH), QString(), Qt::AlignRight);
    }
    QRLys = pay[0];
    QRLfk = pay[1];
    QRLzl = pay[2];
    label(summary, QString(), QRectF(0, rows[3], 10, kRcptTextH), QStringLiteral("会员："));
    QRLhy = label(summary, QStringLiteral("QRLhy"), QRectF(10.1, rows[3], kRcptWidth - 10.1, kRcptTextH), QString());
    label(summary, QString(), QRectF(0, rows[4], 10, kRcptTextH), QStringLiteral("积分："));
    QRLjf = label(summary, QStringLiteral("QRLjf"), QRectF(10.1, rows[4], kRcptWidth - 10.1, kRcptTextH), QString());
    QRLbz3 = label(summary, QStringLiteral("QRLbz3"), QRectF(0, rows[5], kRcptWidth, kRcptTextH), QString());
    QRLbz4 = label(summary, QStringLiteral("QRLbz4"), QRectF(0, rows[6], kRcptWidth, kRcptTextH), QString());
    // How it was paid, when not wholly in cash, on a row of its own below the footnotes.
    QRLzfbt = label(summary, QStringLiteral("QRLzfbt"), QRectF(0, rows[6] + kZfRow, 10, kRcptTextH),
                    QStringLiteral("支付："));
    QRLzf = label(summary, QStringLiteral("QRLzf"), QRectF(10.1, rows[6] + kZfRow, kRcptWidth - 10.1, kRcptTextH),
                  QString());
    QRLsm = label(summary, QStringLiteral("QRLsm"), QRectF(0, rows[6] + kZfRow, kRcptWidth, kRcptTextH), QString());
    m_summaryHeight = summaryHeight;
}

void TFdyReceipt::apply(const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now)
{
    const bool walkIn = sale.dj == QStringLiteral("无卡顾客");
    QRLdw->text = shop.mcdy;
    QRLdh->text = sale.dh;
    QRLrq->text = now.toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss"));
    const auto amounts = sale.amountRows();
    const QList<ReportItem *> figures = {QRLys, QRLfk, QRLzl};
    for (int i = 0; i < 3; ++i) {
        payCaptions.at(i)->text = amounts.at(i).first;
        figures.at(i)->text = amounts.at(i).second;
    }
    QRLhy->text = walkIn ? QStringLiteral("无卡顾客") : sale.hybm + QLatin1Char(' ') + sale.hymc;
    QRLjf->text =
        walkIn ? QStringLiteral("无积分") : sale.bcjf.toPlain() + QStringLiteral(" 总分：") + sale.zjf.toPlain();
    QRLbz3->text = shop.dybz3;
    QRLbz4->text = shop.dybz4;
    const bool split = !sale.payments.isEmpty();
    QRLzf->text = sale.paymentText();
    QRLzfbt->visible = QRLzf->visible = split;
    // "退货" and the rounding take a row of their own below the methods.
    QStringList notes;
    if (sale.isReturn())
        notes << QStringLiteral("退货");
    if (!sale.roundingText().isEmpty())
        notes << sale.roundingText();
    if (const Money saved = Receipts::promotionSaving(sale); saved > Money())
        notes << QStringLiteral("本单共优惠") + saved.toFixed2() + QStringLiteral("元");
    QRLsm->text = notes.join(QStringLiteral("　"));
    QRLsm->visible = !notes.isEmpty();
    QRLsm->rect.moveTop(QRLzf->rect.top() + (split ? kZfRow : 0));
    const int extraRows = int(split) + int(QRLsm->visible);
    QuickRep1->findBand(BandKind::Summary)->setHeight(m_summaryHeight + extraRows * kZfRow);
    QuickRep1->setDataset(sale.lines);
    for (ReportItem *f : fields)
        f->dataset = sale.lines;

    const int rows = sale.lines && sale.lines->active() ? sale.lines->recordCount() : 0;
    cxmc->dataset = sale.lines;
    double lines = 0;
    bool promoted = false;
    for (int row = 0; row < rows; ++row) {
        const bool here = promotedRow(sale.lines, row);
        promoted = promoted || here;
        lines += here ? kRcptRowH + kRcptTextH : kRcptRowH;
    }
    cxmc->visible = promoted;

    // One receipt is one piece of the roll: the paper is as long as its lines need.
    const QMarginsF m = QuickRep1->margins();
    const double summary = QuickRep1->findBand(BandKind::Summary)->height();
    const double length = std::max(kDesignLengthMm, m.top() + kRcptTitleH + lines + summary + m.bottom());
    QuickRep1->setPageSize(QPageSize(QSizeF(57, length), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

TFdyxsd2::TFdyxsd2(QObject *parent) : TFdyReceipt(QStringLiteral("Fdyxsd2"), QMarginsF(5, 0, 4, 0), 32.8, parent) {}

TFdyxsd3::TFdyxsd3(QObject *parent) : TFdyReceipt(QStringLiteral("Fdyxsd3"), QMarginsF(0, 0, 0, 0), 34.9, parent) {}

// ---- registry ------------------------------------------------------------------------------

namespace ReceiptForms {

namespace {
template <typename T> T *kept(QPointer<T> &slot)
{
    if (!slot)
        slot = new T(QCoreApplication::instance());
    return slot;
}
} // namespace

TFdyxsd1 *slip()
{
    static QPointer<TFdyxsd1> f;
    return kept(f);
}

TFdyxsd2 *receipt1()
{
    static QPointer<TFdyxsd2> f;
    return kept(f);
}

TFdyxsd3 *receipt2()
{
    static QPointer<TFdyxsd3> f;
    return kept(f);
}

void createForms()
{
    slip();
    receipt1();
    receipt2();
}

QString totalText(Money total)
{
    return QStringLiteral("￥") + total.toPlain();
}

QString capitalsText(Money total)
{
    const bool refund = total < Money();
    return QStringLiteral("(大写)") + Capitals::convert(refund ? -total : total) +
           (refund ? QStringLiteral("(退)") : QString());
}

} // namespace ReceiptForms
