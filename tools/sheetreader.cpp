// kestrelo-sheet: prints the cells of one worksheet of an .xls or .xlsx file as JSON.
//
//   kestrelo-sheet FILE SHEET
//
// The program starts this for every import, so that a damaged workbook can only bring down
// this small process and never the shop's open windows. Output on success (exit 0):
//   {"sheet":"Sheet1","rows":[[cell,...],...]}
// where a cell is null (blank), a number or a string. On failure a reason goes to stderr
// and the exit code is 2.
#include "devices/xlsxreader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <cstdio>
#include <freexl.h>

namespace {

// Sheets larger than this are no shop's lists; refusing them bounds the output.
constexpr unsigned int MaxRows = 200000;
constexpr unsigned int MaxColumns = 256;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(2);
}

QJsonValue numberCell(double d)
{
    // JSON has no NaN or infinity; the importer refuses such text in a number column.
    if (!std::isfinite(d))
        return QStringLiteral("NaN");
    return d;
}

QJsonArray readXls(const QString &path, const QString &sheet)
{
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
        fail(QStringLiteral("cannot open the workbook"));
    unsigned int pw = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &pw) == FREEXL_OK && pw == FREEXL_BIFF_OBFUSCATED)
        fail(QStringLiteral("the workbook is password protected"));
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
        fail(QStringLiteral("no sheet %1").arg(sheet));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(found)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        fail(QStringLiteral("cannot read sheet %1").arg(sheet));
    if (rows > MaxRows || cols > MaxColumns)
        fail(QStringLiteral("sheet too large: %1 x %2").arg(rows).arg(cols));
    QJsonArray out;
    for (unsigned int r = 0; r < rows; ++r) {
        QJsonArray row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                fail(QStringLiteral("cannot read row %1 column %2").arg(r + 1).arg(c + 1));
            switch (v.type) {
            case FREEXL_CELL_INT:
                row.append(double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                row.append(numberCell(v.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // Dates come as "yyyy-mm-dd" text, as the date columns store them.
                row.append(v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString());
                break;
            default:
                row.append(QJsonValue::Null);
                break;
            }
        }
        out.append(row);
    }
    freexl_close(h);
    return out;
}

QJsonArray readXlsx(const QString &path, const QString &sheet)
{
    XlsxReader x;
    if (!x.open(path, sheet))
        fail(x.errorString());
    if (x.rowCount() > int(MaxRows) || x.columnCount() > int(MaxColumns))
        fail(QStringLiteral("sheet too large: %1 x %2").arg(x.rowCount()).arg(x.columnCount()));
    QJsonArray out;
    for (int r = 1; r <= x.rowCount(); ++r) {
        QJsonArray row;
        for (int c = 1; c <= x.columnCount(); ++c) {
            if (x.hasCell(r, c))
                row.append(x.text(r, c));
            else
                row.append(QJsonValue::Null);
        }
        out.append(row);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        fail(QStringLiteral("usage: kestrelo-sheet FILE SHEET"));
    const QString path = QFile::decodeName(argv[1]);
    const QString sheet = QString::fromUtf8(argv[2]);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open %1").arg(path));
    const QByteArray magic = f.read(8);
    f.close();
    QJsonArray rows;
    if (magic.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        rows = readXls(path, sheet);
    else if (magic.startsWith("PK\x03\x04"))
        rows = readXlsx(path, sheet);
    else
        fail(QStringLiteral("not a workbook"));
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("sheet"), sheet}, {QStringLiteral("rows"), rows}})
                                .toJson(QJsonDocument::Compact);
    if (std::fwrite(json.constData(), 1, size_t(json.size()), stdout) != size_t(json.size()) ||
        std::fflush(stdout) != 0)
        return 2;
    return 0;
}
