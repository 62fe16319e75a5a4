#pragma once
// Spreadsheet import rules: the rows of worksheet "Sheet1" of an .xls or .xlsx workbook added to
// the goods, supplier, member or gift table in one all-or-nothing step.

#include "store/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Dataset;

namespace XlsImport {

// One sheet heading and the table column it fills, with what its cells must hold.
struct Heading
{
    // How a date column writes its dates.
    enum class Date {
        None,
        Compact, // 19810205, as the birthday is kept
        Dashed,  // 2026-01-02
    };
    QString text;   // the heading in row 1, matched exactly
    QString column; // table column code
    bool number = false;
    bool required = false; // a row without it is refused
    Date date = Date::None;
    int maxLength = 0; // characters at most; 0: any
};

// The modes a list window opens the import with: "sp", "ghs", "kh", "zp".
QStringList modes();
bool isMode(const QString &mode);
// The table a mode fills (the mode's own code).
QString tableOf(const QString &mode);
// Headings in the template's order; empty for an unknown mode.
QList<Heading> headingsOf(const QString &mode);
// "导入商品资料" ... as the opener titles the dialog.
QString titleOf(const QString &mode);
// "商品资料.xls" ...
QString templateFileName(const QString &mode);
// The folder beside the program that holds the templates.
QString templateFolderName();
// The template of a mode in the program's folder.
QString templatePath(const QString &programFolder, const QString &mode);
// The shared dataset the mode's list window shows (AQsp1, AQghs1, AQkh1, AQzp1).
Dataset *listDatasetOf(const QString &mode);

// A row whose cell under the first heading begins with this is the template's example, shown
// to the operator and passed over by the import: "【示例】".
QString exampleMark();

struct Result
{
    bool ok = false;
    QString error; // what went wrong, for a developer; the operator sees the dialog's message
    // What the operator is told under "批量导入失败!": the row as the spreadsheet numbers it,
    // the column and what was expected ("第7行“销售单价”：“三块五”不是有效的数值"), or why
    // the file could not be read; empty when there is nothing to point at.
    QString detail;
    int inserted = 0;
    int skipped = 0; // suppliers and members already there, or without a name or card
    int count = 0;   // rows in the list dataset after it was reopened
    Money sumSl;     // gifts: total quantity of the reopened list
    Money sumJe;     // gifts: total amount of the reopened list
};

// Told, while the sheet is being read, how many rows have come so far; long reads call it
// every tenth of a second or so, so that a window can repaint and show the count.
using Progress = std::function<void(int rowsRead)>;

// Why an import failed when the workbook holds more than an import reads, or cannot be read.
QString tooLargeOrDamaged();

// Reads worksheet "Sheet1" of `sourcePath` and inserts its rows into the mode's table in one
// transaction: every row or none. Empty rows and the template's example row (exampleMark())
// are passed over; suppliers whose name and members whose card is already in the table (or
// earlier in the same sheet) are skipped. Text cells go in as they stand, an empty cell as
// empty text (text columns) or no value (number columns); nothing is derived or defaulted,
// but a date given in a date column's other form is kept in the column's own (a birthday
// 1981-02-05 as 19810205). A missing or damaged file, another sheet name, a missing heading,
// a number column holding text that is no number or a number out of range, a blank goods
// or gift name, a date that is none, or a text longer than its column takes fails, names
// the row and the column in `detail`, and adds nothing; so does a file too large or damaged
// to read (error tooLargeOrDamaged()),
// which is found out without reading more than the import's columns hold. Afterwards,
// either way, the mode's list dataset is reopened on all rows of its table; for gifts its
// quantities and amounts are summed.
Result importSheet(const QString &mode, const QString &sourcePath, const Progress &progress = {});

} // namespace XlsImport

Q_DECLARE_METATYPE(XlsImport::Result)
