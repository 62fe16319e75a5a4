// A sales-details query without a date range over 5 million history rows: the sums, the
// count that decides whether the operator is asked, and (with --load) loading every row
// through the shared dataset, with resident memory before, while open and after closing.
//   build/bench/bench_history [rows] [--load]      (5000000 rows when not given)
#include "pairs.h"
#include "shop.h"
#include "store/datamodule.h"
#include "store/history.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 5000000;
    bool load = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0)
            load = true;
        else
            rows = std::atoi(argv[i]);
    }
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    QElapsedTimer clock;
    clock.start();
    Shop::addGoods(*DM1->ADOC1, 100000);
    Shop::addSales(*DM1->ADOC1, rows, 100000);
    std::printf("generated %d sales rows in %.1f s\n", rows, double(clock.elapsed()) / 1000);
    Connection &c = *DM1->ADOC1;
    // The query dialog's lines with empty patterns and no date range.
    const QStringList conditions = {QStringLiteral("where hybm like :q3"), QStringLiteral("and txm like :q0"),
                                    QStringLiteral("and ppgg like :q1"), QStringLiteral("and jsr like :q2")};
    const Params params = {{QStringLiteral("q0"), QStringLiteral("%%")},
                           {QStringLiteral("q1"), QStringLiteral("%%")},
                           {QStringLiteral("q2"), QStringLiteral("%%")},
                           {QStringLiteral("q3"), QStringLiteral("%%")}};
    clock.restart();
    c.execute(QStringLiteral("SELECT sum(sl),sum(je),sum(cbje),sum(maoli) FROM xsfx ") +
                  conditions.join(QLatin1Char(' ')),
              params);
    const double sumMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    const qint64 ask = History::rowsToConfirm(c, QStringLiteral("xsfx"), conditions, params);
    const double askMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("sum query %.0f ms; count before asking %.0f ms (%lld rows to confirm)\n", sumMs, askMs, ask);
    std::printf("question: %s\n", qPrintable(History::confirmText(ask)));
    const QStringList today = {QStringLiteral("where rq=:today")};
    clock.restart();
    Dataset *ds = DM1->AQxsfx1;
    ds->setSql(QStringList{QStringLiteral("SELECT * FROM xsfx")} + today + QStringList{QStringLiteral("order by id")},
               {{QStringLiteral("today"), QStringLiteral("2026-12-12")}});
    ds->open();
    std::printf("today's rows: %d in %.1f ms\n", ds->recordCount(), double(clock.nsecsElapsed()) / 1e6);
    ds->close();
    if (load) {
        giveMemoryBack();
        const double before = Pairs::rssMb();
        clock.restart();
        ds->setSql(QStringList{QStringLiteral("SELECT * FROM xsfx")} + conditions +
                       QStringList{QStringLiteral("order by id")},
                   params);
        ds->open();
        const double loadMs = double(clock.nsecsElapsed()) / 1e6;
        const double open = Pairs::rssMb();
        ds->close();
        const double after = Pairs::rssMb();
        std::printf("all %d rows loaded in %.0f ms; RSS before / open / after closing %.0f / %.0f / %.0f MB\n", rows,
                    loadMs, before, open, after);
    }
    delete DM1.data();
    delete dir;
    return 0;
}
