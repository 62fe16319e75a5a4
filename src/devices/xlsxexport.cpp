// Spreadsheet export through libxlsxwriter.
#include "devices/xlsxexport.h"

#include "store/clock.h"
#include "store/datamodule.h"
#include "store/dataset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

namespace XlsxExport {

namespace {

// Excel refuses longer cell texts.
constexpr int MaxCellChars = 32767;

QString lxwError(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// Money keeps four decimals; a number column shows no more.
constexpr int MaxDecimals = 4;

// "0", "0.00", "0.0000".
QByteArray numberFormat(int decimals)
{
    return decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
}

// Decimals a value carries: "3.3333" four, "12.5" one, "12" none.
int decimalsOf(Money m)
{
    const QString t = m.toPlain();
    const int dot = int(t.indexOf(QLatin1Char('.')));
    return dot < 0 ? 0 : int(t.size()) - dot - 1;
}

bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return true;
    default:
        return v.typeId() == qMetaTypeId<Money>();
    }
}

} // namespace

double columnWidth(const QString &text)
{
    double w = 2; // the cell's own margins
    for (const QChar c : text)
        w += c.unicode() < 0x2E80 ? 1 : 2;
    return qBound(LXW_DEF_COL_WIDTH, w, 80.0);
}

Progress processEvents()
{
    return [](int, int) {
        QCoreApplication::processEvents();
        return true;
    };
}

QString exportFolder()
{
    // The database sits in the program's folder; tests keep theirs in a temporary one.
    const QString program = DM1 ? DM1->folder() : QCoreApplication::applicationDirPath();
    const QString dir = QDir(program).filePath(QStringLiteral("导出数据"));
    QDir().mkpath(dir);
    return dir;
}

QString exportPath(const QString &what, const QDateTime &when, const QString &folder, const QString &suffix)
{
    QString name = what.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("导出"));
    const QString stem = name + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmm"));
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("%1.%2").arg(stem, suffix));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(suffix));
    return path;
}

QString freshExportPath()
{
    return exportPath(QStringLiteral("导出数据"), Clock::now());
}

QStringList spreadsheetPrograms()
{
    return {QStringLiteral("libreoffice"),
            QStringLiteral("localc"),
            QStringLiteral("soffice"),
            QStringLiteral("gnumeric"),
            QStringLiteral("calligrasheets"),
            QStringLiteral("onlyoffice-desktopeditors"),
            QStringLiteral("wps"),
            QStringLiteral("et")};
}

namespace {
// Whether the desktop has a program for .xlsx files: its association when it can be asked,
// else one of the usual spreadsheet programs on PATH.
bool spreadsheetProgramInstalled()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess p;
        p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit &&
            !p.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    for (const QString &name : spreadsheetPrograms())
        if (!QStandardPaths::findExecutable(name).isEmpty())
            return true;
    return false;
}
} // namespace

Opened openWithDesktop(const QString &path, int waitMs)
{
    // Without a program the desktop would start and fail out of sight; say where the file is.
    if (!spreadsheetProgramInstalled())
        return Opened::NoProgram;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // There the desktop answers from its own file associations.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Opened::Yes : Opened::NotConfirmed;
#else
    // Here the desktop services only start xdg-open and never hear how it ended: with a
    // spreadsheet program but no association for .xlsx it ends with "no method available"
    // and nothing opens. Its exit status tells.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        // No desktop: the spreadsheet program itself is started, but nothing reports back.
        for (const QString &name : spreadsheetPrograms()) {
            if (const QString exe = QStandardPaths::findExecutable(name); !exe.isEmpty()) {
                QProcess::startDetached(exe, {path});
                break;
            }
        }
        return Opened::NotConfirmed;
    }
    auto *opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(xdgOpen, {path});
    if (opener->waitForFinished(waitMs)) {
        const bool ok = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
        delete opener;
        return ok ? Opened::Yes : Opened::NotConfirmed;
    }
    if (opener->state() == QProcess::NotRunning) { // it could not be started at all
        delete opener;
        return Opened::NotConfirmed;
    }
    // Still running (some desktops keep it until the program closes): it is left to finish,
    // and its process object goes with it.
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    return Opened::NotConfirmed;
#endif
}

Result writeXlsx(const QString &path, const QList<Column> &columns, int rowCount, const CellText &cell,
                 const Progress &progress, int progressEvery)
{
    Result r;
    if (path.isEmpty()) {
        r.error = QStringLiteral("no file name");
        return r;
    }
    if (columns.size() > LXW_COL_MAX || rowCount < 0 || qint64(rowCount) + 1 > LXW_ROW_MAX) {
        r.error = QStringLiteral("the grid does not fit on one sheet");
        return r;
    }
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
    format_set_num_format(text, "@");
    // One number format per count of decimals, made before the first row goes out.
    QVector<lxw_format *> numbers(MaxDecimals + 1, nullptr);
    QVector<lxw_format *> formats(columns.size(), text);
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).kind != Kind::Number)
            continue;
        const int d = qBound(0, columns.at(c).decimals, MaxDecimals);
        if (!numbers[d]) {
            numbers[d] = workbook_add_format(wb);
            if (numbers[d])
                format_set_num_format(numbers[d], numberFormat(d).constData());
        }
        formats[c] = numbers[d];
    }

    auto fail = [&](const QString &why, Status status = Status::Failed) {
        // Closing writes a file; an unfinished export leaves nothing behind.
        workbook_close(wb);
        QFile::remove(path);
        r.status = status;
        r.error = why;
        return r;
    };

    if (!ws || !text || formats.contains(nullptr))
        return fail(QStringLiteral("cannot create the worksheet"));

    // Each column ends as wide as its longest text; the widths are set again once known.
    QVector<double> widths(columns.size(), LXW_DEF_COL_WIDTH);
    for (int c = 0; c < columns.size(); ++c) {
        if (!columns.at(c).visible)
            continue;
        const lxw_col_t col = lxw_col_t(c);
        widths[c] = columnWidth(columns.at(c).title);
        lxw_error e = worksheet_set_column(ws, col, col, widths[c], formats.at(c));
        // The title is text also above numbers.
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
                if (value.isEmpty())
                    continue;
                const Column &column = columns.at(c);
                bool isNumber = false;
                const Money m = column.kind == Kind::Number ? Money::parse(value, &isNumber) : Money();
                lxw_error e;
                if (isNumber) {
                    widths[c] = qMax(widths[c], columnWidth(m.toFixed(qBound(0, column.decimals, MaxDecimals))));
                    e = worksheet_write_number(ws, lxw_row_t(row + 1), lxw_col_t(c), m.toDouble(), formats.at(c));
                } else {
                    widths[c] = qMax(widths[c], columnWidth(value));
                    e = worksheet_write_string(ws, lxw_row_t(row + 1), lxw_col_t(c), value.toUtf8().constData(), text);
                }
                if (e != LXW_NO_ERROR)
                    return fail(lxwError(e));
            }
            const int done = row + 1;
            if (progress && (done % progressEvery == 0 || done == rowCount) && !progress(done, rowCount))
                return fail(QStringLiteral("cancelled"), Status::Cancelled);
        }
    } catch (const std::exception &ex) {
        return fail(QString::fromUtf8(ex.what()));
    } catch (...) {
        return fail(QStringLiteral("unexpected error"));
    }

    for (int c = 0; c < columns.size(); ++c) {
        if (!columns.at(c).visible)
            continue;
        const lxw_error e = worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths.at(c), formats.at(c));
        if (e != LXW_NO_ERROR)
            return fail(lxwError(e));
    }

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

namespace {

// Marks the number columns among `columns` and gives each the decimals its values need. A
// column of the dataset's table is a number when the table stores numbers there; a field of
// no table column (a sum, an alias) when every value it holds is one. Identifiers are text
// columns in every table, so they stay text whatever digits they hold.
void numberColumns(Dataset *ds, const QList<DatasetColumn> &fields, const QVector<int> &index, QList<Column> &columns)
{
    Connection &db = ds->connection();
    const QString table = ds->tableName();
    QStringList tableColumns;
    if (!table.isEmpty()) {
        for (const QString &c : db.tableColumns(table))
            tableColumns << c.toLower();
    }
    const int rows = ds->recordCount();
    for (int i = 0; i < fields.size(); ++i) {
        const int col = index.at(i);
        if (col < 0 || !columns.at(i).visible)
            continue;
        bool number = false;
        bool whole = false; // a count, never a fraction
        if (tableColumns.contains(fields.at(i).code.toLower())) {
            const ColumnKind kind = db.columnKind(table, fields.at(i).code);
            number = kind != ColumnKind::Text;
            whole = kind == ColumnKind::Integer;
        } else {
            bool any = false;
            number = true;
            for (int row = 0; row < rows && number; ++row) {
                const QVariant v = ds->valueAt(row, col);
                if (v.isNull())
                    continue;
                any = true;
                number = isNumberValue(v);
            }
            number = number && any;
        }
        if (!number)
            continue;
        int decimals = whole ? 0 : 2;
        for (int row = 0; row < rows && decimals < MaxDecimals && !whole; ++row) {
            bool ok = true;
            const Money m = Money::fromVariant(ds->valueAt(row, col), &ok);
            if (ok)
                decimals = qMax(decimals, decimalsOf(m));
        }
        columns[i].kind = Kind::Number;
        columns[i].decimals = decimals;
    }
}

} // namespace

Result exportDataset(Dataset *ds, const QList<DatasetColumn> &fields, const QString &path, const Progress &progress,
                     int progressEvery)
{
    Result r;
    if (!ds || !ds->active()) {
        r.error = QStringLiteral("the dataset is not open");
        return r;
    }
    QList<Column> columns;
    QVector<int> index;
    for (const DatasetColumn &f : fields) {
        columns << Column{f.title, f.visible};
        index << ds->fieldIndex(f.code);
    }
    const int rows = ds->recordCount();
    try {
        numberColumns(ds, fields, index, columns);
    } catch (const std::exception &ex) {
        r.error = QString::fromUtf8(ex.what());
        return r;
    }

    QPointer<Dataset> guard(ds);
    bool changed = false;
    // Window messages run during the walk; whoever re-queries the dataset meanwhile ends the
    // export instead of letting it read rows that are gone.
    auto cell = [&](int row, int column) -> QString {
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
    if (guard)
        guard->enableControls();
    if (changed) {
        r.status = Status::Failed;
        r.path.clear();
        r.error = QStringLiteral("the dataset changed during the export");
    }
    return r;
}

} // namespace XlsxExport
