// Goods lookup by code with 100,000 goods: through the shared dataset AQsp1 (re-query
// "where txm=..." and read the row) beside a bare prepared SQLite statement.
//   build/bench/bench_lookup
#include "store/dm1.h"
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
    return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
}

void buildShop()
{
    g_dir = new QTemporaryDir;
    QString error;
    const QString path = g_dir->filePath(QStringLiteral("XKRData1.mdb"));
    if (!Schema::createDatabase(path, &error))
        qFatal("%s", qPrintable(error));
    g_dm = new TDM1(g_dir->path());
    g_dm->start();
    Connection &c = *g_dm->ADOC1;
    Transaction t(c);
    for (int i = 0; i < kGoods; ++i)
        c.exec(QStringLiteral("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,ztbj) "
                              "VALUES ('食品',:t,:p,'个',1.5,2.5,100,1.5,150,'打折')"),
               {{QStringLiteral("t"), codeOf(i)}, {QStringLiteral("p"), QStringLiteral("商品%1").arg(i)}});
    t.commit();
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
        std::printf("\nAQsp1 lookup %.1f us, bare SQLite %.1f us, ratio %.1f\n", a / 1000, b / 1000, a / b);
    delete g_dm;
    delete g_dir;
    return 0;
}
