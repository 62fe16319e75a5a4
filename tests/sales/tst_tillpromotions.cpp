// Promotions at the till: a basket rung up under 特价, 买二送一 and 满减 for members, each line
// naming its promotion and the slip its saving; the posted details keep the promotion; the
// receipt prints why; a held slip keeps the prices it was held at; a typed price stays.
#include "masterdata/promotions.h"
#include "sales/checkout.h"
#include "sales/receipts.h"
#include "shell/numberedit.h"
#include "shop/promotions.h"
#include "shop/slipaudit.h"
#include "slipshop.h"
#include "store/datamodule.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTableWidget>

using namespace Promotions;

namespace {

void promotions(Connection &c)
{
    Promotion cola;
    cola.name = QStringLiteral("可乐特价");
    cola.kind = Special;
    cola.mode = QStringLiteral("价格");
    cola.a = Money(10);
    cola.goods = {QStringLiteral("6901")};
    cola.from = QDate(2026, 12, 7);
    cola.to = QDate(2026, 12, 13);
    save(c, cola);
    Promotion chips;
    chips.name = QStringLiteral("薯片买二送一");
    chips.kind = BuyGet;
    chips.a = Money(2);
    chips.b = Money(1);
    chips.goods = {QStringLiteral("6903")};
    save(c, chips);
    Promotion off;
    off.name = QStringLiteral("会员满15减5");
    off.kind = SpendSave;
    off.mode = QStringLiteral("满");
    off.a = Money(15);
    off.b = Money(5);
    off.levels = Members;
    save(c, off);
}

QString lines(Fixture &f, const QString &where = QStringLiteral("1=1"))
{
    return f.joined(QStringLiteral("SELECT txm, jg, je, cxmc FROM xsglc WHERE %1 ORDER BY id").arg(where), ",", "\n");
}

} // namespace

class TestTillPromotions : public QObject
{
    Q_OBJECT
private slots:
    void basketAtTheTill();
    void heldSlipKeepsItsPrices();
    void promotionWindowAndSimulator();
    void levelSellsAtItsPrice();
};

void TestTillPromotions::basketAtTheTill()
{
    Fixture f;
    shop(f);
    promotions(f.db());
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6901");
    for (int i = 0; i < 3; ++i)
        scan(w, "6903");
    // The walk-in customer: the cola at its special price, the cheapest of three chips free.
    QCOMPARE(lines(f), QStringLiteral("6901,10,10,可乐特价\n"
                                      "6903,5.5,5.5,\n"
                                      "6903,5.5,5.5,\n"
                                      "6903,0,0,薯片买二送一"));
    QCOMPARE(w.E2->text(), QStringLiteral("21"));
    QCOMPARE(w.Saved->text(), QStringLiteral("本单共优惠8.00元"));

    // A member: his discount first, then the promotions; 满15减5 off the total while scanning,
    // shared over the lines in proportion when the slip is held or paid.
    w.hybm->setText("8001");
    QCOMPARE(lines(f), QStringLiteral("6901,10,10,可乐特价\n"
                                      "6903,4.68,4.68,\n"
                                      "6903,4.68,4.68,\n"
                                      "6903,0,0,薯片买二送一"));
    QCOMPARE(w.E2->text(), QStringLiteral("14.36"));
    QCOMPARE(w.Saved->text(), QStringLiteral("本单共优惠10.30元"));
    w.priceForSaving();
    // 10 + 4.68 + 4.68 (the member's 4.675) = 19.36, less 5 in proportion: 2.58, 1.21, 1.21.
    QCOMPARE(lines(f), QStringLiteral("6901,7.42,7.42,可乐特价\n"
                                      "6903,3.47,3.47,会员满15减5\n"
                                      "6903,3.47,3.47,会员满15减5\n"
                                      "6903,0,0,薯片买二送一"));
    QCOMPARE(w.E2->text(), QStringLiteral("14.36"));
    QCOMPARE(w.bcjf->text(), QStringLiteral("0.74")); // points follow what is paid

    // A typed price is the operator's and leaves the promotions.
    DM1->AQxsc1->first();
    changeSlipLine(DM1->AQxsc1, Money(9), Money(1), Money(9), false);
    w.recomputeTotals();
    QCOMPARE(f.joined("SELECT jg, cxmc, sgj FROM xsglc WHERE txm='6901'"), QStringLiteral("9,,是"));

    // The receipt says why, and the posted details keep the promotion.
    ReceiptData sale;
    sale.dh = w.dh->text();
    sale.lines = DM1->AQxsc1;
    sale.dj = QStringLiteral("金卡");
    const QString text = QStringDecoder("GB18030").decode(Receipts::textReceipt(sale, Fixture::fixedNow()));
    QVERIFY2(text.contains(QStringLiteral("  促销：薯片买二送一")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("本单共优惠")), qPrintable(text));
    TFdyReceipt *form = ReceiptForms::receipt1();
    form->apply(sale, ShopPrint{}, Fixture::fixedNow());
    QVERIFY2(form->QRLsm->text.contains(QStringLiteral("本单共优惠")), qPrintable(form->QRLsm->text));
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    d.zhifu->setText("100");
    QVERIFY(d.confirm());
    QCOMPARE(f.joined("SELECT txm, je, cxmc FROM xsfx ORDER BY id", ",", "\n"),
             f.joined("SELECT txm, je, cxmc FROM xsglc WHERE bj='yz' ORDER BY id", ",", "\n"));
    QCOMPARE(f.count("xsfx", "cxid=(SELECT id FROM cx WHERE mc='薯片买二送一')"), 1);
    // 反审: the slip is held again with the prices and promotions it was paid at.
    const QString paid = lines(f);
    QCOMPARE(SlipAudit::cancelAudit(DM1, f.scalar("SELECT id FROM xsglz").toLongLong()), SlipAudit::CancelResult::Done);
    QCOMPARE(f.count("xsfx"), 0);
    QCOMPARE(lines(f), paid);
}

void TestTillPromotions::heldSlipKeepsItsPrices()
{
    Fixture f;
    shop(f);
    promotions(f.db());
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6901");
    const QString number = w.dh->text();
    w.hold();
    QCOMPARE(lines(f), QStringLiteral("6901,10,10,可乐特价"));
    // The special ends; the slip reopened keeps the price it was held at, a new scan does not
    // get it.
    f.exec("UPDATE cx SET ztbj='停用' WHERE mc='可乐特价'");
    invalidate();
    reopenHeld(w, number);
    scan(w, "6901");
    QCOMPARE(lines(f), QStringLiteral("6901,10,10,可乐特价\n6901,12.5,12.5,"));
    w.hybm->setText("8001");
    QCOMPARE(lines(f, "bj='yz'"), QStringLiteral("6901,10,10,可乐特价"));

    // Two bags of chips held; the customer comes back with a third: it is the free one, and
    // the two held keep their price.
    TFtjxsd1 w2;
    w2.show();
    w2.jsr->setText("小王");
    scan(w2, "6903");
    scan(w2, "6903");
    const QString chips = w2.dh->text();
    w2.hold();
    reopenHeld(w2, chips);
    scan(w2, "6903");
    QCOMPARE(lines(f, QStringLiteral("dh='%1'").arg(chips)),
             QStringLiteral("6903,5.5,5.5,\n6903,5.5,5.5,\n6903,0,0,薯片买二送一"));
    QCOMPARE(w2.E2->text(), QStringLiteral("11"));
}

void TestTillPromotions::promotionWindowAndSimulator()
{
    Fixture f;
    shop(f);
    promotions(f.db());
    TFcuxiao1 list;
    list.show();
    QCOMPARE(list.dataset()->recordCount(), 3);
    {
        // A new one: 数量阶梯 on the water, refused until its tiers read.
        TFtjcuxiao1 d(list.dataset(), EntryMode::Add, &list);
        auto line = [&d](const char *name) { return d.findChild<QLineEdit *>(QLatin1String(name)); };
        line("Edit1")->setText("矿泉水阶梯");
        d.findChild<QComboBox *>("ComboBox1")->setCurrentText(Tiered);
        line("Edit8")->setText("6902");
        line("Edit10")->setText("1:2, 三:1.5");
        QVERIFY(!d.save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("数量阶梯应写作“1:3.00, 3:2.50”！"));
        line("Edit10")->setText("1:2，3:1.5");
        line("Edit3")->setText("25:00");
        QVERIFY(!d.save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("时间应写作 时:分，如 08:00！"));
        line("Edit3")->clear();
        QVERIFY(d.save());
    }
    QCOMPARE(f.joined("SELECT mc, lx, qsrq, jzrq, ztbj FROM cx WHERE mc='矿泉水阶梯'"),
             QStringLiteral("矿泉水阶梯,数量阶梯,2026-12-12,2026-12-18,启用"));
    QCOMPARE(f.joined("SELECT mxlx, txm, sl, jg FROM cxmx WHERE cxid=(SELECT id FROM cx WHERE mc='矿泉水阶梯') "
                      "ORDER BY id",
                      ",", ";"),
             QStringLiteral("商品,6902,0,0;阶梯,,1,2;阶梯,,3,1.5"));
    list.defaultQuery();
    QCOMPARE(list.dataset()->fieldByName("mc").asString(), QStringLiteral("矿泉水阶梯")); // newest first

    // The basket as a walk-in customer would pay it, each line with its reason.
    TFcuxiao2 sim(&list);
    sim.Memo1->setPlainText("6901 1\n6902 3\n6903 3\nnosuch 1");
    sim.ComboBox1->setCurrentText("无卡顾客");
    sim.calculate();
    QStringList rows;
    for (int r = 0; r < sim.Grid1->rowCount(); ++r)
        rows << sim.Grid1->item(r, 6)->text() + "/" + sim.Grid1->item(r, 8)->text();
    QCOMPARE(rows, QStringList({"10.00/可乐特价", "4.50/矿泉水阶梯", "11.00/薯片买二送一", "/没有此商品"}));
    QCOMPARE(sim.Label1->text(), QStringLiteral("合计金额：25.50　本单共优惠9.50元"));
}

void TestTillPromotions::levelSellsAtItsPrice()
{
    Fixture f;
    shop(f);
    f.exec("INSERT INTO dj (dj,zk,jgfs) VALUES ('金卡',0.85,'会员价'),('批发',1,'批发价')");
    f.exec("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj) VALUES ('8003','王五','批发',1,0,0,'可用')");
    f.exec("UPDATE sp SET hyj=11, pfj=9 WHERE txm='6901'");
    TFtjxsd1 w;
    w.show();
    scan(w, "6901");
    scan(w, "6902"); // no member or wholesale price: retail at every level
    auto prices = [&f] { return f.joined("SELECT yjg, jg FROM xsglc ORDER BY id", ",", ";"); };
    QCOMPARE(prices(), QStringLiteral("12.5,12.5;2,2"));
    w.hybm->setText("8001"); // the member price, then the level's discount
    QCOMPARE(prices(), QStringLiteral("11,9.35;2,2"));
    w.hybm->setText("8003");
    QCOMPARE(prices(), QStringLiteral("9,9;2,2"));
    scan(w, "6901");
    QCOMPARE(prices(), QStringLiteral("9,9;2,2;9,9"));
    w.hybm->setText("0");
    QCOMPARE(prices(), QStringLiteral("12.5,12.5;2,2;12.5,12.5"));
}

KTEST_REGISTER(TestTillPromotions)
#include "tst_tillpromotions.moc"
