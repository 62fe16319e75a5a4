// Data store: money, datasets, schema, transactions.
#include "fixture.h"
#include "shell/datasetmodel.h"
#include "store/clock.h"
#include "store/maintenance.h"
#include "store/money.h"
#include "store/schema.h"
#include "testmain.h"

#include <QTest>

namespace {

// The number of rows of every table.
QHash<QString, int> rowCounts(Connection &c)
{
    QHash<QString, int> out;
    for (const QString &t : Schema::tableNames()) {
        try {
            out.insert(t, c.execute(QStringLiteral("SELECT count(*) FROM %1").arg(t)).value(0, 0).toInt());
        } catch (const DbError &) {
            out.insert(t, 0); // a table a file of an earlier layout lacks holds no rows
        }
    }
    return out;
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void moneyText_data();
    void moneyText();
    void moneyArithmetic();
    void moneyParse_data();
    void moneyParse();
    void numberFields_data();
    void numberFields();
    void outOfRangeNeverWrapsNorStores();
    void clockFixes();

    void freshDatabaseHasEveryTableAndColumn();
    void freshDatabaseHasExactlyTheBuiltInRows();
    void createNeverOverwrites();
    void upgradeRefusesForeignFile();
    void upgradeFromVersion2KeepsRows();
    void upgradeFromVersion4AddsStockThreshold();
    void upgradeFromVersion5NamesTheTill();
    void upgradeFromVersion6KeepsRowsAndAddsSettings();
    void upgradeFromVersion9AddsPromotions();
    void upgradeFromVersion10AddsShiftsAndLog();

    void appendThroughFilteredDatasetStoresRow();
    void statementChangeCloses();
    void sortRoundTripAndOrder();
    void quoteInValueIsBound();
    void textComparesWithoutCase();
    void requeryAfterDisconnectReconnects();
    void editPostRemoveWriteBackById();
    void fieldReadsAndWrites();
    void numbersSumAsNumbers();
    void disableControlsDefersOneReset();
    void transactionRollsBackWhole();
    void startFailsWithoutFile();
};

void TestStore::moneyText_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("fixed2");
    QTest::addColumn<QString>("fixed1");
    QTest::addColumn<QString>("away1");
    QTest::addColumn<QString>("plain");
    QTest::newRow("2.345") << "2.345"
                           << "2.34"
                           << "2.3"
                           << "2.3"
                           << "2.345";
    QTest::newRow("2.355") << "2.355"
                           << "2.36"
                           << "2.4"
                           << "2.4"
                           << "2.355";
    QTest::newRow("10.625") << "10.625"
                            << "10.62"
                            << "10.6"
                            << "10.6"
                            << "10.625";
    QTest::newRow("12.25 one decimal") << "12.25"
                                       << "12.25"
                                       << "12.2"
                                       << "12.3"
                                       << "12.25";
    QTest::newRow("12.35 one decimal") << "12.35"
                                       << "12.35"
                                       << "12.4"
                                       << "12.4"
                                       << "12.35";
    QTest::newRow("-12.25") << "-12.25"
                            << "-12.25"
                            << "-12.2"
                            << "-12.3"
                            << "-12.25";
    QTest::newRow("-2.345") << "-2.345"
                            << "-2.34"
                            << "-2.3"
                            << "-2.3"
                            << "-2.345";
    QTest::newRow("12.5") << "12.50"
                          << "12.50"
                          << "12.5"
                          << "12.5"
                          << "12.5";
    QTest::newRow("1") << "1"
                       << "1.00"
                       << "1.0"
                       << "1.0"
                       << "1";
    QTest::newRow("-35.5") << "-35.5"
                           << "-35.50"
                           << "-35.5"
                           << "-35.5"
                           << "-35.5";
    QTest::newRow("zero") << "0"
                          << "0.00"
                          << "0.0"
                          << "0.0"
                          << "0";
    QTest::newRow("-0.001 rounds to 0") << "-0.001"
                                        << "0.00"
                                        << "0.0"
                                        << "0.0"
                                        << "-0.001";
    QTest::newRow("0.05 one decimal") << "0.05"
                                      << "0.05"
                                      << "0.0"
                                      << "0.1"
                                      << "0.05";
}

void TestStore::moneyText()
{
    QFETCH(QString, in);
    QFETCH(QString, fixed2);
    QFETCH(QString, fixed1);
    QFETCH(QString, away1);
    QFETCH(QString, plain);
    const Money m = Money::parse(in);
    QCOMPARE(m.toFixed2(), fixed2);
    QCOMPARE(m.toFixed1(), fixed1);
    QCOMPARE(m.toOneDecimalAwayFromZero(), away1);
    QCOMPARE(m.toPlain(), plain);
}

void TestStore::moneyArithmetic()
{
    QCOMPARE((Money::parse("0.1") + Money::parse("0.2")).toPlain(), QStringLiteral("0.3"));
    QVERIFY(Money::parse("0.1") + Money::parse("0.2") == Money::parse("0.3"));
    QCOMPARE((Money(3) * Money::parse("2.5")).toFixed2(), QStringLiteral("7.50"));
    // products round half to even at four places: 0.00005 * 1 stays, 1.23456 -> 1.2346
    QCOMPARE((Money::parse("1.2345") * Money::parse("0.5")).toPlain(), QStringLiteral("0.6172"));
    QCOMPARE((Money::parse("1.2347") * Money::parse("0.5")).toPlain(), QStringLiteral("0.6174"));
    QCOMPARE((Money(10) / Money(3)).toPlain(), QStringLiteral("3.3333"));
    QCOMPARE((Money(-10) / Money(3)).toPlain(), QStringLiteral("-3.3333"));
    QVERIFY_THROWS_EXCEPTION(std::domain_error, Money(1) / Money(0));
    // Values read back from binary floating point land on four places.
    QCOMPARE(Money::fromDouble(2.345).toPlain(), QStringLiteral("2.345"));
    QCOMPARE(Money::fromDouble(0.1 + 0.2).toPlain(), QStringLiteral("0.3"));
    QVERIFY(Money(-1) < Money(0));
}

void TestStore::moneyParse_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("plain");
    QTest::newRow("lone minus") << "-" << true << "0";
    QTest::newRow("lone dot") << "." << true << "0";
    QTest::newRow("empty") << "" << true << "0";
    QTest::newRow("blanks") << "  12.5 " << true << "12.5";
    QTest::newRow("leading dot") << ".5" << true << "0.5";
    QTest::newRow("trailing dot") << "7." << true << "7";
    QTest::newRow("negative") << "-3.25" << true << "-3.25";
    QTest::newRow("six decimals half even") << "1.000050" << true << "1";
    QTest::newRow("six decimals up") << "1.000051" << true << "1.0001";
    QTest::newRow("letters") << "12a" << false << "0";
    QTest::newRow("two dots") << "1.2.3" << false << "0";
    QTest::newRow("full-width digits") << "１２３" << true << "123";
    QTest::newRow("full-width point and minus") << "－１２．５" << true << "-12.5";
    QTest::newRow("not a number") << "NaN" << false << "0";
}

void TestStore::numberFields_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("check"); // Money::FieldCheck
    QTest::addColumn<QString>("plain");
    const int valid = int(Money::FieldCheck::Valid);
    const int nan = int(Money::FieldCheck::NotANumber);
    const int range = int(Money::FieldCheck::OutOfRange);
    QTest::newRow("largest") << "9999999999.9999" << valid << "9999999999.9999";
    QTest::newRow("smallest") << "-9999999999.9999" << valid << "-9999999999.9999";
    QTest::newRow("ten digits and more") << "10000000000" << range << "10000000000";
    QTest::newRow("cents lost in a double") << "99999999999999.99" << range << "99999999999999.99";
    QTest::newRow("past what Money holds") << "922337203685478" << range << "0";
    QTest::newRow("21 digits") << "123456789012345678901" << range << "0";
    QTest::newRow("full-width") << "１２３" << valid << "123";
    QTest::newRow("NaN") << "NaN" << nan << "0";
    QTest::newRow("letters after digits") << "12元" << nan << "0";
}

void TestStore::numberFields()
{
    QFETCH(QString, in);
    QFETCH(int, check);
    QFETCH(QString, plain);
    Money m;
    QCOMPARE(int(Money::checkField(in, &m)), check);
    QCOMPARE(m.toPlain(), plain);
}

void TestStore::outOfRangeNeverWrapsNorStores()
{
    // 1e8 × 1e8 used to wrap to 776627963145224.2.
    const Money big = Money::parse("100000000");
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, big * big * big);
    const Money tooBig = big * Money(1000); // holds, but past the range a field allows
    QVERIFY(!tooBig.inRange());
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromRaw(INT64_MAX) + Money(1));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromRaw(-INT64_MAX) - Money(1));

    Fixture f;
    const int before = f.count("sp");
    QVERIFY_THROWS_EXCEPTION(DbError,
                             f.exec("INSERT INTO sp (txm,kcje) VALUES ('1',:v)", {{"v", QVariant::fromValue(tooBig)}}));
    QCOMPARE(f.count("sp"), before);
    f.exec("INSERT INTO sp (txm,kcje) VALUES ('2',:v)", {{"v", QVariant::fromValue(Money::parse("9999999999.99"))}});
    QCOMPARE(Money::fromVariant(f.scalar("SELECT kcje FROM sp WHERE txm='2'")).toPlain(),
             QStringLiteral("9999999999.99"));
    // Through a dataset the message names the column.
    Dataset *q = DM1->AQsp1;
    q->setSql({"select * from sp"});
    q->open();
    q->first();
    q->edit();
    try {
        q->fieldByName("kcje").setAsMoney(tooBig);
        q->post();
        QFAIL("stored a value out of range");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("kcje"), qPrintable(e.message()));
    }
    q->cancel();
    QCOMPARE(Money::fromVariant(f.scalar("SELECT kcje FROM sp WHERE txm='2'")).toPlain(),
             QStringLiteral("9999999999.99"));
}

void TestStore::moneyParse()
{
    QFETCH(QString, in);
    QFETCH(bool, ok);
    QFETCH(QString, plain);
    bool parsed = false;
    const Money m = Money::parse(in, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(m.toPlain(), plain);
}

void TestStore::clockFixes()
{
    Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    QCOMPARE(Clock::todayText(), QStringLiteral("2024-02-29"));
    Clock::clearFixed();
    QCOMPARE(Clock::today(), QDate::currentDate());
}

void TestStore::freshDatabaseHasEveryTableAndColumn()
{
    Fixture f;
    const QStringList expected = {"sp",   "lb",    "dw",    "ghs",    "kh",      "dj",       "yg",   "zp",
                                  "rklx", "cklx",  "szxm",  "danwei", "yhsz",    "quanxian", "cgfx", "rkfx",
                                  "ckfx", "xsglz", "xsglc", "xsfx",   "duihuan", "yffx",     "ysfx", "fkfx",
                                  "skfx", "szfx",  "cgtj1", "xstj1",  "xstj2",   "cx",       "cxmx", "czrz",
                                  "jb",   "pd",    "pdmx",  "gxtp"};
    QCOMPARE(expected.size(), 36);
    QCOMPARE(Schema::tableNames(), expected);
    // Columns as the tables list them, spot-checked against the layout of every table.
    const QHash<QString, QString> cols = {
        {"sp", "id lb txm ppgg dw jj xj kcsl kcjg kcje slt jet jfjs ms bz ztbj czbj cmdm pym hyj pfj bzq"},
        {"dj", "id dj zk jgfs"},
        {"cx", "id mc qsrq jzrq xq kssj jssj djfw ztbj lx fs sz1 sz2 bz"},
        {"cxmx", "id cxid mxlx txm ppgg lb sl jg"},
        {"kh", "id bm mc xb dj zk zjf zxf zj yb csrq lxdh lxdz bz kkrq ztbj pym"},
        {"ghs", "id mc lxr lxdh lxcz lxdz yb yhmc yhzh bz"},
        {"yg", "id xm xb zw bm dh dz jbgz sfz bz"},
        {"zp", "id txm ppgg dw sl jg je jfjs pym"},
        {"danwei", "id mczc mcdy lxr dh cz dz bz1 bz2 dybz1 dybz2 dybz3 dybz4 dy xpdk xpdl xpbtl xpkd escpos qxbj dyj "
                   "kcyz hbsp cmqz cmgs cmdw cmdk cmbtl zdbf bfjg bfml2 bfbl bfcg bfsb jbyz gxlx gxdk gxbtl gxhy gxpm "
                   "gqts gqtx"},
        {"xsglz", "id shbj dh rq hybm hymc hjsl hjje bcjf jsr zhidan kdrq bz zffs zfxj zfwx zfzfb zfyhk zfqt"},
        {"xsglc", "id dh bj txm ppgg dw zkbj sl yjg zk jg je jfjs bcjf cbjg cbje maoli skj cxid cxmc sgj"},
        {"xsfx", "id dh rq txm ppgg dw sl jg je cbjg cbje maoli hybm hymc jsr bz cxid cxmc"},
        {"duihuan", "id shbj rq txm ppgg dw sl jfjs bcjf hybm hymc jsr bz"},
        {"yffx", "id dh kdrq rq ghs qk jsr bz"},
        {"ysfx", "id dh kdrq rq hybm hymc qk jsr bz"},
        {"fkfx", "id shbj rq dh ghs je jsr bz"},
        {"skfx", "id shbj rq dh hybm hymc je jsr bz"},
        {"szfx", "id rq lb xm se ze jsr bz"},
        {"cgfx", "id shbj rq txm ppgg dw sl jg je ghs jsr bz scrq bzq dqrq"},
        {"rkfx", "id shbj rq txm ppgg dw sl jg je lx jsr bz scrq bzq dqrq"},
        {"czrz", "id sj czy skj lx dh txm nr je"},
        {"ckfx", "id shbj rq txm ppgg dw sl jg je lx jsr bz"},
    };
    for (const QString &t : expected) {
        const QStringList actual = f.db().tableColumns(t);
        QCOMPARE(actual.first(), QStringLiteral("id"));
        if (cols.contains(t))
            QCOMPARE(actual.join(' '), cols.value(t));
    }
    QCOMPARE(f.db().layoutVersion(), Schema::Version);
    // Indexes that the lookups rely on (a server plans small tables without them: the
    // indexes themselves are what counts there).
    if (Fixture::onServer()) {
        QCOMPARE(f.joined("SELECT indexdef FROM pg_indexes WHERE indexname IN ('ix_sp_txm','ix_xsglc_dh_bj') "
                          "ORDER BY indexname",
                          ",", "\n"),
                 QStringLiteral("CREATE INDEX ix_sp_txm ON public.sp USING btree (txm)\n"
                                "CREATE INDEX ix_xsglc_dh_bj ON public.xsglc USING btree (dh, bj)"));
        return;
    }
    const RowSet plan = f.db().execute("EXPLAIN QUERY PLAN SELECT * FROM sp WHERE txm=:t", {{"t", "1"}});
    QVERIFY(plan.value(0, plan.columnIndex("detail")).toString().contains("INDEX"));
    const RowSet plan2 = f.db().execute("EXPLAIN QUERY PLAN SELECT * FROM xsglc WHERE dh=:d AND bj='dz'", {{"d", "1"}});
    QVERIFY(plan2.value(0, plan2.columnIndex("detail")).toString().contains("INDEX"));
}

void TestStore::freshDatabaseHasExactlyTheBuiltInRows()
{
    Fixture f;
    int rows = 0;
    for (const QString &t : Schema::tableNames())
        rows += f.count(t);
    QCOMPARE(rows, 1 + 1 + 1 + 9 + 1); // walk-in, its level, admin, permissions, shop row
    QCOMPARE(f.count("kh", "bm='0' AND mc='无卡顾客' AND dj='无卡顾客'"), 1);
    QCOMPARE(f.count("dj", "dj='无卡顾客'"), 1);
    QCOMPARE(f.scalar("SELECT yhmm FROM yhsz WHERE yhmc='系统管理员'").toString(), Schema::DefaultAdminPassword);
    QVERIFY(QRegularExpression("^\\d{3}$").match(Schema::DefaultAdminPassword).hasMatch());
    QCOMPARE(f.count("quanxian", "yh='系统管理员'"), 9);
    for (const QString &qx : Schema::permissionNames())
        QCOMPARE(f.count("quanxian", "yh='系统管理员' AND qx=:q", {{"q", qx}}), 1);
    QCOMPARE(f.scalar("SELECT dy FROM danwei").toString(), QStringLiteral("不打印"));
}

void TestStore::createNeverOverwrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("XKRData1.mdb");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QString error;
    QVERIFY(!Schema::createDatabase(path, &error));
    QVERIFY(!error.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestStore::upgradeRefusesForeignFile()
{
    // A SQLite file that is not ours must not be taken for a database.
    QTemporaryDir dir;
    {
        Connection c("foreign");
        QFile f(dir.filePath("XKRData1.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        c.setDatabaseFile(f.fileName());
        c.connect();
        c.exec("CREATE TABLE other (x)");
    }
    Msg::Recorder rec;
    TDM1 dm(dir.path());
    QVERIFY_THROWS_EXCEPTION(DbError, dm.start());
    QVERIFY(!dm.ADOC1->connected());
}

void TestStore::upgradeFromVersion2KeepsRows()
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    QVERIFY(Schema::createDatabase(db));
    QHash<QString, int> before;
    {
        // The file as version 2 wrote it: the shop row without the receipt printer.
        Connection c(QStringLiteral("v2"));
        c.setDatabaseFile(db);
        c.connect();
        dropToLayout(c, 2);
        c.exec("UPDATE danwei SET mczc='星河便利', mcdy='星河便利南京路店', dybz3='谢谢惠顾', dy='并口小票'");
        c.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl) VALUES ('饮料','6901','可乐','瓶',3.5,10),"
               "('饮料','6902','矿泉水','瓶',2,NULL)");
        c.exec("INSERT INTO xsglz (shbj,dh,rq,hybm,hymc,hjje) VALUES ('已审核','XS202612120001','2026-12-12','0',"
               "'无卡顾客',7)");
        c.exec(
            "INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,je) VALUES ('XS202612120001','2026-12-12','6901','可乐','瓶',2,7)");
        c.exec("INSERT INTO ysfx (dh,qk) VALUES ('XS202612120001',2.4)");
        c.exec("PRAGMA user_version=2");
        before = rowCounts(c);
        c.disconnect();
    }
    // A backup of that age is still a database of ours, so it can be restored.
    QString why;
    QVERIFY2(Maintenance::isKestreloDatabase(db, &why), qPrintable(why));

    Msg::Recorder rec;
    TDM1 dm(dir.path());
    dm.start();
    Connection &c = *dm.ADOC1;
    QCOMPARE(c.execute("PRAGMA user_version").value(0, 0).toInt(), Schema::Version);
    const QHash<QString, int> after = rowCounts(c);
    for (const QString &t : Schema::tableNames())
        QCOMPARE(after.value(t), before.value(t));
    const RowSet shop =
        c.execute("SELECT mczc, mcdy, dybz3, dy, xpdk, xpdl, xpbtl, xpkd, escpos, qxbj, dyj FROM danwei");
    QCOMPARE(shop.value(0, 0).toString(), QStringLiteral("星河便利"));
    QCOMPARE(shop.value(0, 1).toString(), QStringLiteral("星河便利南京路店"));
    QCOMPARE(shop.value(0, 2).toString(), QStringLiteral("谢谢惠顾"));
    QCOMPARE(shop.value(0, 3).toString(), QStringLiteral("并口小票"));
    // No device chosen yet (the default one), 58 mm, ESC/POS on, the drawer shut.
    QVERIFY(shop.value(0, 4).isNull());
    QVERIFY(shop.value(0, 5).isNull());
    QCOMPARE(shop.value(0, 6).toInt(), 0);
    QCOMPARE(shop.value(0, 7).toInt(), 58);
    QCOMPARE(shop.value(0, 8).toString(), QStringLiteral("是"));
    QCOMPARE(shop.value(0, 9).toString(), QStringLiteral("不开钱箱"));
    QVERIFY(shop.value(0, 10).isNull());
    QCOMPARE(c.execute("SELECT kcsl FROM sp WHERE txm='6901'").value(0, 0).toInt(), 10);
    QVERIFY(c.execute("SELECT kcsl FROM sp WHERE txm='6902'").value(0, 0).isNull());
    QCOMPARE(c.execute("SELECT qk FROM ysfx").value(0, 0).toDouble(), 2.4);
    // A new database starts with the same settings.
    const QString fresh = QDir(dir.path()).filePath(QStringLiteral("new.mdb"));
    QVERIFY(Schema::createDatabase(fresh));
    Connection n(QStringLiteral("fresh"));
    n.setDatabaseFile(fresh);
    n.connect();
    const RowSet d = n.execute("SELECT xpkd, escpos, qxbj, xpdk FROM danwei");
    QCOMPARE(d.value(0, 0).toInt(), 58);
    QCOMPARE(d.value(0, 1).toString(), QStringLiteral("是"));
    QCOMPARE(d.value(0, 2).toString(), QStringLiteral("不开钱箱"));
    QVERIFY(d.value(0, 3).isNull());
}

void TestStore::upgradeFromVersion4AddsStockThreshold()
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    QVERIFY(Schema::createDatabase(db));
    QHash<QString, int> before;
    {
        Connection c(QStringLiteral("v4"));
        c.setDatabaseFile(db);
        c.connect();
        dropToLayout(c, 4);
        c.exec("UPDATE danwei SET mczc='星河便利', xpkd=80");
        c.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl) VALUES ('饮料','6901','可乐','瓶',3)");
        c.exec("INSERT INTO xsglz (shbj,dh,rq,hjje,zfwx) VALUES ('已审核','XS202612120001','2026-12-12',7,7)");
        c.exec("PRAGMA user_version=4");
        before = rowCounts(c);
        c.disconnect();
    }
    Msg::Recorder rec;
    TDM1 dm(dir.path());
    dm.start();
    Connection &c = *dm.ADOC1;
    QCOMPARE(c.execute("PRAGMA user_version").value(0, 0).toInt(), Schema::Version);
    const QHash<QString, int> after = rowCounts(c);
    for (const QString &t : Schema::tableNames())
        QCOMPARE(after.value(t), before.value(t));
    const RowSet shop = c.execute("SELECT mczc, xpkd, kcyz FROM danwei");
    QCOMPARE(shop.value(0, 0).toString(), QStringLiteral("星河便利"));
    QCOMPARE(shop.value(0, 1).toInt(), 80);
    QCOMPARE(shop.value(0, 2).toInt(), 0);
    QCOMPARE(c.execute("SELECT zfwx FROM xsglz").value(0, 0).toInt(), 7);
}

void TestStore::upgradeFromVersion5NamesTheTill()
{
    // On the file and on a server alike.
    Fixture f;
    Connection &c = f.db();
    dropToLayout(c, 5);
    c.setLayoutVersion(5);
    f.exec("INSERT INTO xsglz (shbj,dh,kdrq,hjje) VALUES ('未审核','XS202612120001','2026-12-12',3)");
    f.exec("INSERT INTO xsglc (dh,bj,txm,sl,je) VALUES ('XS202612120001','yz','6901',1,3)");
    f.exec("INSERT INTO xsglc (dh,bj,txm,sl,je) VALUES ('XS202612120002','dz','6902',2,4)");
    const QHash<QString, int> before = rowCounts(c);
    DM1->start();
    QCOMPARE(c.layoutVersion(), Schema::Version);
    const QHash<QString, int> after = rowCounts(c);
    for (const QString &t : Schema::tableNames())
        QCOMPARE(after.value(t), before.value(t));
    QVERIFY(c.tableColumns("xsglc").contains(QStringLiteral("skj")));
    // Lines from before belong to no connected till: the unsaved one goes at start-up.
    QCOMPARE(f.joined("SELECT skj FROM xsglc ORDER BY id"), QStringLiteral("0,0"));
    DM1->recoverUnsavedLines();
    QCOMPARE(f.joined("SELECT txm FROM xsglc"), QStringLiteral("6901"));
}

void TestStore::upgradeFromVersion6KeepsRowsAndAddsSettings()
{
    // On the file and on a server alike: through layout 7 (merging scans), 8 (weighed goods,
    // scale codes, pinyin initials) and 9 (automatic backups).
    Fixture f;
    Connection &c = f.db();
    dropToLayout(c, 6);
    c.setLayoutVersion(6);
    f.exec("UPDATE danwei SET mczc='星河便利', kcyz=3");
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj) VALUES ('水果','6901','苹果','千克',12.5)");
    f.exec("INSERT INTO zp (txm,ppgg) VALUES ('8801','雨伞')");
    f.exec("INSERT INTO kh (bm,mc) VALUES ('K01','张小凡')");
    f.exec("INSERT INTO kh (bm) VALUES ('K02')");
    f.exec("INSERT INTO xsglc (dh,bj,txm,sl,je,skj) VALUES ('XS202612120001','dz','6901',1,3,2)");
    const QHash<QString, int> before = rowCounts(c);
    DM1->start();
    QCOMPARE(c.layoutVersion(), Schema::Version);
    const QHash<QString, int> after = rowCounts(c);
    for (const QString &t : Schema::tableNames())
        QCOMPARE(after.value(t), before.value(t));
    QCOMPARE(f.joined("SELECT mczc, kcyz, hbsp, cmqz, cmbtl, zdbf, bfjg FROM danwei"),
             QStringLiteral("星河便利,3,,,0,,0"));
    QCOMPARE(f.joined("SELECT skj FROM xsglc"), QStringLiteral("2"));
    QCOMPARE(f.joined("SELECT ppgg, xj, czbj, cmdm FROM sp"), QStringLiteral("苹果,12.5,,"));
    QCOMPARE(c.tableColumns("kh").last(), QStringLiteral("pym"));
    QCOMPARE(c.tableColumns("zp").last(), QStringLiteral("pym"));
    // Every row gets the initials of its name; a member without a name gets none.
    QCOMPARE(f.joined("SELECT pym FROM sp"), QStringLiteral("PG"));
    QCOMPARE(f.joined("SELECT pym FROM zp"), QStringLiteral("YS"));
    QCOMPARE(f.joined("SELECT bm, pym FROM kh ORDER BY bm"), QStringLiteral("0,WKGK,K01,ZXF,K02,"));
    // The new lookups are indexed like the old.
    f.exec("DROP INDEX ix_sp_cmdm");
}

void TestStore::upgradeFromVersion9AddsPromotions()
{
    // On the file and on a server alike: a file of layout 9 has no promotion tables.
    Fixture f;
    Connection &c = f.db();
    dropToLayout(c, 9);
    c.setLayoutVersion(9);
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj) VALUES ('饮料','6901','可乐','瓶',3)");
    f.exec("INSERT INTO xsglc (dh,bj,txm,sl,je) VALUES ('XS202612120001','yz','6901',1,3)");
    f.exec("INSERT INTO xsfx (dh,rq,txm,sl,je) VALUES ('XS202612110001','2026-12-11','6901',2,6)");
    QHash<QString, int> before;
    for (const QString &t : Schema::tableNames(9))
        before.insert(t, c.execute(QStringLiteral("SELECT count(*) FROM %1").arg(t)).value(0, 0).toInt());
    QVERIFY(!Schema::tableNames(9).contains("cx"));
    QVERIFY(Schema::columnNames("cx", 9).isEmpty());
    DM1->start();
    QCOMPARE(c.layoutVersion(), Schema::Version);
    const QHash<QString, int> after = rowCounts(c);
    for (const QString &t : Schema::tableNames())
        QCOMPARE(after.value(t), before.value(t));
    // Old sales were priced by no promotion; goods have no member or wholesale price yet.
    QCOMPARE(f.joined("SELECT cxid, cxmc FROM xsglc"), QStringLiteral("0,"));
    QCOMPARE(f.joined("SELECT cxid, cxmc FROM xsfx"), QStringLiteral("0,"));
    QCOMPARE(f.joined("SELECT xj, hyj, pfj FROM sp"), QStringLiteral("3,0,0"));
    QCOMPARE(f.joined("SELECT jgfs FROM dj"), QString());
    QCOMPARE(c.tableColumns("cxmx").join(' '), QStringLiteral("id cxid mxlx txm ppgg lb sl jg"));
    f.exec("INSERT INTO cx (mc,lx,sz1) VALUES ('可乐特价','特价',2.5)");
    QCOMPARE(f.joined("SELECT mc, sz1 FROM cx"), QStringLiteral("可乐特价,2.5"));
    f.exec("DROP INDEX ix_cxmx_cxid");
}

void TestStore::upgradeFromVersion10AddsShiftsAndLog()
{
    // On the file and on a server alike: a file of layout 10 has no shifts, log or pictures.
    Fixture f;
    Connection &c = f.db();
    dropToLayout(c, 10);
    c.setLayoutVersion(10);
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj) VALUES ('饮料','6901','可乐','瓶',3)");
    f.exec("INSERT INTO xsfx (dh,rq,txm,sl,je) VALUES ('XS202612110001','2026-12-11','6901',2,6)");
    f.exec("UPDATE danwei SET mczc='星河便利'");
    f.exec("INSERT INTO cgfx (rq,txm,sl,jg,je) VALUES ('2026-12-01','6901',24,1.5,36)");
    QHash<QString, int> before;
    for (const QString &t : Schema::tableNames(10))
        before.insert(t, c.execute(QStringLiteral("SELECT count(*) FROM %1").arg(t)).value(0, 0).toInt());
    for (const char *t : {"czrz", "jb", "gxtp", "pd", "pdmx"})
        QVERIFY(!Schema::tableNames(10).contains(t));
    DM1->start();
    QCOMPARE(c.layoutVersion(), Schema::Version);
    const QHash<QString, int> after = rowCounts(c);
    for (const QString &t : Schema::tableNames())
        QCOMPARE(after.value(t), before.value(t));
    // The shop keeps its row, with a 10 元 threshold and no customer display.
    QCOMPARE(f.joined("SELECT mczc, jbyz, gxlx, gxbtl, gqts, gqtx FROM danwei"),
             QStringLiteral("星河便利,10,无,9600,7,否"));
    // Stock-ins of before have no expiry; goods no shelf life.
    QCOMPARE(f.joined("SELECT sl, scrq, bzq, dqrq FROM cgfx"), QStringLiteral("24,,0,"));
    QCOMPARE(f.joined("SELECT bzq FROM sp"), QStringLiteral("0"));
    f.exec("INSERT INTO czrz (sj,czy,skj,lx,nr) VALUES ('2026-12-14 08:00:00','张三',1,'打开钱箱','')");
    f.exec("INSERT INTO jb (czy,skj,kssj,zt,byj) VALUES ('张三',1,'2026-12-14 08:00:00','当班',200)");
    QCOMPARE(f.joined("SELECT lx FROM czrz"), QStringLiteral("打开钱箱"));
    QCOMPARE(f.joined("SELECT byj FROM jb"), QStringLiteral("200"));
    for (const char *ix : {"ix_czrz_sj", "ix_jb_skj_zt", "ix_pdmx_dh_txm", "ix_cgfx_txm", "ix_rkfx_txm", "ix_sp_kcsl0", "ix_kh_srsr"})
        f.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(ix)));
}

void TestStore::appendThroughFilteredDatasetStoresRow()
{
    Fixture f;
    Dataset *q = DM1->AQxsfx1;
    q->sqlClear();
    q->sqlAdd("SELECT * FROM xsfx");
    q->sqlAdd("where rq=:rq", {{"rq", "2026-12-12"}});
    q->open();
    QCOMPARE(q->recordCount(), 0);
    q->append();
    q->fieldByName("rq").setAsString("2020-01-01");
    q->fieldByName("dh").setAsString("XS202001010001");
    q->fieldByName("je").setAsMoney(Money::parse("12.5"));
    q->post();
    QCOMPARE(q->recordCount(), 1);
    QVERIFY(q->fieldByName("id").asInteger() > 0);
    QCOMPARE(f.count("xsfx", "rq='2020-01-01' AND je=12.5"), 1);
}

void TestStore::statementChangeCloses()
{
    Fixture f;
    Dataset *q = DM1->AQkh1;
    q->open();
    QVERIFY(q->active());
    QCOMPARE(q->sql(), QStringList{"select*from kh"});
    QCOMPARE(q->recordCount(), 1);
    q->sqlAdd("where bm='none'");
    QVERIFY(!q->active());
    QCOMPARE(q->recordCount(), 0);
    q->open();
    QCOMPARE(q->recordCount(), 0);
    q->sqlClear();
    q->sqlAdd("SELECT * FROM kh");
    q->open();
    q->setParam("x", 1);
    QVERIFY(q->active());
    // execSql leaves the dataset closed with its statement
    q->sqlClear();
    q->sqlAdd("update kh set bz=:bz", {{"bz", "x"}});
    QCOMPARE(q->execSql(), 1);
    QVERIFY(!q->active());
    QCOMPARE(q->sql().size(), 1);
}

void TestStore::sortRoundTripAndOrder()
{
    Fixture f;
    for (const char *bm : {"b", "C", "a"})
        f.exec("INSERT INTO kh (bm,mc,zk) VALUES (:bm,'m',:zk)", {{"bm", bm}, {"zk", QString(bm) == "a" ? 10.5 : 2}});
    Dataset *q = DM1->AQkh1;
    q->sqlClear();
    q->sqlAdd("SELECT * FROM kh where bm<>'0' order by id");
    q->open();
    q->setSort("bm ASC");
    QCOMPARE(q->sort(), QStringLiteral("bm ASC"));
    QStringList order;
    for (q->first(); !q->eof(); q->next())
        order << q->fieldByName("bm").asString();
    QCOMPARE(order, QStringList({"a", "b", "C"}));
    q->setSort("zk DESC");
    QCOMPARE(q->textAt(0, "bm"), QStringLiteral("a")); // 10.5 sorts above 2 as a number
    // A re-query returns to the statement's order.
    q->close();
    q->open();
    QCOMPARE(q->sort(), QString());
    QCOMPARE(q->textAt(0, "bm"), QStringLiteral("b"));
}

void TestStore::quoteInValueIsBound()
{
    Fixture f;
    Dataset *q = DM1->AQsp1;
    q->open();
    q->append();
    q->fieldByName("ppgg").setAsString("Kid's shoes");
    q->fieldByName("txm").setAsString("69'01");
    q->post();
    q->sqlClear();
    q->sqlAdd("SELECT * FROM sp");
    q->sqlAdd("where ppgg like :p", {{"p", "%Kid's%"}});
    q->open();
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName("txm").asString(), QStringLiteral("69'01"));
    // A placeholder-looking text inside quotes is left alone; unknown names are refused.
    QCOMPARE(f.db().execute("SELECT ':x' AS v").value(0, 0).toString(), QStringLiteral(":x"));
    QVERIFY_THROWS_EXCEPTION(DbError, f.db().execute("SELECT :missing"));
}

void TestStore::textComparesWithoutCase()
{
    Fixture f;
    f.exec("INSERT INTO sp (txm,ppgg,dw) VALUES ('ABC','x','个')");
    Dataset *q = DM1->AQsp1;
    q->sqlClear();
    q->sqlAdd("select * from sp where txm=:t", {{"t", "abc"}});
    q->open();
    QCOMPARE(q->recordCount(), 1);
    q->sqlClear();
    q->sqlAdd("select * from sp where ppgg like :t", {{"t", "%X%"}});
    q->open();
    QCOMPARE(q->recordCount(), 1);
}

void TestStore::requeryAfterDisconnectReconnects()
{
    Fixture f;
    Dataset *q = DM1->AQkh1;
    q->open();
    DM1->ADOC1->disconnect();
    QVERIFY(!q->active());
    QVERIFY(!DM1->ATdanwei1->active());
    q->sqlClear();
    q->sqlAdd("SELECT * FROM kh");
    q->open();
    QVERIFY(DM1->ADOC1->connected());
    QCOMPARE(q->recordCount(), 1);
}

void TestStore::editPostRemoveWriteBackById()
{
    Fixture f;
    f.exec("INSERT INTO lb (lb) VALUES ('饮料'),('零食'),('日用')");
    Dataset *q = DM1->AQlb1;
    q->sqlClear();
    q->sqlAdd("SELECT * FROM lb order by id");
    q->open();
    q->setRecNo(1);
    q->edit();
    q->fieldByName("lb").setAsString("糖果");
    QCOMPARE(q->fieldByName("lb").asString(), QStringLiteral("糖果")); // reads the edit buffer
    q->post();
    QCOMPARE(f.joined("SELECT lb FROM lb ORDER BY id"), QStringLiteral("饮料,糖果,日用"));
    q->remove();
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->fieldByName("lb").asString(), QStringLiteral("日用")); // the next row became current
    q->last();
    q->remove();
    QCOMPARE(q->recNo(), 0);
    QCOMPARE(q->fieldByName("lb").asString(), QStringLiteral("饮料"));
    QCOMPARE(f.count("lb"), 1);
    // Without an id in the row set there is nothing to write back to.
    q->sqlClear();
    q->sqlAdd("SELECT lb FROM lb");
    q->open();
    q->edit();
    q->fieldByName("lb").setAsString("x");
    QVERIFY_THROWS_EXCEPTION(DbError, q->post());
}

void TestStore::fieldReadsAndWrites()
{
    Fixture f;
    Dataset *q = DM1->AQsp1;
    q->open();
    q->append();
    q->fieldByName("txm").setAsString("001");
    q->fieldByName("kcsl").setAsString("3");
    q->fieldByName("kcjg").setAsString("2.5");
    q->fieldByName("jfjs").setAsMoney(Money::parse("0.1"));
    q->fieldByName("jj").setAsInteger(4);
    q->post();
    q->sqlClear();
    q->sqlAdd("select * from sp");
    q->open();
    QCOMPARE(q->fieldByName("txm").asString(), QStringLiteral("001")); // text keeps leading zeros
    QCOMPARE(q->fieldByName("kcsl").asString(), QStringLiteral("3"));
    QCOMPARE(q->fieldByName("kcjg").asMoney(), Money::parse("2.5"));
    QCOMPARE(q->fieldByName("jfjs").asString(), QStringLiteral("0.1"));
    QCOMPARE(q->fieldByName("jj").asInteger(), 4);
    QCOMPARE(q->fieldByName("xj").asString(), QStringLiteral("0")); // numbers default to 0
    QCOMPARE(q->fieldByName("ms").asString(), QString());
    QVERIFY(q->fieldByName("ms").isNull());
    q->edit();
    QVERIFY_THROWS_EXCEPTION(DbError, q->fieldByName("kcsl").setAsString("abc"));
    q->cancel();
    QVERIFY_THROWS_EXCEPTION(DbError, q->fieldByName("nosuch"));
    QVERIFY_THROWS_EXCEPTION(DbError, q->fieldByName("txm").setAsString("x")); // not editing
}

void TestStore::numbersSumAsNumbers()
{
    Fixture f;
    Dataset *q = DM1->AQcgfx1;
    q->open();
    for (const char *je : {"0.1", "0.2", "10", "-2.35"}) {
        q->append();
        q->fieldByName("je").setAsString(je);
        q->fieldByName("rq").setAsString("2026-12-12");
        q->post();
    }
    q->sqlClear();
    q->sqlAdd("SELECT sum(sl),sum(je) FROM cgfx");
    q->sqlAdd("where rq=:rq", {{"rq", "2026-12-12"}});
    q->open();
    QCOMPARE(q->fields(1).asMoney().toPlain(), QStringLiteral("7.95"));
    QCOMPARE(q->fields(0).asMoney().toPlain(), QStringLiteral("0"));
    QCOMPARE(f.count("cgfx", "je > 9"), 1); // compares as a number, not as text
}

void TestStore::disableControlsDefersOneReset()
{
    Fixture f;
    Dataset *q = DM1->AQkh1;
    DatasetModel model(q, {{"bm", "会员卡号"}, {"mc", "会员姓名"}});
    int resets = 0;
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    q->disableControls();
    q->sqlClear();
    q->sqlAdd("SELECT * FROM kh");
    q->open();
    for (q->first(); !q->eof(); q->next()) {
    }
    QCOMPARE(resets, 0);
    q->enableControls();
    QCOMPARE(resets, 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("无卡顾客"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("会员卡号"));
    model.setRowRule([](Dataset &ds, int row) { return RowColours{ds.textAt(row, "bm") == "0", true}; });
    QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(225, 255, 225));
}

void TestStore::transactionRollsBackWhole()
{
    Fixture f;
    {
        Transaction t(f.db());
        f.exec("INSERT INTO lb (lb) VALUES ('a')");
        {
            Transaction inner(f.db());
            f.exec("INSERT INTO lb (lb) VALUES ('b')");
            // inner not committed: rolled back to its savepoint
        }
        f.exec("INSERT INTO lb (lb) VALUES ('c')");
        t.commit();
    }
    QCOMPARE(f.joined("SELECT lb FROM lb ORDER BY id", "", ""), QStringLiteral("ac"));
    try {
        Transaction t(f.db());
        f.exec("INSERT INTO lb (lb) VALUES ('d')");
        f.exec("INSERT INTO nosuchtable VALUES (1)");
        t.commit();
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(f.count("lb"), 2);
    QCOMPARE(f.db().transactionDepth(), 0);
}

void TestStore::startFailsWithoutFile()
{
    QTemporaryDir dir;
    TDM1 dm(dir.path());
    QVERIFY_THROWS_EXCEPTION(DbError, dm.start());
    QVERIFY(!QFile::exists(dm.databasePath())); // nothing was created in its place
}

KTEST_REGISTER(TestStore)
#include "tst_store.moc"
