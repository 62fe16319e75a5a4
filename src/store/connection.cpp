// Connection: what the file and the server share (transactions, the table layout cache,
// binding); each engine's own work is in its backend (filebackend.cpp, serverbackend.cpp).
#include "store/connection.h"

#include "store/backend.h"
#include "store/money.h"

#include <QDate>
#include <QDateTime>

int RowSet::columnIndex(const QString &code) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_backend(makeFileBackend(name, {}))
{}

Connection::~Connection()
{
    // The file cannot close while statements on it are still prepared.
    m_backend.reset();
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
    m_backend = makeFileBackend(m_name, path);
    m_lost = false;
}

void Connection::setServer(const ServerSettings &server)
{
    disconnect();
    m_engine = Engine::PostgreSQL;
    m_server = server;
    m_file.clear();
    m_backend = makeServerBackend(m_name, server);
    m_lost = false;
    m_backend->lost = [this] {
        // The server rolled the transaction back with the session; the scopes still open
        // unwind without anything left to roll back.
        m_depth = 0;
        m_lost = true;
    };
}

QSqlDatabase Connection::database() const
{
    return m_backend->database();
}

bool Connection::connected() const
{
    return m_backend->isOpen();
}

void Connection::connect()
{
    if (connected())
        return;
    m_depth = 0;
    m_backend->open();
    if (m_lost && m_reconnectHook) {
        try {
            m_reconnectHook();
        } catch (...) {
            m_backend->close(false);
            throw;
        }
    }
    m_lost = false;
}

void Connection::disconnect()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    emit aboutToDisconnect();
    m_backend->close(m_depth > 0);
    m_depth = 0;
    m_tables.clear();
}

void Connection::ensureConnected()
{
    if (!connected())
        connect();
}

int Connection::cachedStatements() const
{
    return m_backend->cachedStatements();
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

const QVariant &valueOf(const Params &params, const QString &name)
{
    auto it = params.constFind(name);
    if (it == params.constEnd())
        throw DbError(QStringLiteral("参数 :%1 没有值").arg(name));
    return it.value();
}

} // namespace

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

QVariant boundValue(const Params &params, const QString &name)
{
    return Connection::toDbValue(valueOf(params, name));
}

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

qint64 Connection::lastInsertId()
{
    return m_backend->lastInsertId();
}

int Connection::layoutVersion()
{
    ensureConnected();
    return m_backend->layoutVersion();
}

void Connection::setLayoutVersion(int version)
{
    ensureConnected();
    m_backend->setLayoutVersion(version);
}

RowSet Connection::execute(const QString &sql, const Params &params)
{
    ensureConnected();
    return m_backend->execute(sql, params);
}

void Connection::fill(const QString &sql, const Params &params, RowStore &out,
                      const std::function<void(qint64)> &progress)
{
    ensureConnected();
    m_backend->fill(sql, params, out, progress);
}

std::unique_ptr<RowCursor> Connection::openCursor(const QString &sql, const Params &params, RowStore &out, int rows)
{
    ensureConnected();
    return m_backend->openCursor(sql, params, out, rows);
}

qint64 Connection::insert(const QString &sql, const Params &params)
{
    if (m_steppedReads > 0)
        emit aboutToWrite();
    ensureConnected();
    return m_backend->insertRow(sql, params);
}

int Connection::exec(const QString &sql, const Params &params)
{
    if (m_steppedReads > 0)
        emit aboutToWrite();
    ensureConnected();
    return m_backend->exec(sql, params);
}

const TableInfo &Connection::tableInfo(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_tables.constFind(key);
    if (it != m_tables.constEnd())
        return *it.value();
    // Identifiers cannot be bound; only plain table codes are accepted.
    for (const QChar c : table) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            throw DbError(QStringLiteral("无效的表名：%1").arg(table));
    }
    ensureConnected();
    return *m_tables.insert(key, std::make_shared<TableInfo>(m_backend->tableInfo(table))).value();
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

void Connection::begin(WriteLock lock)
{
    ensureConnected();
    if (m_depth == 0) {
        if (m_steppedReads > 0)
            emit aboutToWrite();
        if (lock == WriteLock::Shared)
            m_backend->beginSharedTransaction();
        else
            m_backend->beginTransaction();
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
