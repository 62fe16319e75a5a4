#pragma once
// List reports: the one layout every printed list shares (title, boxed column titles, ruled
// rows, totals under their columns, page number), the report forms built from it, and the
// hand-off a list window's "打印" calls.

#include "reports/report.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// One printed column: title, dataset column code, alignment 'L', 'C' or 'R', relative width.
struct ListColumn
{
    QString title;
    QString field;
    char align = 'L';
    double width = 1;
};

// A total label ("e1", "e2", "e3") under a column (index into the columns), filled with the
// text of a status-bar panel of the list (0-based: panel 0 holds "总计").
struct ListTotal
{
    QString label;
    int column = 0;
    int panel = 0;
};

// What one list prints: the report form it uses, the report name after the shop's print
// heading, the columns with their titles and fields, and the totals.
struct ListReportSpec
{
    QString form;       // "Fdysp1"
    QString reportName; // "商品价格表"
    QList<ListColumn> columns;
    QList<ListTotal> totals;
    QString summaryCaption = QStringLiteral("总计");
    // Statistics lists: the column printing the grouping (-1 when none).
    int groupingColumn = -1;
};

// The grouping column of a statistics list as its grid shows it.
struct ListGrouping
{
    bool visible = false;
    QString title; // the grid column's title
    QImage chart;  // the chart beside the grid, printed below the totals; none when null
};

// A list report form: a report laid out once from a list layout and kept for the whole run;
// each print re-points its title, dataset, column titles, fields and totals.
class TFdyList : public QObject
{
    Q_OBJECT
public:
    TFdyList(const ListReportSpec &layout, QObject *parent = nullptr);

    Report *QuickRep1;
    ReportItem *QRLdw;          // title: print heading + report name
    QList<ReportItem *> titles; // column titles, "QRLabel1"…
    QList<ReportItem *> fields; // data fields, "QRDBText1"…
    QList<ReportItem *> totals; // "e1"…, in the layout's order
    ReportItem *summaryCaption; // "总计", or nullptr without a summary band
    ReportItem *chart = nullptr; // "QRImage1", a statistics chart below the totals

    // Points the form at one list's rows: title, report dataset, column titles, fields,
    // field colours, totals from `panels`, report title. Everything a print shows is set
    // here, so nothing of an earlier print survives.
    void apply(const ListReportSpec &spec, Dataset *ds, const QStringList &panels, const ListGrouping &grouping);

private:
    int m_columns;
};

namespace ListReports {

// The shop's print heading: danwei.mcdy, or the shop's name (mczc) when that is blank
// (opens ATdanwei1 when it is closed).
QString printHeading();

// The report form named by `spec.form`, built from `spec` the first time it is asked for.
TFdyList *form(const ListReportSpec &spec);
// Builds every list report form (start-up).
void createForms();

// Points the report's form at `ds` with the list's status-bar panel texts and grouping, and
// returns the form. The list's own guards (open, not empty) come before.
TFdyList *prepare(const ListReportSpec &spec, Dataset *ds, const QStringList &panels,
                  const ListGrouping &grouping = {});
// The list's "打印": prepare, then the modal preview; returns when the preview closes.
void printList(const ListReportSpec &spec, Dataset *ds, const QStringList &panels, QWidget *parent = nullptr,
               const ListGrouping &grouping = {});

// The list reports, one per printing list.
const ListReportSpec &suppliers();          // Fdyghs1
const ListReportSpec &members();            // Fdykh1 (member list, birthday reminder)
const ListReportSpec &goods();              // Fdysp1
const ListReportSpec &gifts();              // Fdyzp1
const ListReportSpec &stockWithoutPrices(); // Fdyzp1 (stock list, "1、不带库存价打印")
const ListReportSpec &stockWithPrices();    // Fdykc1 (stock list, "2、带库存价打印")
const ListReportSpec &purchases();          // Fdycgfx1
const ListReportSpec &otherStockIn();       // Fdycgfx1
const ListReportSpec &otherStockOut();      // Fdycgfx1
const ListReportSpec &salesDetails();       // Fdycgfx1
const ListReportSpec &redemptions();        // Fdydui1
const ListReportSpec &payables();           // Fdyyffx1
const ListReportSpec &receivables();        // Fdyyffx1
const ListReportSpec &supplierPayments();   // Fdyfkfx1
const ListReportSpec &customerReceipts();   // Fdyfkfx1
const ListReportSpec &incomeExpense();      // Fdyszfx1
const ListReportSpec &salesSlips();         // Fdyxsgl1
const ListReportSpec &purchaseStatistics(); // Fdycgtj1
const ListReportSpec &salesStatistics();    // Fdyxstj1
const ListReportSpec &commission();         // Fdyxstj2

// Every report declaration above, for walking them.
QList<const ListReportSpec *> all();

} // namespace ListReports
