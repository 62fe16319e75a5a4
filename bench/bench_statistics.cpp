// The sales statistics (销售统计表) of one month over years of sales details, beside the same
// grouped query run bare on SQLite and read to its last row, turn by turn: what the window
// adds is reading the groups into its dataset and summing its totals.
//   build/bench/bench_statistics [rows]      (5000000 sales lines when not given)
#include "pairs.h"
#include "sales/salesstatistics.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop.h"
#include "store/datamodule.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000000;
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Connection &c = *DM1->ADOC1;
    Shop::addGoods(c, 100000);
    Shop::addSales(c, rows, 100000);
    c.exec(QStringLiteral("ANALYZE"));
    Session::STyhm = QStringLiteral("系统管理员");
    const QString from = QStringLiteral("2026-11-13"), to = QStringLiteral("2026-12-12");
    std::printf("sales statistics of %s to %s over %d sales lines\n\n", qPrintable(from), qPrintable(to), rows);

    // Not shown: a statistics window asks its query when it first shows. Any message is
    // recorded, not waited on.
    Msg::Recorder messages;
    auto *window = new TFxstj1;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(DM1->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "select txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje,sum(cbje)as zcb,sum(maoli)as zmaoli from xsfx "
                       "where rq>=? and rq<=? group by txm,ppgg,dw order by txm",
                       -1, &st, nullptr);
    const QByteArray f = from.toUtf8(), t = to.toUtf8();
    int groups = 0;
    const Pairs::Result r = Pairs::compare(
        [&](Pairs::Stopwatch &sw) {
            sw.start();
            window->runStatistics({QStringLiteral("where rq>=:d1 and rq<=:d2")},
                                  {{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}});
            sw.stop();
        },
        [&](Pairs::Stopwatch &sw) {
            sw.start();
            sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            groups = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int col = 0; col < 3; ++col)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, col));
                for (int col = 3; col < 7; ++col)
                    benchmark::DoNotOptimize(sqlite3_column_double(st, col));
                ++groups;
            }
            sqlite3_reset(st);
            sw.stop();
        },
        5, 1);
    Pairs::print("program: 销售统计表", "bare: the grouped query read", r);
    std::printf("%d goods in the month; the window shows %d rows\n", groups, DM1->AQxstj1->recordCount());
    for (const QString &m : messages.texts())
        std::printf("message: %s\n", qPrintable(m));
    sqlite3_finalize(st);
    sqlite3_close(db);
    delete window;
    delete DM1.data();
    delete dir;
    return 0;
}
