// One program owns its database file: a second start is refused and touches nothing, a
// crashed program's lock is taken over, and lines a crashed run left unsaved are dropped at
// start-up while held slips stay whole.
#include "app/startup.h"
#include "system/login.h"
#include "shell/msg.h"
#include "store/connection.h"
#include "store/dblock.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "testmain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <unistd.h>

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Ends the login window as soon as it shows, so Startup::run returns.
void cancelLoginWhenShown(QObject *owner)
{
    auto *t = new QTimer(owner);
    QObject::connect(t, &QTimer::timeout, t, [t] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<TFdl1 *>(w); d && d->isVisible()) {
                d->reject();
                t->stop();
            }
        }
    });
    t->start(10);
}

} // namespace

class TestOwnership : public QObject
{
    Q_OBJECT
private slots:
    void secondProgramRefused();
    void secondLockInThisProgramRefused();
    void startUpDropsUnsavedLines();
    void startUpSaysWhatIsWrongWithTheFile();
};

void TestOwnership::secondProgramRefused()
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        QSKIP("flock(1) is not installed");
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    QVERIFY(Schema::createDatabase(db));
    // The first program: another process holding the file's lock.
    QProcess first;
    // -o: only flock itself holds the lock, so killing it is the first program crashing.
    first.start(flock, {QStringLiteral("-x"), QStringLiteral("-o"), DatabaseLock::lockFileOf(db),
                        QStringLiteral("sleep"), QStringLiteral("60")});
    QVERIFY(first.waitForStarted());
    auto busy = [&db] {
        DatabaseLock probe; // let go at once, so it never stands in flock's way
        return probe.acquire(db) == DatabaseLock::Result::Busy;
    };
    QTRY_VERIFY(busy());
    const QByteArray before = digest(db);

    Msg::Recorder rec;
    const int rc = Startup::run(dir.path(), {0});
    QVERIFY(rc != 0);
    QCOMPARE(rec.shown().size(), 1);
    QCOMPARE(rec.last().title, QStringLiteral("错误"));
    QCOMPARE(rec.last().text, QStringLiteral("数据库文件正被另一个程序使用，软件无法运行！"));
    QVERIFY(!DM1);
    QCOMPARE(digest(db), before);
    QVERIFY(!QFile::exists(db + QStringLiteral("-journal")));

    // The first program dies without a word: its successor takes the file over.
    first.kill();
    first.waitForFinished();
    DatabaseLock successor;
    QCOMPARE(successor.acquire(db), DatabaseLock::Result::Taken);
}

void TestOwnership::secondLockInThisProgramRefused()
{
    QTemporaryDir dir;
    QVERIFY(Schema::createDatabase(QDir(dir.path()).filePath(TDM1::databaseFileName())));
    TDM1 one(dir.path());
    one.start();
    TDM1 two(dir.path());
    QVERIFY_THROWS_EXCEPTION(DbLockedError, two.start());
    one.start(); // starting again (after a backup or an import) keeps the lock
    QVERIFY(one.ADOC1->connected());

    // A second program folder whose database is a link to the first one's is the same file.
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    for (const bool hard : {false, true}) {
        QTemporaryDir other;
        const QString link = QDir(other.path()).filePath(TDM1::databaseFileName());
        QVERIFY(hard ? ::link(QFile::encodeName(db).constData(), QFile::encodeName(link).constData()) == 0
                     : QFile::link(db, link));
        TDM1 linked(other.path());
        QVERIFY_THROWS_EXCEPTION(DbLockedError, linked.start());
    }
    QVERIFY(one.ADOC1->connected());
}

void TestOwnership::startUpDropsUnsavedLines()
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    QVERIFY(Schema::createDatabase(db));
    {
        Connection c(QStringLiteral("crashed-run"));
        c.setDatabaseFile(db);
        c.connect();
        // A held slip with two saved lines, one of them marked for deletion when the program
        // died; and two lines scanned into the next slip, never saved.
        c.exec("INSERT INTO xsglz (shbj,dh,kdrq,hjsl,hjje) VALUES ('未审核','XS202612120001','2026-12-12',2,7.5)");
        c.exec("INSERT INTO xsglc (dh,bj,txm,sl,je) VALUES ('XS202612120001','yz','6901',1,5.5),"
               "('XS202612120001','ds','6902',1,2),('XS202612120001','dz','6903',1,9),"
               "('XS202612120002','dz','6901',1,5.5),('XS202612120002','dz','6902',1,2)");
        c.disconnect();
    }
    Msg::Recorder rec;
    QObject owner;
    cancelLoginWhenShown(&owner);
    QCOMPARE(Startup::run(dir.path(), {0}), 0);
    Connection c(QStringLiteral("after-start"));
    c.setDatabaseFile(db);
    c.connect();
    QCOMPARE(c.execute("SELECT count(*) FROM xsglc WHERE bj='dz'").value(0, 0).toInt(), 0);
    QCOMPARE(c.execute("SELECT count(*) FROM xsglc WHERE bj='ds'").value(0, 0).toInt(), 0);
    QCOMPARE(c.execute("SELECT group_concat(txm) FROM (SELECT txm FROM xsglc WHERE dh='XS202612120001' AND bj='yz' "
                       "ORDER BY id)")
                 .value(0, 0)
                 .toString(),
             QStringLiteral("6901,6902"));
    QCOMPARE(c.execute("SELECT count(*) FROM xsglz").value(0, 0).toInt(), 1);
}

void TestOwnership::startUpSaysWhatIsWrongWithTheFile()
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &db)> spoil;
        QString said; // the first line of the message
    };
    const QList<Case> cases{
        {"newer version",
         [](const QString &db) {
             Connection c(QStringLiteral("newer"));
             c.setDatabaseFile(db);
             c.connect();
             c.setLayoutVersion(Schema::Version + 1);
         },
         QStringLiteral("数据库文件来自更新版本的本软件，软件无法运行！")},
        {"damaged",
         [](const QString &db) {
             QFile f(db);
             QVERIFY(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(4096, 'x'));
         },
         QStringLiteral("数据库文件已损坏，软件无法运行！")},
        {"read-only",
         [](const QString &db) {
             QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             QFile::setPermissions(QFileInfo(db).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
         },
         QStringLiteral("数据库文件不能写入，软件无法运行！")},
    };
    for (const Case &c : cases) {
        if (QByteArray(c.what) == "read-only" && ::geteuid() == 0)
            continue; // the superuser writes a read-only file all the same
        QTemporaryDir dir;
        const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
        QVERIFY(Schema::createDatabase(db));
        c.spoil(db);
        Msg::Recorder rec;
        QCOMPARE(Startup::run(dir.path(), {0}), 1);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(rec.shown().size(), 1);
        QCOMPARE(rec.last().text.section(QLatin1Char('\n'), 0, 0), c.said);
        QVERIFY(!DM1);
    }
}

KTEST_REGISTER(TestOwnership)
#include "tst_ownership.moc"
