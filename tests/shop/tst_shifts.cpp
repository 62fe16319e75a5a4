// Shifts: the expected figures of a shift as a table of sales (float, cash, change, refunds,
// split payments, the drawer opened without a sale), the blind count, the threshold and the
// administrator's password, what the handover counts, and two tills' shifts kept apart.
#include "fixture.h"
#include "shop/ownerlog.h"
#include "shop/salesslip.h"
#include "shop/shifts.h"
#include "shop/slipaudit.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "testmain.h"

#include <QTest>

using Payments::Tender;

namespace {

Money m(const QString &t)
{
    return Money::parse(t);
}

// One checked-out slip of one line worth `due`, paid by `tender`, by the operator at the till.
void sell(Fixture &f, Money due, const Tender &tender, const QString &czy = QStringLiteral("张三"))
{
    SlipHeader h;
    h.rq = Clock::today();
    h.jsr = QStringLiteral("小王");
    h.hybm = QStringLiteral("0");
    h.hymc = QStringLiteral("无卡顾客");
    h.hjsl = due < Money(0) ? Money(-1) : Money(1);
    h.hjje = due;
    SalesSlip::firstFreeNumber(DM1, h.rq, &h.dh);
    // A return is a negative quantity at a positive price.
    f.exec("INSERT INTO xsglc (dh,bj,txm,ppgg,dw,sl,jg,je,cbjg,skj) VALUES "
           "(:dh,'dz','6901','可乐','瓶',:sl,:jg,:je,1,:skj)",
           {{"dh", h.dh},
            {"sl", QVariant::fromValue(h.hjsl)},
            {"jg", QVariant::fromValue(due < Money(0) ? -due : due)},
            {"je", QVariant::fromValue(due)},
            {"skj", DM1->till()}});
    h.lineIds = {f.db().lastInsertId()};
    SalesSlip::checkout(DM1, h, due, tender, czy, h.rq);
}

// "60,30,20": the tender per method in method order.
Tender tenderOf(const QString &text)
{
    Tender t;
    const QStringList parts = text.split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i)
        t.amount[i] = m(parts.at(i));
    return t;
}

QString figures(const std::array<Money, Payments::MethodCount> &a)
{
    QStringList out;
    for (const Money &x : a)
        out << x.toPlain();
    return out.join(QLatin1Char(','));
}

void logRow(Fixture &f, const QString &sj, qint64 skj, const QString &lx = QStringLiteral("打开钱箱"))
{
    f.exec("INSERT INTO czrz (sj,czy,skj,lx,nr,je) VALUES (:sj,'张三',:skj,:lx,'',0)",
           {{"sj", sj}, {"skj", skj}, {"lx", lx}});
}

Shifts::Count countOf(const QString &cash, const QString &wx = QStringLiteral("0"))
{
    // Cash as whole hundreds, tens, ones and tenths so every denomination is used somewhere.
    Shifts::Count c;
    Money left = m(cash);
    for (int i = 0; i < Shifts::DenominationCount; ++i) {
        const Money d = Shifts::denomination(i);
        int n = 0;
        while (left >= d) {
            left -= d;
            ++n;
        }
        c.pieces[i] = n;
    }
    c.nonCash[Payments::WeChat] = m(wx);
    return c;
}

} // namespace

class TestShifts : public QObject
{
    Q_OBJECT
private slots:
    void expectedFigures_data();
    void expectedFigures();
    void countedCashByDenomination();
    void blindCountRefused();
    void threshold_data();
    void threshold();
    void handoverCountsWhatHappened();
    void twoTillsApart();
    void shiftFailureNeverStopsSale();
    void reversedSlipCountsOnce();
};

void TestShifts::expectedFigures_data()
{
    QTest::addColumn<QString>("floatCash"); // empty: no float entered, the sale opens the shift
    QTest::addColumn<QString>("sales");     // "due:tender" separated by "|"
    QTest::addColumn<int>("drawerOpenings");
    QTest::addColumn<QString>("expected"); // cash, WeChat, Alipay, card, other
    QTest::addColumn<QString>("slipsReturns");

    QTest::newRow("float only") << "200"
                                << "" << 0 << "200,0,0,0,0"
                                << "0/0";
    QTest::newRow("cash sale, exact") << "200"
                                      << "35:35" << 0 << "235,0,0,0,0"
                                      << "1/0";
    QTest::newRow("change given") << "200"
                                  << "35:50" << 0 << "235,0,0,0,0"
                                  << "1/0";
    QTest::newRow("refund paid in cash") << "200"
                                         << "35:50|-12:-12" << 0 << "223,0,0,0,0"
                                         << "1/1";
    QTest::newRow("split payment with change") << "200"
                                               << "100:60,30,20" << 0 << "250,30,20,0,0"
                                               << "1/0";
    QTest::newRow("card and other, no cash") << "0"
                                             << "80:0,0,0,50,30" << 0 << "0,0,0,50,30"
                                             << "1/0";
    QTest::newRow("refund to WeChat") << "100"
                                      << "-20:0,-20" << 0 << "100,-20,0,0,0"
                                      << "0/1";
    QTest::newRow("drawer opened without sale") << "200"
                                                << "10:10" << 2 << "210,0,0,0,0"
                                                << "1/0";
    QTest::newRow("no float entered") << ""
                                      << "35:40" << 0 << "35,0,0,0,0"
                                      << "1/0";
}

void TestShifts::expectedFigures()
{
    QFETCH(QString, floatCash);
    QFETCH(QString, sales);
    QFETCH(int, drawerOpenings);
    QFETCH(QString, expected);
    QFETCH(QString, slipsReturns);
    Fixture f;
    if (!floatCash.isEmpty())
        Shifts::open(DM1, "张三", DM1->till(), m(floatCash));
    for (const QString &sale : sales.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList s = sale.split(QLatin1Char(':'));
        sell(f, m(s[0]), tenderOf(s[1]));
    }
    // The drawer opened as the till logs it: this till, now.
    OwnerLog::Entry drawer;
    drawer.kind = OwnerLog::Kind::OpenDrawer;
    for (int i = 0; i < drawerOpenings; ++i)
        OwnerLog::write(f.db(), drawer);
    QCOMPARE(f.count("jb"), floatCash.isEmpty() && sales.isEmpty() ? 0 : 1);
    const auto shift = Shifts::current(DM1, "张三", DM1->till());
    QVERIFY(shift);
    QCOMPARE(Shifts::saveCount(DM1, shift->id, Shifts::Count{}), QString());
    const auto h = Shifts::handover(DM1, shift->id);
    QVERIFY(h);
    QCOMPARE(figures(h->expected), expected);
    QCOMPARE(QStringLiteral("%1/%2").arg(h->slips).arg(h->returns), slipsReturns);
    QCOMPARE(h->logCount(), drawerOpenings);
    QCOMPARE(f.joined("SELECT bz FROM jb"), floatCash.isEmpty() ? QStringLiteral("未录备用金") : QString());
}

void TestShifts::countedCashByDenomination()
{
    Shifts::Count c;
    c.pieces = {1, 1, 1, 1, 1, 3, 3, 7};
    QCOMPARE(c.cash().toPlain(), QStringLiteral("190.2"));
    QCOMPARE(c.subtotal(6).toPlain(), QStringLiteral("1.5"));
    QCOMPARE(c.piecesText(), QStringLiteral("100元×1，50元×1，20元×1，10元×1，5元×1，1元×3，0.5元×3，0.1元×7"));
    QCOMPARE(Shifts::Count{}.piecesText(), QStringLiteral("无现金"));
    QCOMPARE(Shifts::differenceText(m("5")), QStringLiteral("长款 5.00"));
    QCOMPARE(Shifts::differenceText(m("-5")), QStringLiteral("短款 5.00"));
    QCOMPARE(Shifts::differenceText(Money()), QStringLiteral("无差异"));
}

void TestShifts::blindCountRefused()
{
    Fixture f;
    const Shifts::Shift s = Shifts::open(DM1, "张三", DM1->till(), m("200"));
    // Opening again keeps the shift and its float.
    QCOMPARE(Shifts::open(DM1, "张三", DM1->till(), m("50")).id, s.id);
    sell(f, m("35"), Tender::cash(m("50")));
    QVERIFY(!Shifts::handover(DM1, s.id));
    QCOMPARE(Shifts::close(DM1, s.id, Schema::DefaultAdminPassword), Shifts::Closed::NotCounted);
    QCOMPARE(Shifts::saveCount(DM1, s.id, countOf("230")), QString());
    const auto h = Shifts::handover(DM1, s.id);
    QVERIFY(h);
    QCOMPARE(h->counted[Payments::Cash].toPlain(), QStringLiteral("230"));
    QCOMPARE(h->expected[Payments::Cash].toPlain(), QStringLiteral("235"));
    QCOMPARE(h->totalDifference().toPlain(), QStringLiteral("-5"));
    // Once the expected figures can be seen, the count stands.
    QCOMPARE(Shifts::saveCount(DM1, s.id, countOf("235")), QStringLiteral("该班次已保存清点，不可再改！"));
    QCOMPARE(Shifts::handover(DM1, s.id)->counted[Payments::Cash].toPlain(), QStringLiteral("230"));
}

void TestShifts::threshold_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("cash"); // counted against 235 expected
    QTest::addColumn<QString>("wx");   // counted against 0 expected
    QTest::addColumn<bool>("needed");

    QTest::newRow("5 short within 10") << "10"
                                       << "230"
                                       << "0" << false;
    QTest::newRow("exactly the limit") << "10"
                                       << "225"
                                       << "0" << false;
    QTest::newRow("15 short") << "10"
                              << "220"
                              << "0" << true;
    QTest::newRow("15 over") << "10"
                             << "250"
                             << "0" << true;
    QTest::newRow("methods cancel out") << "10"
                                        << "220"
                                        << "15" << true;
    QTest::newRow("limit 0, a tenth short") << "0"
                                            << "234.9"
                                            << "0" << true;
    QTest::newRow("limit 0, exact") << "0"
                                    << "235"
                                    << "0" << false;
}

void TestShifts::threshold()
{
    QFETCH(QString, limit);
    QFETCH(QString, cash);
    QFETCH(QString, wx);
    QFETCH(bool, needed);
    Fixture f;
    f.exec("UPDATE danwei SET jbyz=:v", {{"v", limit}});
    const Shifts::Shift s = Shifts::open(DM1, "张三", DM1->till(), m("200"));
    sell(f, m("35"), Tender::cash(m("35")));
    QCOMPARE(Shifts::saveCount(DM1, s.id, countOf(cash, wx)), QString());
    QCOMPARE(Shifts::needsPassword(*Shifts::handover(DM1, s.id), Shifts::threshold(DM1)), needed);
    if (needed) {
        QCOMPARE(Shifts::close(DM1, s.id), Shifts::Closed::PasswordNeeded);
        QCOMPARE(Shifts::close(DM1, s.id, "wrong"), Shifts::Closed::WrongPassword);
        QCOMPARE(f.joined("SELECT zt FROM jb"), QStringLiteral("当班"));
        QCOMPARE(Shifts::close(DM1, s.id, Schema::DefaultAdminPassword), Shifts::Closed::Ok);
        QCOMPARE(f.joined("SELECT shr FROM jb"), QStringLiteral("系统管理员"));
    } else {
        QCOMPARE(Shifts::close(DM1, s.id), Shifts::Closed::Ok);
        QCOMPARE(f.joined("SELECT shr FROM jb"), QString());
    }
    QCOMPARE(f.joined("SELECT zt FROM jb"), QStringLiteral("已交班"));
    QCOMPARE(Shifts::close(DM1, s.id, Schema::DefaultAdminPassword), Shifts::Closed::NotOpen);
    // The next sale opens a new shift.
    sell(f, m("1"), Tender::cash(m("1")));
    QCOMPARE(f.count("jb", "zt='当班'"), 1);
}

void TestShifts::handoverCountsWhatHappened()
{
    Fixture f;
    const qint64 till = DM1->till();
    logRow(f, "2026-12-12 10:29:59", till); // before the shift
    const Shifts::Shift s = Shifts::open(DM1, "张三", till, m("200"));
    sell(f, m("35"), Tender::cash(m("35")));
    sell(f, m("-5"), Tender::cash(m("-5")));
    logRow(f, "2026-12-12 10:30:00", till);
    logRow(f, "2026-12-12 11:00:00", till, "删除商品行");
    logRow(f, "2026-12-12 11:00:00", till + 1); // another till
    // A held slip of this till goes over to the next shift; one of another till does not.
    f.exec("INSERT INTO xsglz (shbj,dh,kdrq,rq,hjje) VALUES ('未审核','XS202612129001','2026-12-12','2026-12-12',9),"
           "('未审核','XS202612129002','2026-12-12','2026-12-12',9)");
    f.exec("INSERT INTO xsglc (dh,bj,txm,sl,jg,je,skj) VALUES ('XS202612129001','yz','6901',1,9,9,:a),"
           "('XS202612129002','yz','6901',1,9,9,:b)",
           {{"a", till}, {"b", till + 1}});
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
    QCOMPARE(Shifts::saveCount(DM1, s.id, countOf("225")), QString());
    logRow(f, "2026-12-12 18:00:01", till); // after the handover
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
    QCOMPARE(Shifts::close(DM1, s.id), Shifts::Closed::Ok);
    const auto h = Shifts::handover(DM1, s.id);
    QCOMPARE(h->slips, 1);
    QCOMPARE(h->returns, 1);
    QCOMPARE(h->held, 1);
    QCOMPARE(h->logCount(), 2);
    QCOMPARE(h->end, QStringLiteral("2026-12-12 18:00:00"));
    QCOMPARE(f.joined("SELECT kssj,jssj,cy,gdbs,rzs,mz FROM jb"),
             QStringLiteral("2026-12-12 10:30:00,2026-12-12 18:00:00,-5,1,2,100元×2，20元×1，5元×1"));
    const QStringList lines = Shifts::slipLines(*h);
    QVERIFY(lines.contains(QStringLiteral("现金　230.00　225.00　-5.00")));
    QVERIFY(lines.contains(QStringLiteral("差异：短款 5.00")));
    QVERIFY(lines.contains(QStringLiteral("操作日志：2 条（删除商品行 1，打开钱箱 1）")));
    const QList<Shifts::DayShift> day = Shifts::ofDay(DM1, "2026-12-12");
    QCOMPARE(day.size(), 1);
    QCOMPARE(day[0].difference.toPlain(), QStringLiteral("-5"));
    QVERIFY(Shifts::ofDay(DM1, "2026-12-13").isEmpty());
}

void TestShifts::twoTillsApart()
{
    // Two tills, the same operator at both: each till's sales, held slips and log stay in
    // its own shift, and an open shift shows nothing in the daily list until counted.
    Fixture f;
    const qint64 a = 11, b = 12;
    const Shifts::Shift sa = Shifts::open(DM1, "张三", a, m("100"));
    const Shifts::Shift sb = Shifts::open(DM1, "张三", b, m("50"));
    QVERIFY(sa.id != sb.id);
    {
        Transaction t(f.db());
        Shifts::recordSale(f.db(), "张三", a, Tender::cash(m("20")), m("20"));
        Shifts::recordSale(f.db(), "张三", b, Tender::single(Payments::Alipay, m("7")), m("7"));
        Shifts::recordSale(f.db(), "张三", b, Tender::cash(m("-3")), m("-3"));
        t.commit();
    }
    logRow(f, "2026-12-12 10:30:00", a);
    QCOMPARE(Shifts::current(DM1, "张三", a)->id, sa.id);
    QCOMPARE(Shifts::current(DM1, "张三", b)->id, sb.id);
    QVERIFY(!Shifts::current(DM1, "李四", a));
    QCOMPARE(Shifts::saveCount(DM1, sa.id, countOf("120")), QString());
    QCOMPARE(Shifts::close(DM1, sa.id), Shifts::Closed::Ok);
    QCOMPARE(Shifts::saveCount(DM1, sb.id, Shifts::Count{}), QString());
    const auto ha = Shifts::handover(DM1, sa.id), hb = Shifts::handover(DM1, sb.id);
    QCOMPARE(figures(ha->expected), QStringLiteral("120,0,0,0,0"));
    QCOMPARE(figures(hb->expected), QStringLiteral("47,0,7,0,0"));
    QCOMPARE(QStringLiteral("%1/%2/%3").arg(ha->slips).arg(ha->returns).arg(ha->logCount()), QStringLiteral("1/0/1"));
    QCOMPARE(QStringLiteral("%1/%2/%3").arg(hb->slips).arg(hb->returns).arg(hb->logCount()), QStringLiteral("1/1/0"));
    // Till b is still on duty; the handover window at a new till number finds it.
    QCOMPARE(Shifts::forHandover(DM1, "张三", 99)->id, sb.id);
    QCOMPARE(f.count("jb", "zt='当班'"), 1);
}

void TestShifts::shiftFailureNeverStopsSale()
{
    // A shift row the engine refuses leaves the sale whole; the next sale opens the shift.
    Fixture f;
    f.refuse("no_shift", "BEFORE INSERT ON jb", "", "refused");
    sell(f, m("35"), Tender::cash(m("50")));
    QCOMPARE(f.count("xsglz", "shbj='已审核'"), 1);
    QCOMPARE(f.count("xsfx"), 1);
    QCOMPARE(f.count("jb"), 0);
    f.allow("no_shift", "jb");
    sell(f, m("10"), Tender::cash(m("10")));
    QCOMPARE(f.joined("SELECT xjyq,bs FROM jb"), QStringLiteral("10,1"));
}

void TestShifts::reversedSlipCountsOnce()
{
    // A slip paid 50 in cash is reversed (反审): the shift gives back what it kept, so the
    // slip checked out again (here 45 by WeChat) counts once. A checked-out slip of 30 deleted
    // in slip management leaves it likewise.
    Fixture f;
    OwnerLog::currentOperator = QStringLiteral("张三");
    Shifts::open(DM1, "张三", DM1->till(), m("200"));
    sell(f, m("50"), tenderOf("50"));
    QCOMPARE(SlipAudit::cancelAudit(DM1, f.scalar("SELECT max(id) FROM xsglz").toLongLong()),
             SlipAudit::CancelResult::Done);
    sell(f, m("45"), tenderOf("0,45"));
    sell(f, m("30"), tenderOf("30"));
    SlipAudit::deleteSlip(DM1, f.scalar("SELECT max(id) FROM xsglz").toLongLong());
    const auto shift = Shifts::current(DM1, "张三", DM1->till());
    QVERIFY(shift);
    QCOMPARE(f.count("jb"), 1);
    QCOMPARE(Shifts::saveCount(DM1, shift->id, Shifts::Count{}), QString());
    const auto ho = Shifts::handover(DM1, shift->id);
    QVERIFY(ho);
    QCOMPARE(figures(ho->expected), QStringLiteral("200,45,0,0,0"));
    QCOMPARE(ho->slips, 1);
    OwnerLog::currentOperator.clear();
}

KTEST_REGISTER(TestShifts)
#include "tst_shifts.moc"
