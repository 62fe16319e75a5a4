// Several tills on one server: sales rung up and checked out at once stay whole.
#include "fixture.h"
#include "shop/goodslookup.h"
#include "shop/linepricing.h"
#include "shop/salesslip.h"
#include "shop/slipaudit.h"
#include "slipshop.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "testmain.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QTest>

#include <functional>
#include <thread>

namespace {

const char *const kGoods[] = {"6901", "6902", "6903", "6904", "6905"};

struct Rung
{
    QString dh;
    int lines = 0;
    Money total, points;
    QHash<QString, Money> sold; // per goods code
};

// A new slip on `dm`'s till with one of each of `codes`, numbered as the window numbers it,
// its header ready for checkout.
SlipHeader ringUp(TDM1 &dm, const QStringList &codes, int cashier, SlipTotals *totals)
{
    const QDate today = Clock::today();
    QString dh;
    SalesSlip::proposedNumber(&dm, today, QString(), &dh);
    Dataset *lines = dm.AQxsc1;
    openSlipLines(lines, dh, dm.till(), QStringLiteral("and bj='dz'"));
    const SlipContext ctx{dh, Money(1), QStringLiteral("普通会员"), dm.till()};
    for (const QString &code : codes) {
        // A code with no goods row stands for goods deleted after they were scanned.
        const GoodsRow gone{code,     code,   QStringLiteral("瓶"), QStringLiteral("打折"), Money(1), Money(2),
                            Money(1), Money()};
        appendSlipLine(lines, lookUpGoods(*dm.ADOC1, code).value_or(gone), ctx);
    }
    *totals = slipTotals(lines);
    SlipHeader slip;
    slip.dh = dh;
    slip.rq = today;
    slip.jsr = QStringLiteral("收银员%1").arg(cashier);
    slip.hybm = QStringLiteral("M1");
    slip.hymc = QStringLiteral("王芳");
    slip.bcjf = totals->bcjf;
    slip.hjsl = totals->sl;
    slip.hjje = totals->je;
    slip.lineIds = slipLineIds(lines);
    return slip;
}

void checkOut(TDM1 &dm, SlipHeader &slip)
{
    SalesSlip::checkout(&dm, slip, slip.hjje, slip.hjje, QStringLiteral("系统管理员"), Clock::today());
}

// One to three lines of the shared goods, differing from slip to slip and till to till.
QStringList mixedGoods(int which, int slip)
{
    QStringList codes;
    for (int l = 0; l <= (slip + which) % 3; ++l)
        codes << QLatin1String(kGoods[(slip * 2 + which + l) % 5]);
    return codes;
}

// One till: its own data module and connection, `slips` checkouts of the goods `goods` names
// for each slip.
void till(const ServerSettings &server, int which, int slips, const std::function<QStringList(int, int)> &goods,
          QList<Rung> *out, QStringList *errors, QMutex *m)
{
    try {
        TDM1 dm(QDir::tempPath());
        dm.setServer(server);
        dm.start();
        for (int i = 0; i < slips; ++i) {
            Rung r;
            const QStringList codes = goods(which, i);
            for (const QString &code : codes)
                r.sold[code] += Money(1);
            SlipTotals t;
            SlipHeader slip = ringUp(dm, codes, which, &t);
            checkOut(dm, slip);
            r.dh = slip.dh;
            r.lines = slip.lineIds.size();
            r.total = t.je;
            r.points = t.bcjf;
            out->append(r);
        }
    } catch (const std::exception &e) {
        QMutexLocker lock(m);
        errors->append(QStringLiteral("till %1: %2").arg(which).arg(QString::fromUtf8(e.what())));
    }
}

void addGoods(Fixture &f)
{
    for (const char *code : kGoods)
        f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcjg,kcsl,kcje,jfjs,ztbj) "
               "VALUES ('饮料',:t,:t,'瓶',2.5,1.2,1000,1200,0.1,'打折')",
               {{"t", QString::fromLatin1(code)}});
    f.exec("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj) VALUES ('M1','王芳','普通会员',1,0,0,'可用')");
}

// Stops or starts the test server (scripts/pg-cluster.sh).
void server(const char *what)
{
    QCOMPARE(QProcess::execute(qEnvironmentVariable("KESTRELO_PG_CLUSTER"),
                               {QString::fromLatin1(what), qEnvironmentVariable("KESTRELO_PG_HOST")}),
             0);
}

} // namespace

class TestTills : public QObject
{
    Q_OBJECT
private slots:
    void tillsSellAtOnce_data();
    void tillsSellAtOnce();
    void sameGoodsInOppositeOrdersNeverDeadlock();
    void heldSlipsAndUnsavedLinesBelongToOneTill();
    void slipWindowOpensAHeldSlipOnOneTill();
    void tillLivesThroughAServerRestart();
};

void TestTills::tillLivesThroughAServerRestart()
{
    if (!Fixture::onServer() || qEnvironmentVariable("KESTRELO_PG_CLUSTER").isEmpty())
        QSKIP("needs a test server this test may stop and start");
    Fixture f;
    addGoods(f);
    const qint64 till = DM1->till();
    SlipTotals t;
    SlipHeader first = ringUp(*DM1, {QStringLiteral("6901")}, 1, &t);
    checkOut(*DM1, first);

    // The next sale is rung up, then the server stops before its checkout.
    SlipHeader second = ringUp(*DM1, {QStringLiteral("6902"), QStringLiteral("6903")}, 1, &t);
    server("stop");
    QString said;
    try {
        checkOut(*DM1, second);
    } catch (const DbError &e) {
        said = e.message();
    }
    server("start");
    QVERIFY2(said.startsWith(QStringLiteral("与数据库服务器的连接中断，正在重新连接…")), qPrintable(said));

    // Confirmed again once the server is back: the same till posts the slip with its lines.
    checkOut(*DM1, second);
    QCOMPARE(DM1->till(), till);
    QCOMPARE(f.joined("SELECT count(*), sum(je) FROM xsfx WHERE dh=:dh", ",", ",", {{"dh", second.dh}}),
             QStringLiteral("2,%1").arg(t.je.toPlain()));
    QCOMPARE(f.joined("SELECT shbj FROM xsglz WHERE dh=:dh", ",", ",", {{"dh", second.dh}}), QStringLiteral("已审核"));
    // The till holds its number again, so another till's start-up leaves its lines alone.
    QCOMPARE(f.scalar("SELECT count(*) FROM pg_locks WHERE locktype='advisory' AND classid=7301 AND objid=:t "
                      "AND objsubid=2 AND granted",
                      {{"t", till}})
                 .toInt(),
             1);
}

// Runs `tills` tills at once, each its own thread and connection; what each rang up goes to
// `rung`, what went wrong to the list returned.
QStringList runTills(int tills, int slips, const std::function<QStringList(int, int)> &goods, QList<QList<Rung>> *rung)
{
    const ServerSettings server = DM1->ADOC1->server();
    rung->resize(tills);
    QStringList errors;
    QMutex m;
    std::vector<std::thread> running;
    for (int i = 0; i < tills; ++i)
        running.emplace_back(till, server, i, slips, goods, &(*rung)[i], &errors, &m);
    for (std::thread &t : running)
        t.join();
    return errors;
}

void TestTills::tillsSellAtOnce_data()
{
    QTest::addColumn<int>("tills");
    QTest::addColumn<int>("slips");
    QTest::newRow("two tills") << 2 << 150;
    QTest::newRow("eight tills") << 8 << 150;
}

void TestTills::tillsSellAtOnce()
{
    if (!Fixture::onServer())
        QSKIP("a file serves one program (a second is refused at start-up)");
    QFETCH(int, tills);
    QFETCH(int, slips);
    Fixture f;
    addGoods(f);
    QList<QList<Rung>> rung;
    const QStringList errors = runTills(tills, slips, mixedGoods, &rung);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

    QHash<QString, Money> sold;
    Money spent, points;
    QSet<QString> numbers;
    for (const QList<Rung> &list : std::as_const(rung)) {
        QCOMPARE(list.size(), slips);
        for (const Rung &r : list) {
            numbers << r.dh;
            // Every slip whole: its lines posted once, its header as rung up.
            QCOMPARE(f.joined("SELECT count(*), sum(je) FROM xsfx WHERE dh=:dh", ",", ",", {{"dh", r.dh}}),
                     QStringLiteral("%1,%2").arg(r.lines).arg(r.total.toPlain()));
            QCOMPARE(f.count("xsglc", "dh=:dh AND bj='yz'", {{"dh", r.dh}}), r.lines);
            QCOMPARE(f.joined("SELECT shbj, hjje FROM xsglz WHERE dh=:dh", ",", ",", {{"dh", r.dh}}),
                     QStringLiteral("已审核,%1").arg(r.total.toPlain()));
            for (auto it = r.sold.cbegin(); it != r.sold.cend(); ++it)
                sold[it.key()] += it.value();
            spent += r.total;
            points += r.points;
        }
    }
    // Numbers unique and in the one form, the day's from 0001 without a gap.
    QCOMPARE(numbers.size(), tills * slips);
    QCOMPARE(f.count("xsglz"), tills * slips);
    QCOMPARE(f.joined("SELECT min(dh), max(dh) FROM xsglz"),
             QStringLiteral("%1,%2").arg(SalesSlip::number(Clock::today(), 1),
                                         SalesSlip::number(Clock::today(), tills * slips)));
    QCOMPARE(f.count("xsglc", "bj<>'yz'"), 0);
    for (const char *code : kGoods) {
        const QString t = QString::fromLatin1(code);
        QCOMPARE(f.joined("SELECT kcsl FROM sp WHERE txm=:t", ",", ",", {{"t", t}}),
                 (Money(1000) - sold.value(t)).toPlain());
        QCOMPARE(f.joined("SELECT sum(sl) FROM xsfx WHERE txm=:t", ",", ",", {{"t", t}}), sold.value(t).toPlain());
    }
    QCOMPARE(f.joined("SELECT zxf, zjf FROM kh WHERE bm='M1'"),
             QStringLiteral("%1,%2").arg(spent.toPlain(), points.toPlain()));
    // Each till's shift counted its own slips.
    QCOMPARE(f.joined("SELECT count(*), sum(bs) FROM jb"), QStringLiteral("%1,%2").arg(tills).arg(tills * slips));
}

void TestTills::sameGoodsInOppositeOrdersNeverDeadlock()
{
    if (!Fixture::onServer())
        QSKIP("a file serves one program (a second is refused at start-up)");
    Fixture f;
    addGoods(f);
    // Every other slip sells all the goods, one till first to last, the other last to first,
    // 6901 twice. The slips between sell twice a goods that has no row (deleted after it was
    // scanned), a new one each time, so both tills find it gone at about the same time.
    const auto goods = [](int which, int slip) {
        if (slip % 2) {
            const QString gone = QStringLiteral("79%1").arg(slip, 3, 10, QLatin1Char('0'));
            return QStringList{gone, gone};
        }
        QStringList codes;
        for (const char *code : kGoods)
            codes << QString::fromLatin1(code);
        codes << QStringLiteral("6901");
        return which == 0 ? codes : QStringList(codes.crbegin(), codes.crend());
    };
    const int slips = 60;
    QList<QList<Rung>> rung;
    const QStringList errors = runTills(2, slips, goods, &rung);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(rung.at(0).size() + rung.at(1).size(), 2 * slips);
    for (const char *code : kGoods)
        QCOMPARE(f.joined("SELECT kcsl FROM sp WHERE txm=:t", ",", ",", {{"t", QString::fromLatin1(code)}}),
                 (Money(1000) - Money((code == QByteArray("6901") ? 2 : 1) * slips)).toPlain());
    // Each made again once, by whichever till came first; the other booked into that row.
    QCOMPARE(f.joined("SELECT count(*), count(DISTINCT txm), min(kcsl), max(kcsl) FROM sp WHERE lb='未知'"),
             QStringLiteral("%1,%1,-4,-4").arg(slips / 2));
}

void TestTills::heldSlipsAndUnsavedLinesBelongToOneTill()
{
    if (!Fixture::onServer())
        QSKIP("a file serves one program (a second is refused at start-up)");
    Fixture f;
    TDM1 other(f.folder());
    other.setServer(DM1->ADOC1->server());
    other.start();
    QVERIFY(DM1->till() > 0);
    QVERIFY(other.till() > 0 && other.till() != DM1->till());
    // A till keeps its number across a reconnect (a backup or restore starts it again).
    const qint64 mine = DM1->till();
    DM1->start();
    QCOMPARE(DM1->till(), mine);

    // A held slip is open on one till at a time.
    QVERIFY(DM1->claimHeldSlip(41));
    QVERIFY(!other.claimHeldSlip(41));
    QVERIFY(other.claimHeldSlip(42));
    DM1->releaseHeldSlip(41);
    QVERIFY(other.claimHeldSlip(41));

    // Both tills ring up under the same proposed number; a till that stopped left one line.
    const QString dh = QStringLiteral("XS202612120001");
    auto line = [&](const char *txm, qint64 till) {
        f.exec("INSERT INTO xsglc (dh,bj,txm,sl,je,skj) VALUES (:dh,'dz',:t,1,1,:k)",
               {{"dh", dh}, {"t", QString::fromLatin1(txm)}, {"k", till}});
    };
    line("mine", DM1->till());
    line("theirs", other.till());
    line("stopped", 12345);
    SalesSlip::discardUnsaved(DM1, dh);
    QCOMPARE(f.joined("SELECT txm FROM xsglc ORDER BY txm"), QStringLiteral("stopped,theirs"));
    DM1->recoverUnsavedLines();
    QCOMPARE(f.joined("SELECT txm FROM xsglc"), QStringLiteral("theirs"));
    // Deleting a saved slip of that number takes its own lines only.
    f.exec("INSERT INTO xsglz (shbj,dh,kdrq) VALUES ('未审核',:dh,'2026-12-12')", {{"dh", dh}});
    f.exec("INSERT INTO xsglc (dh,bj,txm,sl,je) VALUES (:dh,'yz','saved',1,1)", {{"dh", dh}});
    SlipAudit::deleteSlip(DM1, f.scalar("SELECT id FROM xsglz").toLongLong());
    QCOMPARE(f.joined("SELECT txm FROM xsglc"), QStringLiteral("theirs"));
    other.ADOC1->disconnect();
    // The server ends the other till's session a moment after it hung up.
    QTRY_VERIFY_WITH_TIMEOUT((DM1->recoverUnsavedLines(), f.count("xsglc") == 0), 5000);
}

void TestTills::slipWindowOpensAHeldSlipOnOneTill()
{
    if (!Fixture::onServer())
        QSKIP("a file serves one program (a second is refused at start-up)");
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    const QString held = w.dh->text();
    scan(w, "6902");
    w.hold();
    const qint64 id = f.scalar("SELECT id FROM xsglz WHERE dh=:d", {{"d", held}}).toLongLong();
    TDM1 other(f.folder());
    other.setServer(DM1->ADOC1->server());
    other.start();
    QVERIFY(other.claimHeldSlip(id));

    scan(w, "6901");
    const QString onScreen = w.dh->text();
    reopenHeld(w, held);
    QCOMPARE(f.msgs.texts(), QStringList{QStringLiteral("挂单 %1 正在另一台收款机上打开！").arg(held)});
    // The slip on screen stays as it was, its line still there.
    QCOMPARE(w.dh->text(), onScreen);
    QCOMPARE(DM1->AQxsc1->recordCount(), 1);
    QCOMPARE(f.count("xsglc", "dh=:d AND txm='6901'", {{"d", onScreen}}), 1);

    other.releaseHeldSlip(id);
    reopenHeld(w, held);
    QCOMPARE(w.dh->text(), held);
    QCOMPARE(f.msgs.texts().size(), 1);
    // Now this till has it: the other is refused until it leaves the window.
    QVERIFY(!other.claimHeldSlip(id));
    w.newSlip();
    QVERIFY(other.claimHeldSlip(id));
}

KTEST_REGISTER(TestTills)
#include "tst_tills.moc"
