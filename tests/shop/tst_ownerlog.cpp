// The owner's log: each logged act writes one row in its own transaction, clearing keeps it.
#include "fakedevice.h"
#include "fixture.h"
#include "masterdata/goodseditor.h"
#include "reports/printpreview.h"
#include "sales/checkout.h"
#include "sales/dashboard.h"
#include "sales/receipts.h"
#include "sales/till.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "shop/clearing.h"
#include "shop/linepricing.h"
#include "shop/operators.h"
#include "shop/ownerlog.h"
#include "shop/slipaudit.h"
#include "stock/currentstock.h"
#include "store/clock.h"
#include "store/history.h"
#include "store/maintenance.h"
#include "store/schema.h"
#include "system/login.h"
#include "system/ownerlogwindow.h"
#include "system/restore.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

void goods(Fixture &f)
{
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,jfjs,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',8,12.50,10,8,80,0.1,'打折'),"
           "('饮料','6902','矿泉水','瓶',1,2,100,1,100,1,'不打折')");
}

// A slip header as checkout or hold leaves it, without its lines.
qint64 slip(Fixture &f, const QString &dh, const QString &shbj)
{
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hybm,hymc,hjje,bcjf) VALUES (:s,:d,'2026-12-12','0',:w,25,0)",
           {{"s", shbj}, {"d", dh}, {"w", Schema::WalkIn}});
    return f.scalar("SELECT id FROM xsglz WHERE dh=:d", {{"d", dh}}).toLongLong();
}

void scan(TFtjxsd1 &w, const QString &code)
{
    w.txm->setFocus();
    QTest::keyClicks(w.txm, code);
    QTest::keyClick(w.txm, Qt::Key_Return);
}

// The one row of the log as "kind|operator|till|what|dh|txm|amount".
QString onlyRow(Fixture &f)
{
    return f.joined("SELECT lx,czy,skj,nr,dh,txm,je FROM czrz", "|");
}

struct Act
{
    const char *name;
    std::function<void(Fixture &)> run;
    QString row; // as onlyRow() shows it, %T standing for this program's till
};

} // namespace

class TestOwnerLog : public QObject
{
    Q_OBJECT
private slots:
    void eachActWritesOneRow();
    void rolledBackActLeavesNoRow();
    void drawerThatDidNotOpenLeavesNoRow();
    void restoreLeavesItsRowInTheRestoredLog();
    void clearingKeepsTheLogUnlessItsOwnGroup();
    void countsByTillAndTime();
    void windowQueriesByDayKindAndOperator();
};

void TestOwnerLog::eachActWritesOneRow()
{
    const QString admin = Schema::Admin;
    const QList<Act> acts = {
        {"line deleted at the till",
         [](Fixture &) {
             TFtjxsd1 w;
             w.show();
             scan(w, "6901");
             w.deleteLine();
         },
         "删除商品行|" + admin + "|%T|可乐，数量1.00，金额12.50|XS202612120001|6901|12.5"},
        {"held slip deleted", [](Fixture &f) { SlipAudit::deleteSlip(DM1, slip(f, "X1", "未审核")); },
         "删除挂单|" + admin + "|%T|删除挂单|X1||25"},
        {"checked-out slip deleted", [](Fixture &f) { SlipAudit::deleteSlip(DM1, slip(f, "X2", "已审核")); },
         "删除单据|" + admin + "|%T|删除已结帐的销售单|X2||25"},
        {"slip reversed",
         [](Fixture &f) {
             QVERIFY(SlipAudit::cancelAudit(DM1, slip(f, "X3", "已审核")) == SlipAudit::CancelResult::Done);
         },
         "反审|" + admin + "|%T|销售单反审，会员：无卡顾客|X3||25"},
        {"drawer opened without a sale",
         [](Fixture &f) {
             FakePrinter printer;
             QVERIFY(printer.ok());
             f.exec("UPDATE danwei SET dy='并口小票', xpdk=:d, xpkd=80, escpos='是', qxbj='开钱箱'",
                    {{"d", printer.path}});
             DM1->ATdanwei1->close();
             TFtjxsd1 w;
             w.show();
             QTest::keyClick(w.txm, Qt::Key_F4);
             QCOMPARE(printer.read(), QByteArray("\x1B\x70\x00\x19\xFA", 5));
         },
         "打开钱箱|" + admin + "|%T|不收款打开钱箱|||0"},
        {"price typed over at the till",
         [](Fixture &f) {
             TFtjxsd1 w;
             w.show();
             scan(w, "6901");
             changeSlipLine(DM1->AQxsc1, Money::parse("10"), Money::parse("2"), Money::parse("20"), false);
             // A changed quantity alone is no price change.
             changeSlipLine(DM1->AQxsc1, Money::parse("10"), Money::parse("3"), Money::parse("30"), false);
             QCOMPARE(f.count("xsglc", "jg=10 AND sl=3"), 1);
         },
         "手改价格|" + admin + "|%T|可乐：原价12.50，改为10.00|XS202612120001|6901|20"},
        {"goods prices changed in the editor",
         [](Fixture &) {
             DM1->AQsp1->open();
             DM1->AQsp1->first();
             TFtjsp1 e(EntryMode::Change);
             e.setText("Edit5", "7.5");
             e.setText("Edit6", "13");
             QVERIFY(e.save());
         },
         "修改价格|" + admin + "|%T|可乐：进价8.00改为7.50，零售价12.50改为13.00||6901|13"},
        {"stock reset",
         [](Fixture &) {
             Session::STkcsc = QStringLiteral("归零");
             TFkcfx1 w;
             w.show();
             w.resetStock();
         },
         "库存清零|" + admin + "|%T|2种商品库存归零，原库存数量110.00，金额180.00|||180"},
        {"permissions changed",
         [](Fixture &f) {
             f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('收银员','1')");
             f.exec("INSERT INTO quanxian (yh,qx) VALUES ('收银员','销售管理')");
             QVERIFY(Operators::grant("收银员", {"销售管理", "库存归零"}).ok);
         },
         "修改权限|" + admin + "|%T|收银员的权限：原为销售管理，改为销售管理、库存归零|||0"},
        {"operator deleted with the rights",
         [](Fixture &f) {
             f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('收银员','1')");
             f.exec("INSERT INTO quanxian (yh,qx) VALUES ('收银员','销售管理')");
             DM1->AQyhsz1->open();
             DM1->AQyhsz1->last();
             Operators::removeCurrent();
             QCOMPARE(f.count("yhsz", "yhmc='收银员'"), 0);
         },
         "修改权限|" + admin + "|%T|删除操作员收银员，原权限：销售管理|||0"},
        {"failed login",
         [](Fixture &) {
             TFdl1 d;
             d.show();
             d.ComboBox1->setCurrentText(Schema::Admin);
             d.Edit1->setText("wrong");
             d.ok();
         },
         "登录失败|" + admin + "|%T|用户密码不正确|||0"},
    };
    for (const Act &a : acts) {
        Fixture f;
        goods(f);
        a.run(f);
        QVERIFY2(!QTest::currentTestFailed(), a.name);
        QVERIFY2(f.count("czrz") == 1, a.name);
        // The till is this program's: 0 on the file, its own number on a server.
        QCOMPARE(onlyRow(f), QString(a.row).replace("%T", QString::number(DM1->till())));
        QCOMPARE(f.scalar("SELECT sj FROM czrz").toString(), QStringLiteral("2026-12-12 10:30:00"));
    }
    // Nothing else writes a row: a price left alone in the editor, a sale, a right login.
    Fixture f;
    goods(f);
    DM1->AQsp1->open();
    DM1->AQsp1->first();
    {
        TFtjsp1 e(EntryMode::Change);
        e.setText("Edit2", "可口可乐");
        QVERIFY(e.save());
    }
    {
        f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
        TFtjxsd1 w;
        w.show();
        w.jsr->setText("小王");
        scan(w, "6902");
        TFzhaoling1 d(&w);
        d.zhifu->setText("5");
        QVERIFY(d.confirm());
    }
    QCOMPARE(f.count("xsglz"), 1);
    QCOMPARE(f.count("czrz"), 0);
}

void TestOwnerLog::rolledBackActLeavesNoRow()
{
    // The act's own write refused after its log row: the row goes with it.
    Fixture f;
    goods(f);
    const qint64 id = slip(f, "X1", "已审核");
    f.refuse("no_delete", "BEFORE DELETE ON xsglz", "", "refused");
    QVERIFY_THROWS_EXCEPTION(DbError, SlipAudit::deleteSlip(DM1, id));
    f.allow("no_delete", "xsglz");
    QCOMPARE(f.count("xsglz"), 1);

    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('收银员','1')");
    f.refuse("no_grant", "BEFORE INSERT ON quanxian", "", "refused");
    QVERIFY_THROWS_EXCEPTION(DbError, Operators::grant("收银员", {"销售管理"}));
    f.allow("no_grant", "quanxian");

    {
        TFtjxsd1 w;
        w.show();
        scan(w, "6901");
        f.refuse("no_price", "BEFORE UPDATE ON xsglc", "", "refused");
        QVERIFY_THROWS_EXCEPTION(
            DbError, changeSlipLine(DM1->AQxsc1, Money::parse("10"), Money::parse("1"), Money::parse("10"), false));
        f.allow("no_price", "xsglc");
    }
    QCOMPARE(f.count("czrz"), 0);
}

void TestOwnerLog::drawerThatDidNotOpenLeavesNoRow()
{
    Fixture f;
    goods(f);
    TFtjxsd1 w;
    w.show();
    // No receipt printer: the drawer cannot open, which is said, and nothing is logged.
    QTest::keyClick(w.txm, Qt::Key_F4);
    QCOMPARE(f.msgs.last().icon, Msg::Icon::Warning);
    QCOMPARE(f.count("czrz"), 0);
}

void TestOwnerLog::restoreLeavesItsRowInTheRestoredLog()
{
    Fixture f;
    OwnerLog::write(f.db(), {.kind = OwnerLog::Kind::OpenDrawer, .what = QStringLiteral("备份前")});
    const QString copy = QDir(f.folder()).filePath("copy.bak");
    QVERIFY(Maintenance::backup(*DM1, copy).done);
    OwnerLog::write(f.db(), {.kind = OwnerLog::Kind::OpenDrawer, .what = QStringLiteral("备份后")});

    TFhuifu1 d;
    d.show();
    d.Edit1->setText(copy);
    d.restore();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据库恢复成功！"));
    // The backup's log as it was, and the restore itself.
    QCOMPARE(f.joined("SELECT lx,nr FROM czrz ORDER BY id", "|", ";"),
             QStringLiteral("打开钱箱|备份前;恢复数据|从备份恢复数据库：") + QDir::toNativeSeparators(copy));
}

void TestOwnerLog::clearingKeepsTheLogUnlessItsOwnGroup()
{
    Fixture f;
    goods(f);
    for (int i = 0; i < 3; ++i)
        OwnerLog::write(f.db(), {.kind = OwnerLog::Kind::OpenDrawer, .what = QStringLiteral("不收款打开钱箱")});
    using G = Clearing::Group;
    QList<G> others = Clearing::order();
    others.removeAll(G::OwnerLog);
    Clearing::clear(*DM1, others);
    QCOMPARE(f.count("sp"), 0);
    QCOMPARE(f.count("czrz"), 3);

    goods(f);
    Clearing::clear(*DM1, {G::OwnerLog});
    QCOMPARE(f.count("czrz"), 0);
    QCOMPARE(f.count("sp"), 2);
}

void TestOwnerLog::countsByTillAndTime()
{
    Fixture f;
    auto at = [&](const QString &time, qint64 till, const QString &kind) {
        Clock::setFixed(QDateTime::fromString(time, "yyyy-MM-dd hh:mm:ss"));
        OwnerLog::write(f.db(), {.kind = kind, .till = till});
    };
    at("2026-12-12 08:00:00", 1, OwnerLog::Kind::OpenDrawer);
    at("2026-12-12 09:00:00", 1, OwnerLog::Kind::OpenDrawer);
    at("2026-12-12 09:30:00", 1, OwnerLog::Kind::DeleteLine);
    at("2026-12-12 09:30:00", 2, OwnerLog::Kind::OpenDrawer);
    at("2026-12-12 12:00:00", 1, OwnerLog::Kind::OpenDrawer);
    Clock::setFixed(Fixture::fixedNow());

    // A shift of till 1 from 08:30 to 10:00, both ends included.
    const QHash<QString, int> shift = OwnerLog::countByKind(f.db(), "2026-12-12 08:30:00", "2026-12-12 09:30:00", 1);
    QCOMPARE(shift.value(OwnerLog::Kind::OpenDrawer), 1);
    QCOMPARE(shift.value(OwnerLog::Kind::DeleteLine), 1);
    QCOMPARE(shift.size(), 2);
    // Every till over the whole day.
    const QHash<QString, int> day = OwnerLog::countByKind(f.db(), "2026-12-12 00:00:00", "2026-12-12 23:59:59");
    QCOMPARE(day.value(OwnerLog::Kind::OpenDrawer), 4);
    // The dashboard's figures of today are those.
    QCOMPARE(Dashboard::overview(DM1, QDate(2026, 12, 12), true).logCounts, day);
}

void TestOwnerLog::windowQueriesByDayKindAndOperator()
{
    Fixture f;
    auto at = [&](const QString &time, const QString &who, const QString &kind) {
        Clock::setFixed(QDateTime::fromString(time, "yyyy-MM-dd hh:mm:ss"));
        OwnerLog::write(f.db(), {.kind = kind, .what = who, .operatorName = who});
    };
    at("2026-12-10 23:59:59", "甲", OwnerLog::Kind::OpenDrawer);
    at("2026-12-11 08:00:00", "甲", OwnerLog::Kind::OpenDrawer);
    at("2026-12-11 23:59:59", "乙", OwnerLog::Kind::OpenDrawer);
    at("2026-12-11 12:00:00", "甲", OwnerLog::Kind::DeleteLine);
    at("2026-12-12 09:00:00", "乙", OwnerLog::Kind::FailedLogin);
    Clock::setFixed(Fixture::fixedNow());

    // Anyone but the administrator is turned away.
    Session::STyhm = QStringLiteral("收银员");
    QVERIFY(!TFczrz1::allowed());
    QCOMPARE(f.msgs.lastText(), QStringLiteral("只有系统管理员才能查看操作日志！"));
    Session::STyhm = Schema::Admin;
    QVERIFY(TFczrz1::allowed());

    TFczrz1 w;
    w.show();
    Dataset *ds = w.dataset();
    QCOMPARE(ds->recordCount(), 1); // today's
    QCOMPARE(ds->textAt(0, "lx"), OwnerLog::Kind::FailedLogin);

    // One whole day, every moment of it, by kind and operator; latest first.
    TFcxczrz1 q(&w);
    q.show();
    q.rangeBox()->setChecked(true);
    q.firstDate()->setDate(QDate(2026, 12, 11));
    q.lastDate()->setDate(QDate(2026, 12, 11));
    q.query();
    QCOMPARE(ds->recordCount(), 3);
    QCOMPARE(ds->textAt(0, "sj"), QStringLiteral("2026-12-11 23:59:59"));
    q.show();
    q.rangeBox()->setChecked(true);
    q.firstDate()->setDate(QDate(2026, 12, 11));
    q.lastDate()->setDate(QDate(2026, 12, 11));
    qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentText(OwnerLog::Kind::OpenDrawer);
    qobject_cast<QLineEdit *>(q.field("Edit1"))->setText("甲");
    q.query();
    QCOMPARE(ds->recordCount(), 1);
    QCOMPARE(ds->textAt(0, "sj"), QStringLiteral("2026-12-11 08:00:00"));
    QCOMPARE(w.panelText(1), QStringLiteral("1"));
    // Printed through the report engine: the rows shown, their count under the content.
    QString title, total;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFdyPreview1 *>(top); p && p->isVisible()) {
                title = p->report()->item("QRLdw")->text;
                total = p->report()->item("e1")->text;
                QTest::mouseClick(p->SB8, Qt::LeftButton);
                return;
            }
    });
    w.print();
    QVERIFY(title.endsWith(QStringLiteral("操作日志")));
    QCOMPARE(total, QStringLiteral("1"));

    // Years of log without a date range: the operator is asked before the rows load.
    History::setAskThreshold(3);
    q.show();
    f.msgs.answer(Msg::Answer::Cancel);
    q.query();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("共有5条记录，确定要全部显示么？"));
    QCOMPARE(ds->recordCount(), 1);
    History::setAskThreshold(0);
    // Nothing in the window changes a row: it has no command that could.
    QVERIFY(!w.button("SB66"));
}

KTEST_REGISTER(TestOwnerLog)
#include "tst_ownerlog.moc"
