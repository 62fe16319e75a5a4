// The shop's rules without a window: stock booking, document numbers and line pricing, each
// a table of cases.
#include "fixture.h"
#include "shop/linepricing.h"
#include "shop/numbering.h"
#include "shop/operators.h"
#include "shop/salesslip.h"
#include "shop/slipaudit.h"
#include "shop/stockvaluation.h"
#include "testmain.h"

#include <QTest>

#include <functional>

using namespace StockValuation;

namespace {

Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

StockState row(Fixture &f, const QString &txm)
{
    const RowSet rs = f.db().execute("SELECT kcsl,kcjg,kcje FROM sp WHERE txm=:t ORDER BY id", {{"t", txm}});
    return {Money::fromVariant(rs.value(0, 0)), Money::fromVariant(rs.value(0, 1)), Money::fromVariant(rs.value(0, 2))};
}

QString plain(const StockState &s)
{
    return QStringList({s.kcsl.toPlain(), s.kcjg.toPlain(), s.kcje.toPlain()}).join(' ');
}

} // namespace

class TestRules : public QObject
{
    Q_OBJECT
private slots:
    void valuationRules_data();
    void valuationRules();
    void bookFindsTripleOrCreatesRow();
    void saleAndItsReversalBookStock_data();
    void saleAndItsReversalBookStock();
    void numbering_data();
    void numbering();
    void linePricing_data();
    void linePricing();
    void operatorRulesSayWhatHappened();
};

void TestRules::valuationRules_data()
{
    QTest::addColumn<bool>("revaluation");
    QTest::addColumn<QString>("before"); // "kcsl kcjg kcje"
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("after");

    // Stock revaluation: quantity and amount added, unit cost the moving average.
    QTest::newRow("purchase averages") << true << "3 10 30"
                                       << "2"
                                       << "24"
                                       << "5 10.8 54";
    QTest::newRow("cancel to empty keeps cost") << true << "5 10.8 54"
                                                << "-5"
                                                << "-54"
                                                << "0 10.8 0";
    QTest::newRow("empty with value left is 0") << true << "2 10 20"
                                                << "-2"
                                                << "-15"
                                                << "0 10 0";
    QTest::newRow("free goods rebuild value") << true << "4 2.5 0"
                                              << "2"
                                              << "0"
                                              << "6 2.5 15";
    QTest::newRow("free goods lower cost") << true << "4 2.5 10"
                                           << "4"
                                           << "0"
                                           << "8 1.25 10";
    QTest::newRow("first purchase") << true << "0 0 0"
                                    << "8"
                                    << "3"
                                    << "8 0.38 3";
    QTest::newRow("cost half to even") << true << "0 0 0"
                                       << "6"
                                       << "0.75"
                                       << "6 0.12 0.75";
    QTest::newRow("cost via four places") << true << "0 0 0"
                                          << "200"
                                          << "25.01"
                                          << "200 0.12 25.01";
    QTest::newRow("into negative stock") << true << "2 10 20"
                                         << "-5"
                                         << "-50"
                                         << "-3 10 -30";
    QTest::newRow("negative quantity, value left") << true << "1 10 10"
                                                   << "-3"
                                                   << "-5"
                                                   << "-2 -2.5 5";
    // Unit cost: only the quantity moves, the value follows the cost, the amount is ignored.
    QTest::newRow("stock-out") << false << "10 2.1 21"
                               << "-3"
                               << "99"
                               << "7 2.1 14.7";
    QTest::newRow("stock-in from negative") << false << "-2 3 -6"
                                            << "5"
                                            << "1"
                                            << "3 3 9";
    QTest::newRow("out to zero") << false << "3 4 12"
                                 << "-3"
                                 << "-12"
                                 << "0 4 0";
    QTest::newRow("value half to even down") << false << "0 2.25 0"
                                             << "0.5"
                                             << "0"
                                             << "0.5 2.25 1.12";
    QTest::newRow("value half to even up") << false << "0 2.35 0"
                                           << "0.5"
                                           << "0"
                                           << "0.5 2.35 1.18";
    QTest::newRow("conversion source") << false << "5 24 120"
                                       << "-2"
                                       << "0"
                                       << "3 24 72";
    QTest::newRow("conversion target") << false << "10 2.1 21"
                                       << "24"
                                       << "0"
                                       << "34 2.1 71.4";
}

void TestRules::valuationRules()
{
    QFETCH(bool, revaluation);
    QFETCH(QString, before);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    QFETCH(QString, after);
    const QStringList b = before.split(' ');
    const StockState s{Money::parse(b[0]), Money::parse(b[1]), Money::parse(b[2])};
    const StockState r =
        apply(revaluation ? Rule::Revaluation : Rule::UnitCost, s, Money::parse(quantity), Money::parse(amount));
    QCOMPARE(QStringList({r.kcsl.toPlain(), r.kcjg.toPlain(), r.kcje.toPlain()}).join(' '), after);
}

void TestRules::bookFindsTripleOrCreatesRow()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',3,10,30,'打折'),('饮料','6901','可乐','箱',1,50,50,'打折')");
    Transaction t(f.db());
    book(f.db(), Rule::Revaluation, {"6901", "可乐", "瓶", m("2"), m("12"), m("24")});
    QCOMPARE(row(f, "6901"), (StockState{m("5"), m("10.8"), m("54")}));
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE dw='箱'").toInt(), 1); // another unit is another row

    // A stock-out of unknown goods creates its row negated, at the movement's price.
    const qint64 id = book(f.db(), Rule::UnitCost, {"7001", "果汁", "瓶", m("-4"), m("2.5"), m("-10")});
    RowSet rs = f.db().execute("SELECT lb,kcsl,kcjg,kcje,ztbj FROM sp WHERE id=:id", {{"id", id}});
    QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("未知"));
    QCOMPARE(Money::fromVariant(rs.value(0, 1)), m("-4"));
    QCOMPARE(Money::fromVariant(rs.value(0, 2)), m("2.5"));
    QCOMPARE(Money::fromVariant(rs.value(0, 3)), m("-10"));
    QVERIFY(rs.value(0, 4).toString().isEmpty());

    // Cancelling an audit marks a created row; a conversion target takes no cost or value.
    Movement cancel{"7002", "茶", "包", m("-1"), m("3"), m("-3")};
    cancel.cancelling = true;
    rs = f.db().execute("SELECT ztbj FROM sp WHERE id=:id", {{"id", book(f.db(), Rule::Revaluation, cancel)}});
    QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("未知"));
    Movement conv{"7003", "茶", "盒", m("24"), m("3"), m("72")};
    conv.conversion = true;
    book(f.db(), Rule::UnitCost, conv);
    QCOMPARE(row(f, "7003"), (StockState{m("24"), Money(), Money()}));
    t.commit();
}

// A checkout books each line out at the goods' unit cost, its reversal books it back; a goods
// row that is gone is made again in "未知", and only the reversal marks it so.
void TestRules::saleAndItsReversalBookStock_data()
{
    QTest::addColumn<QString>("goods"); // "kcsl kcjg kcje", or "" for a goods row deleted first
    QTest::addColumn<QString>("sold");
    QTest::addColumn<QString>("afterSale");
    QTest::addColumn<QString>("afterReversal");
    QTest::addColumn<QString>("flag"); // ztbj of the goods row after the reversal
    QTest::newRow("sale") << "10 8 80"
                          << "3"
                          << "7 8 56"
                          << "10 8 80"
                          << "打折";
    QTest::newRow("return") << "10 8 80"
                            << "-2"
                            << "12 8 96"
                            << "10 8 80"
                            << "打折";
    QTest::newRow("into negative") << "1 8 8"
                                   << "3"
                                   << "-2 8 -16"
                                   << "1 8 8"
                                   << "打折";
    QTest::newRow("goods gone before the sale") << ""
                                                << "3"
                                                << "-3 8 -24"
                                                << "0 8 0"
                                                << "";
    QTest::newRow("goods gone before the reversal") << "10 8 80"
                                                    << "3"
                                                    << "7 8 56"
                                                    << "3 8 24"
                                                    << "未知";
}

void TestRules::saleAndItsReversalBookStock()
{
    QFETCH(QString, goods);
    QFETCH(QString, sold);
    QFETCH(QString, afterSale);
    QFETCH(QString, afterReversal);
    QFETCH(QString, flag);
    Fixture f;
    if (!goods.isEmpty()) {
        const QStringList g = goods.split(' ');
        f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,kcje,ztbj) VALUES "
               "('饮料','6901','可乐','瓶',12.5,:s,:j,:e,'打折')",
               {{"s", g[0]}, {"j", g[1]}, {"e", g[2]}});
    }
    SlipHeader h;
    h.rq = QDate(2026, 12, 12);
    h.jsr = "小王";
    h.hybm = "0";
    h.hymc = "无卡顾客";
    h.hjsl = Money::parse(sold);
    h.hjje = (m("12.5") * h.hjsl).roundedHalfEven(2);
    SalesSlip::firstFreeNumber(DM1, h.rq, &h.dh);
    f.exec("INSERT INTO xsglc (dh,bj,txm,ppgg,dw,sl,jg,je,cbjg) VALUES (:dh,'dz','6901','可乐','瓶',:sl,12.5,:je,8)",
           {{"dh", h.dh}, {"sl", QVariant::fromValue(h.hjsl)}, {"je", QVariant::fromValue(h.hjje)}});
    h.lineIds = {f.db().lastInsertId()};
    SalesSlip::checkout(DM1, h, h.hjje, h.hjje, "系统管理员", h.rq);
    QCOMPARE(plain(row(f, "6901")), afterSale);
    if (QString::fromLatin1(QTest::currentDataTag()).endsWith("before the reversal"))
        f.exec("DELETE FROM sp");
    QCOMPARE(SlipAudit::cancelAudit(DM1, h.headerId), SlipAudit::CancelResult::Done);
    QCOMPARE(plain(row(f, "6901")), afterReversal);
    QCOMPARE(f.count("sp"), 1);
    QCOMPARE(f.joined("SELECT ztbj FROM sp"), flag);
}

void TestRules::numbering_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("next");
    QTest::newRow("9 -> 10") << 9 << "XS202612120010";
    QTest::newRow("99 -> 100") << 99 << "XS202612120100";
    QTest::newRow("9998 -> 9999") << 9998 << "XS202612129999";
    QTest::newRow("9999 limit") << 9999 << "limit";
    QTest::newRow("0 keeps") << 0 << "keep";
    QTest::newRow("payable 41 -> 42") << 41 << "YF202612120042";
    QTest::newRow("receivable 9999 limit") << 9999 << "limit";
}

void TestRules::numbering()
{
    QFETCH(int, n);
    QFETCH(QString, next);
    QString out;
    const QString prefix = QString::fromLatin1(QTest::currentDataTag()).startsWith("payable")      ? "YF"
                           : QString::fromLatin1(QTest::currentDataTag()).startsWith("receivable") ? "YS"
                                                                                                   : "XS";
    const auto r = prefix == "XS" ? SalesSlip::nextNumber(n, QDate(2026, 12, 12), &out)
                                  : DocNumbers::after(prefix, n, QDate(2026, 12, 12), &out);
    if (next == "limit")
        QCOMPARE(int(r), int(SalesSlip::NextNumber::LimitReached));
    else if (next == "keep")
        QCOMPARE(int(r), int(SalesSlip::NextNumber::KeepOld));
    else
        QCOMPARE(out, next);
    QCOMPARE(DocNumbers::sequenceOf("XS201002080007"), 7);
}

// One line pricing for the scan, a member change and a changed quantity or price.
void TestRules::linePricing_data()
{
    QTest::addColumn<QString>("how");    // "scan", "member" (re-priced at sl), "change" (jg × sl = je)
    QTest::addColumn<QString>("price");  // retail price (scan, member) or the typed price (change)
    QTest::addColumn<QString>("flag");   // "打折" takes the discount
    QTest::addColumn<QString>("factor"); // the member's discount
    QTest::addColumn<QString>("level");  // "无卡顾客" earns no points
    QTest::addColumn<QString>("sl");
    QTest::addColumn<QString>("expected"); // "jg je bcjf cbje maoli"; points base 0.1, cost 8
    QTest::newRow("scan, discounted") << "scan"
                                      << "12.5"
                                      << "打折"
                                      << "0.85"
                                      << "金卡"
                                      << "1"
                                      << "10.62 10.62 1.06 8 2.62";
    QTest::newRow("scan, not discounted") << "scan"
                                          << "12.5"
                                          << "不打折"
                                          << "0.85"
                                          << "金卡"
                                          << "1"
                                          << "12.5 12.5 1.25 8 4.5";
    QTest::newRow("scan, walk-in") << "scan"
                                   << "12.5"
                                   << "打折"
                                   << "1"
                                   << "无卡顾客"
                                   << "1"
                                   << "12.5 12.5 0 8 4.5";
    QTest::newRow("member change, 3 units") << "member"
                                            << "12.5"
                                            << "打折"
                                            << "0.85"
                                            << "金卡"
                                            << "3"
                                            << "10.62 31.86 3.19 24 7.86";
    QTest::newRow("member change, a return") << "member"
                                             << "12.5"
                                             << "打折"
                                             << "0.9"
                                             << "银卡"
                                             << "-2"
                                             << "11.25 -22.5 -2.25 -16 -6.5";
    QTest::newRow("member change to walk-in") << "member"
                                              << "12.5"
                                              << "打折"
                                              << "1"
                                              << "无卡顾客"
                                              << "3"
                                              << "12.5 37.5 0 24 13.5";
    QTest::newRow("changed quantity") << "change"
                                      << "10.62"
                                      << "打折"
                                      << "0.85"
                                      << "金卡"
                                      << "-2"
                                      << "10.62 -21.24 -2.12 -16 -5.24";
    QTest::newRow("changed price, no points") << "change"
                                              << "20"
                                              << "打折"
                                              << "1"
                                              << "无卡顾客"
                                              << "1.5"
                                              << "20 30 0 12 18";
}

void TestRules::linePricing()
{
    QFETCH(QString, how);
    QFETCH(QString, price);
    QFETCH(QString, flag);
    QFETCH(QString, factor);
    QFETCH(QString, level);
    QFETCH(QString, sl);
    QFETCH(QString, expected);
    const SlipContext slip{"XS202612120001", Money::parse(factor), level, 0};
    const Money qty = Money::parse(sl);
    LinePrice p;
    if (how == "scan")
        p = priceLine(Money::parse(price), flag, m("0.1"), m("8"), slip);
    else if (how == "member")
        p = repriceLine(Money::parse(price), flag, qty, m("0.1"), m("8"), (m("8") * qty).roundedHalfEven(2), slip);
    else
        p = changedLine(Money::parse(price), qty, (Money::parse(price) * qty).roundedHalfEven(2), m("0.1"), m("8"),
                        level == "无卡顾客");
    QCOMPARE(
        QStringList({p.jg.toPlain(), p.je.toPlain(), p.bcjf.toPlain(), p.cbje.toPlain(), p.maoli.toPlain()}).join(' '),
        expected);
}

// Each operator rule returns what the screen is to say, and writes only when it succeeds.
void TestRules::operatorRulesSayWhatHappened()
{
    Fixture f;
    using Operators::Focus;
    struct Case
    {
        std::function<Operators::Outcome()> rule;
        bool ok;
        Focus focus;
        QString message;
        bool warning;
    };
    const QList<Case> cases{
        {[] { return Operators::add(" ", "1", "1"); }, false, Focus::Name, "用户名称不可为空！", false},
        {[] { return Operators::add("张三", "1", "2"); }, false, Focus::Confirm, "密码前后不一致！", false},
        {[] { return Operators::add(" 张三 ", " 12 ", "12"); }, true, Focus::Name, "", false},
        {[] { return Operators::add("张三", "1", "1"); }, false, Focus::Name, "用户名称不可重复！", true},
        {[] { return Operators::changeMine("张三", "1", "2"); }, false, Focus::Password, "原密码录入错误！", false},
        {[] { return Operators::changeMine("张三", "12", " 3"); }, true, Focus::None, "密码更改成功！", false},
        {[] { return Operators::grant("", {}); }, false, Focus::Operator, "操作员不可为空！", false},
        {[] { return Operators::grant(Operators::admin(), {}); }, false, Focus::Operator, "不可更改系统管理员权限！",
         true},
        {[] { return Operators::grant("张三", {"财务管理"}); }, true, Focus::None, "权限设置成功！", false},
    };
    for (const Case &c : cases) {
        const Operators::Outcome o = c.rule();
        QCOMPARE(o.ok, c.ok);
        QCOMPARE(int(o.focus), int(c.focus));
        QCOMPARE(o.message, c.message);
        QCOMPARE(o.warning, c.warning);
    }
    QCOMPARE(f.joined("SELECT yhmm FROM yhsz WHERE yhmc='张三'"), QStringLiteral(" 3"));
    QCOMPARE(Operators::permissions("张三"), QStringList{"财务管理"});
    QCOMPARE(Operators::checkPassword("张三", " 3"), Operators::Check::Match);
    // Nothing is said by the rules themselves.
    QVERIFY(f.msgs.shown().isEmpty());
}

KTEST_REGISTER(TestRules)
#include "tst_rules.moc"
