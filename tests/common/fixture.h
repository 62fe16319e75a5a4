#pragma once
// Test fixture: a fresh database in a temporary folder with the real schema, DM1 connected,
// the clock fixed, the administrator logged in and message boxes recorded.

#include "shell/msg.h"
#include "store/connection.h"
#include "store/datamodule.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

class Fixture
{
public:
    // The fixed time every test starts at.
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0)); }

    explicit Fixture(bool connect = true);
    // Whether the tests run on a PostgreSQL server rather than the file.
    static bool onServer();
    ~Fixture();

    QString folder() const { return m_dir.path(); }
    QString dbPath() const;
    Connection &db() { return *DM1->ADOC1; }

    // Small helpers for arranging rows and reading results back.
    int exec(const QString &sql, const Params &p = {}) { return db().exec(sql, p); }
    QVariant scalar(const QString &sql, const Params &p = {});
    // The rows of a query as one text, the same on either engine: numbers as the program
    // shows them ("3.2", "-2"), blanks empty, columns and rows joined by the separators.
    QString joined(const QString &sql, const QString &columnSep = QStringLiteral(","),
                   const QString &rowSep = QStringLiteral(","), const Params &p = {});
    int count(const QString &table, const QString &where = QString(), const Params &p = {});
    // Goods 1..n, each its number as code and price, so a list read shows at once what is
    // missing or twice.
    void addNumberedGoods(int n);

    // Makes the engine refuse a row change, as a full disk or a locked row would: `when` is
    // "BEFORE INSERT ON xsfx" and the like, `condition` (may be empty) a test on old./new.
    void refuse(const QString &name, const QString &when, const QString &condition, const QString &message);
    // Takes the refusal `name` on `table` back.
    void allow(const QString &name, const QString &table);

    // The shop's data as it stands (the file's bytes, or every row of the server), to show
    // that an operation left it alone.
    QByteArray liveData();
    // Puts the database out of the data module's reach (the file moves away, or the server
    // cannot be reached) and back.
    void takeDatabaseAway();
    void bringDatabaseBack();
    // The space a table takes: the whole file, or the table on the server.
    qint64 spaceOf(const QString &table);

    Msg::Recorder msgs;

private:
    QTemporaryDir m_dir;
    ServerSettings m_server;
};

// Takes a new file back to an older layout: the columns added since go.
void dropToLayout(Connection &c, int version);
