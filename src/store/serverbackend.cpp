// Server backend: the same statements as on the file, run on a PostgreSQL server through
// Qt's driver, each text prepared once on the server and executed with new values.
#include "store/backend.h"

#include "store/dialect.h"

#include <unordered_map>

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// What failed, in the words the shop owner reads at start-up.
QString connectFailure(const ServerSettings &s, const QString &engineText)
{
    const QString where =
        s.host.startsWith(QLatin1Char('/')) ? s.host : QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    if (engineText.contains(QLatin1String("database \"")) && engineText.contains(QLatin1String("does not exist")))
        return QStringLiteral("数据库服务器 %1 上没有数据库 %2").arg(where, s.database);
    if (engineText.contains(QLatin1String("authentication failed")) || engineText.contains(QLatin1String("role \"")) ||
        engineText.contains(QLatin1String("no password supplied")) ||
        engineText.contains(QLatin1String("no pg_hba.conf entry")))
        return QStringLiteral("数据库服务器 %1 拒绝用户 %2 登录").arg(where, s.user);
    return QStringLiteral("无法连接数据库服务器 %1").arg(where);
}

// Only queries and row changes can be prepared on the server.
bool preparable(const QString &sql)
{
    const QString t = sql.trimmed();
    for (const char *verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"}) {
        if (t.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The engine's own message, without Qt's "QPSQL: Unable to ..." prefix.
QString engineMessage(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text() : t;
}

// KESTRELO_SQL_DEBUG=1 names the statement that failed on the standard error. A lock not
// granted in time, a deadlock or a clash with another till's transaction is the server
// being busy.
DbError failure(const QString &sql, const QSqlError &e)
{
    if (qEnvironmentVariableIsSet("KESTRELO_SQL_DEBUG"))
        qWarning("failed: %s", qPrintable(sql));
    const QString state = e.nativeErrorCode();
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DbError(engineMessage(e), DbError::Reason::Busy);
    if (state == QLatin1String("53100"))
        return DbError(engineMessage(e), DbError::Reason::DiskFull);
    if (state == QLatin1String("25006"))
        return DbError(engineMessage(e), DbError::Reason::ReadOnly);
    return DbError(engineMessage(e));
}

struct ServerQuery
{
    explicit ServerQuery(const QSqlDatabase &db) : q(db) {}
    QSqlQuery q;
    QStringList names; // placeholder names, in order
    quint64 used = 0;
    bool busy = false;
};

class ServerBackend final : public Backend
{
public:
    ServerBackend(const QString &name, const ServerSettings &server) : Backend(name), m_server(server) {}
    ~ServerBackend() override { clearStatements(); }

    void open() override;
    void close(bool inTransaction) override;
    RowSet execute(const QString &sql, const Params &params) override;
    void fill(const QString &sql, const Params &params, RowStore &out,
              const std::function<void(qint64)> &progress) override;
    int exec(const QString &sql, const Params &params) override
    {
        run(sql, params, nullptr);
        return m_lastChanges;
    }
    qint64 lastInsertId() override;
    qint64 insertRow(const QString &sql, const Params &params) override
    {
        const RowSet rs = execute(sql + QStringLiteral(" RETURNING id"), params);
        m_lastInsertId = rs.value(0, 0).toLongLong();
        m_idUnread = false;
        m_lastChanges = 1;
        return m_lastInsertId;
    }
    TableInfo tableInfo(const QString &table) override;
    int layoutVersion() override;
    void setLayoutVersion(int version) override;
    void beginTransaction() override;
    void beginSharedTransaction() override;
    int cachedStatements() const override { return int(m_queries.size()); }
    void clearStatements() override { m_queries.clear(); }

private:
    ServerQuery &query(const QString &sql, std::unique_ptr<ServerQuery> *own);
    // The error to throw for a failed statement. A connection that is gone (the server
    // restarted, the network dropped) takes its session with it: every prepared statement
    // and lock. The session is dropped here and the next statement connects anew.
    DbError fault(const QString &sql, const QSqlError &e);
    bool lostConnection(const QSqlError &e);
    // `columns` hears the result's columns before the first row (also when there is none).
    void run(const QString &sql, const Params &params, const std::function<void(QSqlQuery &)> &row,
             const std::function<void(const QSqlRecord &)> &columns = {});

    ServerSettings m_server;
    std::unordered_map<QString, std::unique_ptr<ServerQuery>> m_queries;
    // Queries of a dropped session still being read when it went; freed at the next open.
    std::vector<std::unique_ptr<ServerQuery>> m_dropped;
    int m_lastChanges = 0;
    qint64 m_lastInsertId = 0;
    // A row went in since its id was last read; lastInsertId() asks for it.
    bool m_idUnread = false;
};

} // namespace

std::unique_ptr<Backend> makeServerBackend(const QString &name, const ServerSettings &server)
{
    return std::make_unique<ServerBackend>(name, server);
}

void ServerBackend::open()
{
    m_dropped.clear();
    QSqlDatabase db = qtDatabase(QStringLiteral("QPSQL"));
    if (!db.isValid())
        throw DbError(QStringLiteral("没有 PostgreSQL 的数据库驱动"));
    db.setHostName(m_server.host);
    db.setPort(m_server.port);
    db.setDatabaseName(m_server.database);
    db.setUserName(m_server.user);
    db.setPassword(m_server.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open())
        throw DbError(connectFailure(m_server, db.lastError().text()));
    try {
        // Texts travel as UTF-8; dates and numbers are read back as the file gives them.
        exec(QStringLiteral("SET client_encoding TO 'UTF8'"), {});
        exec(QStringLiteral("SET datestyle TO ISO"), {});
        exec(QStringLiteral("SET client_min_messages TO WARNING"), {});
    } catch (const DbError &) {
        clearStatements();
        db.close();
        throw;
    }
}

void ServerBackend::close(bool inTransaction)
{
    QSqlDatabase db = database();
    if (db.isOpen() && inTransaction)
        db.rollback();
    clearStatements();
    if (db.isOpen())
        db.close();
}

bool ServerBackend::lostConnection(const QSqlError &e)
{
    const QString state = e.nativeErrorCode();
    // Connection exceptions, the server shutting down, and a statement the session no longer
    // knows (the driver reconnected under us into a new session).
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
        state == QLatin1String("57P03") || state == QLatin1String("26000"))
        return true;
    if (!state.isEmpty())
        return false;
    // No state at all: the driver could not reach the server. Ask it once more; inside a
    // transaction an earlier failure aborted, the server answers with a state of its own.
    QSqlQuery probe(database());
    return !probe.exec(QStringLiteral("SELECT 1")) && probe.lastError().nativeErrorCode().isEmpty();
}

DbError ServerBackend::fault(const QString &sql, const QSqlError &e)
{
    if (!lostConnection(e))
        return failure(sql, e);
    if (qEnvironmentVariableIsSet("KESTRELO_SQL_DEBUG"))
        qWarning("connection lost at: %s (%s)", qPrintable(sql), qPrintable(e.text()));
    for (auto &q : m_queries) {
        if (q.second->busy)
            m_dropped.push_back(std::move(q.second));
    }
    m_queries.clear();
    database().close();
    if (lost)
        lost();
    return DbError(QStringLiteral("与数据库服务器的连接中断，正在重新连接…\n"
                                  "请确认数据库服务器正在运行、网络畅通，然后再试一次！"),
                   DbError::Reason::ConnectionLost);
}

ServerQuery &ServerBackend::query(const QString &sql, std::unique_ptr<ServerQuery> *own)
{
    auto prepare = [this, &sql] {
        auto p = std::make_unique<ServerQuery>(database());
        // The whole result arrives at once: a row at a time, any other statement run while
        // the rows are read (a progress callback's, say) would silently cut the result short.
        p->q.setForwardOnly(false);
        if (!p->q.prepare(positionalText(Dialect::forServer(sql), &p->names)))
            throw fault(sql, p->q.lastError());
        return p;
    };
    auto it = m_queries.find(sql);
    if (it != m_queries.end() && it->second->busy) {
        // The same text while its query is still being read: a query of its own.
        *own = prepare();
        return **own;
    }
    if (it == m_queries.end()) {
        makeRoom(m_queries);
        it = m_queries.emplace(sql, prepare()).first;
    }
    it->second->used = ++m_useCount;
    return *it->second;
}

void ServerBackend::run(const QString &sql, const Params &params, const std::function<void(QSqlQuery &)> &row,
                        const std::function<void(const QSqlRecord &)> &columns)
{
    if (!preparable(sql)) {
        // Transaction control, settings and DDL: the server prepares none of them.
        QSqlQuery q(database());
        if (!q.exec(sql))
            throw fault(sql, q.lastError());
        m_lastChanges = 0;
        // A prepared "select *" of a table that gained a column is refused by the server
        // ("cached plan must not change result type"): after a change of layout, prepare anew.
        const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (verb == QLatin1String("ALTER") || verb == QLatin1String("DROP") || verb == QLatin1String("CREATE")) {
            for (auto it = m_queries.begin(); it != m_queries.end();)
                it = it->second->busy ? std::next(it) : m_queries.erase(it);
        }
        return;
    }
    std::unique_ptr<ServerQuery> own;
    ServerQuery &p = query(sql, &own);
    struct Done
    {
        ServerQuery &p;
        ~Done()
        {
            p.q.finish();
            p.busy = false;
        }
    } done{p};
    p.busy = true;
    QSqlQuery &q = p.q;
    for (int i = 0; i < p.names.size(); ++i)
        q.bindValue(i, boundValue(params, p.names.at(i)));
    // A statement that failed stays prepared: on the server it is still valid, and freeing it
    // inside a transaction the failure aborted is refused.
    if (!q.exec())
        throw fault(sql, q.lastError());
    m_lastChanges = q.isSelect() ? 0 : q.numRowsAffected();
    if (columns)
        columns(q.record());
    if (row) {
        while (q.next())
            row(q);
    }
    if (!q.isSelect() && sql.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
        m_idUnread = true;
}

namespace {

QStringList recordColumns(const QSqlRecord &r)
{
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// Numbers come back as the file gives them: whole numbers as integers, the rest as doubles.
QVariant cellOf(const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Float:
        return v.toDouble();
    default:
        return v;
    }
}

} // namespace

RowSet ServerBackend::execute(const QString &sql, const Params &params)
{
    RowSet rs;
    run(
        sql, params,
        [&](QSqlQuery &q) {
            const int n = int(rs.columns.size());
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = cellOf(q.value(i));
            rs.rows.append(std::move(row));
        },
        [&](const QSqlRecord &r) { rs.columns = recordColumns(r); });
    return rs;
}

void ServerBackend::fill(const QString &sql, const Params &params, RowStore &out,
                         const std::function<void(qint64)> &progress)
{
    out.truncate();
    try {
        run(
            sql, params,
            [&](QSqlQuery &q) {
                const int n = out.columnCount();
                for (int i = 0; i < n; ++i) {
                    const QVariant v = cellOf(q.value(i));
                    switch (v.typeId()) {
                    case QMetaType::UnknownType:
                        out.addNull(i);
                        break;
                    case QMetaType::LongLong:
                        out.addInteger(i, v.toLongLong());
                        break;
                    case QMetaType::Double:
                        out.addDouble(i, v.toDouble());
                        break;
                    case QMetaType::QString: {
                        const QByteArray u = v.toString().toUtf8();
                        out.addUtf8(i, u.constData(), int(u.size()));
                        break;
                    }
                    default:
                        out.addOther(i, v);
                        break;
                    }
                }
                out.endRow();
                if (progress && (out.size() & 4095) == 0)
                    progress(out.size());
            },
            [&](const QSqlRecord &r) { out.reset(recordColumns(r)); });
        out.finish();
    } catch (...) {
        out.clear();
        throw;
    }
}

TableInfo ServerBackend::tableInfo(const QString &table)
{
    const RowSet rs = execute(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                             "WHERE table_schema=current_schema() AND table_name=:t "
                                             "ORDER BY ordinal_position"),
                              {{QStringLiteral("t"), table.toLower()}});
    if (rs.isEmpty())
        throw DbError(QStringLiteral("找不到数据表：%1").arg(table));
    TableInfo info;
    for (const auto &row : rs.rows) {
        const QString name = row.at(0).toString();
        const QString type = row.at(1).toString();
        ColumnKind kind = ColumnKind::Text;
        if (type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint"))
            kind = ColumnKind::Integer;
        else if (type == QLatin1String("numeric") || type == QLatin1String("double precision") ||
                 type == QLatin1String("real"))
            kind = ColumnKind::Number;
        info.columns << name;
        info.kinds.insert(name.toLower(), kind);
    }
    return info;
}

qint64 ServerBackend::lastInsertId()
{
    if (m_idUnread) {
        m_idUnread = false;
        // The sequence of the table the last row went into.
        m_lastInsertId = execute(QStringLiteral("SELECT lastval()"), {}).value(0, 0).toLongLong();
    }
    return m_lastInsertId;
}

int ServerBackend::layoutVersion()
{
    const RowSet has = execute(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                              "table_schema=current_schema() AND table_name='kestrelo_layout'"),
                               {});
    if (has.isEmpty())
        return 0;
    return execute(QStringLiteral("SELECT version FROM kestrelo_layout"), {}).value(0, 0).toInt();
}

void ServerBackend::setLayoutVersion(int version)
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kestrelo_layout (version integer NOT NULL)"), {});
    exec(QStringLiteral("DELETE FROM kestrelo_layout"), {});
    exec(QStringLiteral("INSERT INTO kestrelo_layout (version) VALUES (:v)"), {{QStringLiteral("v"), version}});
}

// Writers on the server hold one advisory lock, in one of two modes, taken before anything is
// read. Exclusive: nothing else writes while it is held, so whatever such a transaction reads
// stays true until its commit, as on the file. Shared: held beside the other tills' shared
// ones; it keeps every exclusive writer out, so a till's transaction meets only other tills'
// work, which changes shared rows only under row locks taken in one order:
//   1. the lock on making a goods row again (only by a sale that finds one deleted),
//   2. the goods rows (sp) a sale books, all in one statement, in ascending id order,
//   3. the till's own shift row (jb),
//   4. the member row (kh), last, so the row every till may want is held shortest.
// Each transaction waits for a lock only while holding those before it in this order, so no
// two tills ever wait on each other in a circle. What is one till's alone (its slip's lines, a
// reopened held slip's header) no other till writes. Slip numbers take no waiting lock at all:
// a till tries the lock of a number and moves to the next one when another till is saving it.
void ServerBackend::beginTransaction()
{
    exec(QStringLiteral("BEGIN"), {});
    try {
        execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey), {});
    } catch (...) {
        exec(QStringLiteral("ROLLBACK"), {});
        throw;
    }
}

void ServerBackend::beginSharedTransaction()
{
    exec(QStringLiteral("BEGIN"), {});
    try {
        execute(QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1)").arg(kWriteLockKey), {});
    } catch (...) {
        exec(QStringLiteral("ROLLBACK"), {});
        throw;
    }
}
