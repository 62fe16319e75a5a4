// Several tills checking out at once on one PostgreSQL server: 1, 2, 4 and 8 tills, each its own
// connection, each ringing up and checking out slips of five lines of 1,000 shared goods for a
// member. Reports slips per second over all tills, the median time one checkout takes, and
// the slips per second against one till's, so what the tills cost each other is seen.
// Needs a server: with the settings scripts/pg-cluster.sh prints,
//   eval $(scripts/pg-cluster.sh start /tmp/kpg) && build/bench/bench_tills [slips per till] [rounds]
// It works in the database "kestrelo_bench" (made when missing, emptied at the start).
#include "shop/goodslookup.h"
#include "shop/linepricing.h"
#include "shop/salesslip.h"
#include "store/datamodule.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

constexpr int kGoods = 1000;
constexpr int kLines = 5;

ServerSettings server(const QString &database)
{
    ServerSettings s;
    s.host = qEnvironmentVariable("KESTRELO_PG_HOST");
    s.port = qEnvironmentVariableIntValue("KESTRELO_PG_PORT");
    s.user = qEnvironmentVariable("KESTRELO_PG_USER");
    s.database = database;
    return s;
}

void freshShop()
{
    {
        Connection admin(QStringLiteral("bench-admin"));
        admin.setServer(server(QStringLiteral("postgres")));
        admin.connect();
        if (admin.execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname='kestrelo_bench'")).isEmpty())
            admin.exec(QStringLiteral("CREATE DATABASE kestrelo_bench"));
        admin.disconnect();
    }
    Connection c(QStringLiteral("bench-shop"));
    c.setServer(server(QStringLiteral("kestrelo_bench")));
    c.connect();
    c.exec(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
    c.exec(QStringLiteral("CREATE SCHEMA public"));
    Schema::create(c);
    Transaction t(c);
    c.exec(QStringLiteral(
               "INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,kcje,jfjs,ztbj) "
               "SELECT '食品','69'||lpad(CAST(i AS text),11,'0'),'商品'||i,'个',2.5,100000,1.5,150000,0.1,'打折' "
               "FROM generate_series(0,:n) AS i"),
           {{QStringLiteral("n"), kGoods - 1}});
    c.exec(QStringLiteral("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj) VALUES ('M1','会员','普通会员',1,0,0,'可用')"));
    t.commit();
    c.disconnect();
}

// One till: `slips` checkouts; the time of each in milliseconds goes to `ms`.
void till(int which, int slips, QList<double> *ms)
{
    TDM1 dm(QDir::tempPath());
    dm.setServer(server(QStringLiteral("kestrelo_bench")));
    dm.start();
    const QDate today = QDate::currentDate();
    int next = which * 131;
    for (int i = 0; i < slips; ++i) {
        QString dh;
        SalesSlip::proposedNumber(&dm, today, QString(), &dh);
        Dataset *lines = dm.AQxsc1;
        openSlipLines(lines, dh, dm.till(), QStringLiteral("and bj='dz'"));
        const SlipContext ctx{dh, Money(1), QStringLiteral("普通会员"), dm.till()};
        for (int l = 0; l < kLines; ++l) {
            next = (next + 7919) % kGoods;
            appendSlipLine(lines, *lookUpGoods(*dm.ADOC1, QStringLiteral("69%1").arg(next, 11, 10, QLatin1Char('0'))),
                           ctx);
        }
        const SlipTotals t = slipTotals(lines);
        SlipHeader slip;
        slip.dh = dh;
        slip.rq = today;
        slip.jsr = QStringLiteral("收银员");
        slip.hybm = QStringLiteral("M1");
        slip.hymc = QStringLiteral("会员");
        slip.bcjf = t.bcjf;
        slip.hjsl = t.sl;
        slip.hjje = t.je;
        slip.lineIds = slipLineIds(lines);
        QElapsedTimer timer;
        timer.start();
        SalesSlip::checkout(&dm, slip, t.je, t.je, QStringLiteral("系统管理员"), today);
        ms->append(timer.nsecsElapsed() / 1e6);
    }
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KESTRELO_PG_HOST")) {
        std::fprintf(stderr, "set KESTRELO_PG_HOST, KESTRELO_PG_PORT and KESTRELO_PG_USER (scripts/pg-cluster.sh)\n");
        return 2;
    }
    const int slips = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    const QList<int> counts{1, 2, 4, 8};
    // Rounds of 1, 2, 4 and 8 tills in turn, so whatever else the machine does falls on every
    // count alike; each count's ratio to one till is taken round by round.
    QHash<int, QList<double>> rate, checkout, ratio;
    for (int round = 0; round < rounds; ++round) {
        for (int tills : counts) {
            freshShop();
            QList<QList<double>> ms(tills);
            QElapsedTimer wall;
            wall.start();
            std::vector<std::thread> running;
            for (int i = 0; i < tills; ++i)
                running.emplace_back(till, i, slips, &ms[i]);
            for (std::thread &t : running)
                t.join();
            const double seconds = wall.nsecsElapsed() / 1e9;
            QList<double> all;
            for (const QList<double> &m : ms)
                all += m;
            rate[tills] << tills * slips / seconds;
            checkout[tills] << median(all);
            ratio[tills] << rate[tills].last() / rate[1].last();
        }
    }
    std::printf("%d slips of %d lines per till, medians of %d rounds\n", slips, kLines, rounds);
    std::printf("tills  slips/s  median checkout ms  slips/s of one till\n");
    for (int tills : counts)
        std::printf("%5d  %7.0f  %18.2f  %18.2fx\n", tills, median(rate[tills]), median(checkout[tills]),
                    median(ratio[tills]));
    return 0;
}
