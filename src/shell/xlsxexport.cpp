// Spreadsheet export through libxlsxwriter.
#include "xlsxexport.h"

#include "dataset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <xlsxwriter.h>

namespace XlsxExport {

namespace {

// Excel refuses longer cell texts.
constexpr int MaxCellChars = 32767;

QString lxwError(lxw_error e)
{
    // Turns a libxlsxwriter error code into its message text.
    return QString::fromUtf8(lxw_strerror(e));
}

// Column width in character units: Chinese titles take two units a character.
double widthFor(const QString &title)
{
    // Starts with 2 units of margin. A character below U+2E80 counts 1 and any from there up
    // counts 2. Example: a two-character Chinese title gives 2+2+2 = 6; the result is raised to
    // LXW_DEF_COL_WIDTH when smaller and capped at 60.
    double w = 2;
    for (const QChar c : title)
        w += c.unicode() < 0x2E80 ? 1 : 2;
    return qBound(LXW_DEF_COL_WIDTH, w, 60.0);
}

} // namespace

Progress processEvents()
{
    return [](int, int) {
        QCoreApplication::processEvents();
        // Always true, so it never cancels.
        return true;
    };
}

QString freshExportPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Falls back to QDir::tempPath when the standard temporary location is unknown.
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString dir = QDir(base).filePath(QStringLiteral("kestrelo-export"));
    QDir().mkpath(dir);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QDir(dir).filePath(QStringLiteral("export-%1.xlsx").arg(stamp));
    // The stamp has one-second resolution, so a second export in the same second gets "-2", then
    // "-3", until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("export-%1-%2.xlsx").arg(stamp).arg(n));
    return path;
}

Result writeXlsx(const QString &path, const QList<Column> &columns, int rowCount, const CellText &cell,
                 const Progress &progress, int progressEvery)
{
    Result r;
    if (path.isEmpty()) {
        r.error = QStringLiteral("no file name");
        return r;
    }
    // The titles take one extra row, so rowCount + 1 must fit. The sum is taken in qint64 so that
    // a rowCount near the int limit cannot overflow.
    if (columns.size() > LXW_COL_MAX || rowCount < 0 || qint64(rowCount) + 1 > LXW_ROW_MAX) {
        r.error = QStringLiteral("the grid does not fit on one sheet");
        return r;
    }
    // A progressEvery of zero would make done % progressEvery below divide by zero.
    if (progressEvery < 1)
        progressEvery = 1;

    // Constant memory: rows go to disk as they are written, so a long list needs no more
    // memory than a short one. Rows are written strictly in order, as that mode requires.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        r.error = QStringLiteral("cannot create the workbook");
        return r;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *text = workbook_add_format(wb);
    // "@" is the text number format, used for every title and cell written.
    format_set_num_format(text, "@");

    // Every failure after the workbook exists comes here, so the workbook is closed and its
    // partial file removed; r is returned with the status and reason set.
    auto fail = [&](const QString &why, Status status = Status::Failed) {
        // Closing writes a file; an unfinished export leaves nothing behind.
        workbook_close(wb);
        QFile::remove(path);
        r.status = status;
        r.error = why;
        return r;
    };

    if (!ws || !text)
        return fail(QStringLiteral("cannot create the worksheet"));

    for (int c = 0; c < columns.size(); ++c) {
        // A hidden column gets no width, format or title, but keeps its position, so grid column c
        // is always sheet column c.
        if (!columns.at(c).visible)
            continue;
        const lxw_col_t col = lxw_col_t(c);
        lxw_error e = worksheet_set_column(ws, col, col, widthFor(columns.at(c).title), text);
        if (e == LXW_NO_ERROR)
            e = worksheet_write_string(ws, 0, col, columns.at(c).title.left(MaxCellChars).toUtf8().constData(), text);
        if (e != LXW_NO_ERROR)
            return fail(lxwError(e));
    }

    // A value getter or a progress callback that throws ends the export like any failure.
    try {
        for (int row = 0; row < rowCount; ++row) {
            for (int c = 0; c < columns.size(); ++c) {
                if (!columns.at(c).visible)
                    continue;
                const QString value = cell(row, c).trimmed().left(MaxCellChars);
                // A blank cell is skipped, not written, leaving the sheet cell empty.
                if (value.isEmpty())
                    continue;
                const lxw_error e =
                    worksheet_write_string(ws, lxw_row_t(row + 1), lxw_col_t(c), value.toUtf8().constData(), text);
                if (e != LXW_NO_ERROR)
                    return fail(lxwError(e));
            }
            const int done = row + 1;
            // Runs every progressEvery rows and after the last. Example: 120 rows every 50 calls
            // it at 50, 100 and 120.
            if (progress && (done % progressEvery == 0 || done == rowCount) && !progress(done, rowCount))
                return fail(QStringLiteral("cancelled"), Status::Cancelled);
        }
    } catch (const std::exception &ex) {
        return fail(QString::fromUtf8(ex.what()));
    } catch (...) {
        return fail(QStringLiteral("unexpected error"));
    }

    // Closing is where the file is written; a failure here also removes whatever it left.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(path);
        r.error = lxwError(e);
        return r;
    }
    r.status = Status::Done;
    r.path = path;
    return r;
}

Result exportGrid(const QList<Column> &columns, int rowCount, const CellText &cell, const Progress &progress,
                  int progressEvery)
{
    return writeXlsx(freshExportPath(), columns, rowCount, cell, progress, progressEvery);
}

Result exportDataset(Dataset *ds, const QList<DatasetColumn> &fields, const QString &path, const Progress &progress,
                     int progressEvery)
{
    Result r;
    // Fails before touching anything when the dataset is null or not open.
    if (!ds || !ds->active()) {
        r.error = QStringLiteral("the dataset is not open");
        return r;
    }
    QList<Column> columns;
    QVector<int> index;
    for (const DatasetColumn &f : fields) {
        columns << Column{f.title, f.visible};
        // A code whose index is negative exports as an empty column.
        index << ds->fieldIndex(f.code);
    }

    // Becomes null if the dataset is deleted while window messages run during the export.
    QPointer<Dataset> guard(ds);
    const int rows = ds->recordCount();
    bool changed = false;
    // Window messages run during the walk; whoever re-queries the dataset meanwhile ends the
    // export instead of letting it read rows that are gone.
    auto cell = [&](int row, int column) -> QString {
        // Once any check fails, changed stays set and every later cell is empty. step then cancels
        // at its next call, which comes at the latest after the last row, so writeXlsx removes the
        // file.
        if (changed || !guard || !guard->active() || guard->recordCount() != rows) {
            changed = true;
            return QString();
        }
        const int col = index.at(column);
        return col < 0 ? QString() : Dataset::displayText(guard->valueAt(row, col));
    };
    auto step = [&](int done, int total) {
        if (changed)
            return false;
        return progress ? progress(done, total) : true;
    };

    ds->disableControls();
    r = writeXlsx(path.isEmpty() ? freshExportPath() : path, columns, rows, cell, step, progressEvery);
    // Enabled again only if the dataset still exists.
    if (guard)
        guard->enableControls();
    // Turns the Cancelled result of that stop into a failure with no path, telling it apart from a
    // cancel by the caller's own progress.
    if (changed) {
        r.status = Status::Failed;
        r.path.clear();
        r.error = QStringLiteral("the dataset changed during the export");
    }
    return r;
}

} // namespace XlsxExport
