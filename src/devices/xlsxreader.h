#pragma once
// Workbook reader: the cell texts and number formats of one worksheet of an .xlsx file.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class XlsxReader
{
public:
    // Reads the named worksheet, or the first one when `sheet` is empty. False (with
    // errorString()) when the file is missing, is no workbook or lacks the sheet.
    bool open(const QString &path, const QString &sheet = QString());
    QString errorString() const { return m_error; }

    QStringList sheetNames() const { return m_sheetNames; }
    QString sheetName() const { return m_sheet; }

    // Rows and columns count from 1, as the spreadsheet numbers them (column A is 1).
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    bool hasCell(int row, int col) const { return m_cells.contains(key(row, col)); }
    // The cell's value as text: shared and inline strings, numbers as stored; "" when empty.
    QString text(int row, int col) const { return m_cells.value(key(row, col)).text; }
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
    };
    static qint64 key(int row, int col) { return (qint64(row) << 20) | col; }
    QString formatOfStyle(int style) const;
    bool readStyles(const QByteArray &xml);
    bool readSheet(const QByteArray &xml);

    QString m_error;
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
