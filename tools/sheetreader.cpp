// kestrelo-sheet: prints the cells of one worksheet of an .xls or .xlsx file under the given
// headings, one line of JSON per row.
//
//   kestrelo-sheet FILE SHEET HEADING...
//
// The program starts this for every import, so that a damaged workbook can only bring down
// this small process and never the shop's open windows. Output on success (exit 0):
//   {"sheet":"Sheet1","rows":R,"columns":[C,...]}
//   [row,cell,...]
//   ...
// R is the sheet's last used row (0 when it is empty), C the column (from 1) whose row-1 cell
// reads the heading, null when none does; then, when every heading was found, one line per
// row below the headings that holds something under them, in row order: its row number and
// its cells in heading order, a cell null (blank), a number or a string. Only those columns
// and rows are read out, and the output stops at SheetOutputLimit, so a sheet that claims a
// million rows or holds a few cells far apart costs no more than its data.
// On failure a reason goes to stderr; the exit code is 2 when the file is too large or
// damaged, 3 when it is a readable workbook without that sheet or with a password.
#include "devices/xlsxreader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <cmath>
#include <cstdio>
#include <freexl.h>
#include <optional>

namespace {

// .xls sheets larger than this are no shop's lists: the library reads every cell of them.
constexpr unsigned int MaxRows = 200000;
constexpr unsigned int MaxColumns = 256;

enum Exit { Damaged = 2, Unusable = 3 };

[[noreturn]] void fail(const QString &why, int code = Damaged)
{
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(code);
}

[[noreturn]] void tooLarge()
{
    fail(QStringLiteral("the sheet holds more than %1 bytes under the headings").arg(SheetOutputLimit));
}

// Writes the lines and keeps count, stopping the program at the limit.
class Output
{
public:
    void line(const QJsonValue &v)
    {
        QByteArray text = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                      : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        text += '\n';
        m_written += text.size();
        if (m_written > SheetOutputLimit)
            tooLarge();
        if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) != size_t(text.size()))
            std::_Exit(Damaged);
    }
    void header(const QString &sheet, int rows, const QList<int> &columns)
    {
        QJsonArray cols;
        for (const int c : columns)
            cols.append(c > 0 ? QJsonValue(c) : QJsonValue(QJsonValue::Null));
        line(QJsonObject{
            {QStringLiteral("sheet"), sheet}, {QStringLiteral("rows"), rows}, {QStringLiteral("columns"), cols}});
    }

private:
    qint64 m_written = 0;
};

QJsonValue numberCell(double d)
{
    // JSON has no NaN or infinity; the importer refuses such text in a number column.
    if (!std::isfinite(d))
        return QStringLiteral("NaN");
    return d;
}

// The first column (from 1) of row 1 whose text is the heading; 0 when none is.
template <typename TextAt> QList<int> findColumns(const QStringList &headings, int columns, TextAt textAt)
{
    QList<int> out;
    for (const QString &h : headings) {
        int found = 0;
        for (int c = 1; c <= columns && !found; ++c) {
            const std::optional<QString> t = textAt(c);
            if (t && *t == h)
                found = c;
        }
        out << found;
    }
    return out;
}

void readXls(const QString &path, const QString &sheet, const QStringList &headings, Output &out)
{
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
        fail(QStringLiteral("cannot open the workbook"));
    unsigned int pw = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &pw) == FREEXL_OK && pw == FREEXL_BIFF_OBFUSCATED)
        fail(QStringLiteral("the workbook is password protected"), Unusable);
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        fail(QStringLiteral("cannot read the sheets"));
    int found = -1;
    for (unsigned int i = 0; i < count && i <= 0xFFFF && found < 0; ++i) {
        const char *s = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &s) == FREEXL_OK && s &&
            QString::fromUtf8(s) == sheet)
            found = int(i);
    }
    if (found < 0)
        fail(QStringLiteral("no sheet %1").arg(sheet), Unusable);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        fail(QStringLiteral("cannot read sheet %1").arg(sheet));
    if (rows > MaxRows || cols > MaxColumns)
        fail(QStringLiteral("sheet too large: %1 x %2").arg(rows).arg(cols));

    auto cellAt = [h](unsigned int r, unsigned short c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
            fail(QStringLiteral("cannot read row %1 column %2").arg(r + 1).arg(c + 1));
        switch (v.type) {
        case FREEXL_CELL_INT:
            return QJsonValue(double(v.value.int_value));
        case FREEXL_CELL_DOUBLE:
            return numberCell(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            // Dates come as "yyyy-mm-dd" text, as the date columns store them.
            return QJsonValue(v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString());
        default:
            return QJsonValue(QJsonValue::Null);
        }
    };
    const QList<int> columns = findColumns(headings, cols, [&](int c) -> std::optional<QString> {
        if (rows == 0)
            return std::nullopt;
        const QJsonValue v = cellAt(0, static_cast<unsigned short>(c - 1));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    });
    out.header(sheet, int(rows), columns);
    for (unsigned int r = 1; r < rows && !columns.contains(0); ++r) {
        QJsonArray line{int(r + 1)};
        bool any = false;
        for (const int c : columns) {
            line.append(cellAt(r, static_cast<unsigned short>(c - 1)));
            any = any || !line.last().isNull();
        }
        if (any)
            out.line(line);
    }
    freexl_close(h);
}

void readXlsx(const QString &path, const QString &sheet, const QStringList &headings, Output &out)
{
    // Row 1 is kept whole to find the headings; below it, only the cells under a heading
    // found so far. A sheet writes its rows in order, so row 1 comes first; cells a sheet
    // stores before its row 1 are kept until the headings are known.
    QMap<int, QString> headingRow;
    QMap<int, QMap<int, QString>> rows;
    QSet<int> wanted;
    bool headingSeen = false;
    qint64 kept = 0;
    XlsxReader x;
    x.setTextLimit(SheetOutputLimit);
    const bool ok = x.scan(path, sheet, [&](int row, int col, const QString &text) {
        if (row == 1) {
            headingSeen = true;
            headingRow.insert(col, text);
            if (headings.contains(text))
                wanted.insert(col);
        } else if (!headingSeen || wanted.contains(col)) {
            rows[row].insert(col, text);
        } else {
            return true;
        }
        // What is kept is about what will be printed: past the limit it could not be.
        kept += 8 + text.size();
        if (kept > SheetOutputLimit) {
            x.setError(QStringLiteral("the sheet holds more than %1 bytes under the headings").arg(SheetOutputLimit),
                       true);
            return false;
        }
        return true;
    });
    if (!ok) {
        const bool noSheet = !x.tooLarge() && !x.sheetNames().isEmpty() && x.sheetName().isEmpty();
        fail(x.errorString(), noSheet ? Unusable : Damaged);
    }
    const int lastColumn = headingRow.isEmpty() ? 0 : headingRow.lastKey();
    const QList<int> columns = findColumns(headings, lastColumn, [&](int c) -> std::optional<QString> {
        auto it = headingRow.constFind(c);
        return it == headingRow.constEnd() ? std::nullopt : std::optional<QString>(it.value());
    });
    out.header(sheet, x.rowCount(), columns);
    if (columns.contains(0))
        return;
    for (auto r = rows.constBegin(); r != rows.constEnd(); ++r) {
        QJsonArray line{r.key()};
        bool any = false;
        for (const int c : columns) {
            auto cell = r.value().constFind(c);
            line.append(cell == r.value().constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(cell.value()));
            any = any || cell != r.value().constEnd();
        }
        if (any)
            out.line(line);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        fail(QStringLiteral("usage: kestrelo-sheet FILE SHEET HEADING..."), Unusable);
    const QString path = QFile::decodeName(argv[1]);
    const QString sheet = QString::fromUtf8(argv[2]);
    QStringList headings;
    for (int i = 3; i < argc; ++i)
        headings << QString::fromUtf8(argv[i]);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open %1").arg(path));
    const QByteArray magic = f.read(8);
    f.close();
    Output out;
    if (magic.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        readXls(path, sheet, headings, out);
    else if (magic.startsWith("PK\x03\x04"))
        readXlsx(path, sheet, headings, out);
    else
        fail(QStringLiteral("not a workbook"));
    if (std::fflush(stdout) != 0)
        return Damaged;
    return 0;
}
