#pragma once
// Connection: the program's one connection to the database file or the server, with
// statement binding, row-set snapshots, transactions and the database error type.

#include "store/rowstore.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>

class Backend;
struct TableInfo;

// A database error carrying the engine's message; shown by the application's handler.
class DbError : public std::runtime_error
{
public:
    // Why it failed, where the shop owner can do something about it.
    enum class Reason {
        Failed,
        Busy,           // the engine gave up waiting while another program or till held it
        ReadOnly,       // the file or its folder cannot be written
        Damaged,        // the file is not a database, or a damaged one
        DiskFull,       // no room left on the disk (or on the server's)
        ConnectionLost, // the server's connection went
        NewerLayout,    // the data comes from a newer version of the program
    };
    // `busy`: the engine gave up waiting while another program or till held the database.
    explicit DbError(const QString &message, bool busy = false)
        : DbError(message, busy ? Reason::Busy : Reason::Failed)
    {}
    DbError(const QString &message, Reason reason)
        : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason)
    {}
    QString message() const { return m_message; }
    bool busy() const { return m_reason == Reason::Busy; }
    Reason reason() const { return m_reason; }

private:
    QString m_message;
    Reason m_reason;
};

// Named values bound to ":name" placeholders of a statement.
using Params = QVariantMap;

// A static snapshot of a query's rows.
struct RowSet
{
    QStringList columns; // as the engine names them (aliases included)
    QVector<QVector<QVariant>> rows;

    int columnIndex(const QString &code) const; // case-insensitive, -1 when absent
    bool isEmpty() const { return rows.isEmpty(); }
    int size() const { return int(rows.size()); }
    QVariant value(int row, int col) const { return rows.at(row).at(col); }
};

// A statement being read a few rows at a time: a long list shows its first rows while the
// rest are still to be read.
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    // Reads up to `rows` more rows into the store it was opened on; returns how many it read.
    // Once the statement has no more, done() holds and the store is finished.
    virtual int fetch(int rows) = 0;
    virtual bool done() const = 0;
};

// How a table column stores its values.
enum class ColumnKind { Text, Number, Integer };

// Where the data lives: the database file beside the program, or a PostgreSQL server that
// several tills share.
enum class Engine { SQLite, PostgreSQL };

// The server's advisory locks the tills share (the file needs none: one program holds it).
constexpr int kWriteLockKey = 7300;      // every writing transaction: alone, or shared among tills
constexpr int kTillLockKey = 7301;       // (key, till): held while a till is connected
constexpr int kHeldSlipLockKey = 7302;   // (key, header id): a held slip open on a till
constexpr int kSlipNumberLockKey = 7303; // (key, hash of the number): a slip number being saved
constexpr int kNewGoodsLockKey = 7304;   // a sale making a goods row again that was deleted

// How a transaction on the server stands to the other writers (the file has one writer).
enum class WriteLock {
    Exclusive, // every other writing transaction waits: back office, purchases, audits, restore…
    Shared,    // a till's own work: other tills go on beside it, the rows it changes locked one by one
};

// How to reach the server.
struct ServerSettings
{
    QString host; // a name, an address, or the folder of a local socket
    int port = 5432;
    QString database;
    QString user;
    QString password;
};

class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(const QString &name, QObject *parent = nullptr);
    ~Connection() override;

    void setDatabaseFile(const QString &path);
    QString databaseFile() const { return m_file; }
    // Works on a PostgreSQL server instead of a file.
    void setServer(const ServerSettings &server);
    const ServerSettings &server() const { return m_server; }
    Engine engine() const { return m_engine; }

    // Opens the file; throws DbError when it is missing or cannot be opened.
    void connect();
    // Ends every open row set (datasets close themselves) and releases the file.
    void disconnect();
    bool connected() const;
    // Connects when not connected.
    void ensureConnected();

    // Runs a SELECT that belongs to no dataset.
    RowSet execute(const QString &sql, const Params &params = {});
    // Runs a command (insert, update, delete, DDL); returns the number of rows it touched.
    int exec(const QString &sql, const Params &params = {});
    // Runs a SELECT into a row store, read straight from the statement. `progress`, when
    // given, hears the number of rows read so far every few thousand rows.
    void fill(const QString &sql, const Params &params, RowStore &out,
              const std::function<void(qint64)> &progress = {});
    // Opens a SELECT into `out` and reads its first `rows` rows; the cursor reads the rest
    // when asked. A server's result comes whole, so there the cursor is done at once.
    std::unique_ptr<RowCursor> openCursor(const QString &sql, const Params &params, RowStore &out, int rows);
    // Readers still stepping through a statement on this connection. Before anything is
    // written, aboutToWrite() asks them to read their rest, so no statement is half read
    // while the data under it changes.
    void addSteppedRead() { ++m_steppedReads; }
    void removeSteppedRead() { --m_steppedReads; }
    // Prepared statements kept for reuse right now (at most MaxStatements).
    int cachedStatements() const;
    static constexpr int MaxStatements = 200;
    // The id given to the row of the last insert.
    qint64 lastInsertId();
    // Runs an INSERT of one row into a table with an id column and returns the row's id: on a
    // server in the same round trip (RETURNING id), not a second one asking for it.
    qint64 insert(const QString &sql, const Params &params = {});

    // Column codes of a table in table order, and how each stores its values.
    const QStringList &tableColumns(const QString &table);
    ColumnKind columnKind(const QString &table, const QString &column);

    // Transactions nest: the outermost is a real transaction, inner ones are savepoints
    // (they keep the outermost one's lock).
    void begin(WriteLock lock = WriteLock::Exclusive);
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    QSqlDatabase database() const;

    // The layout version of the database: the file's user_version, on a server the one row
    // of kestrelo_layout (0 where there is none).
    int layoutVersion();
    void setLayoutVersion(int version);

    // Turns ":name" placeholders outside quotes into "?" and lists the values in order.
    // An unknown name throws DbError.
    static QString bindPositional(const QString &sql, const Params &params, QVariantList *values);
    // The same text with its placeholders turned into "?"; `names` lists them in order.
    static QString positionalSql(const QString &sql, QStringList *names = nullptr);
    // Converts a value to what the engine stores (Money to a number, dates to text).
    static QVariant toDbValue(const QVariant &v);

    // Run when the server's connection went and came back: what belonged to the old session
    // (its locks) is taken again there. A failure in it fails the reconnect.
    void setReconnectHook(std::function<void()> hook) { m_reconnectHook = std::move(hook); }

signals:
    void aboutToDisconnect();
    void aboutToWrite();

private:
    const TableInfo &tableInfo(const QString &table);

    QString m_name;
    QString m_file;
    Engine m_engine = Engine::SQLite;
    ServerSettings m_server;
    // The engine's own work: the file's or the server's backend.
    std::unique_ptr<Backend> m_backend;
    // The connection went under a statement; the next connect is a reconnect.
    bool m_lost = false;
    std::function<void()> m_reconnectHook;
    int m_depth = 0;
    int m_steppedReads = 0;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
};

// Rolls back on destruction unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Connection &c, WriteLock lock = WriteLock::Exclusive) : m_c(c) { m_c.begin(lock); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_c.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &m_c;
    bool m_done = false;
};
