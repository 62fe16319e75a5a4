// Checkout with the owner's log on: a 50-line checkout that also writes its log row (a line
// deleted, the drawer opened) in the same transaction, over a log of a million rows, pair by
// pair beside the same checkout alone. Then today's counts per kind as the dashboard and the
// shift handover read them, over the same log.
//   build/bench/bench_ownerlog
#include "pairs.h"
#include "shop.h"
#include "shop/ownerlog.h"
#include "shop/salesslip.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kGoods = 100000;
constexpr int kMembers = 20000;
constexpr int kLines = 50;
constexpr int kLogRows = 1000000;

// The slip's lines, written untimed before each checkout; returns their ids.
QList<qint64> writeLines(Connection &c, const QString &dh, int &next)
{
    QList<qint64> ids;
    Transaction t(c);
    for (int n = 0; n < kLines; ++n) {
        next = (next + 7919) % kGoods;
        c.exec(QStringLiteral("insert into xsglc (dh,bj,txm,ppgg,dw,zkbj,sl,yjg,zk,jg,je,jfjs,bcjf,cbjg,cbje,maoli) "
                              "values (:dh,'dz',:txm,:ppgg,'个','打折',1,2.5,0.9,2.25,2.25,0.1,0.23,1.5,1.5,0.75)"),
               {{QStringLiteral("dh"), dh},
                {QStringLiteral("txm"), Shop::codeOf(next)},
                {QStringLiteral("ppgg"), QStringLiteral("商品%1").arg(next)}});
        ids << c.lastInsertId();
    }
    t.commit();
    return ids;
}

// Most of a year of a busy shop's log: a row every half minute, spread over the kinds and two tills.
void fillLog(Connection &c)
{
    const QStringList kinds = OwnerLog::kinds();
    // Its last rows are today's, up to the moment of the benchmark.
    const QDateTime start = QDateTime(QDate(2026, 12, 12), QTime(10, 0)).addSecs(-qint64(kLogRows) * 30);
    Transaction t(c);
    for (int i = 0; i < kLogRows; ++i) {
        Clock::setFixed(start.addSecs(qint64(i) * 30));
        OwnerLog::write(c, {.kind = kinds.at(i % kinds.size()),
                            .what = QStringLiteral("商品%1，数量1.00，金额2.25").arg(i % kGoods),
                            .txm = Shop::codeOf(i % kGoods),
                            .amount = Money::parse(QStringLiteral("2.25")),
                            .operatorName = QStringLiteral("收银员"),
                            .till = i % 2});
    }
    t.commit();
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Connection &c = *DM1->ADOC1;
    Shop::addGoods(c, kGoods);
    Shop::addMembers(c, kMembers);
    fillLog(c);
    OwnerLog::currentOperator = QStringLiteral("系统管理员");
    std::printf("checkout of %d lines, %d goods, %d members, a log of %d rows\n\n", kLines, kGoods, kMembers, kLogRows);
    int next = 0, slipNo = 0;
    auto checkout = [&](Pairs::Stopwatch &sw, bool logged) {
        SlipHeader slip;
        slip.dh = QStringLiteral("P%1").arg(++slipNo, 9, 10, QLatin1Char('0'));
        slip.rq = QDate(2026, 12, 12);
        slip.jsr = QStringLiteral("店员");
        slip.hybm = QStringLiteral("100042");
        slip.hymc = QStringLiteral("会员42");
        slip.bcjf = Money::parse(QStringLiteral("11.5"));
        slip.hjsl = Money(kLines);
        slip.hjje = Money::parse(QStringLiteral("112.5"));
        slip.lineIds = writeLines(c, slip.dh, next);
        sw.start();
        if (logged) {
            Transaction t(c);
            OwnerLog::write(c, {.kind = OwnerLog::Kind::DeleteLine,
                                .what = QStringLiteral("商品1，数量1.00，金额2.25"),
                                .dh = slip.dh,
                                .txm = Shop::codeOf(1),
                                .amount = Money::parse(QStringLiteral("2.25"))});
            SalesSlip::checkout(DM1, slip, slip.hjje, slip.hjje, QStringLiteral("系统管理员"), QDate(2026, 12, 12));
            t.commit();
        } else {
            SalesSlip::checkout(DM1, slip, slip.hjje, slip.hjje, QStringLiteral("系统管理员"), QDate(2026, 12, 12));
        }
        sw.stop();
    };
    const Pairs::Result r = Pairs::compare([&](Pairs::Stopwatch &sw) { checkout(sw, true); },
                                           [&](Pairs::Stopwatch &sw) { checkout(sw, false); }, 20, 5);
    Pairs::print("with the log: its row + checkout", "checkout alone", r);

    // Today's counts per kind (the dashboard), and one till's shift of eight hours.
    QElapsedTimer timer;
    timer.start();
    constexpr int kReads = 50;
    int rows = 0;
    for (int i = 0; i < kReads; ++i)
        rows += OwnerLog::countByKind(c, QStringLiteral("2026-12-12 00:00:00"), QStringLiteral("2026-12-12 23:59:59"))
                    .size();
    std::printf("today's counts per kind over %d rows: %.2f ms a read (%d kinds)\n", kLogRows,
                timer.nsecsElapsed() / 1e6 / kReads, rows / kReads);
    timer.restart();
    for (int i = 0; i < kReads; ++i)
        OwnerLog::countByKind(c, QStringLiteral("2026-06-01 08:00:00"), QStringLiteral("2026-06-01 16:00:00"), 1);
    std::printf("one till's eight-hour shift: %.2f ms a read\n", timer.nsecsElapsed() / 1e6 / kReads);
    delete DM1.data();
    delete dir;
    return 0;
}
