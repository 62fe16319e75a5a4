// Posting a stocktake of a big shop: 100,000 goods counted, every one with a difference (gains
// and losses in turn), booked in one transaction through the stock booking with its movement
// rows, then taken back. Posting should stay within a few seconds.
//   build/bench/bench_stocktake [goods]      (100000 goods when not given)
#include "shop.h"
#include "shop/stocktake.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int goods = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    Connection &c = *DM1->ADOC1;
    Shop::addGoods(c, goods);
    c.exec(QStringLiteral("ANALYZE"));

    QElapsedTimer clock;
    clock.start();
    const auto started = Stocktake::start(c, {}, QStringLiteral("管理员"));
    const double startMs = double(clock.nsecsElapsed()) / 1e6;
    // Every goods counted: two more, one more, one less, two less and one short by turns
    // (what scans and imports write, set at once here).
    {
        Transaction t(c);
        c.exec(QStringLiteral("UPDATE pdmx SET pdsl=zmsl+(id%5)-2+CASE WHEN id%5=2 THEN -1 ELSE 0 END,"
                              "bj=:bj,pdsj='2026-12-12 10:00:00' WHERE dh=:dh"),
               {{QStringLiteral("bj"), Stocktake::Counted}, {QStringLiteral("dh"), started.dh}});
        c.exec(QStringLiteral("UPDATE pdmx SET cysl=pdsl-zmsl,cyje=(pdsl-zmsl)*cbjg WHERE dh=:dh"),
               {{QStringLiteral("dh"), started.dh}});
        t.commit();
    }
    clock.restart();
    const auto posted = Stocktake::post(c, started.dh, QStringLiteral("管理员"));
    const double postMs = double(clock.nsecsElapsed()) / 1e6;
    const int in = c.execute(QStringLiteral("SELECT count(*) FROM rkfx")).value(0, 0).toInt();
    const int out = c.execute(QStringLiteral("SELECT count(*) FROM ckfx")).value(0, 0).toInt();
    clock.restart();
    const auto undone = Stocktake::unpost(c, started.dh);
    const double unpostMs = double(clock.nsecsElapsed()) / 1e6;
    const RowSet sums = c.execute(QStringLiteral("SELECT sum(kcsl),sum(kcje) FROM sp"));
    const QString stock = Money::fromVariant(sums.value(0, 0)).toPlain() + QStringLiteral(" pieces worth ") +
                          Money::fromVariant(sums.value(0, 1)).toPlain();

    std::printf("start %d goods: %.0f ms\n", started.goods, startMs);
    std::printf("post %d differences (%d gains, %d losses) in one transaction: %.0f ms\n", posted.booked, in, out,
                postMs);
    std::printf("take back: %.0f ms; stock after: %s\n", unpostMs, qPrintable(stock));
    const bool fast = posted.ok && undone.ok && posted.booked == goods && postMs < 5000;
    std::printf("%s\n", fast ? "within 5 s" : "SLOWER than 5 s or not posted whole");
    delete DM1;
    DM1 = nullptr;
    delete dir;
    return fast ? 0 : 1;
}
