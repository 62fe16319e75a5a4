// Expiring goods: the expiry date of a stock-in line, and first in, first out over purchases and
// other stock-ins against the stock on hand, with sales in between.
#include "fixture.h"
#include "shop/expiry.h"
#include "store/datamodule.h"
#include "testmain.h"

#include <QTest>

class TestExpiry : public QObject
{
    Q_OBJECT
private slots:
    void expiryDate_data();
    void expiryDate();
    void firstInFirstOut_data();
    void firstInFirstOut();
    void listOrderAndShopSettings();
};

void TestExpiry::expiryDate_data()
{
    QTest::addColumn<QString>("scrq");
    QTest::addColumn<int>("bzq");
    QTest::addColumn<QString>("dqrq");
    QTest::addColumn<int>("goodsBzq");
    QTest::addColumn<QString>("expected");
    QTest::newRow("expiry date given") << "2026-12-01" << 21 << "2026-12-10" << 0 << "2026-12-10";
    QTest::newRow("production plus shelf life") << "2026-12-01" << 21 << "" << 0 << "2026-12-22";
    QTest::newRow("goods' default shelf life") << "2026-12-01" << 0 << "" << 21 << "2026-12-22";
    QTest::newRow("line's shelf life first") << "2026-12-01" << 3 << "" << 21 << "2026-12-04";
    QTest::newRow("no shelf life") << "2026-12-01" << 0 << "" << 0 << "";
    QTest::newRow("no production date") << "" << 21 << "" << 21 << "";
    QTest::newRow("bad expiry text falls back") << "2026-12-01" << 1 << "明天" << 0 << "2026-12-02";
}

void TestExpiry::expiryDate()
{
    QFETCH(QString, scrq);
    QFETCH(int, bzq);
    QFETCH(QString, dqrq);
    QFETCH(int, goodsBzq);
    QTEST(Expiry::expiryOf(scrq, bzq, dqrq, goodsBzq).toString("yyyy-MM-dd"), "expected");
}

void TestExpiry::firstInFirstOut_data()
{
    QTest::addColumn<QString>("stockIns"); // "table rq sl scrq bzq dqrq [held]" separated by "|"
    QTest::addColumn<QString>("stock");    // quantity on hand now
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected"); // "dqrq quantity daysLeft" or "-"

    // Yogurt with a 21-day shelf life made on 11-25 expires on 12-16: four days from today.
    QTest::newRow("one purchase, within days") << "cgfx 2026-12-01 10 2026-11-25 21 -"
                                               << "10" << 7 << "2026-12-16 10 4";
    QTest::newRow("outside the days") << "cgfx 2026-12-01 10 2026-11-25 21 -"
                                      << "10" << 3 << "-";
    QTest::newRow("the last day counts") << "cgfx 2026-12-01 10 2026-11-25 21 -"
                                         << "10" << 4 << "2026-12-16 10 4";
    QTest::newRow("already expired") << "cgfx 2026-11-01 5 - 0 2026-12-10"
                                     << "5" << 7 << "2026-12-10 5 -2";
    // Sales took 13 of 15: the two left come from the newer purchase.
    QTest::newRow("old stock sold") << "cgfx 2026-11-01 5 - 0 2026-12-14|cgfx 2026-12-05 10 - 0 2026-12-30"
                                    << "2" << 7 << "-";
    // 12 left: 10 from the newer, 2 from the older one that expires.
    QTest::newRow("part of the old stock left") << "cgfx 2026-11-01 5 - 0 2026-12-14|cgfx 2026-12-05 10 - 0 2026-12-30"
                                                << "12" << 7 << "2026-12-14 2 2";
    QTest::newRow("more on hand than came in") << "cgfx 2026-11-01 5 - 0 2026-12-14|rkfx 2026-12-05 10 - 0 2026-12-30"
                                               << "20" << 7 << "2026-12-14 5 2";
    QTest::newRow("other stock-in is newer") << "cgfx 2026-12-01 4 - 0 2026-12-13|rkfx 2026-12-02 6 - 0 2026-12-15"
                                             << "8" << 7 << "2026-12-13 2 1";
    QTest::newRow("undated newer stock covers all") << "cgfx 2026-11-01 5 - 0 2026-12-14|cgfx 2026-12-05 10 - 0 -"
                                                    << "10" << 7 << "-";
    QTest::newRow("same day: the later line is newer")
        << "cgfx 2026-12-05 3 - 0 2026-12-13|cgfx 2026-12-05 3 - 0 2026-12-25"
        << "3" << 7 << "-";
    QTest::newRow("a newer line may expire first")
        << "cgfx 2026-12-01 5 - 0 2026-12-30|cgfx 2026-12-05 5 - 0 2026-12-14"
        << "10" << 7 << "2026-12-14 5 2";
    QTest::newRow("not audited") << "cgfx 2026-12-01 5 - 0 2026-12-13 held"
                                 << "5" << 7 << "-";
    QTest::newRow("nothing on hand") << "cgfx 2026-12-01 5 - 0 2026-12-13"
                                     << "0" << 7 << "-";
    QTest::newRow("goods' shelf life") << "rkfx 2026-12-01 5 2026-12-01 0 -"
                                       << "5" << 7 << "2026-12-15 5 3";
}

void TestExpiry::firstInFirstOut()
{
    QFETCH(QString, stockIns);
    QFETCH(QString, stock);
    QFETCH(int, days);
    Fixture f;
    // Yogurt keeps 14 days by default; the stock-ins as they were booked, the sales already
    // taken from the stock.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,bzq) VALUES ('乳品','Y1','酸奶','盒',:k,3,14)",
           {{"k", QVariant::fromValue(Money::parse(stock))}});
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg) VALUES ('乳品','Y2','牛奶','盒',100,3)");
    for (const QString &s : stockIns.split('|')) {
        const QStringList w = s.split(' ');
        auto blank = [](const QString &t) { return t == "-" ? QString() : t; };
        f.exec(QString("INSERT INTO %1 (shbj,rq,txm,ppgg,dw,sl,jg,je,scrq,bzq,dqrq) "
                       "VALUES (:shbj,:rq,'Y1','酸奶','盒',:sl,3,0,:scrq,:bzq,:dqrq)")
                   .arg(w.at(0)),
               {{"shbj", w.value(6) == "held" ? "未审核" : "已审核"},
                {"rq", w.at(1)},
                {"sl", QVariant::fromValue(Money::parse(w.at(2)))},
                {"scrq", blank(w.at(3))},
                {"bzq", QVariant::fromValue(Money::parse(w.at(4)))},
                {"dqrq", blank(w.at(5))}});
    }
    // Milk came in without dates: never listed.
    f.exec("INSERT INTO cgfx (shbj,rq,txm,ppgg,dw,sl,jg,je) VALUES ('已审核','2026-01-01','Y2','牛奶','盒',100,3,300)");
    const auto items = Expiry::expiring(f.db(), QDate(2026, 12, 12), days);
    QStringList got;
    for (const auto &i : items)
        got << QString("%1 %2 %3").arg(i.dqrq.toString("yyyy-MM-dd"), i.quantity.toPlain()).arg(i.daysLeft);
    QTEST(got.isEmpty() ? QString("-") : got.join(','), "expected");
    QCOMPARE(Expiry::hasExpiring(f.db(), "Y1", QDate(2026, 12, 12), days), !got.isEmpty());
    QVERIFY(!Expiry::hasExpiring(f.db(), "Y2", QDate(2026, 12, 12), days));
}

void TestExpiry::listOrderAndShopSettings()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl) VALUES ('乳品','B','酸奶','盒',2),('乳品','A','奶酪','块',1),"
           "('面包','C','吐司','袋',3)");
    f.exec(
        "INSERT INTO cgfx (shbj,rq,txm,ppgg,dw,sl,dqrq) VALUES ('已审核','2026-12-01','B','酸奶','盒',2,'2026-12-15'),"
        "('已审核','2026-12-01','A','奶酪','块',1,'2026-12-14'),('已审核','2026-12-01','C','吐司','袋',3,'2026-12-15'"
        ")");
    QStringList order;
    for (const auto &i : Expiry::expiring(f.db(), QDate(2026, 12, 12), 7))
        order << i.ppgg + i.lb + i.kcsl.toPlain() + i.rq;
    QCOMPARE(order, QStringList({"奶酪乳品12026-12-01", "酸奶乳品22026-12-01", "吐司面包32026-12-01"}));

    QCOMPARE(Expiry::warningDays(f.db()), 7);
    Expiry::setWarningDays(f.db(), 2);
    QCOMPARE(Expiry::warningDays(f.db()), 2);
    QCOMPARE(Expiry::expiring(f.db(), QDate(2026, 12, 12), Expiry::warningDays(f.db())).size(), 1);
    QVERIFY(!Expiry::tillWarns(DM1->ATdanwei1));
    f.exec("UPDATE danwei SET gqtx='是'");
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    QVERIFY(Expiry::tillWarns(DM1->ATdanwei1));
}

KTEST_REGISTER(TestExpiry)
#include "tst_expiry.moc"
