#pragma once
// Spreadsheet export: writes a grid's titles and values into an .xlsx workbook, every
// exported column in the text format so that codes keep their leading zeros.

#include <QList>
#include <QString>
#include <functional>

class Dataset;

namespace XlsxExport {

// One grid column in grid order. A hidden column leaves its sheet column empty.
struct Column
{
    QString title;
    bool visible = true;
};

// A grid column bound to a dataset column code.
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

// Value of a grid cell: (row from 0, grid column from 0).
using CellText = std::function<QString(int row, int column)>;
// Called after every `progressEvery` rows and after the last one with the rows written so
// far; returning false cancels the export (the partial file is removed).
using Progress = std::function<bool(int rowsDone, int rowCount)>;

// How often the progress callback runs unless a caller says otherwise.
inline constexpr int DefaultProgressEvery = 50;

// A progress callback that lets pending window messages run and never cancels.
Progress processEvents();

// A fresh, not yet existing file name in the export folder under the temporary location.
QString freshExportPath();

// Writes the workbook to `path`: row 1 the titles of the visible columns, from row 2 the
// values trimmed of leading and trailing blanks, all as text in columns formatted "@".
Result writeXlsx(const QString &path, const QList<Column> &columns, int rowCount, const CellText &cell,
                 const Progress &progress = {}, int progressEvery = DefaultProgressEvery);

// The same into freshExportPath().
Result exportGrid(const QList<Column> &columns, int rowCount, const CellText &cell, const Progress &progress = {},
                  int progressEvery = DefaultProgressEvery);

// Walks the dataset's rows in their shown order (controls suspended meanwhile, resumed also
// on failure) and writes the fields as the grid shows them; by default pending window
// messages run between batches of rows. An empty `path` means freshExportPath(). The export
// fails when the dataset is closed or re-queried while it runs.
Result exportDataset(Dataset *ds, const QList<DatasetColumn> &fields, const QString &path = QString(),
                     const Progress &progress = processEvents(), int progressEvery = DefaultProgressEvery);

} // namespace XlsxExport
