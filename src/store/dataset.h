#pragma once
// Dataset: a shared, re-queryable snapshot of rows with a cursor, through which screens
// read, append, edit, post and delete rows of one table.

#include "store/connection.h"
#include "store/money.h"

#include <QObject>
#include <QSet>

class Dataset;

// One column of a dataset's current row, read and written as text, Money or integer.
class Field
{
public:
    // column < 0: a table column outside the row set, writable while editing.
    Field(Dataset *ds, int column, const QString &name) : m_ds(ds), m_col(column), m_name(name) {}
    QString name() const;
    bool isNull() const;
    QVariant value() const;
    QString asString() const;
    Money asMoney() const;
    qint64 asInteger() const;
    double asFloat() const;
    void setAsString(const QString &s);
    void setAsMoney(Money m);
    void setAsInteger(qint64 v);
    void setValue(const QVariant &v);
    void clear();

private:
    Dataset *m_ds;
    int m_col;
    QString m_name;
};

class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // `table` is where posted rows go; `defaultSql` is the statement at load.
    Dataset(Connection &c, const QString &name, const QString &table, const QString &defaultSql,
            QObject *parent = nullptr);

    QString name() const { return objectName(); }
    QString tableName() const { return m_table; }
    Connection &connection() const { return m_conn; }

    // Statement lines. Any change closes the dataset. A line may carry values for its
    // placeholders ("where bm=:bm"); values are bound, never spliced into the text.
    void sqlClear();
    void sqlAdd(const QString &line, const Params &params = {});
    void setSql(const QStringList &lines, const Params &params = {});
    QStringList sql() const { return m_sql; }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }
    void setParam(const QString &name, const QVariant &value);
    Params params() const { return m_params; }

    // Opens the statement as a snapshot; reconnects first when the connection is closed.
    void open();
    // The same, telling `progress` the rows read so far every few thousand rows.
    void open(const std::function<void(qint64)> &progress);
    // Opens as open() does but reads only the first rows before returning (a long list shows
    // at once); the rest follow a step at a time while the event loop runs, or at once when
    // anything needs them all: the record count, the last row, a sort, a row added, or a
    // write on the connection.
    void openInSteps();
    // Rows still to be read after openInSteps().
    bool fetching() const { return bool(m_cursor); }
    // Rows read so far (what a view can show while the rest are read).
    int fetchedCount() const { return active() ? int(m_order.size()) : 0; }
    // Reads the rest now.
    void fetchAll();
    void close();
    // After a rule's rolled-back write: drops what the snapshot holds and the table does not
    // (a pending edit too), opens the statement again and puts the cursor back on `row` (the
    // last row when fewer remain). Never throws: the error that rolled back goes on.
    void reread(int row) noexcept;
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // Runs the statement as a command; the dataset stays closed. Returns rows touched.
    int execSql();

    int recordCount() const
    {
        if (m_cursor)
            const_cast<Dataset *>(this)->fetchAll();
        return fetchedCount();
    }
    bool isEmpty() const { return fetchedCount() == 0; } // a list still reading has its first rows
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // The current row as a position in the shown order (0-based), -1 when none.
    int recNo() const { return fetchedCount() ? m_cur : -1; }
    void setRecNo(int row);

    Field fieldByName(const QString &code);
    Field fields(int column);
    bool hasField(const QString &code) const { return m_rows.columnIndex(code) >= 0; }
    int fieldCount() const { return m_rows.columnCount(); }
    QStringList fieldNames() const { return m_rows.columns(); }
    int fieldIndex(const QString &code) const { return m_rows.columnIndex(code); }

    // Reads any row without moving the cursor (row in shown order).
    QVariant valueAt(int row, int column) const;
    QString textAt(int row, const QString &code) const;

    void append();
    void edit();
    void post();
    void cancel();
    void remove(); // deletes the current row at once; the next row becomes current

    // Client-side order of the fetched rows: "bm ASC", "je DESC", or several joined by ",".
    void setSort(const QString &sort);
    QString sort() const { return m_sort; }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Text of a stored value as the grids and AsString show it.
    static QString displayText(const QVariant &v);

    // The windows that show this dataset right now. A window closing its view leaves the
    // dataset open while another window still shows it.
    void addViewer(const QObject *viewer) { m_viewers.insert(viewer); }
    void removeViewer(const QObject *viewer) { m_viewers.remove(viewer); }
    bool hasViewers() const { return !m_viewers.isEmpty(); }

    // A dataset the connection closed on disconnecting opens again, with the same statement,
    // when the connection comes back (open windows show their rows again). Returns whether it
    // did.
    bool reopenAfterReconnect();

signals:
    // Rows were opened, closed, re-ordered, inserted or deleted: views rebuild.
    void reset();
    // One row's values changed.
    void rowChanged(int row);
    // A posted new row goes to the end of the shown order: announced before and after, so
    // views insert one row instead of rebuilding.
    void rowAboutToBeAppended(int row);
    void rowAppended(int row);
    // The cursor moved.
    void currentChanged(int row);
    // Rows read in a step go to the end of the shown order: announced before and after.
    void rowsAboutToBeFetched(int first, int last);
    void rowsFetched(int first, int last);
    // The last rows of an openInSteps() were read.
    void fetchFinished();

private:
    friend class Field;
    QVariant currentValue(int col) const;
    void setBufferValue(int col, const QVariant &v);
    QVariant convertForColumn(const QString &column, const QVariant &v);
    void requireActive() const;
    void requireEditing() const;
    void applySort();
    void moveTo(int pos);
    void notifyReset();
    void onDisconnect();
    QString statementText() const; // the statement lines, or all of the table
    // After the first rows are in: the order, the cursor and the state of an opened dataset.
    void startOpen();
    // Reads up to `rows` more rows, or until `budgetMs` passed when it is positive.
    void fetchStep(int rows, int budgetMs);
    void stopFetching();

    Connection &m_conn;
    QString m_table;
    QStringList m_sql;
    Params m_params;
    State m_state = State::Inactive;
    RowStore m_rows;
    QVector<int> m_order; // shown position -> row index in m_rows
    int m_cur = 0;
    bool m_eof = true;
    bool m_bof = true;
    QString m_sort;
    QSet<const QObject *> m_viewers;
    bool m_closedByDisconnect = false;
    int m_recNoAtDisconnect = -1;
    QString m_sortAtDisconnect;
    int m_disabled = 0;
    bool m_pendingReset = false;
    // edit buffer: values set since edit()/append(), by column index; extra table columns
    // not in the row set are kept by name.
    QHash<int, QVariant> m_buffer;
    QHash<QString, QVariant> m_extra;
    std::unique_ptr<RowCursor> m_cursor; // the statement of an openInSteps() not yet read
    class QTimer *m_stepTimer = nullptr;
};
