// Connection: one SQLite connection opened through Qt SQL; statements run on the engine's
// handle, each text prepared once and bound anew on every use.
#include "store/connection.h"

#include "store/money.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <optional>

int RowSet::columnIndex(const QString &code) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Connection::Connection(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

Connection::~Connection()
{
    // The file cannot close while statements on it are still prepared.
    clearStatements();
    m_db = nullptr;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

void Connection::setDatabaseFile(const QString &path)
{
    disconnect();
    m_engine = Engine::SQLite;
    m_file = path;
}

void Connection::setServer(const ServerSettings &server)
{
    disconnect();
    m_engine = Engine::PostgreSQL;
    m_server = server;
    m_file.clear();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::connected() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::connect()
{
    if (connected())
        return;
    if (m_engine == Engine::PostgreSQL) {
        connectServer();
        return;
    }
    // SQLite would quietly create a missing file; a missing database is an error here.
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        throw DbError(QStringLiteral("找不到数据库文件：%1").arg(m_file));
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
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
    m_depth = 0;
    try {
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // Reading one page proves the file really is a database.
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError &) {
        clearStatements();
        m_db = nullptr;
        db.close();
        throw;
    }
}

void Connection::disconnect()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    emit aboutToDisconnect();
    // Prepared statements belong to the open file; they go before it closes.
    QSqlDatabase db = database();
    if (db.isOpen() && m_depth > 0 && m_db)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (db.isOpen() && m_depth > 0 && m_engine == Engine::PostgreSQL)
        db.rollback();
    clearStatements();
    m_db = nullptr;
    if (db.isOpen())
        db.close();
    m_depth = 0;
    m_tables.clear();
}

void Connection::ensureConnected()
{
    if (!connected())
        connect();
}

QVariant Connection::toDbValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.typeId() == qMetaTypeId<Money>()) {
        // The file keeps numbers as doubles: exact only within the range a field allows.
        const Money m = v.value<Money>();
        if (!m.inRange())
            throw DbError(QStringLiteral("数值%1超出有效范围！").arg(m.toPlain()));
        return m.toDouble();
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Blank text has one form in the file, no value, whichever way it is written.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant();
    return v;
}

namespace {

// ":name" placeholders outside quotes become "?"; the names are listed in order.
QString positionalText(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

const QVariant &valueOf(const Params &params, const QString &name)
{
    auto it = params.constFind(name);
    if (it == params.constEnd())
        throw DbError(QStringLiteral("参数 :%1 没有值").arg(name));
    return it.value();
}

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

// The engine's last failure: its message, and whether it waited in vain for another
// connection's lock.
DbError engineError(sqlite3 *db)
{
    const int code = sqlite3_errcode(db) & 0xff;
    return DbError(engineMessage(db), code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

} // namespace

struct Connection::Prepared
{
    sqlite3_stmt *st = nullptr;
    QStringList names;   // placeholder names, in order
    QStringList columns; // result column names, read once
    bool columnsRead = false;
    quint64 used = 0;
    bool busy = false; // stepping right now (a nested use prepares its own)
    ~Prepared() { sqlite3_finalize(st); }
};

QString Connection::bindPositional(const QString &sql, const Params &params, QVariantList *values)
{
    QStringList names;
    const QString out = positionalText(sql, &names);
    for (const QString &n : std::as_const(names))
        values->append(boundValue(params, n));
    return out;
}

QString Connection::positionalSql(const QString &sql, QStringList *names)
{
    QStringList unused;
    return positionalText(sql, names ? names : &unused);
}

QVariant Connection::boundValue(const Params &params, const QString &name)
{
    return toDbValue(valueOf(params, name));
}

qint64 Connection::lastInsertId()
{
    if (m_serverIdUnread) {
        m_serverIdUnread = false;
        // The sequence of the table the last row went into.
        m_lastInsertId = execute(QStringLiteral("SELECT lastval()")).value(0, 0).toLongLong();
    }
    return m_lastInsertId;
}

void Connection::fail(const QString &sql)
{
    const DbError why = m_db ? engineError(m_db) : DbError(QStringLiteral("数据库未连接"));
    forgetStatement(sql);
    throw why;
}

void Connection::run(const QString &sql, const Params &params, const std::function<void(Prepared &)> &row)
{
    ensureConnected();
    Prepared *p = &statement(sql);
    std::unique_ptr<Prepared> own;
    if (p->busy) {
        // The same text asked for while its statement is still being read: a statement of
        // its own, used once.
        own = std::make_unique<Prepared>();
        QStringList names;
        if (sqlite3_prepare_v2(m_db, positionalText(sql, &names).toUtf8().constData(), -1, &own->st, nullptr) !=
            SQLITE_OK)
            throw engineError(m_db);
        own->names = names;
        p = own.get();
    }
    // The bound values live until the statement is reset.
    QVarLengthArray<QVariant, 8> values;
    for (const QString &n : std::as_const(p->names))
        values.append(boundValue(params, n));
    for (int i = 0; i < values.size(); ++i)
        bindValue(p->st, i + 1, values.at(i));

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

Connection::Prepared &Connection::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        makeRoom(m_statements);
        auto p = std::make_unique<Prepared>();
        const QByteArray text = positionalText(sql, &p->names).toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &p->st, nullptr) != SQLITE_OK)
            throw engineError(m_db);
        it = m_statements.emplace(sql, std::move(p)).first;
    }
    it->second->used = ++m_useCount;
    return *it->second;
}

const QStringList &Connection::columnsOf(Prepared &p)
{
    // Names are read once per prepared text.
    const int n = sqlite3_column_count(p.st);
    if (!p.columnsRead || p.columns.size() != n) {
        p.columns.clear();
        for (int i = 0; i < n; ++i)
            p.columns << columnName(p.st, i);
        p.columnsRead = true;
    }
    return p.columns;
}

void Connection::forgetStatement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->second->busy)
        m_statements.erase(it);
}

void Connection::clearStatements()
{
    m_statements.clear();
    m_serverQueries.clear();
}

int Connection::layoutVersion()
{
    if (m_engine == Engine::SQLite)
        return execute(QStringLiteral("PRAGMA user_version")).value(0, 0).toInt();
    const RowSet has = execute(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                              "table_schema=current_schema() AND table_name='kestrelo_layout'"));
    if (has.isEmpty())
        return 0;
    return execute(QStringLiteral("SELECT version FROM kestrelo_layout")).value(0, 0).toInt();
}

void Connection::setLayoutVersion(int version)
{
    if (m_engine == Engine::SQLite) {
        exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
        return;
    }
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kestrelo_layout (version integer NOT NULL)"));
    exec(QStringLiteral("DELETE FROM kestrelo_layout"));
    exec(QStringLiteral("INSERT INTO kestrelo_layout (version) VALUES (:v)"), {{QStringLiteral("v"), version}});
}

RowSet Connection::execute(const QString &sql, const Params &params)
{
    if (m_engine == Engine::PostgreSQL)
        return serverExecute(sql, params);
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

void Connection::fill(const QString &sql, const Params &params, RowStore &out,
                      const std::function<void(qint64)> &progress)
{
    if (m_engine == Engine::PostgreSQL) {
        serverFill(sql, params, out, progress);
        return;
    }
    out.truncate();
    bool named = false;
    auto start = [&](Prepared &p) {
        named = true;
        out.reset(columnsOf(p));
    };
    try {
        run(sql, params, [&](Prepared &p) {
            sqlite3_stmt *st = p.st;
            if (!named)
                start(p);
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

int Connection::exec(const QString &sql, const Params &params)
{
    if (m_engine == Engine::PostgreSQL) {
        serverRun(sql, params, nullptr);
        return m_lastChanges;
    }
    run(sql, params, nullptr);
    return sqlite3_changes(m_db);
}

const Connection::TableInfo &Connection::tableInfo(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_tables.constFind(key);
    if (it != m_tables.constEnd())
        return it.value();
    // Identifiers cannot be bound; only plain table codes are accepted.
    for (const QChar c : table) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            throw DbError(QStringLiteral("无效的表名：%1").arg(table));
    }
    if (m_engine == Engine::PostgreSQL)
        return m_tables.insert(key, serverTableInfo(table)).value();
    const RowSet rs = execute(QStringLiteral("PRAGMA table_info(%1)").arg(table));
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
    return m_tables.insert(key, info).value();
}

const QStringList &Connection::tableColumns(const QString &table)
{
    return tableInfo(table).columns;
}

ColumnKind Connection::columnKind(const QString &table, const QString &column)
{
    const TableInfo &info = tableInfo(table);
    auto it = info.kinds.constFind(column.toLower());
    if (it == info.kinds.constEnd())
        throw DbError(QStringLiteral("数据表 %1 没有字段 %2").arg(table, column));
    return it.value();
}

void Connection::begin()
{
    ensureConnected();
    if (m_depth == 0) {
        // The file is locked for writing at once, so two writers never meet half way. On a
        // server the tills take turns the same way: one lock for every writing transaction,
        // taken before anything is read, so a number claimed or a stock figure read inside
        // stays true until the commit (and two postings never wait on each other's rows).
        if (m_engine == Engine::PostgreSQL) {
            exec(QStringLiteral("BEGIN"));
            try {
                execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey));
            } catch (...) {
                exec(QStringLiteral("ROLLBACK"));
                throw;
            }
        } else {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else
        exec(QStringLiteral("SAVEPOINT kt%1").arg(m_depth));
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("没有可提交的事务"));
    if (m_depth == 1)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE kt%1").arg(m_depth - 1));
    --m_depth;
}

void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (!connected())
        return;
    if (m_depth == 0) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO kt%1").arg(m_depth));
        exec(QStringLiteral("RELEASE kt%1").arg(m_depth));
    }
}
