// The slip posts exactly what it shows: a line is made from the slip's own lookup whatever a
// picker did meanwhile, checkout posts only the shown lines, and the highlighted grid row is
// the row F10/F11/F12 act on.
#include "fixture.h"
#include "masterdata/goodspicker.h"
#include "sales/ftjxsd1.h"
#include "sales/fxzxs1.h"
#include "sales/fzhaoling1.h"
#include "sales/slipaudit.h"
#include "slipshop.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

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
    QCOMPARE(w.ppgg->text(), QStringLiteral("薯片"));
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
