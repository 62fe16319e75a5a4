// The till's scan path with 100,000 goods and 20,000 members: from a scanned code (typed
// character by character, then Enter) to the posted line and recomputed totals, for the
// 1st and the 200th line of a slip, beside a bare SQLite lookup and insert.
//   build/bench/bench_scan
#include "sales/ftjxsd1.h"
#include "shell/session.h"
#include "store/clock.h"
#include "store/dm1.h"
#include "store/schema.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kGoods = 100000;
constexpr int kMembers = 20000;
QTemporaryDir *g_dir = nullptr;
TFtjxsd1 *g_slip = nullptr;

QString codeOf(int i)
{
    return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
}

void buildShop()
{
    g_dir = new QTemporaryDir;
    QString error;
    if (!Schema::createDatabase(g_dir->filePath(QStringLiteral("XKRData1.mdb")), &error))
        qFatal("%s", qPrintable(error));
    DM1 = new TDM1(g_dir->path());
    DM1->start();
    Connection &c = *DM1->ADOC1;
    Transaction t(c);
    for (int i = 0; i < kGoods; ++i)
        c.exec(QStringLiteral("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,jfjs,ztbj) "
                              "VALUES ('食品',:t,:p,'个',1.5,2.5,100,1.5,150,0.1,'打折')"),
               {{QStringLiteral("t"), codeOf(i)}, {QStringLiteral("p"), QStringLiteral("商品%1").arg(i)}});
    for (int i = 1; i <= kMembers; ++i)
        c.exec(QStringLiteral("INSERT INTO kh (bm,mc,dj,zk,ztbj) VALUES (:b,:m,'金卡',0.9,'可用')"),
               {{QStringLiteral("b"), QString::number(100000 + i)}, {QStringLiteral("m"), QStringLiteral("会员%1").arg(i)}});
    t.commit();
    Session::STyhm = QStringLiteral("系统管理员");
    g_slip = new TFtjxsd1;
    g_slip->show();
    g_slip->hybm->setText(QStringLiteral("100042"));
}

// What the scanner does: the code's characters, then Enter.
void scan(int i)
{
    for (const QChar ch : codeOf(i))
        g_slip->txm->insert(QString(ch));
    g_slip->addLine();
}

void clearSlip()
{
    DM1->ADOC1->exec(QStringLiteral("delete from xsglc"));
    g_slip->newSlip();
    g_slip->hybm->setText(QStringLiteral("100042"));
}

void BM_ScanFirstLine(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearSlip();
        state.ResumeTiming();
        scan(i = (i + 7919) % kGoods);
    }
}
BENCHMARK(BM_ScanFirstLine)->Unit(benchmark::kMicrosecond);

void BM_Scan200thLine(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearSlip();
        for (int k = 0; k < 199; ++k)
            scan(i = (i + 7919) % kGoods);
        state.ResumeTiming();
        scan(i = (i + 7919) % kGoods);
    }
}
BENCHMARK(BM_Scan200thLine)->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_BareLookupAndInsert(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(DM1->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt *find = nullptr, *add = nullptr;
    sqlite3_prepare_v2(db, "select ppgg,dw,xj,kcjg,jfjs,ztbj from sp where txm=?", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "insert into xsglc (dh,bj,txm,ppgg,dw,sl,jg,je) values ('B','dz',?,?,?,1,?,?)", -1, &add,
                       nullptr);
    int i = 0;
    for (auto _ : state) {
        const QByteArray code = codeOf(i = (i + 7919) % kGoods).toUtf8();
        sqlite3_bind_text(find, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(find) == SQLITE_ROW) {
            sqlite3_bind_text(add, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_value(add, 2, sqlite3_column_value(find, 0));
            sqlite3_bind_value(add, 3, sqlite3_column_value(find, 1));
            sqlite3_bind_double(add, 4, sqlite3_column_double(find, 2));
            sqlite3_bind_double(add, 5, sqlite3_column_double(find, 2));
            sqlite3_step(add);
            sqlite3_reset(add);
        }
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(add);
    sqlite3_exec(db, "delete from xsglc where dh='B'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
BENCHMARK(BM_BareLookupAndInsert)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    buildShop();
    benchmark::RunSpecifiedBenchmarks();
    delete g_slip;
    delete DM1.data();
    delete g_dir;
    return 0;
}
