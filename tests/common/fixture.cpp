// Test fixture.
#include "fixture.h"

#include "shell/session.h"
#include "store/clock.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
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

} // namespace

Fixture::Fixture(bool connect)
{
    QFile::copy(templateDb(), dbPath());
    Clock::setFixed(fixedNow());
    Session::STyhm = QStringLiteral("系统管理员");
    Session::STkcsc = QStringLiteral("归零");
    Session::STkcjg = QStringLiteral("显示价格");
    delete DM1.data();
    DM1 = new TDM1(folder());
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

QVariant Fixture::scalar(const QString &sql, const Params &p)
{
    const RowSet rs = db().execute(sql, p);
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

int Fixture::count(const QString &table, const QString &where, const Params &p)
{
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where), p).toInt();
}

void dropToLayout(Connection &c, int version)
{
    for (const QString &t : Schema::tableNames()) {
        for (const QString &col : Schema::columnNames(t)) {
            if (!Schema::columnNames(t, version).contains(col))
                c.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t, col));
        }
    }
}
