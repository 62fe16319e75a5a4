// Dataset: snapshot rows, cursor, write-back by id, client-side sort.
#include "store/dataset.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

// ---- Field -------------------------------------------------------------------------------

QString Field::name() const
{
    return m_name;
}

QVariant Field::value() const
{
    // A column outside the row set (m_col < 0) has no snapshot cell. Its value is whatever
    // setValue put in m_extra under the lowercased name, and an invalid QVariant when nothing was
    // set since edit() or append().
    if (m_col < 0)
        return m_ds->m_extra.value(m_name.toLower());
    // currentValue gives the edit buffer first, then the snapshot row under the cursor.
    return m_ds->currentValue(m_col);
}

bool Field::isNull() const
{
    const QVariant v = value();
    // Both an invalid variant (nothing read or buffered) and a null one count as null.
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    return Dataset::displayText(value());
}

Money Field::asMoney() const
{
    bool ok = true;
    const Money m = Money::fromVariant(value(), &ok);
    // A value Money cannot read becomes a DbError naming the value and the field, so bad text is
    // not taken as a number.
    if (!ok)
        throw DbError(QStringLiteral("“%1”不是有效的数值（字段 %2）").arg(value().toString(), m_name));
    return m;
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    // Integer-typed values pass through exactly. Anything else goes through Money, is rounded half
    // to even and has its scaling divided out; for example 2.5 gives 2 and 3.5 gives 4.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const Money m = asMoney().roundedHalfEven(0);
    return m.raw() / Money::Scale;
}

double Field::asFloat() const
{
    // Goes through asMoney, so a value that is not a number throws instead of giving a double.
    return asMoney().toDouble();
}

void Field::setValue(const QVariant &v)
{
    // Every setter ends here, so a write outside edit() or append() throws.
    m_ds->requireEditing();
    // Converted by the table column's kind before buffering, so the buffer holds what post()
    // writes and what the row shows afterwards.
    const QVariant stored = m_ds->convertForColumn(m_name, v);
    if (m_col < 0)
        m_ds->m_extra.insert(m_name.toLower(), stored);
    else
        m_ds->setBufferValue(m_col, stored);
}

void Field::setAsString(const QString &s)
{
    setValue(s);
}

void Field::setAsMoney(Money m)
{
    setValue(QVariant::fromValue(m));
}

void Field::setAsInteger(qint64 v)
{
    setValue(v);
}

void Field::clear()
{
    // Passes an invalid QVariant. convertForColumn makes that no value for text and integer
    // columns, but 0.0 for number columns.
    setValue(QVariant());
}

// ---- Dataset -----------------------------------------------------------------------------

namespace {

// The size (8 MiB) above which a closed list's freed memory is handed back to the system.
constexpr qint64 kTrimBytes = 8 << 20;
// A stepped open reads a screenful and more at once, then steps short enough that typing
// and scrolling never wait on them.
constexpr int kFirstRows = 1000;
// The most rows one fetch call asks for; next() reads one such step when it reaches the end of the
// rows read so far.
constexpr int kStepRows = 1024;
// Time budget of one timer-driven step.
constexpr int kStepBudgetMs = 15;

} // namespace

Dataset::Dataset(Connection &c, const QString &name, const QString &table, const QString &defaultSql, QObject *parent)
    : QObject(parent), m_conn(c), m_table(table)
{
    setObjectName(name);
    // An empty default leaves m_sql empty, so statementText falls back to the whole table.
    if (!defaultSql.isEmpty())
        m_sql << defaultSql;
    // Lets onDisconnect close the dataset and remember its position before the connection goes.
    connect(&c, &Connection::aboutToDisconnect, this, &Dataset::onDisconnect);
}

QString Dataset::displayText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble()).toPlain();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(v.toLongLong());
    default:
        // Money is a user type with a runtime id, so it cannot be a case label and is checked here
        // instead.
        if (v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>().toPlain();
        return v.toString();
    }
}

void Dataset::sqlClear()
{
    // Closes first, as every statement change does, so rows of the old statement never stay shown.
    close();
    m_sql.clear();
    m_params.clear();
}

void Dataset::sqlAdd(const QString &line, const Params &params)
{
    close();
    m_sql << line;
    // Values are merged: a name already present is overwritten and the others are kept.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        m_params.insert(it.key(), it.value());
}

void Dataset::setSql(const QStringList &lines, const Params &params)
{
    close();
    m_sql = lines;
    m_params = params;
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    // Does not close; the value is used at the next open or execSql.
    m_params.insert(name, value);
}

void Dataset::open()
{
    open(nullptr);
}

void Dataset::open(const std::function<void(qint64)> &progress)
{
    // Opening an open dataset does nothing; reread() closes first to run the statement again.
    if (active())
        return;
    m_conn.fill(statementText(), m_params, m_rows, progress);
    startOpen();
}

void Dataset::openInSteps()
{
    if (active())
        return;
    // Reads the first kFirstRows rows. When the cursor is already done the list is complete, and
    // no timer or write hook is set up.
    std::unique_ptr<RowCursor> cursor = m_conn.openCursor(statementText(), m_params, m_rows, kFirstRows);
    if (!cursor->done()) {
        m_cursor = std::move(cursor);
        m_conn.addSteppedRead();
        // Any write on the connection first reads the rest of the rows. UniqueConnection keeps a
        // repeated open from connecting twice.
        connect(&m_conn, &Connection::aboutToWrite, this, &Dataset::fetchAll, Qt::UniqueConnection);
        if (!m_stepTimer) {
            m_stepTimer = new QTimer(this);
            m_stepTimer->setSingleShot(true);
            m_stepTimer->setInterval(0);
            // Each timeout reads for up to kStepBudgetMs and restarts the timer while rows remain.
            // The zero interval runs the step when the event loop next turns.
            connect(m_stepTimer, &QTimer::timeout, this, [this] {
                fetchStep(std::numeric_limits<int>::max(), kStepBudgetMs);
                if (m_cursor)
                    m_stepTimer->start();
            });
        }
        m_stepTimer->start();
    }
    startOpen();
}

QString Dataset::statementText() const
{
    // With no lines and table "sp" the statement is "SELECT * FROM sp".
    return m_sql.isEmpty() ? QStringLiteral("SELECT * FROM %1").arg(m_table) : sqlText();
}

void Dataset::startOpen()
{
    m_closedByDisconnect = false;
    // The shown order starts as read order, position i showing row i. The sort is cleared, and
    // reopenAfterReconnect puts a remembered one back.
    m_order.resize(m_rows.size());
    for (int i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    m_sort.clear();
    m_state = State::Browse;
    m_buffer.clear();
    m_extra.clear();
    m_cur = 0;
    m_bof = true;
    // bof starts true, while eof starts true only for an empty result.
    m_eof = m_order.isEmpty();
    notifyReset();
}

void Dataset::fetchStep(int rows, int budgetMs)
{
    if (!m_cursor)
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        int left = rows;
        // Each call asks for at most kStepRows, and left shrinks by the rows actually returned. A
        // budget of 0 means no time limit, as fetchAll and next() use.
        while (left > 0 && !m_cursor->done()) {
            left -= m_cursor->fetch(std::min(left, kStepRows));
            if (budgetMs > 0 && clock.elapsed() >= budgetMs)
                break;
        }
    } catch (...) {
        // The store was dropped with the statement: the list is closed, as a failed open.
        stopFetching();
        m_rows.clear();
        close();
        throw;
    }
    const bool finished = m_cursor->done();
    if (finished)
        stopFetching();
    // The new rows follow the ones already in the order. If 1000 were read at open and a step
    // brings the total to 2024, first is 1000 and last is 2023, and views insert those 1024.
    const int first = int(m_order.size());
    const int last = m_rows.size() - 1;
    if (last >= first) {
        if (!m_disabled)
            emit rowsAboutToBeFetched(first, last);
        m_order.reserve(m_rows.size());
        for (int i = first; i <= last; ++i)
            m_order.append(i);
        // With controls disabled the per-step signals are skipped and one reset follows at
        // enableControls.
        if (m_disabled)
            m_pendingReset = true;
        else
            emit rowsFetched(first, last);
    }
    if (finished)
        emit fetchFinished();
}

void Dataset::fetchAll()
{
    // Loops until stopFetching clears the cursor, with no time budget.
    while (m_cursor)
        fetchStep(std::numeric_limits<int>::max(), 0);
}

void Dataset::stopFetching()
{
    if (!m_cursor)
        return;
    m_cursor.reset();
    // Balances the addSteppedRead of openInSteps; the write hook and the timer go with the cursor.
    m_conn.removeSteppedRead();
    disconnect(&m_conn, &Connection::aboutToWrite, this, &Dataset::fetchAll);
    if (m_stepTimer)
        m_stepTimer->stop();
}

void Dataset::close()
{
    // Cleared on every close, so a dataset its window closed is not reopened after a reconnect;
    // onDisconnect sets it again after calling close.
    m_closedByDisconnect = false;
    stopFetching();
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    // Measured before truncate, which empties the store.
    const bool big = m_rows.bytes() > kTrimBytes;
    m_rows.truncate();
    m_order = QVector<int>();
    m_buffer.clear();
    m_extra.clear();
    m_sort.clear();
    m_cur = 0;
    m_eof = m_bof = true;
    notifyReset();
    // The allocator keeps freed blocks for reuse; after a big list they go back to the system.
    if (big)
        giveMemoryBack();
}

void Dataset::onDisconnect()
{
    // Closed already (by an earlier disconnect, or by its window): nothing to remember anew.
    if (!active())
        return;
    // Cursor position and sort are read before close() wipes them.
    const int row = recNo();
    const QString sort = m_sort;
    close();
    // Set after close(): a plain close() clears it, a disconnect remembers.
    m_closedByDisconnect = true;
    m_recNoAtDisconnect = row;
    m_sortAtDisconnect = sort;
}

bool Dataset::reopenAfterReconnect()
{
    // Only a dataset the disconnect closed, and that has not been opened since, is reopened.
    if (!m_closedByDisconnect || active())
        return false;
    m_closedByDisconnect = false;
    // A full open, so every row is there for the remembered sort and position.
    open();
    if (!m_sortAtDisconnect.isEmpty())
        setSort(m_sortAtDisconnect);
    if (m_recNoAtDisconnect >= 0 && recordCount() > 0)
        setRecNo(qMin(m_recNoAtDisconnect, recordCount() - 1));
    return true;
}

int Dataset::execSql()
{
    close();
    // Runs the statement lines themselves, never the whole-table fallback of statementText.
    return m_conn.exec(sqlText(), m_params);
}

void Dataset::requireActive() const
{
    if (!active())
        throw DbError(QStringLiteral("数据集 %1 未打开").arg(objectName()));
}

void Dataset::requireEditing() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("数据集 %1 不在编辑或新增状态").arg(objectName()));
}

void Dataset::moveTo(int pos)
{
    // Moving saves a pending edit or insert first. If post throws, the cursor stays where it was.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_cur = pos;
    if (!m_disabled)
        emit currentChanged(recNo());
}

void Dataset::first()
{
    requireActive();
    moveTo(0);
    m_bof = true;
    m_eof = m_order.isEmpty();
}

void Dataset::next()
{
    requireActive();
    // At the end of the rows read so far, one more step is read, so a loop of next() walks the
    // whole result of a stepped open.
    if (m_cur + 1 >= m_order.size() && m_cursor)
        fetchStep(kStepRows, 0);
    if (m_cur + 1 < m_order.size()) {
        moveTo(m_cur + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // eof is set only when no move is possible, so a while(!eof) loop visits the last row once
        // and then stops.
        m_eof = true;
    }
}

void Dataset::prior()
{
    requireActive();
    if (m_cur > 0) {
        moveTo(m_cur - 1);
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void Dataset::last()
{
    requireActive();
    // Needs every row. On an empty list the cursor stays at 0 and both eof and bof are set.
    fetchAll();
    moveTo(std::max(0, int(m_order.size()) - 1));
    m_eof = true;
    m_bof = m_order.isEmpty();
}

void Dataset::setRecNo(int row)
{
    requireActive();
    // A row past those read so far reads them all. A row still out of range is ignored without an
    // error.
    if (row >= m_order.size())
        fetchAll();
    if (row < 0 || row >= m_order.size())
        return;
    // Staying on the same row in Browse emits nothing. In Edit or Insert, moveTo still posts.
    if (row == m_cur && m_state == State::Browse)
        return;
    moveTo(row);
    m_bof = row == 0;
    m_eof = false;
}

Field Dataset::fieldByName(const QString &code)
{
    const int col = m_rows.columnIndex(code);
    if (col >= 0)
        return Field(this, col, m_rows.columns().at(col));
    // A table column the statement did not select can still be written while editing.
    if ((m_state == State::Edit || m_state == State::Insert) &&
        m_conn.tableColumns(m_table).contains(code, Qt::CaseInsensitive))
        return Field(this, -1, code);
    // Outside editing, a name missing from the row set is an error.
    throw DbError(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), code));
}

Field Dataset::fields(int column)
{
    if (column < 0 || column >= m_rows.columnCount())
        throw DbError(QStringLiteral("%1: 没有第 %2 列").arg(objectName()).arg(column));
    return Field(this, column, m_rows.columns().at(column));
}

QVariant Dataset::valueAt(int row, int column) const
{
    // An out-of-range row or column gives an invalid QVariant; the row is a shown position mapped
    // through m_order.
    if (row < 0 || row >= m_order.size() || column < 0 || column >= m_rows.columnCount())
        return QVariant();
    // Only the current row in Edit state shows its buffered values.
    if (row == m_cur && (m_state == State::Edit) && m_buffer.contains(column))
        return m_buffer.value(column);
    return m_rows.value(m_order.at(row), column);
}

QString Dataset::textAt(int row, const QString &code) const
{
    // An unknown code gives column -1, so the text is empty.
    return displayText(valueAt(row, m_rows.columnIndex(code)));
}

QVariant Dataset::currentValue(int col) const
{
    // An unsaved new row has only buffered values; columns not set read as an invalid QVariant.
    if (m_state == State::Insert)
        return m_buffer.value(col);
    if (m_state == State::Edit && m_buffer.contains(col))
        return m_buffer.value(col);
    // An inactive or empty dataset has no current row to read.
    if (!active() || m_order.isEmpty())
        return QVariant();
    return m_rows.value(m_order.at(m_cur), col);
}

void Dataset::setBufferValue(int col, const QVariant &v)
{
    m_buffer.insert(col, v);
}

QVariant Dataset::convertForColumn(const QString &column, const QVariant &v)
{
    // The kind comes from the connection for this table and column name.
    const ColumnKind kind = m_conn.columnKind(m_table, column);
    const bool empty = !v.isValid() || v.isNull();
    switch (kind) {
    case ColumnKind::Text: {
        if (empty)
            return QVariant();
        // Money values become their plain text, and other values their display text.
        QString s = v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toPlain() : displayText(v);
        // An empty text is stored as no value, so "like '%%'" skips it.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case ColumnKind::Number: {
        // An empty number column stores 0.0, not no value.
        if (empty)
            return 0.0;
        bool ok = true;
        const Money m = Money::fromVariant(v, &ok);
        if (!ok)
            throw DbError(QStringLiteral("“%1”不是有效的数值（字段 %2）").arg(v.toString(), column));
        // Even text Money can parse is refused when outside Money's range.
        if (!m.inRange())
            throw DbError(QStringLiteral("“%1”超出有效范围（字段 %2）").arg(m.toPlain(), column));
        return m.toDouble();
    }
    case ColumnKind::Integer: {
        if (empty)
            return QVariant();
        bool ok = true;
        const Money m = Money::fromVariant(v, &ok);
        if (!ok)
            throw DbError(QStringLiteral("“%1”不是有效的整数（字段 %2）").arg(v.toString(), column));
        // Rounded half to even and unscaled, as Field::asInteger reads them back.
        return qlonglong(m.roundedHalfEven(0).raw() / Money::Scale);
    }
    }
    // A value whose column kind is not among those handled passes through unchanged.
    return v;
}

void Dataset::append()
{
    requireActive();
    // A new row goes after every row of the statement.
    fetchAll();
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_buffer.clear();
    m_extra.clear();
    // The cursor does not move; reads during Insert see only the buffer.
    m_state = State::Insert;
}

void Dataset::edit()
{
    requireActive();
    // A second edit() keeps the values already buffered.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_order.isEmpty())
        throw DbError(QStringLiteral("%1: 没有可修改的记录").arg(objectName()));
    m_buffer.clear();
    m_extra.clear();
    m_state = State::Edit;
}

void Dataset::reread(int row) noexcept
{
    try {
        // cancel() before close() drops buffered values. Errors from opening again are swallowed,
        // so the dataset may be left closed.
        cancel();
        close();
        open();
        if (row >= 0 && recordCount() > 0)
            setRecNo(qMin(row, recordCount() - 1));
    } catch (...) {
    }
}

void Dataset::cancel()
{
    // Browse and Inactive are left as they are, and no signal is emitted.
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        m_extra.clear();
    }
}

void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const QStringList &tableCols = m_conn.tableColumns(m_table);
    QStringList cols;
    Params params;
    auto addCol = [&](const QString &name, const QVariant &v) {
        // Only real table columns are written; aliases and computed columns are not.
        if (!tableCols.contains(name, Qt::CaseInsensitive) ||
            name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            return;
        // Placeholders are numbered by position among the columns kept, so the third kept column
        // binds to :p2; id is never written.
        const QString p = QStringLiteral("p%1").arg(cols.size());
        cols << name;
        params.insert(p, v);
    };
    for (auto it = m_buffer.constBegin(); it != m_buffer.constEnd(); ++it)
        addCol(m_rows.columns().at(it.key()), it.value());
    for (auto it = m_extra.constBegin(); it != m_extra.constEnd(); ++it)
        addCol(it.key(), it.value());

    if (m_state == State::Insert) {
        QStringList holders;
        for (int i = 0; i < cols.size(); ++i)
            holders << QStringLiteral(":p%1").arg(i);
        // A new row with no writable column set takes all its values from the table's defaults.
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, cols.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
        const int idCol = m_rows.columnIndex(QStringLiteral("id"));
        // The new row's id comes back with the insert where the rows show it.
        qint64 id = 0;
        // The new id is asked for only when the rows show an id column to put it in.
        if (idCol >= 0)
            id = m_conn.insert(sql, params);
        else
            m_conn.exec(sql, params);
        // The new row is added to the snapshot directly instead of re-querying, with the buffered
        // values copied in.
        const int row = m_rows.appendRow();
        for (auto it = m_buffer.constBegin(); it != m_buffer.constEnd(); ++it)
            m_rows.setValue(row, it.key(), it.value());
        if (idCol >= 0)
            m_rows.setValue(row, idCol, qlonglong(id));
        // Columns not set take the table's defaults, as a re-query would show them.
        for (int c = 0; c < m_rows.columnCount(); ++c) {
            // Only unset number columns get 0.0; other unset columns keep what appendRow gave
            // them.
            if (c != idCol && !m_buffer.contains(c) &&
                tableCols.contains(m_rows.columns().at(c), Qt::CaseInsensitive) &&
                m_conn.columnKind(m_table, m_rows.columns().at(c)) == ColumnKind::Number)
                m_rows.setValue(row, c, 0.0);
        }
        if (!m_disabled)
            emit rowAboutToBeAppended(int(m_order.size()));
        m_order.append(row);
        m_state = State::Browse;
        m_buffer.clear();
        m_extra.clear();
        // The new row becomes current at the end of the shown order, even when a sort is set.
        m_cur = int(m_order.size()) - 1;
        m_eof = false;
        if (m_disabled)
            m_pendingReset = true;
        else
            emit rowAppended(m_cur);
        if (!m_disabled)
            emit currentChanged(m_cur);
        return;
    }

    // Edit
    if (!cols.isEmpty()) {
        // The id check runs only when something changed. An edit with nothing written skips the
        // UPDATE but still returns to Browse and emits rowChanged.
        const int idCol = m_rows.columnIndex(QStringLiteral("id"));
        if (idCol < 0)
            throw DbError(QStringLiteral("%1: 查询结果没有 id 列，不能修改").arg(objectName()));
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1=:p%2").arg(cols.at(i)).arg(i);
        // The row is found by the snapshot's id; rowid_ cannot clash with the p-numbered
        // placeholders.
        params.insert(QStringLiteral("rowid_"), m_rows.value(m_order.at(m_cur), idCol));
        m_conn.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id=:rowid_").arg(m_table, sets.join(QLatin1Char(','))),
                    params);
        const int row = m_order.at(m_cur);
        // The snapshot changes only after the UPDATE ran. If exec throws, the state stays Edit
        // with the buffer kept.
        for (auto it = m_buffer.constBegin(); it != m_buffer.constEnd(); ++it)
            m_rows.setValue(row, it.key(), it.value());
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_extra.clear();
    if (!m_disabled)
        emit rowChanged(m_cur);
    else
        m_pendingReset = true;
}

void Dataset::remove()
{
    requireActive();
    // Removing an unsaved new row drops it without any SQL.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the delete.
    cancel();
    if (m_order.isEmpty())
        throw DbError(QStringLiteral("%1: 没有可删除的记录").arg(objectName()));
    const int idCol = m_rows.columnIndex(QStringLiteral("id"));
    if (idCol < 0)
        throw DbError(QStringLiteral("%1: 查询结果没有 id 列，不能删除").arg(objectName()));
    m_conn.exec(QStringLiteral("DELETE FROM %1 WHERE id=:id").arg(m_table),
                {{QStringLiteral("id"), m_rows.value(m_order.at(m_cur), idCol)}});
    // The row leaves the shown order but stays in the store.
    m_order.removeAt(m_cur);
    // The following row becomes current, or the new last one when the last was removed: removing
    // position 2 of 3 leaves position 1.
    if (m_cur >= m_order.size())
        m_cur = std::max(0, int(m_order.size()) - 1);
    m_eof = m_order.isEmpty();
    notifyReset();
    if (!m_disabled)
        emit currentChanged(recNo());
}

void Dataset::setSort(const QString &sort)
{
    // Reads every row first so the order covers the whole result.
    fetchAll();
    m_sort = sort;
    // On a closed dataset the sort is only stored.
    if (active())
        applySort();
}

void Dataset::applySort()
{
    struct Key
    {
        int col;
        bool desc;
    };
    QVector<Key> keys;
    // "bm ASC, je DESC" gives bm ascending, then je descending. Any second word other than DESC
    // sorts ascending, and an unknown column throws before the order changes.
    const QStringList parts = m_sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const int col = m_rows.columnIndex(words.value(0));
        if (col < 0)
            throw DbError(QStringLiteral("%1: 不能按“%2”排序").arg(objectName(), words.value(0)));
        keys.append({col, words.value(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
    }
    // The cursor's stored row is remembered so the cursor stays on the same record after sorting.
    const int physical = m_order.isEmpty() ? -1 : m_order.at(m_cur);
    if (keys.isEmpty()) {
        // An empty sort puts the rows back in read order.
        std::sort(m_order.begin(), m_order.end());
    } else {
        // A stable sort keeps read order among rows with equal keys.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int x, int y) {
            for (const Key &k : std::as_const(keys)) {
                const int c = m_rows.compare(k.col, x, y);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    if (physical >= 0)
        m_cur = int(m_order.indexOf(physical));
    notifyReset();
    if (!m_disabled)
        emit currentChanged(recNo());
}

void Dataset::disableControls()
{
    // Calls nest: each disableControls needs its own enableControls.
    ++m_disabled;
}

void Dataset::enableControls()
{
    // An enable without a matching disable is ignored.
    if (m_disabled == 0)
        return;
    // Only the outermost enable sends what was held back, as one reset and one currentChanged.
    if (--m_disabled == 0 && m_pendingReset) {
        m_pendingReset = false;
        emit reset();
        emit currentChanged(recNo());
    }
}

void Dataset::notifyReset()
{
    // While disabled, resets are only remembered, and enableControls sends one of them.
    if (m_disabled)
        m_pendingReset = true;
    else
        emit reset();
}
