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
#include <QTest>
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

// One till: its own data module and connection, `slips` checkouts of one to three lines of
// the shared goods, each slip numbered as the window numbers it.
void till(const ServerSettings &server, int which, int slips, QList<Rung> *out, QStringList *errors, QMutex *m)
{
    try {
        TDM1 dm(QDir::tempPath());
        dm.setServer(server);
        dm.start();
        const QDate today = Clock::today();
        for (int i = 0; i < slips; ++i) {
            QString dh;
            SalesSlip::proposedNumber(&dm, today, QString(), &dh);
            Dataset *lines = dm.AQxsc1;
            openSlipLines(lines, dh, dm.till(), QStringLiteral("and bj='dz'"));
            Rung r;
            const SlipContext ctx{dh, Money(1), QStringLiteral("普通会员"), dm.till()};
            for (int l = 0; l <= (i + which) % 3; ++l) {
                const QString code = QLatin1String(kGoods[(i * 2 + which + l) % 5]);
                appendSlipLine(lines, *lookUpGoods(*dm.ADOC1, code), ctx);
                r.sold[code] += Money(1);
            }
            const SlipTotals t = slipTotals(lines);
            SlipHeader slip;
            slip.dh = dh;
            slip.rq = today;
            slip.jsr = QStringLiteral("收银员%1").arg(which);
            slip.hybm = QStringLiteral("M1");
            slip.hymc = QStringLiteral("王芳");
            slip.bcjf = t.bcjf;
            slip.hjsl = t.sl;
            slip.hjje = t.je;
            slip.lineIds = slipLineIds(lines);
            SalesSlip::checkout(&dm, slip, t.je, t.je, QStringLiteral("系统管理员"), today);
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

} // namespace

class TestTills : public QObject
{
    Q_OBJECT
private slots:
    void twoTillsSellAtOnce();
    void heldSlipsAndUnsavedLinesBelongToOneTill();
    void slipWindowOpensAHeldSlipOnOneTill();
};

void TestTills::twoTillsSellAtOnce()
{
    if (!Fixture::onServer())
        QSKIP("a file serves one program (a second is refused at start-up)");
    Fixture f;
    for (const char *code : kGoods)
        f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcjg,kcsl,kcje,jfjs,ztbj) "
               "VALUES ('饮料',:t,:t,'瓶',2.5,1.2,1000,1200,0.1,'打折')",
               {{"t", QString::fromLatin1(code)}});
    f.exec("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj) VALUES ('M1','王芳','普通会员',1,0,0,'可用')");
    const ServerSettings server = DM1->ADOC1->server();
    QList<Rung> rung[2];
    QStringList errors;
    QMutex m;
    std::thread a(till, server, 0, 150, &rung[0], &errors, &m);
    std::thread b(till, server, 1, 150, &rung[1], &errors, &m);
    a.join();
    b.join();
    QCOMPARE(errors, QStringList());

    QHash<QString, Money> sold;
    Money spent, points;
    QSet<QString> numbers;
    for (const QList<Rung> &list : rung) {
        QCOMPARE(list.size(), 150);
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
    QCOMPARE(numbers.size(), 300);
    QCOMPARE(f.count("xsglz"), 300);
    QCOMPARE(f.count("xsglc", "bj<>'yz'"), 0);
    for (const char *code : kGoods) {
        const QString t = QString::fromLatin1(code);
        QCOMPARE(f.joined("SELECT kcsl FROM sp WHERE txm=:t", ",", ",", {{"t", t}}),
                 (Money(1000) - sold.value(t)).toPlain());
        QCOMPARE(f.joined("SELECT sum(sl) FROM xsfx WHERE txm=:t", ",", ",", {{"t", t}}), sold.value(t).toPlain());
    }
    QCOMPARE(f.joined("SELECT zxf, zjf FROM kh WHERE bm='M1'"),
             QStringLiteral("%1,%2").arg(spent.toPlain(), points.toPlain()));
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
    DM1->recoverUnsavedLines();
    QCOMPARE(f.count("xsglc"), 0);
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
