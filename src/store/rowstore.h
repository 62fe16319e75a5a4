#pragma once
// Row store: the rows of an opened dataset kept column by column in typed arrays (numbers as
// 64-bit integers or doubles, texts in one character buffer per column), so a big list costs
// a few bytes per cell instead of a variant, and gives its memory back when cleared.

#include <QString>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

class RowStore
{
public:
    RowStore() = default;
    RowStore(RowStore &&) noexcept = default;
    RowStore &operator=(RowStore &&) noexcept = default;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Starts an empty store with these columns.
    void reset(const QStringList &columns);
    // Drops every row and column and frees the arrays.
    void clear();
    // Drops every row and column; a small store keeps its arrays for the next filling.
    void truncate();
    static constexpr qint64 kKeepBytes = 64 * 1024;

    const QStringList &columns() const { return m_names; }
    int columnIndex(const QString &code) const; // case-insensitive, -1 when absent
    int columnCount() const { return int(m_names.size()); }
    int size() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    // Bytes held by the arrays (capacity, not just use).
    qint64 bytes() const;

    // A cell as the grids and fields read it: qlonglong, double, QString, QByteArray, or an
    // invalid variant for no value.
    QVariant value(int row, int col) const;
    bool isNull(int row, int col) const;
    void setValue(int row, int col, const QVariant &v);
    // Appends a row of no values; returns its index.
    int appendRow();

    // Orders two rows by a column: no value first, then numbers (compared at four decimals),
    // then texts without regard to case.
    int compare(int col, int a, int b) const;

    // Filling from a statement, cell by cell, left to right; endRow() after each row's last
    // cell, finish() after the last row.
    void addNull(int col);
    void addInteger(int col, qint64 v);
    void addDouble(int col, double v);
    void addText(int col, const char16_t *s, qsizetype len);
    // Text as the engine stores it (UTF-8), decoded straight into the column's buffer.
    void addUtf8(int col, const char *s, qsizetype bytes);
    void addOther(int col, const QVariant &v);
    void endRow() { ++m_rows; }
    void finish();

private:
    enum class Kind : quint8 { Empty, Integer, Double, Text, Variant };
    struct TextRef
    {
        quint32 offset;
        quint32 length;
    };
    struct Column
    {
        Kind kind = Kind::Empty;
        int filled = 0;         // cells present (rows loaded so far, for this column)
        std::vector<bool> null; // per row, once the kind is known
        std::vector<qint64> ints;
        std::vector<double> doubles;
        std::vector<TextRef> texts;
        std::vector<char16_t> chars;
        std::vector<QVariant> variants;
    };
    void settle(Column &c, Kind kind);
    void toVariants(Column &c);
    QVariant cell(const Column &c, int row) const;
    void storeText(Column &c, int row, QStringView s);

    QStringList m_names;
    // Positions of the columns by name, built at the first lookup, for the names m_indexed.
    mutable QHash<QString, int> m_index;
    mutable QStringList m_indexed;
    std::vector<Column> m_cols;
    int m_rows = 0;
};

// Hands the memory the allocator keeps after big blocks were freed back to the system.
void giveMemoryBack();
