// Goods for the label scales.
#include "devices/scaleexport.h"

#include "devices/receiptprinter.h"
#include "devices/xlsxexport.h"
#include "store/connection.h"
#include "store/dataset.h"

#include <QFile>
#include <QSaveFile>

namespace ScaleExport {

namespace {

bool perJin(const QString &unit)
{
    return unit == QStringLiteral("斤") || unit == QStringLiteral("500克") ||
           unit.compare(QStringLiteral("500g"), Qt::CaseInsensitive) == 0;
}

QString csvField(const QString &s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')))
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString plu(const QString &item)
{
    bool ok = false;
    const qlonglong n = item.toLongLong(&ok);
    return ok ? QString::number(n) : item;
}

} // namespace

QString unitText(PriceUnit u)
{
    return u == PriceUnit::PerHalfKg ? QStringLiteral("500克") : QStringLiteral("千克");
}

QVector<Row> rows(Connection &c, PriceUnit unit)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT cmdm,ppgg,xj,dw FROM sp WHERE czbj='是' AND cmdm IS NOT NULL "
                                               "AND cmdm<>'' ORDER BY cmdm"));
    QVector<Row> out;
    out.reserve(rs.size());
    for (const auto &r : rs.rows) {
        const Money xj = Money::fromVariant(r.at(2));
        const bool jin = perJin(Dataset::displayText(r.at(3)));
        Money price = xj;
        if (unit == PriceUnit::PerHalfKg && !jin)
            price = (xj / Money(2)).roundedHalfAway(2);
        else if (unit == PriceUnit::PerKg && jin)
            price = xj * Money(2);
        out.append({Dataset::displayText(r.at(0)), Dataset::displayText(r.at(1)), price});
    }
    return out;
}

QStringList titles()
{
    return {QStringLiteral("PLU号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
            QStringLiteral("单位")};
}

QByteArray csv(const QVector<Row> &rows, PriceUnit unit)
{
    QStringList lines{titles().join(QLatin1Char(','))};
    for (const Row &r : rows)
        lines << QStringList{plu(r.item), csvField(r.item), csvField(r.name), r.price.toFixed2(), unitText(unit)}.join(
                     QLatin1Char(','));
    return ReceiptPrinter::toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

Written write(Connection &c, PriceUnit unit, const QString &folder, const QDateTime &when)
{
    Written w;
    const QVector<Row> list = rows(c, unit);
    w.goods = int(list.size());
    w.csv = XlsxExport::exportPath(QStringLiteral("条码秤商品"), when, folder, QStringLiteral("csv"));
    QSaveFile f(w.csv);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv(list, unit)) < 0 || !f.commit()) {
        w.error = f.errorString();
        return w;
    }
    w.xlsx = XlsxExport::exportPath(QStringLiteral("条码秤商品"), when, folder);
    const QList<XlsxExport::Column> columns{{titles().at(0)},
                                            {titles().at(1)},
                                            {titles().at(2)},
                                            {.title = titles().at(3), .kind = XlsxExport::Kind::Number},
                                            {titles().at(4)}};
    const XlsxExport::Result r =
        XlsxExport::writeXlsx(w.xlsx, columns, int(list.size()), [&](int row, int col) -> QString {
            const Row &g = list.at(row);
            switch (col) {
            case 0: return plu(g.item);
            case 1: return g.item;
            case 2: return g.name;
            case 3: return g.price.toFixed2();
            default: return unitText(unit);
            }
        });
    if (!r.ok())
        w.error = r.error;
    return w;
}

} // namespace ScaleExport
