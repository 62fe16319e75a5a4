// Promotions: the best-price rule as a table (each kind, period, weekday and hour edges, level
// scope, two promotions on one goods, cheapest pieces free, 满减 once and repeating, lines that
// keep their price), their checks, saving and the cached set, and a slip priced through them.
#include "fixture.h"
#include "shop/linepricing.h"
#include "shop/promotions.h"
#include "store/datamodule.h"
#include "testmain.h"

#include <QTest>

using namespace Promotions;

Q_DECLARE_METATYPE(QList<Promotions::Promotion>)
Q_DECLARE_METATYPE(QList<Promotions::Line>)

namespace {

Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

Promotion special(qint64 id, const char *price, QStringList goods, QStringList categories = {})
{
    Promotion p;
    p.id = id;
    p.name = QStringLiteral("特价%1").arg(id);
    p.kind = Special;
    p.mode = QStringLiteral("价格");
    p.a = m(price);
    p.goods = goods;
    p.categories = categories;
    return p;
}

Promotion kindOf(qint64 id, const QString &kind, const char *a, const char *b, QStringList goods,
                 const QString &mode = QString())
{
    Promotion p = special(id, a, goods);
    p.name = kind + QString::number(id);
    p.kind = kind;
    p.mode = mode;
    p.b = m(b);
    return p;
}

// A line at its own price (walk-in: the retail price).
Line line(const char *txm, const char *sl, const char *price, const char *lb = "饮料")
{
    Line l;
    l.txm = QString::fromLatin1(txm);
    l.lb = QString::fromUtf8(lb);
    l.sl = m(sl);
    l.retail = m(price);
    l.price = m(price);
    l.amount = (l.price * l.sl).roundedHalfEven(2);
    return l;
}

const QDateTime kAt(QDate(2026, 12, 12), QTime(10, 30)); // a Saturday

} // namespace

class TestPromotions : public QObject
{
    Q_OBJECT
private slots:
    void bestPrice_data();
    void bestPrice();
    void checks();
    void savedAndCached();
    void slipLinesArePricedAndPosted();
};

void TestPromotions::bestPrice_data()
{
    QTest::addColumn<QList<Promotion>>("promotions");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("expected"); // each line "amount/promotion id", then "满减 off"

    const QList<Line> cola{line("6901", "1", "3")};
    QTest::newRow("special price") << QList<Promotion>{special(1, "2.5", {"6901"})} << cola << "无卡顾客"
                                   << "2.5/1 | 0";
    QTest::newRow("special not lower keeps the price")
        << QList<Promotion>{special(1, "3.2", {"6901"})} << cola << "无卡顾客"
        << "3/0 | 0";
    Promotion rate = special(1, "0.8", {}, {"饮料"});
    rate.mode = QStringLiteral("折扣");
    Line member = line("6902", "2", "5");
    member.price = m("4.5"); // the member's discount of 0.9
    member.amount = m("9");
    QTest::newRow("special rate of the retail price, by category")
        << QList<Promotion>{rate} << QList<Line>{member} << "金卡"
        << "8/1 | 0";
    QTest::newRow("other category untouched")
        << QList<Promotion>{rate} << QList<Line>{line("6903", "1", "5", "零食")} << "金卡"
        << "5/0 | 0";

    auto dated = [](QDate from, QDate to) {
        Promotion p = special(1, "2", {"6901"});
        p.from = from;
        p.to = to;
        return QList<Promotion>{p};
    };
    const QDate today(2026, 12, 12);
    QTest::newRow("period ends today") << dated(today.addDays(-6), today) << cola << ""
                                       << "2/1 | 0";
    QTest::newRow("period ended yesterday") << dated(today.addDays(-6), today.addDays(-1)) << cola << ""
                                            << "3/0 | 0";
    QTest::newRow("period starts tomorrow") << dated(today.addDays(1), QDate()) << cola << ""
                                            << "3/0 | 0";
    auto hours = [](QTime from, QTime to, const QString &days = QString()) {
        Promotion p = special(1, "2", {"6901"});
        p.start = from;
        p.end = to;
        p.weekdays = days;
        return QList<Promotion>{p};
    };
    QTest::newRow("hours start at this minute") << hours(QTime(10, 30), QTime(12, 0)) << cola << ""
                                                << "2/1 | 0";
    QTest::newRow("hours end at this minute") << hours(QTime(8, 0), QTime(10, 30)) << cola << ""
                                              << "3/0 | 0";
    QTest::newRow("on Saturdays") << hours(QTime(), QTime(), "67") << cola << ""
                                  << "2/1 | 0";
    QTest::newRow("on weekdays only") << hours(QTime(), QTime(), "12345") << cola << ""
                                      << "3/0 | 0";

    auto scoped = [](const QString &levels) {
        Promotion p = special(1, "2", {"6901"});
        p.levels = levels;
        return QList<Promotion>{p};
    };
    QTest::newRow("members: not the walk-in") << scoped(Members) << cola << "无卡顾客"
                                              << "3/0 | 0";
    QTest::newRow("members: a level") << scoped(Members) << cola << "金卡"
                                      << "2/1 | 0";
    QTest::newRow("walk-in only: a member") << scoped("无卡顾客") << cola << "金卡"
                                            << "3/0 | 0";
    QTest::newRow("walk-in only: the walk-in") << scoped("无卡顾客") << cola << "无卡顾客"
                                               << "2/1 | 0";
    QTest::newRow("chosen levels") << scoped("银卡,金卡") << cola << "金卡"
                                   << "2/1 | 0";
    QTest::newRow("chosen levels: another") << scoped("银卡,金卡") << cola << "钻石卡"
                                            << "3/0 | 0";

    QTest::newRow("two on one goods: the lower")
        << QList<Promotion>{special(1, "2.5", {"6901"}), special(2, "2.2", {"6901"})} << cola << ""
        << "2.2/2 | 0";
    QTest::newRow("two equal: the first")
        << QList<Promotion>{special(2, "2.2", {"6901"}), special(1, "2.2", {"6901"})} << cola << ""
        << "2.2/1 | 0";

    const QStringList chips{"C1", "C2", "C3"};
    QTest::newRow("buy 2 get 1: the cheapest free")
        << QList<Promotion>{kindOf(1, BuyGet, "2", "1", chips)}
        << QList<Line>{line("C1", "1", "6"), line("C2", "1", "4"), line("C3", "1", "5")} << ""
        << "6/0 0/1 5/0 | 0";
    QTest::newRow("buy 2 get 1: five of one goods")
        << QList<Promotion>{kindOf(1, BuyGet, "2", "1", chips)} << QList<Line>{line("C1", "5", "4")} << ""
        << "16/1 | 0";
    QTest::newRow("buy 2 get 1: two pieces get nothing")
        << QList<Promotion>{kindOf(1, BuyGet, "2", "1", chips)} << QList<Line>{line("C1", "2", "4")} << ""
        << "8/0 | 0";
    QTest::newRow("second at half") << QList<Promotion>{kindOf(1, NthAtRate, "2", "0.5", chips)}
                                    << QList<Line>{line("C1", "1", "10"), line("C2", "1", "8")} << ""
                                    << "10/0 4/1 | 0";
    Promotion tiers = kindOf(1, Tiered, "0", "0", {"6901"});
    tiers.tiers = {{m("1"), m("3")}, {m("3"), m("2.5")}};
    QTest::newRow("tiers: below the step") << QList<Promotion>{tiers} << QList<Line>{line("6901", "2", "3.5")} << ""
                                           << "6/1 | 0";
    QTest::newRow("tiers: counted over the goods' lines")
        << QList<Promotion>{tiers} << QList<Line>{line("6901", "2", "3.5"), line("6901", "1", "3.5")} << ""
        << "5/1 2.5/1 | 0";

    const QList<Line> basket{line("6901", "1", "30"), line("6902", "1", "25")};
    QTest::newRow("spend 50 save 5: shared over the lines")
        << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "满")} << basket << ""
        << "27.27/1 22.73/1 | 5";
    // 满减 reads the amounts the line prices leave: 30 + 20 reaches 50, 30 + 19 does not.
    QTest::newRow("spend and save after a line price")
        << QList<Promotion>{special(1, "20", {"6902"}), kindOf(2, SpendSave, "50", "5", {}, "满")} << basket << ""
        << "27/2 18/1 | 5";
    QTest::newRow("line price leaves too little to spend")
        << QList<Promotion>{special(1, "19", {"6902"}), kindOf(2, SpendSave, "50", "5", {}, "满")} << basket << ""
        << "30/0 19/1 | 0";
    QTest::newRow("every 50 save 5, repeating")
        << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "每满")} << QList<Line>{line("6901", "4", "30")} << ""
        << "110/1 | 10";
    QTest::newRow("once, however much") << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "满")}
                                        << QList<Line>{line("6901", "4", "30")} << ""
                                        << "115/1 | 5";
    QTest::newRow("two spend-and-saves: the larger")
        << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "满"), kindOf(2, SpendSave, "100", "15", {}, "满")}
        << QList<Line>{line("6901", "4", "30")} << ""
        << "105/2 | 15";

    Line typed = line("6901", "1", "2.8");
    typed.fixed = true;
    QTest::newRow("typed price and returns keep their price")
        << QList<Promotion>{special(1, "2", {"6901"})}
        << QList<Line>{typed, line("6901", "-1", "3"), line("6901", "1", "3")} << ""
        << "2.8/0 -3/0 2/1 | 0";

    // A recalled held slip: the held lines keep what they were held at and count.
    auto held = [](Line l, const char *je = nullptr, const char *base = nullptr) {
        l.fixed = l.held = true;
        if (je)
            l.amount = m(je);
        l.heldBase = base ? m(base) : l.amount;
        return l;
    };
    QTest::newRow("held: two held, the added third free")
        << QList<Promotion>{kindOf(1, BuyGet, "2", "1", chips)}
        << QList<Line>{held(line("C1", "2", "4")), line("C2", "1", "5")} << ""
        << "8/0 0/1 | 0";
    QTest::newRow("held: three held had theirs, one added pays")
        << QList<Promotion>{kindOf(1, BuyGet, "2", "1", chips)}
        << QList<Line>{held(line("C1", "3", "4"), "8"), line("C2", "1", "5")} << ""
        << "8/0 5/0 | 0";
    QTest::newRow("held: second at half on the added piece")
        << QList<Promotion>{kindOf(1, NthAtRate, "2", "0.5", chips)}
        << QList<Line>{held(line("C1", "1", "4")), line("C2", "1", "10")} << ""
        << "4/0 5/1 | 0";
    QTest::newRow("held: tiers by the whole count, held price kept")
        << QList<Promotion>{tiers} << QList<Line>{held(line("6901", "2", "3.5"), "6"), line("6901", "1", "3.5")} << ""
        << "6/0 2.5/1 | 0";
    QTest::newRow("held: a special price leaves the held line")
        << QList<Promotion>{special(1, "2", {"6901"})}
        << QList<Line>{held(line("6901", "1", "3")), line("6901", "1", "3")} << ""
        << "3/0 2/1 | 0";
    QTest::newRow("held: the added amount reaches the spend")
        << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "满")}
        << QList<Line>{held(line("6901", "1", "40")), line("6902", "1", "20")} << ""
        << "40/0 15/1 | 5";
    QTest::newRow("held: the held amount had its 满减 already")
        << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "满")}
        << QList<Line>{held(line("6901", "2", "30"), "55", "60"), line("6902", "1", "20")} << ""
        << "55/0 20/0 | 0";
    QTest::newRow("held: every 50, only the step the added amount makes")
        << QList<Promotion>{kindOf(1, SpendSave, "50", "5", {}, "每满")}
        << QList<Line>{held(line("6901", "1", "100"), "90", "100"), line("6902", "1", "10"),
                       line("6902", "1", "40")}
        << ""
        << "90/0 9/1 36/1 | 5";
}

void TestPromotions::bestPrice()
{
    QFETCH(QList<Promotion>, promotions);
    QFETCH(QList<Line>, lines);
    QFETCH(QString, level);
    QFETCH(QString, expected);
    const Result r = bestPrices(lines, promotions, level, kAt);
    QStringList got;
    Money saved;
    for (int i = 0; i < r.lines.size(); ++i) {
        got << r.lines.at(i).je.toPlain() + QLatin1Char('/') + QString::number(r.lines.at(i).cxid);
        saved += r.lines.at(i).saved;
        QCOMPARE(r.lines.at(i).saved, lines.at(i).amount - r.lines.at(i).je);
    }
    QCOMPARE(got.join(' ') + " | " + r.off.toPlain(), expected);
    QCOMPARE(r.saved, saved);
}

void TestPromotions::checks()
{
    Promotion p = special(0, "2.5", {"6901"});
    QCOMPARE(check(p), QString());
    const QList<std::pair<std::function<void(Promotion &)>, QString>> cases = {
        {[](Promotion &x) { x.name = " "; }, "活动名称不可为空！"},
        {[](Promotion &x) { x.kind = "打折"; }, "请选择活动类型！"},
        {[](Promotion &x) { x.from = QDate(2026, 12, 12), x.to = QDate(2026, 12, 11); }, "结束日期不可早于开始日期！"},
        {[](Promotion &x) { x.start = QTime(9, 0); }, "时段须填写开始和结束时间，且结束晚于开始！"},
        {[](Promotion &x) { x.weekdays = "8"; }, "星期只能填写1到7的数字！"},
        {[](Promotion &x) { x.goods.clear(); }, "请指定参加活动的商品或类别！"},
        {[](Promotion &x) { x.mode = "折扣", x.a = Money(1); }, "特价须为正数，折扣须在0与1之间！"},
        {[](Promotion &x) { x.kind = BuyGet, x.a = m("1.5"), x.b = Money(1); }, "买N送M的N和M须为正整数！"},
        {[](Promotion &x) { x.kind = SpendSave, x.a = Money(5), x.b = Money(6); },
         "满减的门槛须为正数，减额须为正数且不大于门槛！"},
    };
    for (const auto &[change, message] : cases) {
        Promotion q = p;
        change(q);
        QCOMPARE(check(q), message);
    }
}

void TestPromotions::savedAndCached()
{
    Fixture f;
    Connection &c = f.db();
    Promotion p = kindOf(0, Tiered, "0", "0", {"6901"});
    p.name = "可乐阶梯";
    p.from = QDate(2026, 12, 7);
    p.to = QDate(2026, 12, 13);
    p.start = QTime(9, 0);
    p.end = QTime(21, 0);
    p.weekdays = "67";
    p.levels = Members;
    p.categories = {"饮料"};
    p.tiers = {{m("1"), m("3")}, {m("3"), m("2.5")}};
    save(c, p);
    QVERIFY(p.id > 0);
    const Promotion back = read(c, p.id);
    QCOMPARE(back.name, p.name);
    QCOMPARE(back.from, p.from);
    QCOMPARE(back.to, p.to);
    QCOMPARE(back.start, p.start);
    QCOMPARE(back.end, p.end);
    QCOMPARE(back.weekdays, p.weekdays);
    QCOMPARE(back.levels, p.levels);
    QCOMPARE(back.goods, p.goods);
    QCOMPARE(back.categories, p.categories);
    QCOMPARE(back.tiers.size(), 2);
    QCOMPARE(back.tiers.at(1).price, m("2.5"));

    // The cached set is read once; saving lets it go.
    QCOMPARE(active(c, QDate(2026, 12, 12)).all().size(), 1);
    f.exec("UPDATE cx SET ztbj='停用'");
    QCOMPARE(active(c, QDate(2026, 12, 12)).all().size(), 1);
    Promotion stopped = read(c, p.id);
    QVERIFY(!stopped.enabled);
    save(c, stopped);
    QCOMPARE(active(c, QDate(2026, 12, 12)).all().size(), 0);
    stopped.enabled = true;
    save(c, stopped);
    QCOMPARE(active(c, QDate(2026, 12, 14)).all().size(), 0); // the period is over
    QCOMPARE(active(c, QDate(2026, 12, 12)).all().size(), 1);
    remove(c, p.id);
    QCOMPARE(active(c, QDate(2026, 12, 12)).all().size(), 0);
    QCOMPARE(f.count("cxmx"), 0);
}

void TestPromotions::slipLinesArePricedAndPosted()
{
    Fixture f;
    Connection &c = f.db();
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcjg,jfjs,ztbj) VALUES ('零食','C1','薯片','袋',6,3,0.1,'打折'),"
           "('零食','C2','虾条','袋',4,2,0.1,'打折'),('饮料','6901','可乐','瓶',3,1,0.1,'打折')");
    Promotion chips = kindOf(0, BuyGet, "2", "1", {}, QString());
    chips.name = "薯片买二送一";
    chips.categories = {"零食"};
    save(c, chips);
    Promotion cola = special(0, "2.5", {"6901"});
    cola.name = "可乐特价";
    save(c, cola);

    Dataset *lines = DM1->AQxsc1;
    openSlipLines(lines, "XS202612120001", 0, QString());
    const SlipContext slip{.dh = "XS202612120001", .zk = m("0.9"), .memberLevel = "金卡"};
    for (const char *code : {"C1", "C2", "C1", "6901"})
        appendSlipLine(lines, *lookUpGoods(c, code), slip);
    // A price typed on the second cola stays as typed.
    appendSlipLine(lines, *lookUpGoods(c, "6901"), slip);
    changeSlipLine(lines, m("2"), Money(1), m("2"), false);
    const Result r = applyToSlip(c, lines, slip, kAt, true);
    QCOMPARE(f.joined("SELECT txm, jg, je, cxmc, bcjf, maoli, sgj FROM xsglc ORDER BY id", ",", "\n"),
             QStringLiteral("C1,5.4,5.4,,0.54,2.4,\n"
                            "C2,0,0,薯片买二送一,0,-2,\n"
                            "C1,5.4,5.4,,0.54,2.4,\n"
                            "6901,2.5,2.5,可乐特价,0.25,1.5,\n"
                            "6901,2,2,,0.2,1,是"));
    // The free piece at the member's 3.60, and the cola's 0.20 under the member's 2.70.
    QCOMPARE(r.saved, m("3.8"));

    // A held slip recalled: its two saved 薯片 count, so the 虾条 added is the free third.
    openSlipLines(lines, "XS202612120002", 0, QString());
    const SlipContext held{.dh = "XS202612120002", .zk = m("0.9"), .memberLevel = "金卡"};
    for (const char *code : {"C1", "C1"})
        appendSlipLine(lines, *lookUpGoods(c, code), held);
    f.exec("UPDATE xsglc SET bj='yz' WHERE dh='XS202612120002'");
    openSlipLines(lines, "XS202612120002", 0, QString());
    appendSlipLine(lines, *lookUpGoods(c, "C2"), held);
    applyToSlip(c, lines, held, kAt, true);
    QCOMPARE(f.joined("SELECT txm, je, cxmc, bj FROM xsglc WHERE dh='XS202612120002' ORDER BY id", ",", "\n"),
             QStringLiteral("C1,5.4,,yz\nC1,5.4,,yz\nC2,0,薯片买二送一,dz"));
}

KTEST_REGISTER(TestPromotions)
#include "tst_promotions.moc"
