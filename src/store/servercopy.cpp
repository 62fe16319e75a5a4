// Rows between a server and a database file, table by table in pages of ids.
#include "store/servercopy.h"

#include "store/connection.h"
#include "store/schema.h"

#include <QFile>
#include <QUuid>

namespace {

constexpr int kPage = 2000; // rows read at a time: years of sales never sit in memory at once
constexpr int kBatch = 50;  // rows written by one statement (one round trip to a server)

// "INSERT INTO t (a,b) VALUES (:r0c0,:r0c1),(:r1c0,:r1c1)" for `rows` rows.
QString insertText(const QString &table, const QStringList &columns, int rows)
{
    QStringList values;
    for (int r = 0; r < rows; ++r) {
        QStringList one;
        for (int c = 0; c < columns.size(); ++c)
            one << QStringLiteral(":r%1c%2").arg(r).arg(c);
        values << QLatin1Char('(') + one.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// Copies every row of `table` from `from` to `to`, ids included, in id order.
void copyRows(Connection &from, Connection &to, const QString &table)
{
    const QStringList columns = Schema::columnNames(table);
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE id > :last ORDER BY id LIMIT %3")
                               .arg(columns.join(QLatin1Char(',')), table)
                               .arg(kPage);
    const QString fullBatch = insertText(table, columns, kBatch);
    qint64 last = -1;
    for (;;) {
        const RowSet rs = from.execute(select, {{QStringLiteral("last"), last}});
        for (int start = 0; start < rs.size(); start += kBatch) {
            const int n = qMin(kBatch, rs.size() - start);
            Params p;
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < columns.size(); ++c)
                    p.insert(QStringLiteral("r%1c%2").arg(r).arg(c), rs.value(start + r, c));
            }
            to.exec(n == kBatch ? fullBatch : insertText(table, columns, n), p);
        }
        if (rs.size() < kPage)
            return;
        last = rs.value(rs.size() - 1, 0).toLongLong();
    }
}

QString sideName()
{
    return QStringLiteral("server-copy-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

namespace ServerCopy {

void toFile(Connection &server, const QString &file)
{
    QFile::remove(file);
    QString error;
    if (!Schema::createDatabase(file, &error))
        throw DbError(error);
    Connection out(sideName());
    out.setDatabaseFile(file);
    out.connect();
    // One view of the server for the whole copy, without holding up the tills.
    server.exec(QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    try {
        Transaction t(out);
        for (const QString &table : Schema::tableNames()) {
            out.exec(QStringLiteral("DELETE FROM %1").arg(table)); // the new file's own first rows
            copyRows(server, out, table);
        }
        out.setLayoutVersion(server.layoutVersion());
        t.commit();
        server.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            server.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        out.disconnect();
        throw;
    }
    out.disconnect();
}

void fromFile(Connection &server, const QString &file)
{
    Connection in(sideName());
    in.setDatabaseFile(file);
    in.connect();
    try {
        if (in.layoutVersion() != server.layoutVersion())
            throw DbError(QStringLiteral("数据库文件的版本（%1）与服务器上的（%2）不同")
                              .arg(in.layoutVersion())
                              .arg(server.layoutVersion()));
        Transaction t(server);
        for (const QString &table : Schema::tableNames()) {
            server.exec(QStringLiteral("TRUNCATE %1").arg(table));
            copyRows(in, server, table);
            server.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1','id'), "
                                          "COALESCE((SELECT max(id) FROM %1), 0) + 1, false)")
                               .arg(table));
        }
        t.commit();
    } catch (...) {
        in.disconnect();
        throw;
    }
    in.disconnect();
}

} // namespace ServerCopy
