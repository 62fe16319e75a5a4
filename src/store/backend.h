// Backend: what a connection asks of the engine under it. The database file and the
// PostgreSQL server are two implementations of it (filebackend.cpp, serverbackend.cpp);
// `Connection` keeps what both share: transactions, the table layout cache and binding.
#pragma once

#include "store/connection.h"

#include <QSqlDatabase>

#include <memory>

// A table's columns in table order, and how each stores its values.
struct TableInfo
{
    QStringList columns;
    QHash<QString, ColumnKind> kinds;
};

class Backend
{
public:
    explicit Backend(const QString &name) : m_name(name) {}
    virtual ~Backend() = default;
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    // Opens the Qt connection named `name`; throws DbError with a message the shop owner reads.
    virtual void open() = 0;
    // Gives up an open transaction, the prepared statements and the connection.
    virtual void close(bool inTransaction) = 0;
    bool isOpen() const { return QSqlDatabase::contains(m_name) && database().isOpen(); }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    virtual RowSet execute(const QString &sql, const Params &params) = 0;
    virtual void fill(const QString &sql, const Params &params, RowStore &out,
                      const std::function<void(qint64)> &progress) = 0;
    // Reads the first `rows` rows now and the rest as the cursor is asked. An engine that
    // hands its result over whole reads it all here.
    virtual std::unique_ptr<RowCursor> openCursor(const QString &sql, const Params &params, RowStore &out, int rows)
    {
        Q_UNUSED(rows);
        fill(sql, params, out, {});
        struct Done final : RowCursor
        {
            int fetch(int) override { return 0; }
            bool done() const override { return true; }
        };
        return std::make_unique<Done>();
    }
    virtual int exec(const QString &sql, const Params &params) = 0;
    virtual qint64 lastInsertId() = 0;
    // Runs an INSERT of one row into a table with an id column; returns the row's id.
    virtual qint64 insertRow(const QString &sql, const Params &params)
    {
        exec(sql, params);
        return lastInsertId();
    }
    // `table` is a plain code, already checked.
    virtual TableInfo tableInfo(const QString &table) = 0;
    virtual int layoutVersion() = 0;
    virtual void setLayoutVersion(int version) = 0;
    // Starts the outermost transaction, locked for writing at once.
    virtual void beginTransaction() = 0;
    // Starts the outermost transaction beside other tills' shared ones; an engine with one
    // writer at a time starts it as any other.
    virtual void beginSharedTransaction() { beginTransaction(); }
    virtual int cachedStatements() const = 0;
    virtual void clearStatements() = 0;

    // Told when the connection went under a statement (its transaction and session are gone).
    std::function<void()> lost;

protected:
    // The Qt connection of this name with `driver`, made anew when it was made for another
    // engine (one program may switch from the file to a server).
    QSqlDatabase qtDatabase(const QString &driver) const
    {
        if (QSqlDatabase::contains(m_name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(m_name, false);
                if (db.driverName() == driver)
                    return db;
            }
            QSqlDatabase::removeDatabase(m_name);
        }
        return QSqlDatabase::addDatabase(driver, m_name);
    }

    // A full cache of statements gives up the least recently used one that nobody is reading.
    template <typename Cache> static void makeRoom(Cache &cache)
    {
        if (int(cache.size()) < Connection::MaxStatements)
            return;
        auto oldest = cache.end();
        for (auto i = cache.begin(); i != cache.end(); ++i) {
            if (!i->second->busy && (oldest == cache.end() || i->second->used < oldest->second->used))
                oldest = i;
        }
        if (oldest != cache.end())
            cache.erase(oldest);
    }

    QString m_name;
    quint64 m_useCount = 0;
};

std::unique_ptr<Backend> makeFileBackend(const QString &name, const QString &path);
std::unique_ptr<Backend> makeServerBackend(const QString &name, const ServerSettings &server);

// ":name" placeholders outside quotes become "?"; the names are listed in order.
QString positionalText(const QString &sql, QStringList *names);
// The value bound to placeholder `name`, as the engine stores it; DbError when it has none.
QVariant boundValue(const Params &params, const QString &name);
