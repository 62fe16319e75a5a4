// The slip posts exactly what it shows: a line is made from the slip's own lookup whatever a
// picker did meanwhile, checkout posts only the shown lines, and the highlighted grid row is
// the row F10/F11/F12 act on.
#include "fixture.h"
#include "masterdata/goodspicker.h"
#include "sales/till.h"
#include "sales/linechange.h"
#include "sales/heldslips.h"
#include "sales/checkout.h"
#include "shop/salesslip.h"
#include "shop/slipaudit.h"
#include "shell/numberedit.h"
#include "slipshop.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

void typeCode(TFtjxsd1 &w, const QString &code)
{
    w.txm->setFocus();
    QTest::keyClicks(w.txm, code);
}

void reopen(TFtjxsd1 &w, const QString &number)
{
    reopenHeld(w, number);
    QCOMPARE(w.dh->text(), number);
}

int highlighted(TFtjxsd1 &w)
{
    return w.DBGrid1->currentIndex().isValid() ? w.DBGrid1->currentIndex().row() : -1;
}

} // namespace

class TestSlipIntegrity : public QObject
{
    Q_OBJECT
private slots:
    void pickerBetweenLookupAndEnter_data();
    void pickerBetweenLookupAndEnter();
    void checkoutPostsOnlyShownLines();
    void reopenedSlipPostsWhatItCharges_data();
    void reopenedSlipPostsWhatItCharges();
    void headerNotMatchingLinesIsRefused();
    void highlightIsTheActedRow();
    void auditReversalRemakesGoodsAsUnknown();
};

void TestSlipIntegrity::pickerBetweenLookupAndEnter_data()
{
    QTest::addColumn<QString>("inPicker");
    QTest::newRow("search") << "search";
    QTest::newRow("choose") << "choose";
    QTest::newRow("close") << "close";
}

void TestSlipIntegrity::pickerBetweenLookupAndEnter()
{
    QFETCH(QString, inPicker);
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    typeCode(w, "6903");
    QTRY_COMPARE(w.ppgg->text(), QStringLiteral("薯片"));
    {
        TFsp3 picker(&w);
        picker.show();
        picker.Edit2->setText("6901"); // the picker now stands on 可乐
        QCOMPARE(DM1->AQsp1->fieldByName("txm").asString(), QStringLiteral("6901"));
        if (inPicker == "choose")
            picker.choose(); // a line of its own, from its own row
        picker.closeWindow();
    }
    QTest::keyClick(w.txm, Qt::Key_Return);
    const RowSet last = f.db().execute("SELECT txm,ppgg,jg FROM xsglc ORDER BY id DESC LIMIT 1");
    QCOMPARE(last.value(0, 0).toString(), QStringLiteral("6903"));
    QCOMPARE(last.value(0, 1).toString(), QStringLiteral("薯片"));
    QCOMPARE(Money::fromVariant(last.value(0, 2)).toPlain(), QStringLiteral("5.5"));
    QCOMPARE(f.count("xsglc", "txm='6903'"), 1);
    QCOMPARE(f.count("xsglc", "txm='6901'"), inPicker == "choose" ? 1 : 0);
    QVERIFY(f.msgs.shown().isEmpty());
}

void TestSlipIntegrity::checkoutPostsOnlyShownLines()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    const QString a = w.dh->text();
    scan(w, "6902");
    w.hold(); // slip A: one line, 2.00
    reopen(w, a);
    scan(w, "6903"); // added to A, never saved
    w.newSlip();     // F6 abandons it
    reopen(w, a);    // A opens as it was saved
    QCOMPARE(DM1->AQxsc1->recordCount(), 1);
    QCOMPARE(w.E2->text(), QStringLiteral("2"));
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    d.payInFull();
    QVERIFY(d.confirm());
    QCOMPARE(f.count("xsfx", "dh=:d", {{"d", a}}), 1);
    QCOMPARE(Money::fromVariant(f.scalar("SELECT sum(je) FROM xsfx WHERE dh=:d", {{"d", a}})).toPlain(),
             QStringLiteral("2"));
    QCOMPARE(Money::fromVariant(f.scalar("SELECT hjje FROM xsglz WHERE dh=:d", {{"d", a}})).toPlain(),
             QStringLiteral("2"));
    QCOMPARE(f.count("ysfx"), 0); // paid in full
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE txm='6903'").toInt(), 0);
    QCOMPARE(f.count("xsglc", "dh=:d", {{"d", a}}), 1);
}

// A held slip of one 可乐 at 12.50 (walk-in) is reopened, changed and left without saving, then
// reopened and checked out: the header, the sales details, the stock and the member's spending
// all agree with what was charged.
void TestSlipIntegrity::reopenedSlipPostsWhatItCharges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("leave"); // "F6", "Esc", or "crash" (the change stays in the table)
    QTest::addColumn<QString>("charged");
    QTest::addColumn<int>("pieces");
    QTest::newRow("quantity, Esc") << "quantity"
                                   << "Esc"
                                   << "12.5" << 1;
    QTest::newRow("quantity, F6") << "quantity"
                                  << "F6"
                                  << "12.5" << 1;
    QTest::newRow("price, F6") << "price"
                               << "F6"
                               << "12.5" << 1;
    QTest::newRow("member, F6") << "member"
                                << "F6"
                                << "12.5" << 1;
    QTest::newRow("member, Esc") << "member"
                                 << "Esc"
                                 << "12.5" << 1;
    QTest::newRow("new line deleted, F6") << "new line deleted"
                                          << "F6"
                                          << "12.5" << 1;
    QTest::newRow("new line deleted, Esc") << "new line deleted"
                                           << "Esc"
                                           << "12.5" << 1;
    QTest::newRow("saved line deleted, Esc") << "saved line deleted"
                                             << "Esc"
                                             << "12.5" << 1;
    QTest::newRow("quantity, crash") << "quantity"
                                     << "crash"
                                     << "62.5" << 5;
}

void TestSlipIntegrity::reopenedSlipPostsWhatItCharges()
{
    QFETCH(QString, change);
    QFETCH(QString, leave);
    QFETCH(QString, charged);
    QFETCH(int, pieces);
    Fixture f;
    shop(f);
    auto w = std::make_unique<TFtjxsd1>();
    w->show();
    w->jsr->setText("小王");
    const QString a = w->dh->text();
    scan(*w, "6901");
    w->hold();
    if (leave == "crash") // a till that died after F11: the header still says 12.50
        f.exec("UPDATE xsglc SET sl=5,je=62.5,cbje=40,maoli=22.5 WHERE dh=:d", {{"d", a}});
    else
        reopen(*w, a);
    if (leave == "crash") {
        // nothing happened on screen
    } else if (change == "quantity" || change == "price") {
        TFxgxsd1 d(change == "quantity", false, w.get());
        (change == "quantity" ? d.Edit4 : d.Edit3)->setText(change == "quantity" ? "5" : "20");
        QVERIFY(d.save());
        w->recomputeTotals();
        QCOMPARE(w->E2->text(), change == "quantity" ? QStringLiteral("62.5") : QStringLiteral("20"));
    } else if (change == "member") {
        w->hybm->setText("8001");
        QCOMPARE(w->E2->text(), QStringLiteral("10.62"));
    } else if (change == "new line deleted") {
        scan(*w, "6902");
        QCOMPARE(DM1->AQxsc1->recordCount(), 2);
        f.msgs.answer(Msg::Answer::Ok);
        QTest::keyClick(w->txm, Qt::Key_F10); // the new line is the current one
        QCOMPARE(DM1->AQxsc1->recordCount(), 1);
    } else {
        f.msgs.answer(Msg::Answer::Ok);
        QTest::keyClick(w->txm, Qt::Key_F10);
        QCOMPARE(DM1->AQxsc1->recordCount(), 0);
    }
    if (leave == "F6") {
        QTest::keyClick(w->txm, Qt::Key_F6);
    } else if (leave == "Esc") {
        w->close();
        w = std::make_unique<TFtjxsd1>();
        w->show();
        w->jsr->setText("小王");
    }
    reopen(*w, a);
    QCOMPARE(w->E2->text(), charged);
    QCOMPARE(Money::parse(w->E1->text()).toPlain(), QString::number(pieces));
    TFzhaoling1 d(w.get());
    d.CheckBox1->setChecked(false);
    d.payInFull();
    QVERIFY(d.confirm());
    const Params p{{"d", a}};
    QCOMPARE(f.joined("SELECT hjsl,hjje FROM xsglz WHERE dh=:d", ",", ";", p), QString::number(pieces) + "," + charged);
    QCOMPARE(f.joined("SELECT sum(sl),sum(je) FROM xsfx WHERE dh=:d", ",", ";", p),
             QString::number(pieces) + "," + charged);
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE txm='6901'").toInt(), 10 - pieces);
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE txm='6902'").toInt(), 100);
    QCOMPARE(f.joined("SELECT zxf FROM kh WHERE bm='8001'"), QStringLiteral("0"));
    QCOMPARE(f.count("ysfx"), 0);
}

// The rule itself never writes a header its lines do not add up to.
void TestSlipIntegrity::headerNotMatchingLinesIsRefused()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6901");
    scan(w, "6902");
    SlipHeader h = w.header();
    h.hjje = Money::parse("12.5"); // the first line only
    const QByteArray before = f.liveData();
    QVERIFY_THROWS_EXCEPTION(SalesSlip::SlipRefused,
                             SalesSlip::checkout(DM1, h, h.hjje, h.hjje, "系统管理员", QDate(2026, 12, 12)));
    QVERIFY_THROWS_EXCEPTION(SalesSlip::SlipRefused, SalesSlip::hold(DM1, h, "系统管理员", QDate(2026, 12, 12)));
    QCOMPARE(f.liveData(), before);
    h.hjje = Money::parse("14.5");
    SalesSlip::checkout(DM1, h, h.hjje, h.hjje, "系统管理员", QDate(2026, 12, 12));
    QCOMPARE(f.joined("SELECT sum(je) FROM xsfx"), QStringLiteral("14.5"));
}

void TestSlipIntegrity::highlightIsTheActedRow()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    scan(w, "6901");
    scan(w, "6902");
    scan(w, "6903");
    QCOMPARE(highlighted(w), DM1->AQxsc1->recNo());
    QCOMPARE(highlighted(w), 2);
    w.hybm->setText("8001"); // re-prices every line
    QCOMPARE(highlighted(w), DM1->AQxsc1->recNo());
    QVERIFY(highlighted(w) >= 0);
    // The operator picks the first line: F10 deletes that one and the highlight follows.
    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
    QCOMPARE(DM1->AQxsc1->fieldByName("txm").asString(), QStringLiteral("6901"));
    f.msgs.answer(Msg::Answer::Ok);
    QTest::keyClick(w.txm, Qt::Key_F10);
    QCOMPARE(f.count("xsglc", "txm='6901'"), 0);
    QCOMPARE(f.count("xsglc"), 2);
    QCOMPARE(highlighted(w), DM1->AQxsc1->recNo());
    QVERIFY(highlighted(w) >= 0);
    const QString acted = DM1->AQxsc1->fieldByName("txm").asString();
    QCOMPARE(w.DBGrid1->model()->index(highlighted(w), 0).data().toString(), acted);
}

void TestSlipIntegrity::auditReversalRemakesGoodsAsUnknown()
{
    Fixture f;
    shop(f);
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    scan(w, "6902");
    {
        TFzhaoling1 d(&w);
        d.CheckBox1->setChecked(false);
        d.payInFull();
        QVERIFY(d.confirm());
    }
    f.exec("DELETE FROM sp WHERE txm='6902'");
    const qint64 id = f.scalar("SELECT id FROM xsglz").toLongLong();
    QCOMPARE(int(SlipAudit::cancelAudit(DM1, id)), int(SlipAudit::CancelResult::Done));
    QCOMPARE(f.joined("SELECT lb,ztbj,kcsl FROM sp WHERE txm='6902'"), QStringLiteral("未知,未知,1"));
}

KTEST_REGISTER(TestSlipIntegrity)
#include "tst_slipintegrity.moc"
