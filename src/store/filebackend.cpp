// File backend: one SQLite connection opened through Qt SQL; statements run on the engine's
// handle, each text prepared once and bound anew on every use.
#include "store/backend.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// Binds a value the way the engine's Qt driver did. Texts are bound without a copy: the
// caller keeps the value alive until the statement is reset.
void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
        return;
    }
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_STATIC);
        return;
    }
    case QMetaType::QDateTime:
        sqlite3_bind_text16(st, i, v.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1, SQLITE_TRANSIENT);
        return;
    default: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        return;
    }
    }
}

QString columnName(sqlite3_stmt *st, int i)
{
    QString name = QString::fromUtf8(sqlite3_column_name(st, i));
    name.remove(QLatin1Char('"'));
    return name;
}

QStringList columnNames(sqlite3_stmt *st)
{
    QStringList names;
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
        names << columnName(st, i);
    return names;
}

// The bound values live in `values` until the statement is reset: texts are bound without
// a copy.
void bindAll(sqlite3_stmt *st, const QStringList &names, const Params &params, QVarLengthArray<QVariant, 8> &values)
{
    for (const QString &n : names)
        values.append(boundValue(params, n));
    for (int i = 0; i < values.size(); ++i)
        bindValue(st, i + 1, values.at(i));
}

QVariant cellOf(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_NULL:
        return QVariant();
    default: {
        const void *t = sqlite3_column_text16(st, i);
        return QString(static_cast<const QChar *>(t), sqlite3_column_bytes16(st, i) / 2);
    }
    }
}

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The engine's last failure: its message, and why, where the shop owner can help.
DbError engineError(sqlite3 *db)
{
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError(engineMessage(db), DbError::Reason::Busy);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: // the file is there (it was opened): its journal cannot be made
    case SQLITE_PERM:
        return DbError(engineMessage(db), DbError::Reason::ReadOnly);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbError(engineMessage(db), DbError::Reason::Damaged);
    case SQLITE_FULL:
        return DbError(engineMessage(db), DbError::Reason::DiskFull);
    default:
        return DbError(engineMessage(db));
    }
}

// Appends the statement's current row to the store, cell by cell.
void readRow(sqlite3_stmt *st, RowStore &out)
{
    const int n = out.columnCount();
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            out.addInteger(i, sqlite3_column_int64(st, i));
            break;
        case SQLITE_FLOAT:
            out.addDouble(i, sqlite3_column_double(st, i));
            break;
        case SQLITE_NULL:
            out.addNull(i);
            break;
        case SQLITE_TEXT: {
            // Read as stored: no conversion and no allocation inside the engine.
            const unsigned char *t = sqlite3_column_text(st, i);
            out.addUtf8(i, reinterpret_cast<const char *>(t), sqlite3_column_bytes(st, i));
            break;
        }
        default:
            out.addOther(i, cellOf(st, i));
            break;
        }
    }
    out.endRow();
}

class FileBackend;

// A statement read in steps into one store; it holds its bound values until it is done.
struct FileCursor final : RowCursor
{
    FileCursor(FileBackend *b, RowStore &store) : backend(b), out(store) {}
    ~FileCursor() override { release(); }
    int fetch(int rows) override;
    bool done() const override { return st == nullptr; }
    // Finalizes the statement and leaves the backend's list.
    void release();

    FileBackend *backend;
    RowStore &out;
    sqlite3_stmt *st = nullptr;
    QVarLengthArray<QVariant, 8> values;
};

struct Prepared
{
    sqlite3_stmt *st = nullptr;
    QStringList names;   // placeholder names, in order
    QStringList columns; // result column names, read once
    bool columnsRead = false;
    quint64 used = 0;
    bool busy = false; // stepping right now (a nested use prepares its own)
    ~Prepared() { sqlite3_finalize(st); }
};

class FileBackend final : public Backend
{
public:
    FileBackend(const QString &name, const QString &path) : Backend(name), m_file(path) {}
    ~FileBackend() override
    {
        dropCursors();
        clearStatements();
    }

    void open() override;
    void close(bool inTransaction) override;
    RowSet execute(const QString &sql, const Params &params) override;
    void fill(const QString &sql, const Params &params, RowStore &out,
              const std::function<void(qint64)> &progress) override;
    std::unique_ptr<RowCursor> openCursor(const QString &sql, const Params &params, RowStore &out, int rows) override;
    int exec(const QString &sql, const Params &params) override
    {
        run(sql, params, nullptr);
        return sqlite3_changes(m_db);
    }
    qint64 lastInsertId() override { return m_lastInsertId; }
    TableInfo tableInfo(const QString &table) override;
    int layoutVersion() override { return execute(QStringLiteral("PRAGMA user_version"), {}).value(0, 0).toInt(); }
    void setLayoutVersion(int version) override { exec(QStringLiteral("PRAGMA user_version=%1").arg(version), {}); }
    // The file is locked for writing at once, so two writers never meet half way.
    void beginTransaction() override { exec(QStringLiteral("BEGIN IMMEDIATE"), {}); }
    int cachedStatements() const override { return int(m_statements.size()); }
    void clearStatements() override { m_statements.clear(); }

private:
    friend struct FileCursor;
    void dropCursors();
    // Prepares a text with ":name" placeholders; `names` hears them in order.
    sqlite3_stmt *prepare(const QString &sql, QStringList *names);
    // Binds, steps and resets one statement; `row` hears each result row.
    void run(const QString &sql, const Params &params, const std::function<void(Prepared &)> &row);
    const QStringList &columnsOf(Prepared &p);
    // The prepared statement for a text, prepared once and reused with new bound values;
    // the least recently used one goes when the cache is full.
    Prepared &statement(const QString &sql);
    void forgetStatement(const QString &sql);

    QString m_file;
    // The engine's handle under the Qt connection: statements run on it directly.
    sqlite3 *m_db = nullptr;
    std::unordered_map<QString, std::unique_ptr<Prepared>> m_statements;
    std::vector<FileCursor *> m_cursors; // cursors not yet done
    qint64 m_lastInsertId = 0;
};

} // namespace

std::unique_ptr<Backend> makeFileBackend(const QString &name, const QString &path)
{
    return std::make_unique<FileBackend>(name, path);
}

void FileBackend::open()
{
    // SQLite would quietly create a missing file; a missing database is an error here.
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        throw DbError(QStringLiteral("找不到数据库文件：%1").arg(m_file));
    QSqlDatabase db = qtDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(m_file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DbError(db.lastError().text());
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        db.close();
        throw DbError(QStringLiteral("数据库驱动不是 SQLite"));
    }
    m_db = *static_cast<sqlite3 *const *>(handle.constData());
    try {
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"), {});
        exec(QStringLiteral("PRAGMA synchronous=FULL"), {});
        // Reading one page proves the file really is a database.
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
    } catch (const DbError &) {
        clearStatements();
        m_db = nullptr;
        db.close();
        throw;
    }
}

void FileBackend::close(bool inTransaction)
{
    // Prepared statements belong to the open file; they go before it closes.
    QSqlDatabase db = database();
    if (db.isOpen() && inTransaction && m_db)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    dropCursors();
    clearStatements();
    m_db = nullptr;
    if (db.isOpen())
        db.close();
}

void FileBackend::run(const QString &sql, const Params &params, const std::function<void(Prepared &)> &row)
{
    Prepared *p = &statement(sql);
    std::unique_ptr<Prepared> own;
    if (p->busy) {
        // The same text asked for while its statement is still being read: a statement of
        // its own, used once.
        own = std::make_unique<Prepared>();
        own->st = prepare(sql, &own->names);
        p = own.get();
    }
    QVarLengthArray<QVariant, 8> values;
    bindAll(p->st, p->names, params, values);

    std::optional<DbError> why;
    {
        struct Reset
        {
            Prepared *p;
            ~Reset()
            {
                sqlite3_reset(p->st);
                sqlite3_clear_bindings(p->st);
                p->busy = false;
            }
        } reset{p};
        p->busy = true;
        int rc;
        while ((rc = sqlite3_step(p->st)) == SQLITE_ROW) {
            if (row)
                row(*p);
        }
        if (rc != SQLITE_DONE)
            why = engineError(m_db);
    }
    if (why) {
        if (!own)
            forgetStatement(sql);
        throw *why;
    }
    if (const qint64 id = sqlite3_last_insert_rowid(m_db))
        m_lastInsertId = id;
}

sqlite3_stmt *FileBackend::prepare(const QString &sql, QStringList *names)
{
    const QByteArray text = positionalText(sql, names).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw engineError(m_db);
    return st;
}

Prepared &FileBackend::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        makeRoom(m_statements);
        auto p = std::make_unique<Prepared>();
        p->st = prepare(sql, &p->names);
        it = m_statements.emplace(sql, std::move(p)).first;
    }
    it->second->used = ++m_useCount;
    return *it->second;
}

const QStringList &FileBackend::columnsOf(Prepared &p)
{
    // Names are read once per prepared text.
    const int n = sqlite3_column_count(p.st);
    if (!p.columnsRead || p.columns.size() != n) {
        p.columns = columnNames(p.st);
        p.columnsRead = true;
    }
    return p.columns;
}

void FileBackend::forgetStatement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->second->busy)
        m_statements.erase(it);
}

RowSet FileBackend::execute(const QString &sql, const Params &params)
{
    RowSet rs;
    bool named = false;
    auto names = [&](Prepared &p) {
        named = true;
        rs.columns = columnsOf(p);
    };
    run(sql, params, [&](Prepared &p) {
        sqlite3_stmt *st = p.st;
        if (!named)
            names(p);
        const int n = int(rs.columns.size());
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = cellOf(st, i);
        rs.rows.append(std::move(row));
    });
    if (!named) {
        // No rows: the columns still have their names.
        names(statement(sql));
    }
    return rs;
}

void FileBackend::fill(const QString &sql, const Params &params, RowStore &out,
                       const std::function<void(qint64)> &progress)
{
    out.truncate();
    bool named = false;
    auto start = [&](Prepared &p) {
        named = true;
        out.reset(columnsOf(p));
    };
    try {
        run(sql, params, [&](Prepared &p) {
            if (!named)
                start(p);
            readRow(p.st, out);
            if (progress && (out.size() & 4095) == 0)
                progress(out.size());
        });
        if (!named)
            start(statement(sql));
        out.finish();
    } catch (...) {
        out.clear();
        throw;
    }
}

std::unique_ptr<RowCursor> FileBackend::openCursor(const QString &sql, const Params &params, RowStore &out, int rows)
{
    out.truncate();
    // A statement of its own: it stays open between steps while the cached ones are reused.
    QStringList names;
    auto cursor = std::make_unique<FileCursor>(this, out);
    cursor->st = prepare(sql, &names);
    bindAll(cursor->st, names, params, cursor->values);
    out.reset(columnNames(cursor->st));
    m_cursors.push_back(cursor.get());
    cursor->fetch(rows);
    return cursor;
}

int FileCursor::fetch(int rows)
{
    if (!st)
        return 0;
    int read = 0;
    try {
        int rc = SQLITE_ROW;
        while (read < rows && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            readRow(st, out);
            ++read;
        }
        if (rc == SQLITE_DONE) {
            release();
            out.finish();
        } else if (rc != SQLITE_ROW) {
            const DbError why = engineError(sqlite3_db_handle(st));
            release();
            throw why;
        }
    } catch (...) {
        out.clear();
        throw;
    }
    return read;
}

void FileCursor::release()
{
    if (st) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    if (backend) {
        auto &list = backend->m_cursors;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        backend = nullptr;
    }
}

void FileBackend::dropCursors()
{
    // A cursor still being read when the file closes reads nothing more.
    while (!m_cursors.empty())
        m_cursors.back()->release();
}

TableInfo FileBackend::tableInfo(const QString &table)
{
    const RowSet rs = execute(QStringLiteral("PRAGMA table_info(%1)").arg(table), {});
    if (rs.isEmpty())
        throw DbError(QStringLiteral("找不到数据表：%1").arg(table));
    TableInfo info;
    const int nameCol = rs.columnIndex(QStringLiteral("name"));
    const int typeCol = rs.columnIndex(QStringLiteral("type"));
    for (const auto &row : rs.rows) {
        const QString name = row.at(nameCol).toString();
        const QString type = row.at(typeCol).toString().toUpper();
        ColumnKind kind = ColumnKind::Text;
        if (type.startsWith(QLatin1String("INT")))
            kind = ColumnKind::Integer;
        else if (type == QLatin1String("REAL") || type == QLatin1String("NUMERIC"))
            kind = ColumnKind::Number;
        info.columns << name;
        info.kinds.insert(name.toLower(), kind);
    }
    return info;
}
