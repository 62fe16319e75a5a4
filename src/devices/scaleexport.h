#pragma once
// Goods for the label scales: the weighed goods with their scale item codes, names and unit
// prices, written as the scale-management programs import them — a CSV file (GBK text, one
// goods a line) and the same as a workbook.

#include "store/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class Connection;

namespace ScaleExport {

// The price unit the scales are set up for.
enum class PriceUnit { PerKg, PerHalfKg };
QString unitText(PriceUnit u); // "千克", "500克"

struct Row
{
    QString item;  // scale item code (PLU)
    QString name;
    Money price;   // per kilogram or per 500 g, to the fen
};

// The goods marked weighed that have a scale item code, by item code. The goods' own price is
// per its unit: per kilogram, or per jin (斤, 500克); any other unit counts as a kilogram.
QVector<Row> rows(Connection &c, PriceUnit unit);

// The column titles both files carry.
QStringList titles();
// The CSV text: the titles, then one line per goods (PLU number, item code, name, price with
// two decimals, unit), CRLF line ends, in GBK as the scale programs read it; fields with a
// comma or quote are quoted.
QByteArray csv(const QVector<Row> &rows, PriceUnit unit);

struct Written
{
    QString csv, xlsx; // the files written
    int goods = 0;
    QString error;     // empty when both were written
};
// Writes "条码秤商品_<time>.csv" and ".xlsx" into `folder`.
Written write(Connection &c, PriceUnit unit, const QString &folder, const QDateTime &when);

} // namespace ScaleExport
