// Goods labels and in-store codes.
#include "masterdata/goodslabels.h"

#include "masterdata/barcode.h"
#include "reports/report.h"
#include "store/dataset.h"

namespace {

// In-store codes are "20" followed by ten digits and the check digit.
constexpr qint64 kFirstStoreBody = 200000000001LL;
constexpr qint64 kLastStoreBody = 209999999999LL;

QString storeCode(qint64 body)
{
    const QString twelve = QString::number(body);
    return twelve + QString::number(Barcode::ean13CheckDigit(twelve));
}

bool codeInUse(Connection &c, const QString &code)
{
    return !c.execute(QStringLiteral("SELECT 1 FROM sp WHERE txm=:txm LIMIT 1"), {{QStringLiteral("txm"), code}})
                .isEmpty();
}

// The first body after `from` whose code no goods row has; wraps round once to fill gaps.
qint64 freeBody(Connection &c, qint64 from)
{
    for (qint64 body = from, tried = 0; tried <= kLastStoreBody - kFirstStoreBody; ++body, ++tried) {
        if (body > kLastStoreBody)
            body = kFirstStoreBody;
        if (!codeInUse(c, storeCode(body)))
            return body;
    }
    throw DbError(QStringLiteral("店内码已全部用完，无法再生成！"));
}

// The body after the highest in-store code in use.
qint64 bodyAfterHighest(Connection &c)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT txm FROM sp WHERE txm LIKE '20%' AND length(txm)=13"));
    qint64 high = kFirstStoreBody - 1;
    for (const auto &row : rs.rows) {
        bool ok = false;
        const qint64 body = row.at(0).toString().left(12).toLongLong(&ok);
        if (ok && body > high && body <= kLastStoreBody)
            high = body;
    }
    return high + 1;
}

} // namespace

const QList<LabelSheet> &labelSheets()
{
    static const QList<LabelSheet> sheets = {
        {QStringLiteral("40×30mm热敏标签"),
         QPageSize(QSizeF(40, 30), QPageSize::Millimeter, QStringLiteral("40×30mm"), QPageSize::ExactMatch),
         QMarginsF(0, 0, 0, 0), 1, 1, QSizeF(40, 30)},
        // 3 × 70 mm fill the width; 8 × 37 mm leave half a millimetre above and below.
        {QStringLiteral("A4 3×8"), QPageSize(QPageSize::A4), QMarginsF(0, 0.5, 0, 0.5), 3, 8, QSizeF(70, 37)},
    };
    return sheets;
}

std::unique_ptr<Report> labelReport(const LabelSheet &sheet, const QList<GoodsLabel> &goods, int copies)
{
    auto report = std::make_unique<Report>();
    report->setPageSize(sheet.page);
    report->setOrientation(QPageLayout::Portrait);
    report->setMargins(sheet.margins);
    report->printIfEmpty = false;
    report->detailColumns = sheet.columns;
    report->columnWidthMm = sheet.label.width();
    report->setRowCount(int(goods.size()) * std::max(1, copies));
    report->setReportTitle(QStringLiteral("商品标签"));

    // Each label is laid out in proportion to its size.
    const double w = sheet.label.width();
    const double h = sheet.label.height();
    const double pad = w < 50 ? 2 : 3;
    const bool small = h < 35;
    const auto shared = std::make_shared<QList<GoodsLabel>>(goods);
    const int n = std::max(1, copies);
    auto of = [shared, n](int row) -> const GoodsLabel * {
        return row >= 0 && row / n < shared->size() ? &shared->at(row / n) : nullptr;
    };
    auto text = [of](QString GoodsLabel::*member) {
        return [of, member](Dataset *, int row) { return of(row) ? of(row)->*member : QString(); };
    };

    ReportBand *detail = report->band(BandKind::Detail, h);
    detail->addComputed(QStringLiteral("ppgg"), QRectF(pad, 0.05 * h, w - 2 * pad, 0.18 * h), text(&GoodsLabel::ppgg),
                        Qt::AlignLeft, reportFont(small ? 9 : 10, true));
    detail->addComputed(
        QStringLiteral("xj"), QRectF(pad, 0.23 * h, (w - 2 * pad) * 0.6, 0.17 * h),
        [of](Dataset *, int row) {
            return of(row) ? QStringLiteral("售价：%1元").arg(of(row)->xj.toFixed2()) : QString();
        },
        Qt::AlignLeft, reportFont(small ? 8 : 9, true));
    detail->addComputed(
        QStringLiteral("dw"), QRectF(pad + (w - 2 * pad) * 0.6, 0.23 * h, (w - 2 * pad) * 0.4, 0.17 * h),
        [of](Dataset *, int row) { return of(row) ? QStringLiteral("单位：%1").arg(of(row)->dw) : QString(); },
        Qt::AlignRight, reportFont(small ? 8 : 9));
    detail->addBars(QStringLiteral("bars"), QRectF(pad, 0.42 * h, w - 2 * pad, 0.38 * h),
                    [of](Dataset *, int row) { return of(row) ? Barcode::labelModules(of(row)->txm) : QString(); });
    detail->addComputed(QStringLiteral("txm"), QRectF(pad, 0.80 * h, w - 2 * pad, 0.15 * h), text(&GoodsLabel::txm),
                        Qt::AlignHCenter, reportFont(small ? 7 : 8));
    return report;
}

bool needsStoreCode(const QString &code)
{
    return Barcode::labelModules(code).isEmpty();
}

QString nextStoreCode(Connection &c)
{
    return storeCode(freeBody(c, bodyAfterHighest(c)));
}

QList<qint64> goodsWithRecords(Connection &c, const QList<qint64> &ids)
{
    static const char *const kTables[] = {"cgfx", "rkfx", "ckfx", "xsglc", "xsfx"};
    QList<qint64> out;
    for (qint64 id : ids) {
        const RowSet g =
            c.execute(QStringLiteral("SELECT ppgg,txm,dw FROM sp WHERE id=:id"), {{QStringLiteral("id"), id}});
        if (g.isEmpty())
            continue;
        const Params key = {{QStringLiteral("ppgg"), g.value(0, 0)},
                            {QStringLiteral("txm"), g.value(0, 1)},
                            {QStringLiteral("dw"), g.value(0, 2)}};
        for (const char *table : kTables) {
            const QString sql =
                QStringLiteral("SELECT 1 FROM %1 WHERE ppgg IS :ppgg AND txm IS :txm AND dw IS :dw LIMIT 1")
                    .arg(QLatin1String(table));
            if (!c.execute(sql, key).isEmpty()) {
                out << id;
                break;
            }
        }
    }
    return out;
}

QHash<qint64, QString> assignStoreCodes(Connection &c, const QList<qint64> &ids)
{
    QHash<qint64, QString> codes;
    if (ids.isEmpty())
        return codes;
    Transaction t(c);
    qint64 body = bodyAfterHighest(c);
    for (qint64 id : ids) {
        body = freeBody(c, body);
        const QString code = storeCode(body);
        c.exec(QStringLiteral("UPDATE sp SET txm=:txm WHERE id=:id"),
               {{QStringLiteral("txm"), code}, {QStringLiteral("id"), id}});
        codes.insert(id, code);
        ++body;
    }
    t.commit();
    return codes;
}
