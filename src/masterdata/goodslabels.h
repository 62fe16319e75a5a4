#pragma once
// Goods labels: the label sheets, the label report (name, price, unit, barcode and its
// digits), and in-store codes for goods that carry no barcode.

#include "store/connection.h"
#include "store/money.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <memory>

class Report;

// A sheet of labels: its paper, the margins around the labels, and the grid of labels on it.
struct LabelSheet
{
    QString name; // as the label dialog offers it
    QPageSize page;
    QMarginsF margins; // millimetres
    int columns = 1;
    int rows = 1;
    QSizeF label; // millimetres
    int perPage() const { return columns * rows; }
};

// "40×30mm热敏标签" (one label a page) and "A4 3×8" (70×37 mm labels, 24 a sheet).
const QList<LabelSheet> &labelSheets();

// What one label shows.
struct GoodsLabel
{
    QString txm, ppgg, dw;
    Money xj;
};

// The labels on the sheet, `copies` of each goods in turn. Items: "ppgg", "xj", "dw",
// "bars" (the modules, quiet zones included) and "txm" (the digits under the bars).
std::unique_ptr<Report> labelReport(const LabelSheet &sheet, const QList<GoodsLabel> &goods, int copies);

// True when no barcode can carry the code (blank, "无", Chinese characters): such goods need
// an in-store code before they get a label.
bool needsStoreCode(const QString &code);

// The first free in-store code: EAN-13 with prefix 20 (of the range 20–29 set aside for
// in-store use) and its check digit, above every in-store code in use and equal to no
// goods code.
QString nextStoreCode(Connection &c);

// Of the goods rows `ids`, those named by a purchase, stock-in, stock-out, sales slip line or
// sales record (by name, code and unit): changing their code would part them from those
// records.
QList<qint64> goodsWithRecords(Connection &c, const QList<qint64> &ids);

// Gives each goods row of `ids` its own in-store code, all in one transaction; returns the
// codes by id.
QHash<qint64, QString> assignStoreCodes(Connection &c, const QList<qint64> &ids);
