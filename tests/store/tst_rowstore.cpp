// Rows kept column by column, prepared statements kept for reuse, and the question before a
// big history load.
#include "fixture.h"
#include "store/history.h"
#include "shell/datasetmodel.h"
#include "store/rowstore.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

class TestRowStore : public QObject
{
    Q_OBJECT
private slots:
    void cellsComeBackAsTheEngineGaveThem();
    void editsAndAppendsKeepEveryKind();
    void sortOrdersTypedAndMixedColumns();
    void closedStoreHoldsNothing();
    void steppedOpenShowsFirstRowsThenTheRest_data();
    void steppedOpenShowsFirstRowsThenTheRest();
    void steppedOpenGrowsItsViewAndSurvivesDisconnect();

    void statementsAreReusedAndBounded();
    void sameTextWhileItsStatementIsRead();
    void failedStatementLeavesConnectionUsable();
    void addedColumnIsSeenByCachedSelect();

    void dateCondition_data();
    void dateCondition();
    void rowsToConfirmOnlyWithoutDatesAndAboveThreshold();
};

void TestRowStore::cellsComeBackAsTheEngineGaveThem()
{
    Fixture f;
    Dataset *q = DM1->AQsp1;
    // On a server each result column has one type, so only NULLs and empty strings vary. The
    // values of n come back as reals.
    if (Fixture::onServer()) {
        // A server's column has one type: integers, exact numbers (read as reals), texts.
        q->setSql({"SELECT CAST(1 AS bigint) AS k, CAST(2.5 AS numeric(19,4)) AS n, 'ab' AS t, NULL AS z UNION ALL "
                   "SELECT 2, 3, NULL, NULL UNION ALL SELECT NULL, NULL, '', NULL UNION ALL "
                   "SELECT 4, 4.5, '中文é😀', NULL"});
        q->open();
        QCOMPARE(q->recordCount(), 4);
        const int k = q->fieldIndex("k"), n = q->fieldIndex("n"), t = q->fieldIndex("t"), z = q->fieldIndex("z");
        QCOMPARE(q->valueAt(0, k).typeId(), int(QMetaType::LongLong));
        // No value comes back as an invalid QVariant, and an empty text as an empty QString, so
        // the two stay distinct when read.
        QVERIFY(!q->valueAt(2, k).isValid());
        QCOMPARE(q->valueAt(0, n), QVariant(2.5));
        QCOMPARE(q->valueAt(1, n).toDouble(), 3.0);
        QCOMPARE(q->valueAt(3, t), QVariant(QStringLiteral("中文é😀")));
        QVERIFY(!q->valueAt(1, t).isValid());
        QCOMPARE(q->valueAt(2, t), QVariant(QString("")));
        for (int r = 0; r < 4; ++r)
            QVERIFY(!q->valueAt(r, z).isValid());
        return;
    }
    // One column holding an integer, a real, a text, a blob and no value; the others plain.
    q->setSql({"SELECT 1 AS k, 2.5 AS n, 'ab' AS t, NULL AS z UNION ALL "
               "SELECT 'x', 3, NULL, NULL UNION ALL "
               "SELECT 2.25, NULL, '', NULL UNION ALL "
               "SELECT x'0102', 4.5, '中文é😀', NULL UNION ALL "
               "SELECT NULL, 5, 'cd', NULL"});
    q->open();
    QCOMPARE(q->recordCount(), 5);
    QCOMPARE(q->fieldNames(), (QStringList{"k", "n", "t", "z"}));
    const int k = q->fieldIndex("k"), n = q->fieldIndex("n"), t = q->fieldIndex("t"), z = q->fieldIndex("z");
    QCOMPARE(q->valueAt(0, k).typeId(), int(QMetaType::LongLong));
    QCOMPARE(q->valueAt(1, k), QVariant(QStringLiteral("x")));
    QCOMPARE(q->valueAt(2, k).typeId(), int(QMetaType::Double));
    QCOMPARE(q->valueAt(3, k), QVariant(QByteArray("\x01\x02")));
    QVERIFY(!q->valueAt(4, k).isValid());
    // A numbers column keeps integers and reals apart, as the engine returned them.
    QCOMPARE(q->valueAt(0, n), QVariant(2.5));
    // 3 stays an integer although the other values of n are reals.
    QCOMPARE(q->valueAt(1, n).typeId(), int(QMetaType::LongLong));
    QVERIFY(!q->valueAt(2, n).isValid());
    QCOMPARE(q->valueAt(3, t), QVariant(QStringLiteral("中文é😀")));
    QVERIFY(!q->valueAt(1, t).isValid());
    QCOMPARE(q->valueAt(2, t), QVariant(QString("")));
    for (int r = 0; r < 5; ++r)
        QVERIFY(!q->valueAt(r, z).isValid());
    // Field access on row 0 converts the stored 2.5 to Money and the integer 1 to int.
    q->setRecNo(0);
    QCOMPARE(q->fieldByName("n").asMoney(), Money::parse("2.5"));
    QCOMPARE(q->fieldByName("k").asInteger(), 1);
}

void TestRowStore::editsAndAppendsKeepEveryKind()
{
    Fixture f;
    // The second row's kcsl is NULL from the start.
    f.exec("INSERT INTO sp (txm,ppgg,dw,xj,kcsl) VALUES ('1','可乐','瓶',2.5,10),('2','水','瓶',1,NULL)");
    Dataset *q = DM1->AQsp1;
    q->setSql({"SELECT * FROM sp order by id"});
    q->open();
    q->first();
    q->edit();
    q->fieldByName("ppgg").setAsString("可乐大瓶");
    q->fieldByName("xj").setAsMoney(Money::parse("3.75"));
    q->post();
    q->next();
    q->edit();
    // After clear, the cell reads as no value, not as an empty string.
    q->fieldByName("ppgg").clear(); // blank text is no value
    q->post();
    q->append();
    q->fieldByName("txm").setAsString("3");
    q->fieldByName("ppgg").setAsString("茶");
    q->post();
    QCOMPARE(q->recordCount(), 3);
    QCOMPARE(q->textAt(0, "ppgg"), QStringLiteral("可乐大瓶"));
    QCOMPARE(q->textAt(0, "xj"), QStringLiteral("3.75"));
    QVERIFY(!q->valueAt(1, q->fieldIndex("ppgg")).isValid());
    QCOMPARE(q->textAt(1, "txm"), QStringLiteral("2"));
    QCOMPARE(q->textAt(2, "ppgg"), QStringLiteral("茶"));
    // The appended row carries the id the database gave it on post.
    QCOMPARE(q->valueAt(2, q->fieldIndex("id")).toLongLong(), f.scalar("SELECT id FROM sp WHERE txm='3'").toLongLong());
    QCOMPARE(q->valueAt(2, q->fieldIndex("kcsl")), QVariant(0.0)); // an unset number shows the default
    // What the rows show is what a re-query reads.
    QStringList shown;
    for (int r = 0; r < q->recordCount(); ++r)
        shown << q->textAt(r, "ppgg") + "/" + q->textAt(r, "xj");
    q->close();
    q->open();
    QStringList read;
    for (int r = 0; r < q->recordCount(); ++r)
        read << q->textAt(r, "ppgg") + "/" + q->textAt(r, "xj");
    QCOMPARE(read, shown);

    // A value of another kind than the column's own turns the column into variants, losing nothing.
    RowStore s;
    // reset names the columns; each add… call fills one cell, and endRow closes the row.
    s.reset({"a"});
    s.addInteger(0, 7);
    s.endRow();
    s.addNull(0);
    s.endRow();
    // Putting a text into a column that held an integer keeps the 7 as qlonglong alongside
    // "seven".
    s.setValue(1, 0, QStringLiteral("seven"));
    QCOMPARE(s.value(0, 0), QVariant(qlonglong(7)));
    QCOMPARE(s.value(1, 0), QVariant(QStringLiteral("seven")));
    // appendRow yields the new row's index, and its cells start with no value.
    const int r = s.appendRow();
    QVERIFY(s.isNull(r, 0));
}

void TestRowStore::sortOrdersTypedAndMixedColumns()
{
    Fixture f;
    Dataset *q = DM1->AQsp1;
    // t: texts and no value; n: reals equal at four decimals; m: numbers and texts mixed (a
    // file's column can hold both; a server's cannot).
    const bool mixed = !Fixture::onServer();
    q->setSql({mixed ? "SELECT 'b' AS t, 1.00001 AS n, 'x' AS m, 1 AS i UNION ALL SELECT NULL, 2, 10, 2 UNION ALL "
                       "SELECT 'A', 1.00002, 9.5, 3 UNION ALL SELECT 'c', 0.5, NULL, 4"
                     : "SELECT 'b' AS t, CAST(1.00001 AS float8) AS n, 1 AS i UNION ALL SELECT NULL, 2, 2 UNION ALL "
                       "SELECT 'A', 1.00002, 3 UNION ALL SELECT 'c', 0.5, 4"});
    q->open();
    auto order = [q](const QString &sort) {
        q->setSort(sort);
        QStringList ids;
        for (int r = 0; r < q->recordCount(); ++r)
            ids << q->textAt(r, "i");
        return ids.join(',');
    };
    // t ASC: no value (i=2) first, then 'A' (3), 'b' (1), 'c' (4). 'A' before 'b' shows case is
    // ignored.
    QCOMPARE(order("t ASC"), QStringLiteral("2,3,1,4")); // no value first, then without case
    QCOMPARE(order("t DESC"), QStringLiteral("4,1,3,2"));
    // n ASC: 0.5 (4), then 1.00001 (1) and 1.00002 (3), which count as equal and keep their query
    // order, then 2 (2).
    QCOMPARE(order("n ASC"), QStringLiteral("4,1,3,2")); // 1.00001 and 1.00002 are equal: kept in order
    if (mixed)
        QCOMPARE(order("m ASC"), QStringLiteral("4,3,2,1")); // no value, numbers, then texts
    // The second key breaks the tie between i=1 and i=3 by i DESC, giving 3 before 1.
    QCOMPARE(order("n ASC,i DESC"), QStringLiteral("4,3,1,2"));
}

void TestRowStore::closedStoreHoldsNothing()
{
    RowStore s;
    s.reset({"t", "n"});
    const QString text = QStringLiteral("商品名称").repeated(10);
    for (int i = 0; i < 20000; ++i) {
        // addText takes a UTF-16 pointer and a length in UTF-16 units, which is what QString::size
        // counts.
        s.addText(0, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
        s.addDouble(1, i);
        s.endRow();
    }
    s.finish();
    // 20000 rows of 40-character text plus a real exceed kKeepBytes, and truncate then frees
    // everything.
    QVERIFY(s.bytes() > RowStore::kKeepBytes);
    QCOMPARE(s.value(19999, 0).toString(), text);
    s.truncate(); // too big to keep
    QCOMPARE(s.bytes(), 0);
    QCOMPARE(s.size(), 0);
}

void TestRowStore::statementsAreReusedAndBounded()
{
    Fixture f;
    f.exec("INSERT INTO dw (dw) VALUES ('瓶'),('袋'),('个')");
    Connection &c = f.db();
    // The same text with new values, and texts that change with the query.
    for (const char *u : {"瓶", "袋", "个"})
        QCOMPARE(c.execute("SELECT dw FROM dw WHERE dw=:u", {{"u", QString::fromUtf8(u)}}).value(0, 0).toString(),
                 QString::fromUtf8(u));
    QCOMPARE(c.execute("SELECT count(*) FROM dw WHERE dw<>:a", {{"a", "瓶"}}).value(0, 0).toInt(), 2);
    QCOMPARE(
        c.execute("SELECT count(*) FROM dw WHERE dw<>:a AND dw<>:b", {{"a", "瓶"}, {"b", "袋"}}).value(0, 0).toInt(),
        1);
    // MaxStatements + 50 distinct texts push beyond the cache's bound; each returns i plus the 3
    // rows, so i + 3.
    for (int i = 0; i < Connection::MaxStatements + 50; ++i)
        QCOMPARE(c.execute(QStringLiteral("SELECT %1 + count(*) FROM dw").arg(i)).value(0, 0).toInt(), i + 3);
    QVERIFY(c.cachedStatements() <= Connection::MaxStatements);
    // The oldest went, the newest answer still.
    QCOMPARE(c.execute("SELECT dw FROM dw WHERE dw=:u", {{"u", "袋"}}).value(0, 0).toString(), QStringLiteral("袋"));
    c.disconnect();
    // Disconnecting empties the statement cache, and execute still answers afterwards.
    QCOMPARE(c.cachedStatements(), 0);
    QCOMPARE(c.execute("SELECT count(*) FROM dw").value(0, 0).toInt(), 3);
}

void TestRowStore::sameTextWhileItsStatementIsRead()
{
    Fixture f;
    Connection &c = f.db();
    // The recursive CTE inserts u1 to u9000 in one statement.
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<9000) "
           "INSERT INTO dw (dw) SELECT 'u'||i FROM n");
    const QString sql = QStringLiteral("SELECT dw FROM dw WHERE dw like :p ORDER BY id");
    RowStore rows;
    int inner = -1;
    // While fill loads rows it calls back, and the callback runs the very same SQL text with
    // another pattern. The outer load must still deliver all 9000 rows.
    c.fill(sql, {{"p", "u%"}}, rows, [&](qint64) {
        // Whatever runs while rows load may use the very same text.
        inner = c.execute(sql, {{"p", "u900%"}}).size();
    });
    QCOMPARE(rows.size(), 9000);
    // u900% matches only u900 and u9000, since the highest code is u9000.
    QCOMPARE(inner, 2); // u900, u9000
    QCOMPARE(rows.value(8999, 0).toString(), QStringLiteral("u9000"));
    QCOMPARE(c.execute(sql, {{"p", "u1"}}).size(), 1);
}

void TestRowStore::failedStatementLeavesConnectionUsable()
{
    Fixture f;
    Connection &c = f.db();
    // An unknown column and an unbound parameter both throw DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, c.execute("SELECT nosuchcolumn FROM dw"));
    QVERIFY_THROWS_EXCEPTION(DbError, c.execute("SELECT dw FROM dw WHERE dw=:missing"));
    {
        // The transaction is never committed, so leaving the scope undoes the first insert as well
        // as the failed one.
        Transaction t(c);
        c.exec("INSERT INTO dw (dw) VALUES ('瓶')");
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("INSERT INTO nosuchtable VALUES (1)"));
    }
    QCOMPARE(f.count("dw", "dw='瓶'"), 0); // rolled back whole
    c.exec("INSERT INTO dw (dw) VALUES (:d)", {{"d", "袋"}});
    // After the failures, lastInsertId and the affected-row count of exec still work.
    QCOMPARE(c.lastInsertId(), f.scalar("SELECT id FROM dw WHERE dw='袋'").toLongLong());
    QCOMPARE(c.exec("UPDATE dw SET dw='包' WHERE dw='袋'"), 1);
}

void TestRowStore::addedColumnIsSeenByCachedSelect()
{
    Fixture f;
    Connection &c = f.db();
    c.exec(Fixture::onServer() ? "CREATE TABLE extra (id bigserial PRIMARY KEY, a TEXT)"
                               : "CREATE TABLE extra (id INTEGER PRIMARY KEY, a TEXT)");
    c.exec("INSERT INTO extra (a) VALUES ('x')");
    // SELECT * is run before and after the column is added, so the second run must not reuse the
    // old column list.
    QCOMPARE(c.execute("SELECT * FROM extra").columns, (QStringList{"id", "a"}));
    c.exec("ALTER TABLE extra ADD COLUMN b TEXT DEFAULT 'y'");
    const RowSet rs = c.execute("SELECT * FROM extra");
    QCOMPARE(rs.columns, (QStringList{"id", "a", "b"}));
    QCOMPARE(rs.value(0, 2).toString(), QStringLiteral("y"));
}

void TestRowStore::dateCondition_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("dated");
    // Going by the rows, a line counts as dated when it compares a given date column, even
    // qualified as xsfx.rq. A name merely ending in rq, such as lrq, does not count.
    QTest::newRow("today") << QStringList{"where rq=:today"} << true;
    QTest::newRow("range") << QStringList{"where hybm like :q3", "and rq>=:d1 and rq<=:d2"} << true;
    QTest::newRow("creation day") << QStringList{"where kdrq = :d"} << true;
    QTest::newRow("qualified") << QStringList{"and xsfx.rq<'2026-01-01'"} << true;
    QTest::newRow("patterns only") << QStringList{"where hybm like :q3", "and txm like :q0"} << false;
    QTest::newRow("other column ending in rq") << QStringList{"where lrq=:x"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void TestRowStore::dateCondition()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, dated);
    QCOMPARE(History::hasDateCondition(lines, {"rq", "kdrq"}), dated);
}

void TestRowStore::rowsToConfirmOnlyWithoutDatesAndAboveThreshold()
{
    Fixture f;
    f.exec(
        "INSERT INTO xsfx (dh,rq,txm,sl,je,hybm) VALUES ('1','2026-12-12','a',1,1,'0'),('2','2026-12-11','a',1,1,'0'),"
        "('3','2026-12-10','b',1,1,'0'),('4','2026-12-09','b',1,1,'8')");
    f.exec("INSERT INTO dw (dw) VALUES ('1'),('2'),('3'),('4')");
    // Four xsfx rows against a threshold of 2: a count above 2 without a date condition must be
    // confirmed.
    History::setAskThreshold(2);
    Connection &c = f.db();
    const Params any{{"p", "%%"}};
    QCOMPARE(History::rowsToConfirm(c, "xsfx", {"where hybm like :p"}, any), 4);
    QCOMPARE(History::rowsToConfirm(c, "xsfx", {}, {}), 4);
    QCOMPARE(
        History::rowsToConfirm(c, "xsfx", {"where hybm like :p", "and rq>=:a"}, {{"p", "%%"}, {"a", "2026-01-01"}}), 0);
    // txm='a' matches two rows, which is not above 2, so the result is 0.
    QCOMPARE(History::rowsToConfirm(c, "xsfx", {"where txm=:t"}, {{"t", "a"}}), 0); // two: not above
    // dw holds four rows, yet no question is asked for it.
    QCOMPARE(History::rowsToConfirm(c, "dw", {}, {}), 0);                           // no history table
    QCOMPARE(History::confirmText(4), QStringLiteral("共有4条记录，确定要全部显示么？"));
    History::setAskThreshold(0);
    // Setting 0 leaves the threshold at 100000, so four rows no longer need confirming.
    QCOMPARE(History::askThreshold(), 100000);
    QCOMPARE(History::rowsToConfirm(c, "xsfx", {}, {}), 0);
}

namespace {

// The codes the dataset holds, in shown order, each once and none missing from 1..n.
bool holdsExactly(Dataset *q, int n)
{
    // The count is checked first so textAt is never read beyond the last row.
    if (q->recordCount() != n)
        return false;
    for (int r = 0; r < n; ++r)
        if (q->textAt(r, "txm") != QString::number(r + 1))
            return false;
    return true;
}

} // namespace

void TestRowStore::steppedOpenShowsFirstRowsThenTheRest_data()
{
    // What needs every row reads the rest at once, and the list is whole and in order.
    QTest::addColumn<QString>("what");
    // Every row names an action that needs the whole result, so the stepped fetch must finish
    // first.
    QTest::newRow("the count") << "count";
    QTest::newRow("walking to the end") << "walk";
    QTest::newRow("the last row") << "last";
    QTest::newRow("a sort") << "sort";
    QTest::newRow("a row added") << "append";
    QTest::newRow("a write on the connection") << "write";
    QTest::newRow("a row deleted") << "remove";
}

void TestRowStore::steppedOpenShowsFirstRowsThenTheRest()
{
    QFETCH(QString, what);
    Fixture f;
    f.addNumberedGoods(2500);
    Dataset *q = DM1->AQsp1;
    q->setSql({"SELECT * FROM sp order by id"});
    // On a file the first 1000 rows arrive at once and fetching goes on; on a server all 2500
    // arrive together.
    q->openInSteps();
    // The file hands over its first rows; a server's result comes whole.
    QCOMPARE(q->fetching(), !Fixture::onServer());
    QCOMPARE(q->fetchedCount(), Fixture::onServer() ? 2500 : 1000);
    QCOMPARE(q->recNo(), 0);
    QCOMPARE(q->textAt(999, "txm"), QStringLiteral("1000"));

    if (what == "count") {
        QCOMPARE(q->recordCount(), 2500);
    } else if (what == "walk") {
        int seen = 0;
        for (q->first(); !q->eof(); q->next())
            QCOMPARE(q->fieldByName("txm").asString(), QString::number(++seen));
        QCOMPARE(seen, 2500);
    } else if (what == "last") {
        q->last();
        QCOMPARE(q->fieldByName("txm").asString(), QStringLiteral("2500"));
    } else if (what == "sort") {
        // Putting 2500 first needs every row read. setSort("") brings back the query order for
        // holdsExactly.
        q->setSort("xj DESC");
        QCOMPARE(q->textAt(0, "txm"), QStringLiteral("2500"));
        q->setSort("");
    } else if (what == "append") {
        q->append();
        q->fieldByName("txm").setAsString("2501");
        q->post();
        // The appended row lands after all 2500 fetched rows, not after the first 1000.
        QCOMPARE(q->recNo(), 2500);
        QVERIFY(holdsExactly(q, 2501));
        return;
    } else if (what == "write") {
        // Read before the row went in: the list is the statement's rows, not one more.
        f.exec("INSERT INTO sp (txm) VALUES ('2501')");
        QVERIFY(!q->fetching());
        QCOMPARE(f.count("sp"), 2501);
    } else if (what == "remove") {
        // Deleting the row at index 10 (txm 11) moves txm 12 into its place, both in the list and
        // in sp.
        q->setRecNo(10);
        q->remove();
        QCOMPARE(q->recordCount(), 2499);
        QCOMPARE(q->textAt(10, "txm"), QStringLiteral("12"));
        QCOMPARE(f.count("sp"), 2499);
        return;
    }
    QVERIFY(!q->fetching());
    QVERIFY(holdsExactly(q, 2500));
}

void TestRowStore::steppedOpenGrowsItsViewAndSurvivesDisconnect()
{
    Fixture f;
    f.addNumberedGoods(3000);
    Dataset *q = DM1->AQsp1;
    q->setSql({"SELECT * FROM sp order by id"});
    DatasetModel model(q, {{"txm", "编码", 80}});
    // Each rowsInserted carries first and last row inclusive, so last - first + 1 rows; added to
    // the 1000 shown at open, they must reach 3000.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(q, &Dataset::fetchFinished);
    q->openInSteps();
    QCOMPARE(model.rowCount(), q->fetchedCount());
    // The rest comes while the event loop runs, and the view hears of every row.
    QTRY_VERIFY(!q->fetching());
    QCOMPARE(model.rowCount(), 3000);
    QCOMPARE(model.data(model.index(2999, 0), Qt::DisplayRole).toString(), QStringLiteral("3000"));
    if (!Fixture::onServer()) {
        QCOMPARE(finished.size(), 1);
        int rows = 1000;
        for (const auto &args : inserted)
            rows += args.at(2).toInt() - args.at(1).toInt() + 1;
        QCOMPARE(rows, 3000);
    }
    QVERIFY(holdsExactly(q, 3000));

    // The connection closing half way drops the statement before the file goes; the list
    // opens again, whole, when the connection is back.
    q->close();
    q->openInSteps();
    q->setRecNo(5);
    // Disconnecting mid-fetch closes the dataset and stops its fetch. reopenAfterReconnect then
    // opens it again, whole, on the same record number.
    DM1->ADOC1->disconnect();
    QVERIFY(!q->active());
    QVERIFY(!q->fetching());
    DM1->ADOC1->connect();
    QVERIFY(q->reopenAfterReconnect());
    QCOMPARE(q->recNo(), 5);
    QVERIFY(holdsExactly(q, 3000));
}

KTEST_REGISTER(TestRowStore)
#include "tst_rowstore.moc"
