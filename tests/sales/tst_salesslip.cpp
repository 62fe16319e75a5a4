// Sales slip: numbering, pricing, lookups, lines, hold and reopen, checkout posting.
#include "fakedevice.h"
#include "fixture.h"
#include "masterdata/members.h"
#include "sales/till.h"
#include "sales/linechange.h"
#include "sales/heldslips.h"
#include "sales/checkout.h"
#include "sales/receipts.h"
#include "shell/numberedit.h"
#include "shop/salesslip.h"
#include "slipshop.h"
#include "store/clock.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

QString lineValue(Fixture &f, const QString &col, const QString &where)
{
    return Money::fromVariant(f.scalar("SELECT " + col + " FROM xsglc WHERE " + where + " ORDER BY id LIMIT 1"))
        .toPlain();
}

} // namespace

class TestSalesSlip : public QObject
{
    Q_OBJECT
private slots:
    void dayNumbering_data();
    void dayNumbering();
    void firstNumberAndLimitClosesWindow();
    void scanPricesLinesByMember();
    void unknownAndBlockedCards();
    void returnAndLineChange();
    void holdReopenDeleteClose();
    void holdUnderTakenNumberMovesToFreeOne();
    void checkoutCases_data();
    void checkoutCases();
    void checkoutPostsStockAndMember();
    void failedPostingWritesNothing();
    void printErrorAfterTheSaleIsSaved();
    void heldPickerFilters();
    void functionKeys();
    void scansReplaceWhatTheFieldHolds();
    void tillWithReceiptPrinter();
    void fullDiskAtCheckoutPrintsNothing();
    void memberPickerFillsCard();
};

// The proposal of a new slip and the number a slip is saved under, over the day's numbers
// ("dh" or "dh@kdrq" for one created another day). A last number that reads as no sequence
// keeps what the field shows; the saving number still passes every well-formed and taken one.
void TestSalesSlip::dayNumbering_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("free");
    QTest::newRow("first of the day") << QStringList{} << ""
                                      << "XS202612120001"
                                      << "XS202612120001";
    QTest::newRow("after the last") << QStringList{"XS202612120007"} << "XS202612120007"
                                    << "XS202612120008"
                                    << "XS202612120008";
    QTest::newRow("malformed last keeps the field")
        << QStringList{"XS202612120003", "XS20261212ABCD"} << "XS202612120003"
        << "XS202612120003"
        << "XS202612120004";
    QTest::newRow("negative sequence keeps the field") << QStringList{"XS20261212-002"} << "XS202612120009"
                                                       << "XS202612120009"
                                                       << "XS202612120001";
    QTest::newRow("malformed last, blank field") << QStringList{"XS20261212ABCD"} << ""
                                                 << "XS202612120001"
                                                 << "XS202612120001";
    QTest::newRow("taken by another day's slip")
        << QStringList{"XS202612120002", "XS20261212X", "XS202612120003@2026-12-11"} << ""
        << "XS202612120004"
        << "XS202612120004";
}

void TestSalesSlip::dayNumbering()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, shown);
    QFETCH(QString, proposed);
    QFETCH(QString, free);
    Fixture f;
    for (const QString &n : numbers)
        f.exec("INSERT INTO xsglz (dh,kdrq,shbj) VALUES (:dh,:d,'已审核')",
               {{"dh", n.section('@', 0, 0)}, {"d", n.contains('@') ? n.section('@', 1) : "2026-12-12"}});
    const QDate today(2026, 12, 12);
    QString out;
    const auto r = SalesSlip::proposedNumber(DM1, today, shown, &out);
    QCOMPARE(out, proposed);
    QCOMPARE(r == SalesSlip::NextNumber::KeepOld, !shown.isEmpty() && proposed == shown);
    QCOMPARE(int(SalesSlip::firstFreeNumber(DM1, today, &out)), int(SalesSlip::NextNumber::Ok));
    QCOMPARE(out, free);
    if (shown.isEmpty()) {
        // The window opening on such a day shows a number, never a blank one.
        TFtjxsd1 w;
        w.show();
        QCOMPARE(w.dh->text(), proposed);
    }
}

void TestSalesSlip::firstNumberAndLimitClosesWindow()
{
    Fixture f;
    shop(f);
    {
        TFtjxsd1 w;
        w.show();
        QCOMPARE(w.dh->text(), QStringLiteral("XS202612120001"));
        QCOMPARE(w.hybm->text(), QStringLiteral("0"));
        QCOMPARE(w.hymc->text(), QStringLiteral("无卡顾客"));
        QCOMPARE(w.zk->text(), QStringLiteral("1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("新增销售出库单"));
    }
    // A slip of yesterday still on screen after midnight: the next number carries today's date.
    f.exec("INSERT INTO xsglz (dh,kdrq,shbj) VALUES ('XS202612119998','2026-12-12','未审核')");
    {
        QPointer<TFtjxsd1> w = new TFtjxsd1;
        w->setAttribute(Qt::WA_DeleteOnClose); // as the main window's frame does
        w->show();
        QCOMPARE(w->dh->text(), QStringLiteral("XS202612129999"));
        w->jsr->setText("小王");
        scan(*w, "6902");
        w->hold();
        // The 9999th slip of the day was saved: the window says so and closes.
        QCOMPARE(f.msgs.lastText(), QStringLiteral("每天录入不可超过9999单！"));
        QTRY_VERIFY(!w);
    }
    QCOMPARE(f.count("xsglz", "dh='XS202612129999'"), 1);
    QCOMPARE(f.count("xsglc", "dh='XS202612129999' AND bj='yz'"), 1);
    // A new window on a full day refuses at once.
    QPointer<TFtjxsd1> again = new TFtjxsd1;
    again->setAttribute(Qt::WA_DeleteOnClose);
    again->show();
    QTRY_VERIFY(!again);
}

void TestSalesSlip::scanPricesLinesByMember()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.hybm->setText("8001");
    QCOMPARE(w.hymc->text(), QStringLiteral("张三"));
    QCOMPARE(w.dhdz->text(), QStringLiteral("东街139"));
    scan(w, "6901");
    scan(w, "6901"); // the same code twice: two lines
    scan(w, "6902");
    QCOMPARE(f.count("xsglc", "bj='dz'"), 3);
    QCOMPARE(lineValue(f, "jg", "txm='6901'"), QStringLiteral("10.62")); // 10.625, halves to even
    QCOMPARE(lineValue(f, "je", "txm='6901'"), QStringLiteral("10.62"));
    QCOMPARE(lineValue(f, "bcjf", "txm='6901'"), QStringLiteral("1.06"));
    QCOMPARE(lineValue(f, "jg", "txm='6902'"), QStringLiteral("2")); // 不打折 keeps its price
    QCOMPARE(w.E1->text(), QStringLiteral("3"));
    QCOMPARE(w.E2->text(), QStringLiteral("23.24"));
    QCOMPARE(w.bcjf->text(), QStringLiteral("4.12"));
    QVERIFY(w.txm->text().isEmpty());
    // The walk-in customer: every line re-priced at the sale price, no points.
    w.hybm->setText("0");
    QCOMPARE(lineValue(f, "jg", "txm='6901'"), QStringLiteral("12.5"));
    QCOMPARE(lineValue(f, "bcjf", "txm='6901'"), QStringLiteral("0"));
    QCOMPARE(w.E2->text(), QStringLiteral("27"));
    // An unknown code adds nothing.
    scan(w, "nosuch");
    QCOMPARE(f.msgs.lastText(), QStringLiteral("商品不可为空！"));
    QCOMPARE(f.count("xsglc"), 3);
}

void TestSalesSlip::unknownAndBlockedCards()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    w.hybm->setText("8001");
    scan(w, "6901");
    w.hybm->setText("9999");
    QCOMPARE(w.zk->text(), QStringLiteral("1"));
    QCOMPARE(lineValue(f, "jg", "txm='6901'"), QStringLiteral("12.5"));
    w.hold();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员不可为空！"));
    w.hybm->setText("8002");
    w.hold();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("该会员卡不可用！"));
    QCOMPARE(f.count("xsglz"), 0);
    w.hybm->setText("0");
    w.jsr->clear();
    w.checkout();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("业务员不可为空！"));
}

void TestSalesSlip::returnAndLineChange()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.hybm->setText("8001");
    scan(w, "6901");
    {
        TFxgxsd1 d(true, false, &w);
        QCOMPARE(d.windowTitle(), QStringLiteral("修改销售数量"));
        d.Edit4->setText("0");
        QVERIFY(!d.save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("数量不可为0！"));
        d.Edit4->setText("-");
        QCOMPARE(d.Edit5->text(), QStringLiteral("0"));
        d.Edit4->setText("-2");
        QCOMPARE(d.Edit5->text(), QStringLiteral("-21.24"));
        QVERIFY(d.save());
    }
    QCOMPARE(lineValue(f, "je", "txm='6901'"), QStringLiteral("-21.24"));
    QCOMPARE(lineValue(f, "cbje", "txm='6901'"), QStringLiteral("-16"));
    QCOMPARE(lineValue(f, "maoli", "txm='6901'"), QStringLiteral("-5.24"));
    QCOMPARE(lineValue(f, "bcjf", "txm='6901'"), QStringLiteral("-2.12"));
    w.recomputeTotals();
    QCOMPARE(w.E2->text(), QStringLiteral("-21.24"));
    QVERIFY(w.DBGrid1->model()->data(w.DBGrid1->model()->index(0, 0), Qt::ForegroundRole).isValid()); // red
    {
        // Price mode: a quantity of 0 is allowed.
        TFxgxsd1 d(false, false, &w);
        QCOMPARE(d.windowTitle(), QStringLiteral("修改销售单价"));
        d.Edit3->setText("9.999");
        d.Edit4->setText("0");
        QVERIFY(d.save());
        QCOMPARE(d.Edit3->text(), QStringLiteral("10.00"));
    }
    QCOMPARE(lineValue(f, "sl", "txm='6901'"), QStringLiteral("0"));
}

void TestSalesSlip::holdReopenDeleteClose()
{
    Fixture f;
    shop(f);
    QString number;
    {
        TFtjxsd1 w;
        w.show();
        w.jsr->setText("小王");
        w.hybm->setText("8001");
        scan(w, "6901");
        scan(w, "6902");
        number = w.dh->text();
        w.hold();
        QCOMPARE(w.dh->text(), QStringLiteral("XS202612120002"));
        QCOMPARE(w.hybm->text(), QStringLiteral("0"));
        QCOMPARE(w.jsr->text(), QStringLiteral("小王")); // salesperson stays
    }
    QCOMPARE(f.count("xsglz", "dh=:d AND shbj='未审核' AND jsr='小王' AND hybm='8001'", {{"d", number}}), 1);
    const qint64 headerId = f.scalar("SELECT id FROM xsglz").toLongLong();
    QCOMPARE(f.count("xsglc", "dh=:d AND bj='yz'", {{"d", number}}), 2);
    {
        auto *w = new TFtjxsd1;
        w->show();
        scan(*w, "6903"); // an unsaved line of the new slip
        TFxzxs1 picker;
        picker.show();
        QCOMPARE(DM1->AQxsz1->recordCount(), 1);
        picker.choose();
        w->loadHeld();
        QCOMPARE(w->mode(), SlipMode::Reopened);
        QCOMPARE(w->STbj->text(), QStringLiteral("修改"));
        QCOMPARE(w->windowTitle(), QStringLiteral("修改销售出库单"));
        QCOMPARE(w->dh->text(), number);
        QCOMPARE(DM1->AQxsc1->recordCount(), 2);
        QCOMPARE(f.count("xsglc", "txm='6903'"), 0); // the new slip's unsaved line went first
        DM1->AQxsc1->first();
        w->deleteLine();
        QCOMPARE(f.count("xsglc", "bj='ds'"), 1);
        QCOMPARE(DM1->AQxsc1->recordCount(), 1);
        w->close(); // closing brings the line back
        delete w;
    }
    QCOMPARE(f.count("xsglc", "dh=:d AND bj='yz'", {{"d", number}}), 2);
    {
        TFtjxsd1 w;
        w.show();
        TFxzxs1 picker(&w);
        picker.show();
        picker.choose();
        w.loadHeld();
        // Another window re-queries the shared header dataset meanwhile.
        DM1->AQxsz1->sqlClear();
        DM1->AQxsz1->sqlAdd("SELECT * FROM xsglz WHERE 1=0");
        DM1->AQxsz1->open();
        DM1->AQxsc1->first();
        w.deleteLine();
        scan(w, "6903");
        w.hold();
        QCOMPARE(w.mode(), SlipMode::New);
        QCOMPARE(w.STbj->text(), QStringLiteral("新增"));
    }
    QCOMPARE(f.count("xsglz"), 1);
    QCOMPARE(f.scalar("SELECT id FROM xsglz").toLongLong(), headerId); // the same header row
    QCOMPARE(f.count("xsglc", "dh=:d", {{"d", number}}), 2);
    QCOMPARE(f.count("xsglc", "dh=:d AND txm='6901'", {{"d", number}}), 0);
    QCOMPARE(f.scalar("SELECT hjsl FROM xsglz").toInt(), 2);
}

void TestSalesSlip::holdUnderTakenNumberMovesToFreeOne()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6902");
    // Another till saved a slip under the same number meanwhile.
    f.exec("INSERT INTO xsglz (dh,kdrq,shbj) VALUES ('XS202612120001','2026-12-12','已审核')");
    f.exec("INSERT INTO xsglc (dh,bj,txm) VALUES ('XS202612120001','yz','other')");
    w.hold();
    QCOMPARE(f.count("xsglz", "dh='XS202612120001'"), 1);
    QCOMPARE(f.count("xsglz", "dh='XS202612120002' AND shbj='未审核'"), 1);
    QCOMPARE(f.count("xsglc", "dh='XS202612120002' AND txm='6902' AND bj='yz'"), 1);
    QCOMPARE(f.count("xsglc", "dh='XS202612120001' AND txm='other' AND bj='yz'"), 1);
    QCOMPARE(w.dh->text(), QStringLiteral("XS202612120003"));
}

void TestSalesSlip::checkoutCases_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<int>("answerNo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("receivable"); // "" when none, "-" when refused
    // 可乐 at the walk-in price 12.5; 矿泉水 2 each.
    QTest::newRow("paid in full") << "6901" << 1 << "20" << 0 << ""
                                  << "";
    QTest::newRow("paid short, No") << "6901" << 1 << "10" << 1 << "收款单据，顾客支付＜应收金额，是否重新支付？"
                                    << "2.5";
    QTest::newRow("paid short, Yes") << "6901" << 1 << "10" << 0 << "收款单据，顾客支付＜应收金额，是否重新支付？"
                                     << "-";
    QTest::newRow("negative payment") << "6901" << 1 << "-5" << 0 << "收款单据，顾客支付不可为负数！"
                                      << "-";
    QTest::newRow("refund in full") << "6902" << -15 << "-30" << 0 << ""
                                    << "";
    QTest::newRow("refund beyond due") << "6902" << -15 << "-40" << 0 << ""
                                       << "10";
    QTest::newRow("refund short, No") << "6902" << -15 << "-20" << 1 << "退款单据，顾客支付＞应收金额，是否重新支付？"
                                      << "-10";
    QTest::newRow("refund positive") << "6902" << -15 << "5" << 0 << "退款单据，顾客支付不可为正数！"
                                     << "-";
    QTest::newRow("zero due, paid 5") << "6902" << 0 << "5" << 0 << "总金额为零，顾客支付只可为零！"
                                      << "-";
    QTest::newRow("zero due, paid 0") << "6902" << 0 << "0" << 0 << ""
                                      << "";
    QTest::newRow("paid lone minus") << "6902" << 0 << "-" << 0 << ""
                                     << "";
    // 21 digits used to be read as 0 and, with No, the whole amount became debt.
    QTest::newRow("21-digit payment") << "6901" << 1 << "123456789012345678901" << 1 << "顾客支付超出有效范围！"
                                      << "-";
    QTest::newRow("full-width payment") << "6901" << 1 << "２０" << 0 << ""
                                        << "";
}

void TestSalesSlip::checkoutCases()
{
    QFETCH(QString, code);
    QFETCH(int, quantity);
    QFETCH(QString, paid);
    QFETCH(int, answerNo);
    QFETCH(QString, message);
    QFETCH(QString, receivable);
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, code);
    if (quantity != 1) {
        DM1->AQxsc1->edit();
        DM1->AQxsc1->fieldByName("sl").setAsString(QString::number(quantity));
        DM1->AQxsc1->fieldByName("je").setAsMoney(Money(quantity * 2));
        DM1->AQxsc1->post();
        w.recomputeTotals();
    }
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    d.zhifu->setText(paid);
    if (answerNo)
        f.msgs.answer(Msg::Answer::No);
    else
        f.msgs.answer(Msg::Answer::Yes);
    const bool posted = d.confirm();
    QCOMPARE(f.msgs.shown().isEmpty() ? QString() : f.msgs.last().text.section('\n', 0, 0), message);
    QCOMPARE(posted, receivable != "-");
    if (receivable == "-") {
        QCOMPARE(f.count("xsglz"), 0);
        QCOMPARE(f.count("xsfx"), 0);
        return;
    }
    QCOMPARE(f.count("xsglz", "shbj='已审核'"), 1);
    if (receivable.isEmpty()) {
        QCOMPARE(f.count("ysfx"), 0);
    } else {
        QCOMPARE(
            Money::fromVariant(f.scalar("SELECT qk FROM ysfx WHERE dh='XS202612120001' AND bz='销售欠款'")).toPlain(),
            receivable);
    }
}

void TestSalesSlip::checkoutPostsStockAndMember()
{
    Fixture f;
    shop(f);
    f.exec("UPDATE sp SET xj=12.36, jfjs=0 WHERE txm='6901'");
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    w.hybm->setText("8001");
    f.exec("UPDATE sp SET ztbj='不打折'");
    scan(w, "6901"); // 12.36
    scan(w, "6903");
    scan(w, "6903");                           // twice: stock lowered twice
    f.exec("DELETE FROM sp WHERE txm='6903'"); // gone before checkout: made again in 未知
    TFzhaoling1 d(&w);
    QCOMPARE(d.yse->text(), QStringLiteral("23.4")); // 23.36 to one decimal
    QCOMPARE(d.zhaoling->text(), QStringLiteral("-23.4"));
    d.zhifu->setText("30");
    QCOMPARE(d.zhaoling->text(), QStringLiteral("6.6"));
    d.CheckBox1->setChecked(false);
    QVERIFY(d.confirm());
    QCOMPARE(f.count("xsfx", "dh='XS202612120001'"), 3);
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE txm='6901'").toDouble(), 9.0);
    QCOMPARE(f.scalar("SELECT kcje FROM sp WHERE txm='6901'").toDouble(), 72.0);
    QCOMPARE(f.joined("SELECT lb,kcsl,kcjg FROM sp WHERE txm='6903'"), QStringLiteral("未知,-2,3.2"));
    QCOMPARE(f.count("sp", "txm='6903'"), 1);
    QCOMPARE(Money::fromVariant(f.scalar("SELECT zxf FROM kh WHERE bm='8001'")).toPlain(), QStringLiteral("23.4"));
    QCOMPARE(f.count("xsglc", "bj='yz'"), 3);
    QCOMPARE(w.dh->text(), QStringLiteral("XS202612120002"));
    QCOMPARE(w.hybm->text(), QStringLiteral("0"));
}

void TestSalesSlip::failedPostingWritesNothing()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6901");
    scan(w, "6902");
    // A failure in the middle of posting: the sales detail table refuses the second row.
    f.refuse("fail_second", "BEFORE INSERT ON xsfx", "(SELECT count(*) FROM xsfx) >= 1", "disk full");
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    d.payInFull();
    QVERIFY_THROWS_EXCEPTION(DbError, d.confirm());
    QCOMPARE(f.count("xsglz"), 0);
    QCOMPARE(f.count("xsfx"), 0);
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE txm='6901'").toInt(), 10);
    QCOMPARE(f.count("xsglc", "bj='dz'"), 2);
    // Once the cause is gone, confirming again posts the slip once.
    f.allow("fail_second", "xsfx");
    QVERIFY(d.confirm());
    QCOMPARE(f.count("xsglz"), 1);
    QCOMPARE(f.count("xsfx"), 2);
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE txm='6901'").toInt(), 9);
}

void TestSalesSlip::printErrorAfterTheSaleIsSaved()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6902");
    QString printedNumber;
    TFzhaoling1::setPrinter([&](const ReceiptData &r) {
        printedNumber = r.dh;
        throw DbError("打印机没有响应");
    });
    TFzhaoling1 d(&w);
    QVERIFY(d.CheckBox1->isChecked());
    d.payInFull();
    // The receipt is printed for the saved sale; its failure leaves the sale as it is.
    QVERIFY(d.confirm());
    TFzhaoling1::setPrinter(nullptr);
    QCOMPARE(printedNumber, QStringLiteral("XS202612120001"));
    QCOMPARE(f.count("xsglz", "dh='XS202612120001' AND shbj='已审核'"), 1);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("收款已保存，小票没有打印：打印机没有响应"));
}

void TestSalesSlip::heldPickerFilters()
{
    Fixture f;
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hybm,hymc) VALUES ('未审核','XS1','2026-12-10','8001','张三'),"
           "('已审核','XS2','2026-12-10','8001','张三'),('未审核','XS3','2026-10-01','0','无卡顾客')");
    TFxzxs1 p;
    p.show();
    QCOMPARE(DM1->AQxsz1->recordCount(), 2); // held slips only
    p.Edit1->setText("800");
    QTest::keyClick(p.Edit2, Qt::Key_Return); // Enter in the name filter queries
    QCOMPARE(DM1->AQxsz1->recordCount(), 1);
    p.Edit1->clear();
    p.CheckBox1->setChecked(true);
    p.query();
    QCOMPARE(DM1->AQxsz1->recordCount(), 1); // 2026-10-01 is before the month
    p.Edit1->setText("nothing");
    p.query();
    p.choose();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有单据可选择！"));
}

void TestSalesSlip::functionKeys()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.txm->setFocus();
    QTest::keyClick(w.txm, Qt::Key_F9); // nothing found yet
    QCOMPARE(f.msgs.lastText(), QStringLiteral("商品不可为空！"));
    QTest::keyClick(w.hybm, Qt::Key_F8);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("业务员不可为空！"));
}

void TestSalesSlip::scansReplaceWhatTheFieldHolds()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.jsr->setText("小王");
    QTest::keyClick(w.jsr, Qt::Key_Return); // on to the card field, which holds the walk-in "0"
    QCOMPARE(QApplication::focusWidget(), w.hybm);
    QCOMPARE(w.hybm->text(), QStringLiteral("0"));
    QTest::keyClicks(w.hybm, "8001");
    QCOMPARE(w.hybm->text(), QStringLiteral("8001"));
    QCOMPARE(w.hymc->text(), QStringLiteral("张三"));

    // An unknown code stays in view after the message, selected, so the next scan replaces it.
    QTest::keyClick(w.hybm, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.txm);
    QTest::keyClicks(w.txm, "4711");
    QTest::keyClick(w.txm, Qt::Key_Return);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("商品不可为空！"));
    QCOMPARE(w.txm->text(), QStringLiteral("4711"));
    QCOMPARE(w.txm->selectedText(), QStringLiteral("4711"));
    QCOMPARE(QApplication::focusWidget(), w.txm);
    QTest::keyClicks(w.txm, "6902");
    QTest::keyClick(w.txm, Qt::Key_Return);
    QCOMPARE(f.count("xsglc", "txm='6902'"), 1);

    // Coming back to a field with text in it: a scan replaces the text.
    w.txm->setText("6901");
    w.hybm->setFocus();
    QCOMPARE(w.hybm->selectedText(), QStringLiteral("8001"));
    QTest::keyClicks(w.hybm, "0");
    QCOMPARE(w.hybm->text(), QStringLiteral("0"));
    w.txm->setFocus();
    QTest::keyClicks(w.txm, "6903");
    QCOMPARE(w.txm->text(), QStringLiteral("6903"));
    // Keys as fast as a scanner's: the name shows when the burst ends; Enter does not wait.
    QTRY_COMPARE(w.ppgg->text(), QStringLiteral("薯片"));
    w.txm->clear();
    QTest::keyClicks(w.txm, "6902");
    QTest::keyClick(w.txm, Qt::Key_Return);
    QCOMPARE(f.count("xsglc", "txm='6902'"), 2);
    // Typed by hand, key by key: the name shows as soon as the code matches.
    w.txm->clear();
    QTest::keyClicks(w.txm, "6903", Qt::NoModifier, 60);
    QCOMPARE(w.ppgg->text(), QStringLiteral("薯片"));
}

namespace {

// The shop's USB receipt printer: 80 mm, ESC/POS, the drawer after cash sales.
void usePrinter(Fixture &f, const FakePrinter &printer)
{
    f.exec("UPDATE danwei SET dy='并口小票', mcdy='星河便利', xpdk=:d, xpkd=80, escpos='是', qxbj='开钱箱'",
           {{"d", printer.path}});
    DM1->ATdanwei1->close();
    TFzhaoling1::setPrinter([](const ReceiptData &r) { Receipts::printAtCheckout(r); });
}

} // namespace

void TestSalesSlip::tillWithReceiptPrinter()
{
    Fixture f;
    shop(f);
    FakePrinter printer(QStringLiteral("usb-lp0"));
    QVERIFY(printer.ok());
    usePrinter(f, printer);
    TFtjxsd1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.jsr->setText("小王");
    scan(w, "6902");
    {
        TFzhaoling1 d(&w);
        d.zhifu->setText("5");
        QVERIFY(d.confirm());
    }
    const QByteArray receipt = printer.read();
    QVERIFY(receipt.startsWith(QByteArray("\x1B\x40\x1C\x26", 4) + QByteArray(20, ' ') +
                               Receipts::toGbk(QStringLiteral("星河便利")) + "\r\n"));
    QVERIFY(receipt.contains(QByteArray(48, '-')));
    QVERIFY(receipt.endsWith(QByteArray("\r\n\r\n\x1D\x56\x01\x1B\x70\x00\x19\xFA", 12)));
    QCOMPARE(f.count("xsglz"), 1);

    // The drawer without a sale.
    QTest::keyClick(w.txm, Qt::Key_F4);
    QCOMPARE(printer.read(), QByteArray("\x1B\x70\x00\x19\xFA", 5));
    QVERIFY(f.msgs.shown().isEmpty());

    // Unplugged: the sale is saved all the same (the customer has paid) and the receipt that
    // could not print is reported; no file takes the device's place.
    printer.unplug();
    w.jsr->setText("小王");
    scan(w, "6902");
    {
        TFzhaoling1 d(&w);
        d.zhifu->setText("5");
        QVERIFY(d.confirm());
        QCOMPARE(f.msgs.last().icon, Msg::Icon::Warning);
        QCOMPARE(f.msgs.lastText(),
                 QStringLiteral("收款已保存，小票没有打印：找不到小票打印机 %1，请检查打印机是否连接并打开电源！")
                     .arg(printer.path));
        QVERIFY(!QFileInfo::exists(printer.path));
        QCOMPARE(f.count("xsglz"), 2);
        QCOMPARE(f.count("xsfx"), 2);
    }
    // Without printing it posts; the drawer cannot open and that is only reported.
    w.jsr->setText("小王");
    scan(w, "6902");
    {
        TFzhaoling1 d(&w);
        d.zhifu->setText("5");
        d.CheckBox1->setChecked(false);
        QVERIFY(d.confirm());
        QCOMPARE(f.count("xsglz"), 3);
        QVERIFY(f.msgs.lastText().startsWith(QStringLiteral("收款已保存，钱箱没有打开：找不到小票打印机")));
        QVERIFY(!QFileInfo::exists(printer.path));
    }
    QTest::keyClick(w.txm, Qt::Key_F4);
    QVERIFY(f.msgs.lastText().startsWith(QStringLiteral("找不到小票打印机")));
    TFzhaoling1::setPrinter(nullptr);
}

void TestSalesSlip::fullDiskAtCheckoutPrintsNothing()
{
    if (Fixture::onServer())
        QSKIP("the file's page limit stands in for a full disk");
    Fixture f;
    shop(f);
    FakePrinter printer(QStringLiteral("usb-lp0"));
    QVERIFY(printer.ok());
    usePrinter(f, printer);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6902");
    // A long remark needs new pages, and the file may not grow: the engine answers as it
    // does on a full disk.
    w.bz->setText(QString(200000, QLatin1Char('x')));
    DM1->ADOC1->exec(QStringLiteral("PRAGMA max_page_count=%1").arg(f.scalar("PRAGMA page_count").toInt()));
    {
        TFzhaoling1 d(&w);
        d.zhifu->setText("5");
        QVERIFY(!d.confirm());
        QCOMPARE(f.msgs.lastText(),
                 QStringLiteral("磁盘空间不足，本单没有保存！\n\n请腾出磁盘空间后再按“确定收款”，本单仍在屏幕上。"));
        QCOMPARE(printer.read(), QByteArray());
        QCOMPARE(f.count("xsglz"), 0);
        QCOMPARE(f.count("xsfx"), 0);
        // Room again: the same confirm saves the sale once and prints one receipt.
        DM1->ADOC1->exec(QStringLiteral("PRAGMA max_page_count=1073741823"));
        QVERIFY(d.confirm());
    }
    QCOMPARE(f.count("xsglz"), 1);
    QCOMPARE(f.count("xsfx"), 1);
    QCOMPARE(printer.read().count(QByteArray("\x1B\x40", 2)), 1);
}

void TestSalesSlip::memberPickerFillsCard()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.hybm->clear(); // Enter in a blank card field opens the member picker
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<TFkh2 *>(top); p && p->isVisible()) {
                p->Edit2->setText("张"); // by name
                p->choose();
            }
        }
    });
    QTest::keyClick(w.hybm, Qt::Key_Return);
    QCOMPARE(w.hybm->text(), QStringLiteral("8001"));
    QCOMPARE(w.hymc->text(), QStringLiteral("张三"));
    QCOMPARE(w.zk->text(), QStringLiteral("0.85"));
}

KTEST_REGISTER(TestSalesSlip)
#include "tst_salesslip.moc"
