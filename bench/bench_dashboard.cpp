// Opening the dashboard over years of sales: the day's figures beside yesterday and last
// week, the 30-day series, the week's best sellers, low stock and birthdays, all summed by
// the engine through the date indexes. Should stay under 200 ms with 5 million detail rows.
//   build/bench/bench_dashboard [rows [goods]]      (5000000 rows and 100000 goods when not given)
#include "sales/dashboard.h"
#include "shop.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000000;
    const int goods = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    QElapsedTimer clock;
    clock.start();
    Connection &c = *DM1->ADOC1;
    Shop::addGoods(c, goods);
    Shop::addMembers(c, 100000);
    // Birthdays spread over the year.
    c.exec(QStringLiteral("UPDATE kh SET csrq='1990'||strftime('%m%d',date('2026-01-01','+'||(id%365)||' days'))"));
    Shop::addSales(c, rows, 100000);
    // The audited slips of those lines, one per twenty, paid by turns in cash and WeChat.
    {
        Transaction t(c);
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<:n) "
                              "INSERT INTO xsglz (shbj,dh,rq,hjje,zfxj,zfwx) "
                              "SELECT '已审核','XS'||printf('%08d',i),date('2026-12-12','-'||(i%1825)||' days'),"
                              "50,CASE i%2 WHEN 0 THEN 50 ELSE 0 END,CASE i%2 WHEN 1 THEN 50 ELSE 0 END FROM n"),
               {{QStringLiteral("n"), rows / 20}});
        t.commit();
    }
    c.exec(QStringLiteral("ANALYZE"));
    std::printf("generated %d sales rows and %d slips in %.1f s\n", rows, rows / 20, double(clock.elapsed()) / 1000);

    // Each part once, to see where the time goes.
    const QDate today = Clock::today();
    const auto part = [&clock](const char *name, const std::function<void()> &f) {
        clock.restart();
        f();
        std::printf("  %-14s %7.1f ms\n", name, double(clock.nsecsElapsed()) / 1e6);
    };
    part("day figures", [&] { Dashboard::dayFigures(DM1, today, true); });
    part("30 days", [&] { Dashboard::dailyTakings(DM1, today); });
    part("top goods", [&] { Dashboard::topGoods(DM1, today); });
    part("low stock", [&] { Dashboard::lowStock(DM1, Dashboard::stockThreshold(DM1)); });
    part("birthdays", [&] { Dashboard::birthdays(DM1, today); });

    std::vector<double> times;
    Dashboard::Overview o;
    for (int run = 0; run < 7; ++run) {
        clock.restart();
        o = Dashboard::overview(DM1, Clock::today(), true);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("dashboard: median %.1f ms, slowest %.1f ms (of %zu runs)\n", times[times.size() / 2], times.back(),
                times.size());
    std::printf("today: takings %s, %d slips, profit %s; best seller %s; %lld goods low; %lld birthdays\n",
                qPrintable(o.today.takings.total().toPlain()), o.today.slips, qPrintable(o.today.profit.toPlain()),
                o.top.isEmpty() ? "-" : qPrintable(o.top.first().ppgg), qint64(o.low.size()),
                qint64(o.birthdays.size()));
    const bool fast = times[times.size() / 2] < 200;
    std::printf("%s\n", fast ? "under 200 ms" : "SLOWER than 200 ms");
    delete DM1;
    DM1 = nullptr;
    delete dir;
    return fast ? 0 : 1;
}
