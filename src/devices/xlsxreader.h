#pragma once
// Workbook reader: the cell texts and number formats of one worksheet of an .xlsx file.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// The most text of one sheet the workbook reader program hands to the import: enough for any
// shop's list, small enough that a hostile file cannot flood the program.
constexpr qint64 SheetOutputLimit = 8LL * 1024 * 1024;

class XlsxReader
{
public:
    // Reads the named worksheet, or the first one when `sheet` is empty. False (with
    // errorString()) when the file is missing, is no workbook or lacks the sheet.
    bool open(const QString &path, const QString &sheet = QString());
    QString errorString() const { return m_error; }
    // The last open() or scan() failed because the workbook holds more than a limit allows.
    bool tooLarge() const { return m_tooLarge; }

    // Calls `visit` for every cell of the named worksheet (the first when `sheet` is empty) in
    // the order the sheet stores them, keeping none: memory does not grow with the sheet.
    // `visit` returns false to stop; scan() then fails with the error it was given by
    // setError(). Cell texts as text() gives them; no formats or widths are read.
    using CellVisitor = std::function<bool(int row, int col, const QString &text)>;
    bool scan(const QString &path, const QString &sheet, const CellVisitor &visit);
    // Refuses (tooLarge()) a workbook whose shared strings hold more characters than this.
    void setTextLimit(qint64 chars) { m_textLimit = chars; }
    void setError(const QString &error, bool tooLarge)
    {
        m_error = error;
        m_tooLarge = tooLarge;
    }

    QStringList sheetNames() const { return m_sheetNames; }
    QString sheetName() const { return m_sheet; }

    // Rows and columns count from 1, as the spreadsheet numbers them (column A is 1).
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool hasCell(int row, int col) const { return m_cells.contains(key(row, col)); }
    // The cell's value as text: shared and inline strings, numbers as stored; "" when empty.
    QString text(int row, int col) const { return m_cells.value(key(row, col)).text; }
    // Whether the cell holds a number (not text, a truth value or an error).
    bool isNumber(int row, int col) const { return m_cells.value(key(row, col)).number; }
    // Number format code of the cell's own style, "General" when it has none.
    QString cellFormat(int row, int col) const;
    // Number format code of the column's style, "General" when the column has none.
    QString columnFormat(int col) const;
    // Width of the column in character units as the sheet sets it; 0 when it sets none.
    double columnWidth(int col) const { return m_colWidths.value(col); }

    // "A" -> 1, "AB" -> 28; 0 when not letters.
    static int columnNumber(const QString &letters);
    static QString columnLetters(int col);

private:
    struct Cell
    {
        QString text;
        int style = 0;
        bool number = false;
    };
    static qint64 key(int row, int col) { return (qint64(row) << 20) | col; }
    using CellSink = std::function<bool(int row, int col, Cell &&cell)>;
    QString formatOfStyle(int style) const;
    bool readWorkbook(const QString &path, const QString &sheet, bool withStyles, const CellSink &sink);
    bool readStyles(const QByteArray &xml);
    bool readSheet(QIODevice *xml, bool withColumns, const CellSink &sink);

    QString m_error;
    bool m_tooLarge = false;
    qint64 m_textLimit = -1;
    QStringList m_sheetNames;
    QString m_sheet;
    QStringList m_shared;
    QHash<int, QString> m_numFmts; // custom format id -> code
    QList<int> m_xfFormats;        // cell style index -> format id
    QMap<int, int> m_colStyles;    // column -> style index
    QMap<int, double> m_colWidths; // column -> width
    QHash<qint64, Cell> m_cells;
    int m_rows = 0;
    int m_cols = 0;
};
