// Goods lookup by code with 100,000 goods: through the shared dataset AQsp1 (re-query
// "where txm=..." and read the row) beside a bare prepared SQLite statement, each alone and
// then pair by pair.
//   build/bench/bench_lookup
#include "pairs.h"
#include "shop.h"
#include "store/datamodule.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kGoods = 100000;
QTemporaryDir *g_dir = nullptr;
TDM1 *g_dm = nullptr;

QString codeOf(int i)
{
    return Shop::codeOf(i);
}

void buildShop()
{
    g_dir = Shop::makeFolder();
    g_dm = new TDM1(g_dir->path());
    g_dm->start();
    Shop::addGoods(*g_dm->ADOC1, kGoods);
}

void BM_AQsp1Lookup(benchmark::State &state)
{
    Dataset *q = g_dm->AQsp1;
    int i = 0;
    for (auto _ : state) {
        q->sqlClear();
        q->sqlAdd(QStringLiteral("select * from sp where txm=:txm"), {{QStringLiteral("txm"), codeOf(i)}});
        q->open();
        benchmark::DoNotOptimize(q->fieldByName(QStringLiteral("xj")).asMoney());
        i = (i + 7919) % kGoods;
    }
}
BENCHMARK(BM_AQsp1Lookup);

void BM_BareSqlite(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(g_dm->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select * from sp where txm=?", -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        const QByteArray code = codeOf(i).toUtf8();
        sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_double(st, 6));
        sqlite3_reset(st);
        i = (i + 7919) % kGoods;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqlite);

// Keeps the per-iteration times so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    buildShop();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.ns["BM_AQsp1Lookup"], b = reporter.ns["BM_BareSqlite"];
    if (a > 0 && b > 0)
        std::printf("\nAQsp1 lookup %.1f us, bare SQLite %.1f us, ratio %.1f\n\n", a / 1000, b / 1000, a / b);

    // Pair by pair: 40 turns of 500 lookups each way.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(g_dm->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select * from sp where txm=?", -1, &st, nullptr);
    int i = 0, j = 0;
    Dataset *q = g_dm->AQsp1;
    const Pairs::Result r = Pairs::compare(
        [&](Pairs::Stopwatch &sw) {
            sw.start();
            q->sqlClear();
            q->sqlAdd(QStringLiteral("select * from sp where txm=:txm"), {{QStringLiteral("txm"), codeOf(i)}});
            q->open();
            benchmark::DoNotOptimize(q->fieldByName(QStringLiteral("xj")).asMoney());
            sw.stop();
            i = (i + 7919) % kGoods;
        },
        [&](Pairs::Stopwatch &sw) {
            sw.start();
            const QByteArray code = codeOf(j).toUtf8();
            sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_double(st, 6));
            sqlite3_reset(st);
            sw.stop();
            j = (j + 7919) % kGoods;
        },
        40, 500);
    Pairs::print("AQsp1 lookup", "bare prepared SQLite", r);
    sqlite3_finalize(st);
    sqlite3_close(db);
    delete g_dm;
    delete g_dir;
    return 0;
}
