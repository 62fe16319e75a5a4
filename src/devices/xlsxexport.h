#pragma once
// Spreadsheet export: writes a grid's titles and values into an .xlsx workbook: codes and other
// text in the text format so that they keep their leading zeros, money, quantities, prices
// and points as numbers that a spreadsheet sums.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

namespace XlsxExport {

// How a column's values go into the sheet.
enum class Kind {
    Text,   // text in the "@" format: codes, barcodes, card, phone and slip numbers, names
    Number, // numbers shown with the column's decimals ("0.00"), which a spreadsheet sums
};

// One grid column in grid order. A hidden column leaves its sheet column empty.
struct Column
{
    QString title;
    bool visible = true;
    Kind kind = Kind::Text;
    int decimals = 2; // of a number column, 0..4
};

// A grid column bound to a dataset column code; whether it is a number column is the
// dataset's to say (see exportDataset).
struct DatasetColumn
{
    QString code;
    QString title;
    bool visible = true;
};

enum class Status { Done, Failed, Cancelled };

struct Result
{
    Status status = Status::Failed;
    QString path;  // the written workbook (only when Done)
    QString error; // why it failed, for a developer; the screen shows its own text
    bool ok() const { return status == Status::Done; }
};

// Width in the spreadsheet's character units that shows `text` whole (CJK characters count
// twice), within the bounds a sheet allows.
double columnWidth(const QString &text);

// Value of a grid cell: (row from 0, grid column from 0).
using CellText = std::function<QString(int row, int column)>;
// Called after every `progressEvery` rows and after the last one with the rows written so
// far; returning false cancels the export (the partial file is removed).
using Progress = std::function<bool(int rowsDone, int rowCount)>;

// How often the progress callback runs unless a caller says otherwise.
inline constexpr int DefaultProgressEvery = 50;

// A progress callback that lets pending window messages run and never cancels.
Progress processEvents();

// The folder exports go to: "导出数据" in the program's folder, where a shop owner finds
// them again; created when missing.
QString exportFolder();
// A not yet existing file in `folder` whose name says what and when:
// "商品资料_20261212_1030.xlsx", then "商品资料_20261212_1030_2.xlsx" and so on (`suffix`
// gives the extension). Characters a file name cannot hold are replaced.
QString exportPath(const QString &what, const QDateTime &when, const QString &folder = exportFolder(),
                   const QString &suffix = QStringLiteral("xlsx"));
// A fresh file in the export folder named "导出数据" and the current time.
QString freshExportPath();

// What became of opening a written workbook.
enum class Opened {
    Yes,          // the desktop's opener reported success
    NoProgram,    // no program on this computer opens spreadsheets
    NotConfirmed, // the opener failed, or did not report in time
};

// Opens a written workbook with the desktop's spreadsheet program and says whether it surely
// did: on Linux from the exit status of xdg-open (waiting at most `waitMs`), elsewhere from the
// desktop's own answer. Whatever it says, the caller tells the operator where the file is.
Opened openWithDesktop(const QString &path, int waitMs = 5000);
// The programs looked for when the desktop's associations cannot be asked.
QStringList spreadsheetPrograms();

// Writes the workbook to `path`: row 1 the titles of the visible columns (as text), from row
// 2 the values trimmed of leading and trailing blanks, each column wide enough for its
// longest value. A text column's cells are text in the format "@"; a number column's are
// numbers in the format of its decimals ("0.00"), except a value that reads as no number,
// which goes in as text.
Result writeXlsx(const QString &path, const QList<Column> &columns, int rowCount, const CellText &cell,
                 const Progress &progress = {}, int progressEvery = DefaultProgressEvery);

// The same into freshExportPath().
Result exportGrid(const QList<Column> &columns, int rowCount, const CellText &cell, const Progress &progress = {},
                  int progressEvery = DefaultProgressEvery);

// Walks the dataset's rows in their shown order (controls suspended meanwhile, resumed also
// on failure) and writes the fields as the grid shows them. A field that its table stores as
// a number (a column the dataset's table marks numeric; a field of no table column by the
// values it holds) is a number column with two decimals, or as many as its values carry, up
// to four (a unit cost of 3.3333 shows whole); every other field is text. By default pending window
// messages run between batches of rows. An empty `path` means freshExportPath(). The export
// fails when the dataset is closed or re-queried while it runs.
Result exportDataset(Dataset *ds, const QList<DatasetColumn> &fields, const QString &path = QString(),
                     const Progress &progress = processEvents(), int progressEvery = DefaultProgressEvery);

} // namespace XlsxExport
