// Stocktake: counts against the book (more, less, equal, not counted, twice, with sales while
// counting), posting as stock movements and its exact reversal, the scan text, the range of
// categories, and the handheld import refusing bad rows by their line.
#include "fixture.h"
#include "shop/clearing.h"
#include "shop/stocktake.h"
#include "shop/stockvaluation.h"
#include "testmain.h"

#include <QStringEncoder>
#include <QTest>

namespace {

Money m(const QString &t)
{
    return Money::parse(t);
}

QString stockOf(Fixture &f, const QString &txm)
{
    return f.joined("SELECT kcsl,kcjg,kcje FROM sp WHERE txm=:t", " ", ",", {{"t", txm}});
}

// A sale or a return at the till moves stock at the unit cost.
void sell(Fixture &f, const QString &txm, Money q)
{
    const RowSet rs = f.db().execute("SELECT ppgg,dw FROM sp WHERE txm=:t", {{"t", txm}});
    StockValuation::book(f.db(), StockValuation::Rule::UnitCost,
                         {txm, rs.value(0, 0).toString(), rs.value(0, 1).toString(), Money() - q, Money(), Money()});
}

void addGoods(Fixture &f, const QString &lb, const QString &txm, const QString &ppgg, const QString &stock)
{
    const QStringList s = stock.split(' ');
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje) VALUES (:lb,:txm,:ppgg,'个',:a,:b,:c)",
           {{"lb", lb},
            {"txm", txm},
            {"ppgg", ppgg},
            {"a", QVariant::fromValue(m(s.at(0)))},
            {"b", QVariant::fromValue(m(s.at(1)))},
            {"c", QVariant::fromValue(m(s.at(2)))}});
}

} // namespace

class TestStocktake : public QObject
{
    Q_OBJECT
private slots:
    void countPostAndReverse_data();
    void countPostAndReverse();
    void drinksShelf();
    void categoriesAndNumbers();
    void refusals();
    void scanText_data();
    void scanText();
    void importRefusesBadRowsByLine();
    void importAddsCountsAndReadsFiles();
};

void TestStocktake::countPostAndReverse_data()
{
    QTest::addColumn<QString>("before"); // kcsl kcjg kcje
    QTest::addColumn<QString>("steps");  // "count N", "sell N", "zero", separated by ";"
    QTest::addColumn<QString>("line");   // bj zmsl pdsl cysl cyje
    QTest::addColumn<QString>("after");  // the stock once posted
    QTest::addColumn<QString>("moved");  // table sl je of the movement, "-" for none

    QTest::newRow("more") << "10 2.5 25"
                          << "count 12"
                          << "已盘 10 12 2 5"
                          << "12 2.5 30"
                          << "rkfx 2 5";
    QTest::newRow("less") << "10 2.5 25"
                          << "count 8"
                          << "已盘 10 8 -2 -5"
                          << "8 2.5 20"
                          << "ckfx 2 5";
    QTest::newRow("equal") << "10 2.5 25"
                           << "count 10"
                           << "已盘 10 10 0 0"
                           << "10 2.5 25"
                           << "-";
    QTest::newRow("not counted, not confirmed") << "10 2.5 25"
                                                << ""
                                                << "未盘 10 0 0 0"
                                                << "10 2.5 25"
                                                << "-";
    QTest::newRow("not counted, confirmed zero") << "10 2.5 25"
                                                 << "zero"
                                                 << "已盘 10 0 -10 -25"
                                                 << "0 2.5 0"
                                                 << "ckfx 10 25";
    QTest::newRow("counted twice adds") << "10 2.5 25"
                                        << "count 1;count 1"
                                        << "已盘 10 2 -8 -20"
                                        << "2 2.5 5"
                                        << "ckfx 8 20";
    QTest::newRow("miscount corrected") << "10 2.5 25"
                                        << "count 5;count -1"
                                        << "已盘 10 4 -6 -15"
                                        << "4 2.5 10"
                                        << "ckfx 6 15";
    // Sold before it was counted: the book at the count already lacks the sale.
    QTest::newRow("sold before counting") << "10 2.5 25"
                                          << "sell 3;count 7"
                                          << "已盘 7 7 0 0"
                                          << "7 2.5 17.5"
                                          << "-";
    // Sold after it was counted: the difference stays the count's, the sale stays booked.
    QTest::newRow("sold after counting") << "10 2.5 25"
                                         << "count 9;sell 2"
                                         << "已盘 10 9 -1 -2.5"
                                         << "7 2.5 17.5"
                                         << "ckfx 1 2.5";
    QTest::newRow("counted, sold, counted again") << "10 2.5 25"
                                                  << "count 4;sell 1;count 4"
                                                  << "已盘 9 8 -1 -2.5"
                                                  << "8 2.5 20"
                                                  << "ckfx 1 2.5";
    // A value that is not quantity × unit cost (a purchase averaged it): the loss is valued at
    // the unit cost, the stock's value books what the booking rounds to, and the reversal must
    // bring back 100 exactly, not 3 × 33.33.
    QTest::newRow("uneven value, loss") << "3 33.33 100"
                                        << "count 1"
                                        << "已盘 3 1 -2 -66.66"
                                        << "1 33.33 33.33"
                                        << "ckfx 2 66.67";
    QTest::newRow("uneven value, gain") << "3 33.33 100"
                                        << "count 4"
                                        << "已盘 3 4 1 33.33"
                                        << "4 33.33 133.32"
                                        << "rkfx 1 33.32";
    QTest::newRow("weighed goods") << "2.5 3.3333 8.33"
                                   << "count 1.255"
                                   << "已盘 2.5 1.255 -1.245 -4.15"
                                   << "1.255 3.3333 4.18"
                                   << "ckfx 1.245 4.15";
}

void TestStocktake::countPostAndReverse()
{
    QFETCH(QString, before);
    QFETCH(QString, steps);
    QFETCH(QString, line);
    QFETCH(QString, after);
    QFETCH(QString, moved);
    Fixture f;
    addGoods(f, "饮料", "A1", "可乐", before);
    addGoods(f, "饮料", "B1", "雪碧", "5 2 10"); // counted as it is: never moves
    const auto started = Stocktake::start(f.db(), {}, "管理员");
    QCOMPARE(started.goods, 2);
    QVERIFY(Stocktake::count(f.db(), started.dh, "B1", 5).ok);
    for (const QString &step : steps.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = step.split(' ');
        if (w.at(0) == "count")
            QVERIFY(Stocktake::count(f.db(), started.dh, "A1", m(w.at(1))).ok);
        else if (w.at(0) == "sell")
            sell(f, "A1", m(w.at(1)));
        else
            Stocktake::confirmNotCountedAsZero(f.db(), started.dh);
    }
    const Params dh{{"dh", started.dh}};
    QCOMPARE(f.joined("SELECT bj,zmsl,pdsl,cysl,cyje FROM pdmx WHERE dh=:dh AND txm='A1'", " ", ",", dh), line);
    const QString beforePosting = stockOf(f, "A1");

    const auto posted = Stocktake::post(f.db(), started.dh, "管理员");
    QVERIFY2(posted.ok, qPrintable(posted.message));
    QCOMPARE(stockOf(f, "A1"), after);
    QCOMPARE(stockOf(f, "B1"), QString("5 2 10"));
    const QString movements = f.joined("SELECT 'rkfx',sl,je FROM rkfx WHERE lx='盘点' AND bz=:dh UNION ALL "
                                       "SELECT 'ckfx',sl,je FROM ckfx WHERE lx='盘点' AND bz=:dh",
                                       " ", ",", dh);
    QCOMPARE(movements.isEmpty() ? QString("-") : movements, moved);
    QCOMPARE(f.scalar("SELECT zt FROM pd WHERE dh=:dh", dh).toString(), Stocktake::Audited);
    QVERIFY(!Stocktake::post(f.db(), started.dh, "管理员").ok);
    QVERIFY(!Stocktake::count(f.db(), started.dh, "A1", 1).ok);

    const auto undone = Stocktake::unpost(f.db(), started.dh);
    QVERIFY2(undone.ok, qPrintable(undone.message));
    QCOMPARE(stockOf(f, "A1"), beforePosting);
    QCOMPARE(f.count("rkfx") + f.count("ckfx"), 0);
    QCOMPARE(f.scalar("SELECT zt FROM pd WHERE dh=:dh", dh).toString(), Stocktake::Counting);
    // Posted again, it books the same.
    QVERIFY(Stocktake::post(f.db(), started.dh, "管理员").ok);
    QCOMPARE(stockOf(f, "A1"), after);
}

// Two cans of cola missing and one bag of chips too many, counted with the scanner; the tea
// outside the drinks shelf is left alone.
void TestStocktake::drinksShelf()
{
    Fixture f;
    addGoods(f, "饮料", "690001", "可乐", "24 2.1 50.4");
    addGoods(f, "饮料", "690002", "薯片", "10 3.5 35");
    addGoods(f, "茶叶", "690003", "绿茶", "3 50 150");
    const auto st = Stocktake::start(f.db(), {"饮料"}, "管理员");
    QCOMPARE(st.goods, 2);
    for (int i = 0; i < 20; ++i)
        QVERIFY(Stocktake::count(f.db(), st.dh, "690001", 1).ok);
    const auto typed = Stocktake::parseScan("690001*2");
    QVERIFY(Stocktake::count(f.db(), st.dh, typed.code, typed.quantity).ok);
    const auto chips = Stocktake::count(f.db(), st.dh, "690002", 11);
    QCOMPARE(chips.ppgg, QString("薯片"));
    QCOMPARE(Stocktake::notCounted(f.db(), st.dh), 0);
    const auto t = Stocktake::totals(f.db(), st.dh);
    QCOMPARE(t.gains, 1);
    QCOMPARE(t.losses, 1);
    QCOMPARE(t.gainValue.toPlain(), QString("3.5"));
    QCOMPARE(t.lossQuantity.toPlain(), QString("-2"));
    QCOMPARE(t.lossValue.toPlain(), QString("-4.2"));
    QVERIFY(Stocktake::post(f.db(), st.dh, "管理员").ok);
    QCOMPARE(stockOf(f, "690001"), QString("22 2.1 46.2"));
    QCOMPARE(stockOf(f, "690002"), QString("11 3.5 38.5"));
    QCOMPARE(stockOf(f, "690003"), QString("3 50 150"));
    QCOMPARE(f.joined("SELECT shbj,rq,ppgg,sl,jg,je,lx,jsr FROM ckfx", " "),
             QString("已审核 2026-12-12 可乐 2 2.1 4.2 盘点 管理员"));
    QCOMPARE(f.joined("SELECT ppgg,sl,je,lx FROM rkfx", " "), QString("薯片 1 3.5 盘点"));
}

void TestStocktake::categoriesAndNumbers()
{
    Fixture f;
    addGoods(f, "饮料", "A1", "可乐", "1 1 1");
    addGoods(f, "零食", "B1", "薯片", "1 1 1");
    addGoods(f, "茶叶", "C1", "绿茶", "1 1 1");
    const auto a = Stocktake::start(f.db(), {"饮料", "零食"}, "管理员", "月底");
    QCOMPARE(a.dh, QString("PD202612120001"));
    QCOMPARE(a.goods, 2);
    QCOMPARE(f.joined("SELECT lbfw,zt,czy,kssj,bz FROM pd", " "),
             QString("饮料、零食 盘点中 管理员 2026-12-12 10:30:00 月底"));
    const auto b = Stocktake::start(f.db(), {}, "管理员");
    QCOMPARE(b.dh, QString("PD202612120002"));
    QCOMPARE(b.goods, 3);
    QCOMPARE(f.scalar("SELECT lbfw FROM pd WHERE dh=:dh", {{"dh", b.dh}}).toString(), Stocktake::AllGoods);
    const auto none = Stocktake::start(f.db(), {"香烟"}, "管理员");
    QVERIFY(none.dh.isEmpty());
    QCOMPARE(none.error, QString("所选范围内没有商品！"));
    QCOMPARE(f.count("pd"), 2);
    QVERIFY(Stocktake::remove(f.db(), a.dh));
    QCOMPARE(f.count("pdmx", "dh=:dh", {{"dh", a.dh}}), 0);
    f.exec("UPDATE pd SET dh='PD202612129999' WHERE dh=:dh", {{"dh", b.dh}});
    QVERIFY(Stocktake::nextNumber(f.db(), QDate(2026, 12, 12)).isEmpty());
    QCOMPARE(Stocktake::nextNumber(f.db(), QDate(2026, 12, 13)), QString("PD202612130001"));
    // Clearing the stock data takes the stocktakes with the movements they booked.
    Clearing::clear(*DM1, {Clearing::Group::Stock});
    QCOMPARE(f.count("pd") + f.count("pdmx"), 0);
}

void TestStocktake::refusals()
{
    Fixture f;
    addGoods(f, "饮料", "A1", "可乐", "1 1 1");
    addGoods(f, "茶叶", "C1", "绿茶", "1 1 1");
    const auto st = Stocktake::start(f.db(), {"饮料"}, "管理员");
    QCOMPARE(Stocktake::count(f.db(), st.dh, "C1", 1).message, QString("商品“C1”不在本次盘点的范围内！"));
    QCOMPARE(Stocktake::count(f.db(), st.dh, "ZZ", 1).message, QString("商品编码“ZZ”不存在！"));
    QCOMPARE(Stocktake::count(f.db(), st.dh, "A1", -1).message, QString("盘点数量不可小于0！"));
    QCOMPARE(Stocktake::count(f.db(), "PD000", "A1", 1).message, QString("盘点单不存在！"));
    QCOMPARE(Stocktake::unpost(f.db(), st.dh).message, QString("该盘点单未审核！"));
    QVERIFY(Stocktake::post(f.db(), st.dh, "管理员").ok);
    QVERIFY(!Stocktake::remove(f.db(), st.dh));
    QCOMPARE(Stocktake::post(f.db(), st.dh, "管理员").message, QString("该盘点单已审核！"));
    // A failed posting leaves nothing behind.
    QVERIFY(Stocktake::unpost(f.db(), st.dh).ok);
    QVERIFY(Stocktake::count(f.db(), st.dh, "A1", 3).ok);
    f.refuse("nock", "BEFORE INSERT ON rkfx", "", "disk full");
    QVERIFY_THROWS_EXCEPTION(DbError, Stocktake::post(f.db(), st.dh, "管理员"));
    QCOMPARE(stockOf(f, "A1"), QString("1 1 1"));
    QCOMPARE(f.scalar("SELECT zt FROM pd").toString(), Stocktake::Counting);
}

void TestStocktake::scanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("typed");
    // clang-format off
    QTest::newRow("code")              << " 690001 "   << "690001" << "1"   << true << false;
    QTest::newRow("full-width code")   << "６９０００１" << "690001" << "1"   << true << false;
    QTest::newRow("star")              << "690001*3"   << "690001" << "3"   << true << true;
    QTest::newRow("full-width star")   << "690001＊３"  << "690001" << "3"   << true << true;
    QTest::newRow("blank")             << "690001 2.5" << "690001" << "2.5" << true << true;
    QTest::newRow("correction")        << "690001*-1"  << "690001" << "-1"  << true << true;
    QTest::newRow("code with letters") << "AB-12"      << "AB-12"  << "1"   << true << false;
    // clang-format on
}

void TestStocktake::scanText()
{
    QFETCH(QString, text);
    const auto s = Stocktake::parseScan(text);
    QTEST(s.code, "code");
    QTEST(s.quantity.toPlain(), "quantity");
    QTEST(s.ok, "ok");
    QTEST(s.typed, "typed");
}

void TestStocktake::importRefusesBadRowsByLine()
{
    Fixture f;
    addGoods(f, "饮料", "A1", "可乐", "5 1 5");
    addGoods(f, "茶叶", "C1", "绿茶", "1 1 1");
    const auto st = Stocktake::start(f.db(), {"饮料"}, "管理员");
    const QByteArray file = "编码,数量\n"
                            "A1,3\n"
                            ",2\n"
                            "A1,三\n"
                            "\n"
                            "C1,1\n"
                            "A1,-2\n"
                            "XX,1\n"
                            "A1,4\n";
    const auto rows = Stocktake::parseCsv(file);
    QCOMPARE(rows.size(), 7);
    const auto r = Stocktake::importCounts(f.db(), st.dh, rows);
    QCOMPARE(r.errors, QStringList({"第3行：编码不可为空！", "第4行：数量“三”不是有效的数字！",
                                    "第6行：商品“C1”不在本次盘点的范围内！", "第7行：数量不可小于0！",
                                    "第8行：商品编码“XX”不存在！"}));
    QCOMPARE(r.rows, 0);
    QCOMPARE(f.joined("SELECT bj,pdsl FROM pdmx", " "), QString("未盘 0"));
}

void TestStocktake::importAddsCountsAndReadsFiles()
{
    Fixture f;
    addGoods(f, "饮料", "A1", "可乐", "5 1 5");
    addGoods(f, "饮料", "B1", "雪碧", "5 1 5");
    const auto st = Stocktake::start(f.db(), {}, "管理员");
    QVERIFY(Stocktake::count(f.db(), st.dh, "A1", 1).ok);
    // Tabs, quotes, CRLF, a byte-order mark and no heading: every row counts.
    const auto rows = Stocktake::parseCsv("\xEF\xBB\xBF\"A1\"\t2\r\nB1\t1.5\r\nA1\t3\r\n");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).line, 2);
    const auto r = Stocktake::importCounts(f.db(), st.dh, rows);
    QVERIFY(r.errors.isEmpty());
    QCOMPARE(r.rows, 3);
    QCOMPARE(f.joined("SELECT txm,pdsl,cysl FROM pdmx ORDER BY txm", " "), QString("A1 6 1,B1 1.5 -3.5"));
    // A semicolon file in GB18030 (a handheld's own export) reads the same.
    QStringEncoder gb("GB18030");
    if (gb.isValid()) {
        const auto g = Stocktake::parseCsv(gb(QStringLiteral("条码;数量\nB1;2\n")));
        QCOMPARE(g.size(), 1);
        QCOMPARE(g.at(0).line, 2);
        QCOMPARE(g.at(0).count, QString("2"));
    }
}

KTEST_REGISTER(TestStocktake)
#include "tst_stocktake.moc"
