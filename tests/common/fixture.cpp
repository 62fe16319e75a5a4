// Test fixture.
#include "fixture.h"

#include "system/adminpassword.h"

#include "shell/session.h"
#include "store/clock.h"
#include "store/money.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The schema is built once per test program and copied for each test.
QString templateDb()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = QDir(dir.path()).filePath(QStringLiteral("template.mdb"));
        QString error;
        if (!Schema::createDatabase(path, &error))
            qFatal("cannot create the template database: %s", qPrintable(error));
    }
    return path;
}

// With KESTRELO_TEST_ENGINE=postgresql the tests run on the server that
// scripts/pg-cluster.sh started (KESTRELO_PG_HOST, KESTRELO_PG_PORT, KESTRELO_PG_USER).
ServerSettings testServer()
{
    ServerSettings s;
    s.host = qEnvironmentVariable("KESTRELO_PG_HOST");
    s.port = qEnvironmentVariableIntValue("KESTRELO_PG_PORT");
    s.user = qEnvironmentVariable("KESTRELO_PG_USER");
    s.database = QStringLiteral("kestrelo");
    return s;
}

// Every test starts on an empty schema with the built-in rows.
void freshServerSchema()
{
    Connection c(QStringLiteral("fixture-server"));
    c.setServer(testServer());
    c.connect();
    c.exec(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    c.exec(QStringLiteral("CREATE SCHEMA public"));
    Schema::create(c);
    c.disconnect();
}

} // namespace

bool Fixture::onServer()
{
    return qEnvironmentVariable("KESTRELO_TEST_ENGINE") == QLatin1String("postgresql");
}

Fixture::Fixture(bool connect)
{
    QFile::copy(templateDb(), dbPath());
    if (onServer())
        freshServerSchema();
    Clock::setFixed(fixedNow());
    // The owner is at hand: the administrator's password is given when asked for.
    AdminPassword::asker() = [](QWidget *, const QString &) { return std::optional<QString>(Schema::DefaultAdminPassword); };
    Session::STyhm = QStringLiteral("系统管理员");
    Session::STkcsc = QStringLiteral("归零");
    Session::STkcjg = QStringLiteral("显示价格");
    delete DM1.data();
    DM1 = new TDM1(folder());
    if (onServer())
        DM1->setServer(testServer());
    if (connect)
        DM1->start();
}

Fixture::~Fixture()
{
    delete DM1.data();
    Clock::clearFixed();
}

QString Fixture::dbPath() const
{
    return QDir(m_dir.path()).filePath(TDM1::databaseFileName());
}

QByteArray Fixture::liveData()
{
    if (!onServer()) {
        QFile file(dbPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray out;
    for (const QString &t : Schema::tableNames())
        out += joined(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t), QStringLiteral("|"), QStringLiteral("\n"))
                   .toUtf8() +
               '\n';
    return out;
}

void Fixture::takeDatabaseAway()
{
    DM1->ADOC1->disconnect();
    if (!onServer()) {
        QVERIFY(QFile::rename(dbPath(), dbPath() + QStringLiteral(".away")));
        return;
    }
    m_server = DM1->ADOC1->server();
    ServerSettings nowhere;
    nowhere.host = QStringLiteral("127.0.0.1");
    nowhere.port = 1;
    DM1->setServer(nowhere);
    DM1->ADOC1->setServer(nowhere);
}

void Fixture::bringDatabaseBack()
{
    if (!onServer()) {
        QVERIFY(QFile::rename(dbPath() + QStringLiteral(".away"), dbPath()));
        return;
    }
    DM1->setServer(m_server);
    DM1->ADOC1->setServer(m_server);
}

qint64 Fixture::spaceOf(const QString &table)
{
    if (onServer())
        return scalar(QStringLiteral("SELECT pg_total_relation_size(:t)"), {{QStringLiteral("t"), table}}).toLongLong();
    return QFileInfo(dbPath()).size();
}

QVariant Fixture::scalar(const QString &sql, const Params &p)
{
    const RowSet rs = db().execute(sql, p);
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

QString Fixture::joined(const QString &sql, const QString &columnSep, const QString &rowSep, const Params &p)
{
    const RowSet rs = db().execute(sql, p);
    QStringList rows;
    for (const auto &r : rs.rows) {
        QStringList cells;
        for (const QVariant &v : r) {
            const bool number =
                v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
            cells << (number ? Money::fromVariant(v).toPlain() : v.toString());
        }
        rows << cells.join(columnSep);
    }
    return rows.join(rowSep);
}

int Fixture::count(const QString &table, const QString &where, const Params &p)
{
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                  p)
        .toInt();
}

void Fixture::addNumberedGoods(int n)
{
    exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<:n) "
                        "INSERT INTO sp (txm,ppgg,dw,xj) SELECT CAST(i AS text),'货','个',i FROM k"),
         {{QStringLiteral("n"), n}});
}

void dropToLayout(Connection &c, int version)
{
    for (const QString &t : Schema::tableNames()) {
        // A file of that layout has no table added later.
        if (!Schema::tableNames(version).contains(t)) {
            c.exec(QStringLiteral("DROP TABLE %1").arg(t));
            continue;
        }
        for (const QString &col : Schema::columnNames(t)) {
            if (!Schema::columnNames(t, version).contains(col)) {
                // The file refuses to drop an indexed column.
                c.exec(QStringLiteral("DROP INDEX IF EXISTS ix_%1_%2").arg(t, col));
                c.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t, col));
            }
        }
    }
}

void Fixture::refuse(const QString &name, const QString &when, const QString &condition, const QString &message)
{
    const QString quoted =
        QStringLiteral("'") + QString(message).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    if (!onServer()) {
        exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 BEGIN SELECT RAISE(ABORT, %4); END")
                 .arg(name, when, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition, quoted));
        return;
    }
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_f() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                        "IF %2 THEN RAISE EXCEPTION %3; END IF; "
                        "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$")
             .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition, quoted));
    exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1_f()").arg(name, when));
}

void Fixture::allow(const QString &name, const QString &table)
{
    if (onServer())
        exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    else
        exec(QStringLiteral("DROP TRIGGER %1").arg(name));
}
