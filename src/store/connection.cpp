// Connection: one SQLite connection through Qt SQL; every statement is prepared and bound.
#include "store/connection.h"

#include "store/money.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
    m_file = path;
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
    // SQLite would quietly create a missing file; a missing database is an error here.
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        throw DbError(QStringLiteral("找不到数据库文件：%1").arg(m_file));
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DbError(db.lastError().text());
    m_depth = 0;
    try {
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // Reading one page proves the file really is a database.
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError &) {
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
    clearStatements();
    QSqlDatabase db = database();
    if (db.isOpen()) {
        if (m_depth > 0)
            db.rollback();
        db.close();
    }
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

QString Connection::bindPositional(const QString &sql, const Params &params, QVariantList *values)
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
            const QString name = sql.mid(i + 1, j - i - 1);
            auto it = params.constFind(name);
            if (it == params.constEnd())
                throw DbError(QStringLiteral("参数 :%1 没有值").arg(name));
            out += QLatin1Char('?');
            values->append(toDbValue(it.value()));
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

void Connection::run(const QString &sql, const Params &params, RowSet *out, int *affected)
{
    ensureConnected();
    QVariantList values;
    const QString text = bindPositional(sql, params, &values);
    QSqlQuery &q = statement(text);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        const QString why = q.lastError().text();
        forgetStatement(text);
        throw DbError(why);
    }
    if (out) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        out->columns.clear();
        out->rows.clear();
        for (int i = 0; i < n; ++i)
            out->columns << rec.fieldName(i);
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                if (!q.isNull(i))
                    row[i] = q.value(i);
            }
            out->rows.append(std::move(row));
        }
        if (q.lastError().isValid()) {
            const QString why = q.lastError().text();
            forgetStatement(text);
            throw DbError(why);
        }
    }
    if (affected)
        *affected = q.numRowsAffected();
    const QVariant id = q.lastInsertId();
    if (id.isValid())
        m_lastInsertId = id.toLongLong();
    q.finish();
}

QSqlQuery &Connection::statement(const QString &text)
{
    auto it = m_statements.find(text);
    if (it == m_statements.end()) {
        if (int(m_statements.size()) >= MaxStatements) {
            auto oldest = m_statements.begin();
            for (auto i = m_statements.begin(); i != m_statements.end(); ++i) {
                if (i->second.used < oldest->second.used)
                    oldest = i;
            }
            m_statements.erase(oldest);
        }
        auto q = std::make_unique<QSqlQuery>(database());
        q->setForwardOnly(true);
        if (!q->prepare(text))
            throw DbError(q->lastError().text());
        it = m_statements.emplace(text, Cached{std::move(q), 0}).first;
    }
    it->second.used = ++m_useCount;
    return *it->second.query;
}

void Connection::forgetStatement(const QString &text)
{
    m_statements.erase(text);
}

void Connection::clearStatements()
{
    m_statements.clear();
}

RowSet Connection::execute(const QString &sql, const Params &params)
{
    RowSet rs;
    run(sql, params, &rs, nullptr);
    return rs;
}

int Connection::exec(const QString &sql, const Params &params)
{
    int affected = 0;
    run(sql, params, nullptr, &affected);
    return affected;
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
    if (m_depth == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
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
