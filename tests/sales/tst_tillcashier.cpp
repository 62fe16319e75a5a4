// The till as a cashier meets it: a key never drops scanned lines without a word, the last
// sale's money stays in view until the next scan, the salesperson stays after a recalled slip,
// a picker takes Enter on the row it shows highlighted, and repeated scans merge into one line
// when the shop asks for it; a scale label rings up its weighed goods and pinyin initials
// find goods.
#include "masterdata/employees.h"
#include "sales/checkout.h"
#include "shell/session.h"
#include "slipshop.h"
#include "testmain.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

class TestTillCashier : public QObject
{
    Q_OBJECT
private slots:
    void escAsksBeforeDroppingScannedLines();
    void lastSaleStaysUntilTheNextScan();
    void salespersonStaysAfterARecalledSlip();
    void pickerTakesEnterOnTheFirstRow();
    void repeatedScansMergeWhenTheShopAsks_data();
    void repeatedScansMergeWhenTheShopAsks();
    void scaleLabelsAndPinyinFindGoods();
    void wholesaleKeyForTheAdministrator();
};

void TestTillCashier::escAsksBeforeDroppingScannedLines()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    // The keys say what they do.
    QCOMPARE(w.SBF9->text(), QStringLiteral("F9 增加"));
    QCOMPARE(w.SBF12->text(), QStringLiteral("F12 改价格"));
    scan(w, "6901");
    scan(w, "6902");
    f.msgs.answer(Msg::Answer::Cancel);
    QTest::keyClick(w.txm, Qt::Key_Escape);
    QCOMPARE(f.msgs.texts(), QStringList{"当前单据有2条明细尚未结帐，确定要放弃么？"});
    QVERIFY(w.isVisible());
    QCOMPARE(f.count("xsglc", "bj='dz'"), 2);

    // A held slip reopened is not lost by leaving it: no question.
    w.jsr->setText("小王");
    const QString held = w.dh->text();
    w.hold();
    reopenHeld(w, held);
    f.msgs.clear();
    QTest::keyClick(w.txm, Qt::Key_Escape);
    QVERIFY(f.msgs.shown().isEmpty());
    QVERIFY(!w.isVisible());
    QCOMPARE(f.count("xsglc", "bj='yz'"), 2);
}

void TestTillCashier::lastSaleStaysUntilTheNextScan()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6902");
    w.showLastSale(QStringLiteral("上一单：应收 2.00　实收 10.00　找零 8.00（现金）"));
    QVERIFY(w.LastSale->isVisible());
    scan(w, "6902");
    QVERIFY(w.LastSale->isHidden());
    // Esc on the one line, confirmed, drops it.
    QTest::keyClick(w.txm, Qt::Key_Escape);
    QCOMPARE(f.count("xsglc"), 0);
}

void TestTillCashier::salespersonStaysAfterARecalledSlip()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6902");
    const QString held = w.dh->text();
    w.hold();
    reopenHeld(w, held);
    {
        TFzhaoling1 d(&w);
        d.payInFull();
        QVERIFY(d.confirm());
    }
    QCOMPARE(f.count("xsglz", "shbj='已审核'"), 1);
    // The next sale needs no salesperson typed again.
    QCOMPARE(w.jsr->text(), QStringLiteral("小王"));
}

void TestTillCashier::pickerTakesEnterOnTheFirstRow()
{
    Fixture f;
    f.exec("INSERT INTO yg (xm,bm) VALUES ('小王','前台'),('小李','仓库')");
    QString chosen;
    TFyg2 p(QStringLiteral("tjxs"), [&](const QString &name) { chosen = name; });
    p.show();
    p.defaultQuery();
    QCOMPARE(p.grid()->currentIndex().row(), 0);
    QTest::keyClick(p.Edit1, Qt::Key_Return);
    QTest::keyClick(p.Edit2, Qt::Key_Return);
    QCOMPARE(chosen, QStringLiteral("小王"));
}

KTEST_REGISTER(TestTillCashier)
#include "tst_tillcashier.moc"

void TestTillCashier::repeatedScansMergeWhenTheShopAsks_data()
{
    QTest::addColumn<QString>("hbsp");
    QTest::addColumn<QString>("lines"); // txm:sl:je:bcjf in ring order
    // 张三 (金卡, 0.85): 可乐 12.50 at 10.62 earning 0.1 a yuan; the quantity-3 line earns
    // on its amount as a line changed to 3 with F11 does.
    QTest::newRow("off") << "" << "6901:1:10.62:1.06 6901:1:10.62:1.06 6901:1:10.62:1.06 6902:1:2:2 6901:1:10.62:1.06";
    QTest::newRow("no") << "否" << "6901:1:10.62:1.06 6901:1:10.62:1.06 6901:1:10.62:1.06 6902:1:2:2 6901:1:10.62:1.06";
    QTest::newRow("on") << "是" << "6901:3:31.86:3.19 6902:1:2:2 6901:1:10.62:1.06";
}

void TestTillCashier::repeatedScansMergeWhenTheShopAsks()
{
    QFETCH(QString, hbsp);
    QFETCH(QString, lines);
    Fixture f;
    shop(f);
    f.db().exec("UPDATE danwei SET hbsp=:v", {{"v", hbsp.isEmpty() ? QVariant() : QVariant(hbsp)}});
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    TFtjxsd1 w;
    w.show();
    w.hybm->setText("8001");
    for (const char *code : {"6901", "6901", "6901", "6902", "6901"})
        scan(w, code);
    QCOMPARE(f.joined("SELECT txm, sl, je, bcjf FROM xsglc ORDER BY id", ":", " "), lines);
    QCOMPARE(w.E1->text(), QStringLiteral("5"));
    QCOMPARE(w.E2->text(), QStringLiteral("44.48"));
}

void TestTillCashier::scaleLabelsAndPinyinFindGoods()
{
    Fixture f;
    shop(f);
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,jfjs,ztbj,czbj,cmdm,pym) VALUES "
           "('水果','P00012','苹果','千克',10,50,6,0,'不打折','是','12','PG'),"
           "('水果','P00013','香蕉','千克',4,50,2,0,'不打折','否','00013','XJ')");
    f.exec("UPDATE danwei SET cmqz='21-29', cmgs='FFIIIIIPPPPPC', cmdw='分'");
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    TFtjxsd1 w;
    w.show();
    // 12.50 of apples at 10.00 a kilogram: 1.25 kg, the label's amount exactly.
    scan(w, "2100012012508");
    QCOMPARE(f.joined("SELECT txm, sl, jg, je, cbje FROM xsglc", " "), QStringLiteral("P00012 1.25 10 12.5 7.5"));
    QVERIFY(f.msgs.shown().isEmpty());
    // A mistyped label, and one of goods not sold by weight, add nothing and say why.
    scan(w, "2100012012509");
    scan(w, "2100013004007");
    QCOMPARE(f.msgs.texts(), (QStringList{"条码校验错误！", "没有条码秤编号为00013的称重商品！"}));
    QCOMPARE(f.count("xsglc"), 1);
    // Initials as typed find the goods; a code of digits is still a code.
    scan(w, "xj");
    QCOMPARE(f.joined("SELECT txm, sl FROM xsglc ORDER BY id", " ", ";"), QStringLiteral("P00012 1.25;P00013 1"));
    QCOMPARE(w.E2->text(), QStringLiteral("16.5"));
}

void TestTillCashier::wholesaleKeyForTheAdministrator()
{
    Fixture f;
    shop(f);
    f.exec("UPDATE sp SET pfj=10 WHERE txm='6901'");
    Session::STyhm = QStringLiteral("收银员");
    {
        TFtjxsd1 w;
        w.show();
        scan(w, "6901");
        QTest::keyClick(w.txm, Qt::Key_F3);
        QCOMPARE(f.msgs.lastText(), QStringLiteral("只有系统管理员可以按批发价销售！"));
        QVERIFY(!w.wholesale());
        QCOMPARE(f.joined("SELECT jg FROM xsglc"), QStringLiteral("12.5"));
        QTest::keyClick(w.txm, Qt::Key_Escape);
    }
    Session::STyhm = QStringLiteral("系统管理员");
    TFtjxsd1 w;
    w.show();
    scan(w, "6901");
    scan(w, "6902"); // no wholesale price: the retail price stands
    QTest::keyClick(w.txm, Qt::Key_F3);
    QVERIFY(w.wholesale());
    QCOMPARE(w.SBF3->text(), QStringLiteral("批发中-F3"));
    QCOMPARE(f.joined("SELECT txm, jg FROM xsglc ORDER BY id", ":", " "), QStringLiteral("6901:10 6902:2"));
    scan(w, "6901");
    QCOMPARE(f.joined("SELECT jg FROM xsglc ORDER BY id"), QStringLiteral("10,2,10"));
    // Back at the member level's price.
    QTest::keyClick(w.txm, Qt::Key_F3);
    QCOMPARE(f.joined("SELECT jg FROM xsglc ORDER BY id"), QStringLiteral("12.5,2,12.5"));
    QTest::keyClick(w.txm, Qt::Key_F3);
    // A new slip starts at the level's price.
    f.msgs.answer(Msg::Answer::Ok);
    QTest::keyClick(w.txm, Qt::Key_F6);
    QVERIFY(!w.wholesale());
    QCOMPARE(w.SBF3->text(), QStringLiteral("批发-F3"));
}
