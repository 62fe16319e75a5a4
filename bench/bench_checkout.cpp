// Checkout of a 50-line slip with 100,000 goods and 20,000 members: the program's posting
// (header, a sales detail row and the stock change per line, the member's points, the lines
// marked saved, in one transaction) pair by pair beside the same writes as bare prepared
// SQLite statements in one transaction. KESTRELO_BENCH_WAL=1 runs both with write-ahead
// logging.
//   build/bench/bench_checkout
#include "pairs.h"
#include "shop/salesslip.h"
#include "shop.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QDate>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kGoods = 100000;
constexpr int kMembers = 20000;
constexpr int kLines = 50;

// The slip's lines, written untimed before each checkout; returns their ids.
QList<qint64> writeLines(sqlite3 *db, const QByteArray &dh, int &next)
{
    QList<qint64> ids;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into xsglc (dh,bj,txm,ppgg,dw,zkbj,sl,yjg,zk,jg,je,jfjs,bcjf,cbjg,cbje,maoli) "
                       "values (?,'dz',?,?,'个','打折',1,2.5,0.9,2.25,2.25,0.1,0.23,1.5,1.5,0.75)",
                       -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int n = 0; n < kLines; ++n) {
        next = (next + 7919) % kGoods;
        const QByteArray code = Shop::codeOf(next).toUtf8();
        const QByteArray name = QStringLiteral("商品%1").arg(next).toUtf8();
        sqlite3_bind_text(st, 1, dh.constData(), int(dh.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
        ids << sqlite3_last_insert_rowid(db);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    return ids;
}

QByteArray idList(const QList<qint64> &ids)
{
    QByteArray out = "[";
    for (int i = 0; i < ids.size(); ++i)
        out += (i ? "," : "") + QByteArray::number(ids[i]);
    return out + "]";
}

// The checkout's writes as bare prepared statements.
struct BareCheckout
{
    sqlite3 *db;
    sqlite3_stmt *taken, *header, *lines, *detail, *goods, *stock, *member, *points, *settle, *drop;

    explicit BareCheckout(sqlite3 *d) : db(d)
    {
        auto prep = [this](const char *sql) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                qFatal("%s", sqlite3_errmsg(db));
            return st;
        };
        taken = prep("select id from xsglz where dh=?");
        header = prep("insert into xsglz (shbj,dh,kdrq,zhidan,rq,jsr,hybm,hymc,bcjf,bz,hjsl,hjje) "
                      "values ('已审核',?,'2026-12-12','系统管理员','2026-12-12','店员','100042','会员42',11.5,NULL,50,"
                      "112.5)");
        lines = prep("select txm,ppgg,dw,sl,jg,je,cbjg,cbje,maoli from xsglc where dh=? and bj<>'ds' "
                     "and id in (select value from json_each(?)) order by id");
        detail = prep("insert into xsfx (txm,ppgg,dw,sl,jg,je,cbjg,cbje,maoli,dh,rq,hybm,hymc,jsr,bz) "
                      "values (?,?,?,?,?,?,?,?,?,?,'2026-12-12','100042','会员42','店员',NULL)");
        goods = prep("select id,kcsl,kcjg from sp where txm IS ? and ppgg IS ? and dw IS ? order by id limit 1");
        stock = prep("update sp set kcsl=?,kcje=? where id=?");
        member = prep("select id,zjf,zxf from kh where bm='100042' and mc='会员42' order by id limit 1");
        points = prep("update kh set zjf=?,zxf=? where id=?");
        settle = prep("update xsglc set bj='yz' where dh=? and bj<>'yz' and id in (select value from json_each(?))");
        drop = prep("delete from xsglc where dh=? and id not in (select value from json_each(?))");
    }
    ~BareCheckout()
    {
        for (sqlite3_stmt *st : {taken, header, lines, detail, goods, stock, member, points, settle, drop})
            sqlite3_finalize(st);
    }

    void run(const QByteArray &dh, const QByteArray &ids)
    {
        auto text = [](sqlite3_stmt *st, int i, const QByteArray &b) {
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
        };
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        text(taken, 1, dh);
        sqlite3_step(taken);
        sqlite3_reset(taken);
        text(header, 1, dh);
        sqlite3_step(header);
        sqlite3_reset(header);
        text(lines, 1, dh);
        text(lines, 2, ids);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            for (int c = 0; c < 9; ++c)
                sqlite3_bind_value(detail, c + 1, sqlite3_column_value(lines, c));
            text(detail, 10, dh);
            sqlite3_step(detail);
            sqlite3_reset(detail);
            for (int c = 0; c < 3; ++c)
                sqlite3_bind_value(goods, c + 1, sqlite3_column_value(lines, c));
            if (sqlite3_step(goods) == SQLITE_ROW) {
                const double kcsl = sqlite3_column_double(goods, 1) - sqlite3_column_double(lines, 3);
                sqlite3_bind_double(stock, 1, kcsl);
                sqlite3_bind_double(stock, 2, kcsl * sqlite3_column_double(goods, 2));
                sqlite3_bind_int64(stock, 3, sqlite3_column_int64(goods, 0));
                sqlite3_step(stock);
                sqlite3_reset(stock);
            }
            sqlite3_reset(goods);
        }
        sqlite3_reset(lines);
        if (sqlite3_step(member) == SQLITE_ROW) {
            sqlite3_bind_double(points, 1, sqlite3_column_double(member, 1) + 11.5);
            sqlite3_bind_double(points, 2, sqlite3_column_double(member, 2) + 112.5);
            sqlite3_bind_int64(points, 3, sqlite3_column_int64(member, 0));
            sqlite3_step(points);
            sqlite3_reset(points);
        }
        sqlite3_reset(member);
        for (sqlite3_stmt *st : {settle, drop}) {
            text(st, 1, dh);
            text(st, 2, ids);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool wal = qEnvironmentVariableIntValue("KESTRELO_BENCH_WAL") == 1;
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Shop::addGoods(*DM1->ADOC1, kGoods);
    Shop::addMembers(*DM1->ADOC1, kMembers);
    if (wal)
        DM1->ADOC1->execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(DM1->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);
    std::printf("checkout of %d lines, %d goods, %d members, journal %s\n\n", kLines, kGoods, kMembers,
                wal ? "WAL" : "DELETE");
    {
        BareCheckout bare(db);
        int next = 0, slipNo = 0;
        const Pairs::Result r = Pairs::compare(
            [&](Pairs::Stopwatch &sw) {
                SlipHeader slip;
                slip.dh = QStringLiteral("P%1").arg(++slipNo, 9, 10, QLatin1Char('0'));
                slip.rq = QDate(2026, 12, 12);
                slip.jsr = QStringLiteral("店员");
                slip.hybm = QStringLiteral("100042");
                slip.hymc = QStringLiteral("会员42");
                slip.bcjf = Money::parse(QStringLiteral("11.5"));
                slip.hjsl = Money(kLines);
                slip.hjje = Money::parse(QStringLiteral("112.5"));
                slip.lineIds = writeLines(db, slip.dh.toUtf8(), next);
                sw.start();
                SalesSlip::checkout(DM1, slip, slip.hjje, slip.hjje, QStringLiteral("系统管理员"), QDate(2026, 12, 12));
                sw.stop();
            },
            [&](Pairs::Stopwatch &sw) {
                const QByteArray dh = QStringLiteral("B%1").arg(++slipNo, 9, 10, QLatin1Char('0')).toUtf8();
                const QByteArray ids = idList(writeLines(db, dh, next));
                sw.start();
                bare.run(dh, ids);
                sw.stop();
            },
            20, 5);
        Pairs::print("program: checkout, 50 lines", "bare: same writes, one transaction", r);
    }
    sqlite3_close(db);
    delete DM1.data();
    delete dir;
    return 0;
}
