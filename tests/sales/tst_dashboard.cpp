// The dashboard's figures over sales on known days: today, yesterday, the same weekday last
// week, the edge of the week and of the 30 days, and a day before them.
#include "fixture.h"
#include "sales/dashboard.h"
#include "sales/dashboardwindow.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "testmain.h"

#include <QApplication>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Today is 2026-12-12 (the fixture's clock).
const QDate kToday(2026, 12, 12);

void arrange(Fixture &f)
{
    // Slips: what each method took. A held slip has taken nothing yet.
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hjje,zfxj,zfwx,zfzfb,zfyhk,zfqt) VALUES "
           "('已审核','XS202612120001','2026-12-12',50,30,20,0,0,0),"
           "('已审核','XS202612120002','2026-12-12',25,0,0,25,0,0),"
           "('未审核','XS202612120003','2026-12-12',100,100,0,0,0,0),"
           "('已审核','XS202612110001','2026-12-11',40,0,0,0,40,0),"
           // Yesterday also a return paid back in cash, and a sale on credit that took nothing.
           "('已审核','XS202612110002','2026-12-11',-5,-5,0,0,0,0),"
           "('已审核','XS202612110003','2026-12-11',20,0,0,0,0,0),"
           "('已审核','XS202612050001','2026-12-05',12.5,12.5,0,0,0,0),"
           "('已审核','XS202611110001','2026-11-11',999,999,0,0,0,0)");
    f.exec("INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,je,maoli) VALUES "
           "('XS202612120001','2026-12-12','6901','可乐','瓶',10,30,10),"
           "('XS202612120001','2026-12-12','6902','矿泉水','瓶',10,20,5.5),"
           "('XS202612120002','2026-12-12','6903','薯片','袋',5,25,7),"
           "('XS202612110001','2026-12-11','6901','可乐','瓶',12,40,12),"
           "('XS202612050001','2026-12-05','6904','面包','个',5,12.5,3),"
           "('XS202611110001','2026-11-11','6905','香烟','包',50,999,100)");
    // Eleven small sellers on the first day of the week.
    for (int i = 1; i <= 11; ++i)
        f.exec("INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,je,maoli) VALUES "
               "('XS202612060001','2026-12-06',:t,:p,'个',1,:je,0)",
               {{"t", QStringLiteral("70%1").arg(i, 2, 10, QLatin1Char('0'))},
                {"p", QStringLiteral("小件%1").arg(i)},
                {"je", i}});
    f.exec("INSERT INTO sp (txm,ppgg,dw,kcsl) VALUES ('6901','可乐','瓶',2),('6902','矿泉水','瓶',5),"
           "('6903','薯片','袋',NULL),('6904','面包','个',10),('6905','香烟','包',-1)");
}

QStringList codes(const QVector<Dashboard::TopGoods> &v)
{
    QStringList out;
    for (const auto &g : v)
        out << g.txm;
    return out;
}

QStringList codes(const QVector<Dashboard::LowStock> &v)
{
    QStringList out;
    for (const auto &g : v)
        out << g.txm + QLatin1Char(':') + g.stock.toPlain();
    return out;
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
private slots:
    void dayFiguresBesideYesterdayAndLastWeek();
    void profitHiddenFromOthers();
    void thirtyDaysWithZeroDays();
    void topGoodsOfTheWeek();
    void lowStockAtOrBelowThreshold();
    void birthdaysWithinFiveDays();
    void windowShowsFiguresAndHidesProfitFromOthers();
    void windowRefreshesAndSavesThreshold();
    void windowShowsTheLastBackup();
};

void TestDashboard::dayFiguresBesideYesterdayAndLastWeek()
{
    Fixture f;
    arrange(f);
    const Dashboard::Overview o = Dashboard::overview(DM1, kToday, true);
    QVERIFY(o.profitShown);
    struct Expect
    {
        const Dashboard::DayFigures *d;
        QDate day;
        const char *takings, *sales;
        int slips, returns;
        const char *average, *profit;
    };
    // The average sale is over the sales slips, their amount the credit sale's too.
    const Expect cases[] = {{&o.today, kToday, "75", "75", 2, 0, "37.5", "22.5"},
                            {&o.yesterday, QDate(2026, 12, 11), "35", "60", 2, 1, "30", "12"},
                            {&o.lastWeek, QDate(2026, 12, 5), "12.5", "12.5", 1, 0, "12.5", "3"}};
    for (const Expect &e : cases) {
        QCOMPARE(e.d->day, e.day);
        QCOMPARE(e.d->takings.total().toPlain(), QString::fromUtf8(e.takings));
        QCOMPARE(e.d->sales.toPlain(), QString::fromUtf8(e.sales));
        QCOMPARE(e.d->slips, e.slips);
        QCOMPARE(e.d->returns, e.returns);
        QCOMPARE(e.d->average.toPlain(), QString::fromUtf8(e.average));
        QCOMPARE(e.d->profit.toPlain(), QString::fromUtf8(e.profit));
    }
    // Today's takings by method, the held slip left out.
    QCOMPARE(o.today.takings.text(), QStringLiteral("现金 30　微信 20　支付宝 25　银行卡 0　其他 0"));
    // A day without slips averages nothing rather than dividing by zero.
    const Dashboard::DayFigures empty = Dashboard::dayFigures(DM1, QDate(2026, 12, 1), true);
    QCOMPARE(empty.slips, 0);
    QCOMPARE(empty.average, Money());
}

void TestDashboard::profitHiddenFromOthers()
{
    Fixture f;
    arrange(f);
    const Dashboard::Overview o = Dashboard::overview(DM1, kToday, false);
    QVERIFY(!o.profitShown);
    QCOMPARE(o.today.profit, Money());
    QCOMPARE(o.yesterday.profit, Money());
    QCOMPARE(o.today.takings.total().toPlain(), QStringLiteral("75"));
}

void TestDashboard::thirtyDaysWithZeroDays()
{
    Fixture f;
    arrange(f);
    const QVector<Dashboard::DayTakings> s = Dashboard::dailyTakings(DM1, kToday);
    QCOMPARE(s.size(), 30);
    QCOMPARE(s.first().day, QDate(2026, 11, 13));
    QCOMPARE(s.last().day, kToday);
    Money sum;
    for (int i = 0; i < s.size(); ++i) {
        if (i > 0)
            QCOMPARE(s.at(i).day, s.at(i - 1).day.addDays(1));
        sum += s.at(i).amount;
    }
    QCOMPARE(s.at(29).amount.toPlain(), QStringLiteral("75"));
    QCOMPARE(s.at(28).amount.toPlain(), QStringLiteral("35"));
    QCOMPARE(s.at(22).amount.toPlain(), QStringLiteral("12.5"));
    QCOMPARE(s.at(0).amount, Money());
    // 31 days ago is outside; the held slip takes nothing.
    QCOMPARE(sum.toPlain(), QStringLiteral("122.5"));
}

void TestDashboard::topGoodsOfTheWeek()
{
    Fixture f;
    arrange(f);
    const QVector<Dashboard::TopGoods> top = Dashboard::topGoods(DM1, kToday);
    // The week runs from 12-06 to today; 12-05 and before are out; ten at most.
    QCOMPARE(codes(top), (QStringList{"6901", "6903", "6902", "7011", "7010", "7009", "7008", "7007", "7006", "7005"}));
    QCOMPARE(top.first().amount.toPlain(), QStringLiteral("70"));
    QCOMPARE(top.first().quantity.toPlain(), QStringLiteral("22"));
    QCOMPARE(top.first().ppgg, QStringLiteral("可乐"));
}

void TestDashboard::lowStockAtOrBelowThreshold()
{
    Fixture f;
    arrange(f);
    // Not set: the goods that have run out, no stock counting as none.
    QCOMPARE(Dashboard::stockThreshold(DM1), Money());
    QCOMPARE(codes(Dashboard::overview(DM1, kToday, true).low), (QStringList{"6905:-1", "6903:0"}));
    Dashboard::setStockThreshold(DM1, Money(5));
    QCOMPARE(f.count("danwei"), 1);
    QCOMPARE(Dashboard::stockThreshold(DM1), Money(5));
    const Dashboard::Overview o = Dashboard::overview(DM1, kToday, true);
    QCOMPARE(o.threshold, Money(5));
    QCOMPARE(codes(o.low), (QStringList{"6905:-1", "6903:0", "6901:2", "6902:5"}));
}

void TestDashboard::birthdaysWithinFiveDays()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,csrq) VALUES ('1','后天','19901214'),('2','今天','19801212'),"
           "('3','第五天','20001216'),('4','第六天','20001217'),('5','昨天','19991211'),('6','无',NULL)");
    QStringList names;
    for (const auto &b : Dashboard::birthdays(DM1, kToday))
        names << b.mc;
    QCOMPARE(names, (QStringList{"今天", "后天", "第五天"}));
    QCOMPARE(Dashboard::birthdayDays(QDate(2026, 12, 30)), (QStringList{"1230", "1231", "0101", "0102", "0103"}));
}

namespace {

QString cell(QTableWidget *g, int row, int col)
{
    return g->item(row, col) ? g->item(row, col)->text() : QString();
}

} // namespace

void TestDashboard::windowShowsFiguresAndHidesProfitFromOthers()
{
    Fixture f;
    arrange(f);
    for (const bool admin : {true, false}) {
        Session::STyhm = admin ? QStringLiteral("系统管理员") : QStringLiteral("收银员");
        TFjyzk1 w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("经营概况"));
        // Money with two decimals; what was taken in beside what was sold.
        QCOMPARE(cell(w.Grid1, 0, 1), QStringLiteral("75.00"));
        QCOMPARE(cell(w.Grid1, 0, 2), QStringLiteral("35.00"));
        QCOMPARE(cell(w.Grid1, 0, 3), QStringLiteral("12.50"));
        QCOMPARE(cell(w.Grid1, 1, 2), QStringLiteral("60.00"));
        QCOMPARE(cell(w.Grid1, 2, 1), QStringLiteral("2"));
        QCOMPARE(cell(w.Grid1, 3, 2), QStringLiteral("1"));
        QCOMPARE(cell(w.Grid1, 4, 1), QStringLiteral("37.50"));
        QCOMPARE(w.Grid1->isRowHidden(5), !admin);
        QCOMPARE(cell(w.Grid1, 5, 1), admin ? QStringLiteral("22.50") : QString());
        QCOMPARE(w.Grid2->rowCount(), 10);
        QCOMPARE(cell(w.Grid2, 0, 1), QStringLiteral("可乐"));
        QCOMPARE(cell(w.Grid2, 0, 4), QStringLiteral("70.00"));
        // Every figure of the best sellers shows whole, and all ten rows are in view.
        w.resize(1000, 620);
        QApplication::processEvents();
        for (int c = 3; c < 5; ++c) {
            const QString widest = cell(w.Grid2, 0, c);
            QVERIFY(w.Grid2->columnWidth(c) >= w.Grid2->fontMetrics().horizontalAdvance(widest));
        }
        QVERIFY(w.Grid2->rowViewportPosition(9) + w.Grid2->rowHeight(9) <= w.Grid2->viewport()->height());
        QVERIFY(w.Grid2->horizontalHeader()->length() <= w.Grid2->viewport()->width());
        auto *series = qobject_cast<QLineSeries *>(w.Chart1->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->count(), 30);
        QCOMPARE(series->at(29).y(), 75.0);
    }
}

void TestDashboard::windowRefreshesAndSavesThreshold()
{
    Fixture f;
    arrange(f);
    TFjyzk1 w;
    w.show();
    QCOMPARE(w.Edit1->text(), QStringLiteral("0"));
    QCOMPARE(w.Grid3->rowCount(), 2);
    // A sale made while the dashboard is open shows on "刷新".
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hjje,zfxj) VALUES ('已审核','XS202612120009','2026-12-12',5,5)");
    QCOMPARE(cell(w.Grid1, 0, 1), QStringLiteral("75.00"));
    QTest::mouseClick(w.BB1, Qt::LeftButton);
    QCOMPARE(cell(w.Grid1, 0, 1), QStringLiteral("80.00"));
    QCOMPARE(cell(w.Grid1, 2, 1), QStringLiteral("3"));
    QCOMPARE(cell(w.Grid1, 4, 1), QStringLiteral("26.67"));
    // The threshold goes to the shop row and the list follows it.
    w.Edit1->setText(QStringLiteral("5"));
    QTest::mouseClick(w.BB2, Qt::LeftButton);
    QCOMPARE(Money::fromVariant(f.scalar("SELECT kcyz FROM danwei")), Money(5));
    QCOMPARE(w.Grid3->rowCount(), 4);
    QCOMPARE(cell(w.Grid3, 3, 0), QStringLiteral("6902"));
    // A lone point is no number: nothing is saved.
    w.Edit1->setText(QStringLiteral("."));
    QTest::mouseClick(w.BB2, Qt::LeftButton);
    QCOMPARE(Money::fromVariant(f.scalar("SELECT kcyz FROM danwei")), Money(5));
    QCOMPARE(f.msgs.texts(), QStringList{QStringLiteral("库存预警数量不正确，请重新输入！")});
}

void TestDashboard::windowShowsTheLastBackup()
{
    Fixture f;
    struct Case
    {
        const char *success, *failure, *text;
        bool red;
    };
    const Case cases[] = {
        {"2026-12-12 08:00:00", "", "最近一次成功备份：2026-12-12 08:00", false},
        {"2026-12-09 08:00:00", "", "最近一次成功备份：2026-12-09 08:00", true},
        {"2026-12-12 08:00:00", "2026-12-12 09:00:00 找不到第二备份文件夹",
         "最近一次成功备份：2026-12-12 08:00（上次备份失败：找不到第二备份文件夹）", true},
    };
    for (const Case &c : cases) {
        f.exec("update danwei set bfcg=:s, bfsb=:f", {{"s", QString(c.success)}, {"f", QString(c.failure)}});
        TFjyzk1 w;
        w.show();
        QCOMPARE(w.Label2->text(), QString::fromUtf8(c.text));
        QCOMPARE(w.Label2->styleSheet().contains("red"), c.red);
    }
}

KTEST_REGISTER(TestDashboard)
#include "tst_dashboard.moc"
