// How customers pay: methods and split payments at checkout, what each method keeps, the
// receipts, "反审", the daily closing and the upgrade of slips from before.
#include "fixture.h"
#include "reports/report.h"
#include "sales/dailyclosing.h"
#include "sales/till.h"
#include "sales/checkout.h"
#include "shop/payments.h"
#include "sales/receiptforms.h"
#include "sales/receipts.h"
#include "shop/salesslip.h"
#include "shop/shifts.h"
#include "shop/slipaudit.h"
#include "shell/numberedit.h"
#include "slipshop.h"
#include "store/schema.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

QString money(Fixture &f, const QString &sql)
{
    return Money::fromVariant(f.scalar(sql)).toPlain();
}

// A slip saved straight through the rule, with no lines: enough for the money figures.
void sell(const QDate &day, const QString &total, const Payments::Tender &tender)
{
    SlipHeader h;
    h.rq = day;
    h.jsr = QStringLiteral("小王");
    h.hybm = QStringLiteral("0");
    h.hymc = Schema::WalkIn;
    h.hjje = Money::parse(total);
    // One line of that amount: a slip posts only a header its lines add up to.
    h.hjsl = Money(1);
    SalesSlip::firstFreeNumber(DM1, day, &h.dh);
    DM1->ADOC1->exec(QStringLiteral("INSERT INTO xsglc (dh,bj,txm,ppgg,dw,sl,jg,je) "
                                    "VALUES (:dh,'dz','6901','可乐','瓶',1,:je,:je)"),
                     {{QStringLiteral("dh"), h.dh}, {QStringLiteral("je"), QVariant::fromValue(h.hjje)}});
    h.lineIds = {DM1->ADOC1->lastInsertId()};
    SalesSlip::checkout(DM1, h, h.hjje.roundedHalfAway(1), tender, QStringLiteral("系统管理员"), day);
}

Payments::Tender split(const QString &amounts)
{
    Payments::Tender t;
    const QStringList parts = amounts.split(QLatin1Char(','));
    for (int m = 0; m < parts.size(); ++m)
        t.amount[m] = Money::parse(parts.at(m));
    return t;
}

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT
private slots:
    void checkoutByMethod_data();
    void checkoutByMethod();
    void functionKeysChooseTheMethod();
    void checkoutByKeys_data();
    void checkoutByKeys();
    void receiptsListTheMethodsAndTheDrawerWantsCash();
    void cancelAuditRemovesThePayment();
    void dailyClosing();
    void upgradeKeepsSlipsAsCash();
};

void TestPayments::checkoutByMethod_data()
{
    QTest::addColumn<int>("quantity"); // of 可乐 at 12.5, the walk-in customer
    QTest::addColumn<int>("method");   // Payments::Method, or MethodCount for the split
    QTest::addColumn<QString>("paid"); // the paid field, or the split amounts
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("zffs");
    QTest::addColumn<QString>("kept"); // zfxj,zfwx,zfzfb,zfyhk,zfqt
    QTest::addColumn<QString>("receivable");
    const int split = Payments::MethodCount;
    QTest::newRow("cash with change") << 1 << 0 << "20"
                                      << ""
                                      << "现金"
                                      << "12.5,0,0,0,0"
                                      << "";
    QTest::newRow("WeChat exact") << 1 << 1 << ""
                                  << ""
                                  << "微信"
                                  << "0,12.5,0,0,0"
                                  << "";
    QTest::newRow("card short, on credit") << 1 << 3 << "10"
                                           << ""
                                           << "银行卡"
                                           << "0,0,0,10,0"
                                           << "2.5";
    QTest::newRow("split cash + Alipay") << 1 << split << "10,0,2.5"
                                         << ""
                                         << "组合支付"
                                         << "10,0,2.5,0,0"
                                         << "";
    QTest::newRow("split, change from cash") << 1 << split << "20,0,2.5"
                                             << ""
                                             << "组合支付"
                                             << "10,0,2.5,0,0"
                                             << "";
    QTest::newRow("refund paid back in cash") << -1 << 0 << "-12.5"
                                              << ""
                                              << "现金"
                                              << "-12.5,0,0,0,0"
                                              << "";
    QTest::newRow("WeChat beyond due") << 1 << 1 << "20"
                                       << "非现金支付不可超过应收金额，只有现金可以找零！"
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("split, others beyond due") << 1 << split << "0,10,5"
                                              << "非现金支付不可超过应收金额，只有现金可以找零！"
                                              << ""
                                              << ""
                                              << "";
    QTest::newRow("split, a part against the due") << 1 << split << "20,-5"
                                                   << "各项支付的正负方向必须跟应收金额一致！"
                                                   << ""
                                                   << ""
                                                   << "";
}

void TestPayments::checkoutByMethod()
{
    QFETCH(int, quantity);
    QFETCH(int, method);
    QFETCH(QString, paid);
    QFETCH(QString, refused);
    QFETCH(QString, zffs);
    QFETCH(QString, kept);
    QFETCH(QString, receivable);
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6901");
    if (quantity != 1) {
        DM1->AQxsc1->edit();
        DM1->AQxsc1->fieldByName("sl").setAsString(QString::number(quantity));
        DM1->AQxsc1->fieldByName("je").setAsMoney(Money::parse("12.5") * Money(quantity));
        DM1->AQxsc1->post();
        w.recomputeTotals();
    }
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    d.chooseMethod(method);
    if (method == Payments::MethodCount) {
        const QStringList parts = paid.split(',');
        for (int m = 0; m < parts.size(); ++m)
            d.zf.at(m)->setText(parts.at(m));
    } else if (!paid.isEmpty()) {
        d.zhifu->setText(paid);
    }
    f.msgs.answer(Msg::Answer::No); // a short payment stays owed
    const bool posted = d.confirm();
    if (!refused.isEmpty()) {
        QVERIFY(!posted);
        QCOMPARE(f.msgs.last().text, refused);
        QCOMPARE(f.count("xsglz"), 0);
        return;
    }
    QVERIFY(posted);
    QCOMPARE(f.scalar("SELECT zffs FROM xsglz").toString(), zffs);
    QStringList got;
    for (int m = 0; m < Payments::MethodCount; ++m)
        got << money(f, "SELECT " + Payments::column(m) + " FROM xsglz");
    QCOMPARE(got.join(','), kept);
    QCOMPARE(money(f, "SELECT sum(qk) FROM ysfx"), receivable.isEmpty() ? QString("0") : receivable);
}

void TestPayments::functionKeysChooseTheMethod()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    scan(w, "6901");
    TFzhaoling1 d(&w);
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // F2: WeChat, paid exactly; the change reads 0.
    QTest::keyClick(d.zhifu, Qt::Key_F2);
    QCOMPARE(d.method(), int(Payments::WeChat));
    QCOMPARE(d.zhifu->text(), QStringLiteral("12.5"));
    QCOMPARE(d.zhaoling->text(), QStringLiteral("0"));
    // F6: the split; the paid field shows the sum and is not typed in.
    QTest::keyClick(d.zhifu, Qt::Key_F6);
    QVERIFY(d.zhpanel->isVisible());
    QVERIFY(d.zhifu->isReadOnly());
    QTest::keyClicks(d.zf.at(0), "10");
    QTest::keyClick(d.zf.at(0), Qt::Key_Return); // on to the next amount
    QCOMPARE(QApplication::focusWidget(), d.zf.at(1));
    d.zf.at(2)->setText("2.5");
    QCOMPARE(d.zhifu->text(), QStringLiteral("12.5"));
    // "付清" in a split: cash makes up what the other methods leave.
    d.zf.at(0)->setText("0");
    d.BitBtn1->click();
    QCOMPARE(d.zf.at(0)->text(), QStringLiteral("10"));
    QCOMPARE(d.zhifu->text(), QStringLiteral("12.5"));
    // F1: back to cash alone.
    QTest::keyClick(d.zf.at(1), Qt::Key_F1);
    QCOMPARE(d.method(), int(Payments::Cash));
    QVERIFY(!d.zhpanel->isVisible());
    QVERIFY(!d.zhifu->isReadOnly());
}

void TestPayments::checkoutByKeys_data()
{
    QTest::addColumn<int>("quantity");     // of 可乐, the walk-in customer
    QTest::addColumn<QString>("price");    // the line's price
    QTest::addColumn<QString>("keys");     // F-keys, "Enter", or "=text" typed where the focus is
    QTest::addColumn<QString>("sheru");    // the rounding shown beside the amount due
    QTest::addColumn<QString>("question"); // the end of the question asked, answered No
    QTest::addColumn<QString>("receipt");  // lines of the text receipt printed
    QTest::addColumn<QString>("lastSale"); // the till's line once the slip is saved
    QTest::newRow("WeChat fills the due, Enter confirms")
        << 1 << "12.5"
        << "F2,Enter"
        << ""
        << ""
        << "应付：人民币12.50\r\n付款：人民币12.50\r\n  微信：12.50\r\n找零：人民币0.00\r\n"
        << "上一单：应收 12.50　实收 12.50　找零 0.00（微信）";
    QTest::newRow("F8 pays in full, F9 confirms") << 1 << "12.5"
                                                  << "F8,F9"
                                                  << ""
                                                  << ""
                                                  << "付款：人民币12.50\r\n找零：人民币0.00\r\n"
                                                  << "上一单：应收 12.50　实收 12.50　找零 0.00（现金）";
    QTest::newRow("return prefilled, Enter refunds without a question")
        << -1 << "12.5"
        << "Enter"
        << ""
        << ""
        << "退货\r\n退款：人民币12.50\r\n实退：人民币12.50\r\n找零：人民币0.00\r\n"
        << "上一单：退款 12.50（现金）";
    QTest::newRow("return paid back short") << -1 << "12.5"
                                            << "=-10,Enter"
                                            << ""
                                            << "［否］：计入本店欠款"
                                            << "退货\r\n退款：人民币12.50\r\n实退：人民币10.00\r\n店欠：人民币2.50\r\n"
                                            << "上一单：应退 12.50　实退 10.00　店欠 2.50（现金）";
    QTest::newRow("paid short names the debt") << 1 << "12.5"
                                               << "=3.5,Enter"
                                               << ""
                                               << "［否］：计入顾客欠款\n\n本单欠款 9.00 元，记入顾客欠款。"
                                               << "应付：人民币12.50\r\n付款：人民币3.50\r\n欠款：人民币9.00\r\n"
                                               << "上一单：应收 12.50　实收 3.50　欠款 9.00（现金）";
    QTest::newRow("rounded up") << 1 << "61.47"
                                << "=100,Enter"
                                << "舍入 +0.03"
                                << ""
                                << "舍入 +0.03\r\n应付：人民币61.50\r\n付款：人民币100.00\r\n找零：人民币38.50\r\n"
                                << "上一单：应收 61.50　实收 100.00　找零 38.50（现金）";
    QTest::newRow("rounded down") << 1 << "61.44"
                                  << "F8,Enter"
                                  << "抹零 -0.04"
                                  << ""
                                  << "抹零 -0.04\r\n应付：人民币61.40\r\n"
                                  << "上一单：应收 61.40　实收 61.40　找零 0.00（现金）";
    // A split takes one Enter per amount: on while short, confirmed once covered.
    QTest::newRow("split of two amounts, two Enters") << 1 << "12.5"
                                                      << "F6,=10,Enter,=2.5,Enter"
                                                      << ""
                                                      << ""
                                                      << "  现金：10.00\r\n  微信：2.50\r\n找零：人民币0.00\r\n"
                                                      << "上一单：应收 12.50　实收 12.50　找零 0.00（组合支付）";
    QTest::newRow("split covered by the first amount, one Enter")
        << 1 << "12.5"
        << "F6,=20,Enter"
        << ""
        << ""
        << "付款：人民币20.00\r\n找零：人民币7.50\r\n"
        << "上一单：应收 12.50　实收 20.00　找零 7.50（现金）";
}

void TestPayments::checkoutByKeys()
{
    QFETCH(int, quantity);
    QFETCH(QString, price);
    QFETCH(QString, keys);
    QFETCH(QString, sheru);
    QFETCH(QString, question);
    QFETCH(QString, receipt);
    QFETCH(QString, lastSale);
    Fixture f;
    shop(f);
    f.exec("UPDATE sp SET xj=" + price + " WHERE txm='6901'");
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6901");
    if (quantity != 1) {
        DM1->AQxsc1->edit();
        DM1->AQxsc1->fieldByName("sl").setAsString(QString::number(quantity));
        DM1->AQxsc1->fieldByName("je").setAsMoney(Money::parse(price) * Money(quantity));
        DM1->AQxsc1->post();
        w.recomputeTotals();
    }
    QList<ReceiptData> printed;
    TFzhaoling1::setPrinter([&](const ReceiptData &r) { printed << r; });
    TFzhaoling1 d(&w);
    QCOMPARE(d.BitBtn1->text(), QStringLiteral("F8 付清"));
    QCOMPARE(d.BitBtn2->text(), QStringLiteral("F9 确定收款"));
    QCOMPARE(d.sheru->text(), sheru);
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    f.msgs.answer(Msg::Answer::No);
    int enters = 0;
    for (const QString &k : keys.split(',')) {
        QWidget *at = QApplication::focusWidget();
        QVERIFY(at);
        if (k.startsWith('=')) {
            static_cast<QLineEdit *>(at)->selectAll();
            QTest::keyClicks(at, k.mid(1));
        } else if (k == "Enter") {
            QVERIFY2(d.isVisible(), "confirmed before the last Enter");
            QTest::keyClick(at, Qt::Key_Return);
            ++enters;
        } else {
            QTest::keyClick(at, Qt::Key(Qt::Key_F1 + k.mid(1).toInt() - 1));
        }
    }
    TFzhaoling1::setPrinter([](const ReceiptData &r) { Receipts::printAtCheckout(r); });
    QVERIFY(!d.isVisible());
    QCOMPARE(f.count("xsglz"), 1);
    if (question.isEmpty())
        QVERIFY2(f.msgs.shown().isEmpty(), qPrintable(f.msgs.texts().join('|')));
    else
        QVERIFY2(f.msgs.last().text.endsWith(question), qPrintable(f.msgs.last().text));
    QCOMPARE(printed.size(), 1);
    const QByteArray bytes = Receipts::textReceipt(printed.first(), ShopPrint(), Fixture::fixedNow());
    QVERIFY2(bytes.contains(Receipts::toGbk(receipt)), qPrintable(receipt));
    QCOMPARE(w.LastSale->text(), lastSale);
    QVERIFY(w.LastSale->isVisibleTo(&w));
}

void TestPayments::receiptsListTheMethodsAndTheDrawerWantsCash()
{
    Fixture f;
    ReceiptData sale;
    sale.dh = "XS202612120001";
    sale.dj = Schema::WalkIn;
    sale.due = Money::parse("12.5");
    sale.paid = sale.due;
    ShopPrint shop;
    // Cash alone prints as before: no method lines.
    QVERIFY(Receipts::textReceipt(sale, shop, Fixture::fixedNow())
                .contains(Receipts::toGbk("付款：人民币12.50\r\n找零：人民币0.00\r\n")));
    ReceiptPrinter::Settings printer;
    printer.escpos = true;
    printer.drawer = true;
    QVERIFY(Receipts::layoutFor(printer, sale).drawer);

    sale.payments = {{"微信", Money::parse("12.5")}};
    QVERIFY(!Receipts::layoutFor(printer, sale).drawer); // no cash changed hands
    const QByteArray wx = Receipts::textReceipt(sale, shop, Fixture::fixedNow());
    QVERIFY(wx.contains(Receipts::toGbk("  微信：12.50\r\n")));

    sale.payments = {{"现金", Money::parse("10")}, {"支付宝", Money::parse("2.5")}};
    QVERIFY(Receipts::layoutFor(printer, sale).drawer);
    const QByteArray both = Receipts::textReceipt(sale, shop, Fixture::fixedNow());
    QVERIFY(both.contains(Receipts::toGbk("付款：人民币12.50\r\n  现金：10.00\r\n  支付宝：2.50\r\n找零：")));
    // The forms show the methods on a row of their own; cash alone leaves it out.
    TFdyxsd2 *form = ReceiptForms::receipt1();
    form->apply(sale, shop, Fixture::fixedNow());
    QVERIFY(form->QRLzf->visible);
    QCOMPARE(form->QRLzf->text, QStringLiteral("现金 10.00　支付宝 2.50"));
    TFdyxsd1 *slip = ReceiptForms::slip();
    slip->apply(sale, shop);
    QVERIFY(slip->QRLzf->visible);
    sale.payments.clear();
    form->apply(sale, shop, Fixture::fixedNow());
    slip->apply(sale, shop);
    QVERIFY(!form->QRLzf->visible && !form->QRLzfbt->visible);
    QVERIFY(!slip->QRLzf->visible);
}

void TestPayments::cancelAuditRemovesThePayment()
{
    Fixture f;
    sell(QDate(2026, 12, 12), "12.5", Payments::Tender::single(Payments::WeChat, Money::parse("12.5")));
    QCOMPARE(f.scalar("SELECT zffs FROM xsglz").toString(), QStringLiteral("微信"));
    QCOMPARE(int(SlipAudit::cancelAudit(DM1, f.scalar("SELECT id FROM xsglz").toLongLong())),
             int(SlipAudit::CancelResult::Done));
    QVERIFY(f.scalar("SELECT zffs FROM xsglz").isNull());
    QCOMPARE(money(f, "SELECT zfwx+zfxj FROM xsglz"), QStringLiteral("0"));
    QCOMPARE(Payments::takings(DM1, QString(), {}).total(), Money());
}

void TestPayments::dailyClosing()
{
    Fixture f;
    const QDate day(2026, 12, 12);
    sell(day, "12.36", Payments::Tender::cash(Money(20)));                  // keeps 12.4 in cash
    sell(day, "30", Payments::Tender::single(Payments::WeChat, Money(30))); // WeChat
    sell(day, "15", split("5,0,5"));                                        // 5 owed
    sell(day, "-8", Payments::Tender::cash(Money(-8)));                     // a return
    sell(day.addDays(-1), "99", Payments::Tender::cash(Money(99)));         // another day
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hjje) VALUES ('未审核','XS202612120099','2026-12-12',50)"); // held

    const Payments::DailyClosing d = Payments::dailyClosing(DM1, day);
    QCOMPARE(d.slips, 3);
    QCOMPARE(d.sales.toPlain(), QStringLiteral("57.36"));
    QCOMPARE(d.returns, 1);
    QCOMPARE(d.refunds.toPlain(), QStringLiteral("-8"));
    QCOMPARE(d.takings.amount[Payments::Cash].toPlain(), QStringLiteral("9.4"));
    QCOMPARE(d.takings.amount[Payments::WeChat].toPlain(), QStringLiteral("30"));
    QCOMPARE(d.takings.amount[Payments::Alipay].toPlain(), QStringLiteral("5"));
    QCOMPARE(d.takings.total().toPlain(), QStringLiteral("44.4"));
    QCOMPARE(d.cashExpected.toPlain(), QStringLiteral("9.4"));
    QCOMPARE(d.receivables, 1);
    QCOMPARE(d.receivableAmount.toPlain(), QStringLiteral("5"));

    // The window shows the same day and prints it.
    TFrijie1 w;
    w.show();
    w.DateTimePicker1->setDate(day);
    w.showDay();
    QCOMPARE(w.dataset()->recordCount(), 4);
    QVERIFY(w.Label1->text().contains(QStringLiteral("钱箱应有现金：9.4")));
    QVERIFY(w.Label1->text().contains(QStringLiteral("当日应收欠款：1 笔，金额 5")));
    // The sales opened the administrator's shift without a float: listed, no figures until counted.
    QCOMPARE(w.DBGrid2->rowCount(), 1);
    QCOMPARE(w.DBGrid2->item(0, 0)->text(), QStringLiteral("系统管理员"));
    QCOMPARE(w.DBGrid2->item(0, 4)->text(), QString());
    QCOMPARE(w.DBGrid2->item(0, 7)->text(), QStringLiteral("未清点"));
    const qint64 shift = Shifts::current(DM1, QStringLiteral("系统管理员"), DM1->till())->id;
    Shifts::Count counted;
    counted.pieces[0] = 1;                          // 100 in the drawer
    counted.nonCash[Payments::WeChat] = Money(30);  // and the terminals as expected
    counted.nonCash[Payments::Alipay] = Money(5);
    QCOMPARE(Shifts::saveCount(DM1, shift, counted), QString());
    QCOMPARE(Shifts::close(DM1, shift, Schema::DefaultAdminPassword), Shifts::Closed::Ok);
    w.showDay();
    // Cash 12.4 + 5 - 8 + 99 (the other day's slip, sold in the same shift).
    QCOMPARE(w.DBGrid2->item(0, 4)->text(), QStringLiteral("143.40"));
    QCOMPARE(w.DBGrid2->item(0, 5)->text(), QStringLiteral("135.00"));
    QCOMPARE(w.DBGrid2->item(0, 7)->text(), QStringLiteral("短款 8.40"));
    // The print names the shop, as the list reports do.
    f.exec("UPDATE danwei SET mcdy='星光超市'");
    DM1->ATdanwei1->close();
    std::unique_ptr<Report> r(w.buildReport(nullptr));
    r->prepare();
    QCOMPARE(r->pages().first().find("QRLTitle")->text, QStringLiteral("星光超市日结　2026-12-12"));
    QCOMPARE(r->pages().first().findAll("zfwx").size(), 4);
    QVERIFY(r->pages().last().find("QRLfigure3")->text.contains(QStringLiteral("9.4")));
    QVERIFY(r->pages().last().find("QRLfigure5")->text.contains(QStringLiteral("短款 8.40")));
}

void TestPayments::upgradeKeepsSlipsAsCash()
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    QVERIFY(Schema::createDatabase(db));
    {
        // A file of the layout before: no payment columns.
        Connection c(QStringLiteral("v3"));
        c.setDatabaseFile(db);
        c.connect();
        c.exec("INSERT INTO xsglz (shbj,dh,rq,hjje) VALUES ('已审核','XS202612110001','2026-12-11',12.36),"
               "('已审核','XS202612110002','2026-12-11',20),('未审核','XS202612110003','2026-12-11',7)");
        c.exec("INSERT INTO ysfx (dh,qk,bz) VALUES ('XS202612110001',2.4,'销售欠款')");
        dropToLayout(c, 3);
        c.exec("PRAGMA user_version=3");
        c.disconnect();
    }
    TDM1 dm(dir.path());
    dm.start();
    Connection &c = *dm.ADOC1;
    QCOMPARE(c.execute("PRAGMA user_version").value(0, 0).toInt(), Schema::Version);
    QCOMPARE(c.execute("SELECT count(*) FROM xsglz WHERE zffs='现金'").value(0, 0).toInt(), 3);
    QCOMPARE(c.execute("SELECT count(*) FROM ysfx").value(0, 0).toInt(), 1);
    // What each took in cash: the amount due less what was left owing; a held slip nothing.
    QStringList cash;
    for (const auto &r : c.execute("SELECT zfxj FROM xsglz ORDER BY dh").rows)
        cash << Money::fromVariant(r.at(0)).toPlain();
    QCOMPARE(cash, (QStringList{"10", "20", "0"}));
}

KTEST_REGISTER(TestPayments)
#include "tst_payments.moc"
