// Where the data lives: the settings file beside the program chooses a PostgreSQL server,
// and without it the program keeps to its database file.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "fixture.h"
#include "store/serverconfig.h"
#include "testmain.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

void write(const QString &path, const QByteArray &text, QFileDevice::Permissions permissions = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (permissions)
        QVERIFY(f.setPermissions(permissions));
}

} // namespace

class TestEngineChoice : public QObject
{
    Q_OBJECT
private slots:
    void settingsFile_data();
    void settingsFile();
    void unreachableServerEndsWithItsMessage();
    void serverRefusalsNameWhatFailed();
};

void TestEngineChoice::settingsFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("passwordOthersRead");
    // "file", the error, or "host port database user password".
    QTest::addColumn<QString>("expected");
    QTest::newRow("no settings file") << QByteArray() << false << "file";
    QTest::newRow("sqlite named") << QByteArray("[database]\nengine=sqlite\n") << false << "file";
    QTest::newRow("server") << QByteArray("[database]\nengine=PostgreSQL\nhost=10.0.0.5\nport=5433\n"
                                          "database=shop\nuser=till1\npasswordfile=kestrelo.pass\n")
                            << false << "10.0.0.5 5433 shop till1 s3cret";
    QTest::newRow("defaults") << QByteArray("[database]\nengine=postgresql\nuser=till1\n") << false
                              << "localhost 5432 kestrelo till1 ";
    QTest::newRow("password others can read")
        << QByteArray("[database]\nengine=postgresql\nuser=till1\npasswordfile=kestrelo.pass\n") << true
        << "密码文件 kestrelo.pass 可被其他用户读取";
    QTest::newRow("password file missing")
        << QByteArray("[database]\nengine=postgresql\nuser=till1\npasswordfile=none.pass\n") << false
        << "读不到密码文件 none.pass";
    QTest::newRow("unknown engine") << QByteArray("[database]\nengine=oracle\n") << false
                                    << "设置文件 kestrelo.ini 中的数据库类型“oracle”无效";
    QTest::newRow("bad port") << QByteArray("[database]\nengine=postgresql\nport=99999\n") << false
                              << "设置文件 kestrelo.ini 中的端口无效";
}

void TestEngineChoice::settingsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, passwordOthersRead);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    if (!ini.isEmpty())
        write(dir.filePath("kestrelo.ini"), ini);
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (passwordOthersRead)
        mode |= QFileDevice::ReadOther;
    write(dir.filePath("kestrelo.pass"), "s3cret\n", mode);
    const ServerConfig::Result r = ServerConfig::load(dir.path());
    QString got = QStringLiteral("file");
    if (!r.error.isEmpty())
        got = r.error;
    else if (r.server)
        got = QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(r.settings.host)
                  .arg(r.settings.port)
                  .arg(r.settings.database, r.settings.user, r.settings.password);
    QCOMPARE(got, expected);
}

void TestEngineChoice::unreachableServerEndsWithItsMessage()
{
    QTemporaryDir dir;
    // Nothing listens on port 1 of this machine.
    write(dir.filePath("kestrelo.ini"), "[database]\nengine=postgresql\nhost=127.0.0.1\nport=1\nuser=till1\n");
    Msg::Recorder rec;
    const int rc = Startup::run(dir.path(), {0});
    QCOMPARE(rc, 1);
    QCOMPARE(rec.texts(), QStringList{"无法连接数据库服务器 127.0.0.1:1，软件无法运行！"});
    QCOMPARE(rec.last().title, QStringLiteral("错误"));
    QVERIFY(!DM1);
    QVERIFY(!Fmain1);
    // The file is neither needed nor made.
    QVERIFY(!QFile::exists(dir.filePath("XKRData1.mdb")));
}

void TestEngineChoice::serverRefusalsNameWhatFailed()
{
    if (!Fixture::onServer())
        QSKIP("needs the test server");
    const QString host = qEnvironmentVariable("KESTRELO_PG_HOST");
    const QString port = qEnvironmentVariable("KESTRELO_PG_PORT");
    const QString user = qEnvironmentVariable("KESTRELO_PG_USER");
    struct Case
    {
        QString user, database, message;
    };
    const QList<Case> cases{
        {"nobody", "kestrelo", QStringLiteral("数据库服务器 %1 拒绝用户 nobody 登录，软件无法运行！").arg(host)},
        {user, "no_such_shop", QStringLiteral("数据库服务器 %1 上没有数据库 no_such_shop，软件无法运行！").arg(host)},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        write(dir.filePath("kestrelo.ini"),
              QStringLiteral("[database]\nengine=postgresql\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n")
                  .arg(host, port, c.database, c.user)
                  .toUtf8());
        Msg::Recorder rec;
        QCOMPARE(Startup::run(dir.path(), {0}), 1);
        QCOMPARE(rec.texts(), QStringList{c.message});
        QVERIFY(!DM1);
    }
}

KTEST_REGISTER(TestEngineChoice)
#include "tst_engine.moc"
