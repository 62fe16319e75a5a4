// Unit conversion and restocking from the current-stock window.
#include "fixture.h"
#include "masterdata/suppliers.h"
#include "masterdata/goodspicker.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "stock/currentstock.h"
#include "stock/unitconversion.h"
#include "stock/restocking.h"
#include "shop/restocking.h"
#include "shop/unitconversion.h"
#include "shop/stockvaluation.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Parses money text with Money::parse so that the expected values in the data tables compare as
// Money and not as raw strings.
Money m(const QString &t)
{
    return Money::parse(t);
}

// "kcsl kcjg kcje" as the row holds them.
QString state(Fixture &f, const QString &txm, const QString &dw)
{
    const RowSet rs = f.db().execute("SELECT kcsl,kcjg,kcje FROM sp WHERE txm=:t AND dw=:d", {{"t", txm}, {"d", dw}});
    if (rs.isEmpty())
        return QStringLiteral("none");
    QStringList parts;
    for (int c = 0; c < 3; ++c)
        parts << Money::fromVariant(rs.value(0, c)).toPlain();
    return parts.join(QLatin1Char(' '));
}

// Cola by the bottle and by the crate; crisps by the bag.
void addGoods(Fixture &f)
{
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,kcsl,kcjg,kcje) VALUES "
           "('饮料','6901','可乐','箱',20,5,24,120),"
           "('饮料','6902','可乐','瓶',1.8,10,2.1,21),"
           "('零食','6903','薯片','袋',3.5,3,10,30)");
}

// Runs `then` on the first visible top-level widget of type T once the event loop turns.
template <typename T> void whenShown(std::function<void(T *)> then)
{
    QTimer::singleShot(0, [then] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                then(d);
                return;
            }
    });
}

// The stock window listing all goods with `txm` current.
void selectGoods(const QString &txm)
{
    Dataset *q = DM1->AQkcfx1;
    for (q->first(); !q->eof(); q->next())
        if (q->fieldByName("txm").asString() == txm)
            return;
    QFAIL("goods not listed");
}

// Selecting all text first makes the typed text replace the field's content instead of adding to
// it. An empty `text` types nothing and leaves the old content selected.
void fill(QLineEdit *e, const QString &text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

class TestConversion : public QObject
{
    Q_OBJECT
private slots:
    void conversionMovesAtOwnCost_data();
    void conversionMovesAtOwnCost();
    void conversionRefusals_data();
    void conversionRefusals();
    void conversionFieldsFollowInput();
    void conversionPickerFillsTarget();
    void conversionIsOneTransaction();
    void restockBooksAuditedPurchase_data();
    void restockBooksAuditedPurchase();
    void restockRefusalsAndSupplierPicker();
    void restockIsOneTransaction();
};

// Each row converts some crates of 6901 into the target unit. The source loses quantity times its
// own cost of 24, and the target gains quantity times factor at its own cost.
void TestConversion::conversionMovesAtOwnCost_data()
{
    QTest::addColumn<QString>("target"); // "code" typed, or "code name unit" as the picker gives it
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("source");   // afterwards
    QTest::addColumn<QString>("targetAs"); // unit of the target row
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("totals"); // the stock window's panels: target sums

    // Each row keeps its own unit cost; value is not carried across.
    QTest::newRow("crate into bottles") << "6902"
                                        << "12"
                                        << "2"
                                        << "3 24 72"
                                        << "瓶"
                                        << "34 2.1 71.4"
                                        << "34 71.4";
    // Seven crates against five in stock are still accepted: 5-7=-2 crates valued -48, and
    // 10+84=94 bottles valued 94*2.1=197.4.
    QTest::newRow("source may go negative") << "6902"
                                            << "12"
                                            << "7"
                                            << "-2 24 -48"
                                            << "瓶"
                                            << "94 2.1 197.4"
                                            << "94 197.4";
    // Factor 0.5 times 3 crates adds 1.5 bottles: 11.5 bottles valued 11.5*2.1=24.15, and 2 crates
    // valued 48.
    QTest::newRow("fractional factor") << "6902"
                                       << "0.5"
                                       << "3"
                                       << "2 24 48"
                                       << "瓶"
                                       << "11.5 2.1 24.15"
                                       << "11.5 24.15";
    // Picked, then found missing by its identity: a new row at no cost.
    QTest::newRow("new target row") << "6901 可乐 听"
                                    << "24"
                                    << "1"
                                    << "4 24 96"
                                    << "听"
                                    << "24 0 0"
                                    << "24 0";
}

void TestConversion::conversionMovesAtOwnCost()
{
    QFETCH(QString, target);
    QFETCH(QString, factor);
    QFETCH(QString, quantity);
    QFETCH(QString, source);
    QFETCH(QString, targetAs);
    QFETCH(QString, after);
    QFETCH(QString, totals);
    Fixture f;
    addGoods(f);
    TFkcfx1 w;
    w.show();
    selectGoods("6901");
    TFxgkcfx2 d(&w, &w);
    // A single token is typed into the code field. Three tokens take the picker path: the marker
    // is switched to "xuan" around setPickedGoods and set back to "sao" afterwards, as the picker
    // itself would leave it.
    const QStringList t = target.split(' ');
    if (t.size() == 1) {
        QTest::keyClicks(d.Edit5, t.at(0));
    } else {
        d.setLookupMarker("xuan");
        d.setPickedGoods(t.at(0), t.at(1), t.at(2), std::nullopt);
        d.setLookupMarker("sao");
    }
    fill(d.Edit8, factor);
    fill(d.Edit9, quantity);
    QVERIFY(d.save());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(f.msgs.shown().isEmpty());
    QCOMPARE(state(f, "6901", "箱"), source);
    QCOMPARE(state(f, t.at(0), targetAs), after);
    // The two panels hold the totals of the rows the window lists after saving, which here is only
    // the target row.
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel) + ' ' + w.panelText(TFkcfx1::ValuePanel), totals);
    // The window is left listing the target goods.
    QCOMPARE(DM1->AQkcfx1->recordCount(), 1);
    QCOMPARE(DM1->AQkcfx1->fieldByName("dw").asString(), targetAs);
    // Only the picked target creates a new row, so only then is the category of that new can row
    // checked.
    if (t.size() > 1)
        QCOMPARE(f.scalar("SELECT lb FROM sp WHERE dw='听'").toString(), QStringLiteral("未知"));
}

// Each case must refuse to save, show exactly one information message, move focus to the named
// field and leave all stock untouched.
void TestConversion::conversionRefusals_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("unknown code") << "6901"
                                  << "9999"
                                  << "12"
                                  << "2"
                                  << "换算商品不可为空！"
                                  << "Edit5";
    // Bag goods picked with the bag unit are refused even though the goods differ, because the
    // check compares units only.
    QTest::newRow("same unit, other goods") << "6903"
                                            << "6902 可乐 袋"
                                            << "12"
                                            << "2"
                                            << "计量单位相同，不可转换！"
                                            << "Edit3";
    // The trailing blank on 箱 must still count as the crate unit of 6901, so blanks are ignored
    // when units are compared.
    QTest::newRow("unit differs by blanks only") << "6901"
                                                 << "6902 可乐 箱 "
                                                 << "12"
                                                 << "2"
                                                 << "计量单位相同，不可转换！"
                                                 << "Edit3";
    QTest::newRow("factor 0") << "6901"
                              << "6902"
                              << "0"
                              << "2"
                              << "换算基数不可为0！"
                              << "Edit8";
    // A lone dot is read as factor zero, not as an input error.
    QTest::newRow("factor a lone dot") << "6901"
                                       << "6902"
                                       << "."
                                       << "2"
                                       << "换算基数不可为0！"
                                       << "Edit8";
    QTest::newRow("quantity 0") << "6901"
                                << "6902"
                                << "12"
                                << ""
                                << "换算数量不可为0！"
                                << "Edit9";
    // 0.004 rounds to 0.00 at two decimals and is refused like a typed zero.
    QTest::newRow("quantity rounds to 0") << "6901"
                                          << "6902"
                                          << "12"
                                          << "0.004"
                                          << "换算数量不可为0！"
                                          << "Edit9";
    // The unit text differs only in letter case, so the identity finds the source row itself.
    QTest::newRow("target is the source row") << "6904"
                                              << "6904 汽水 BOX"
                                              << "12"
                                              << "2"
                                              << "换算商品不可与当前商品相同！"
                                              << "Edit5";
}

void TestConversion::conversionRefusals()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, factor);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    addGoods(f);
    // Adds 6904 with unit "Box" for the case-insensitive identity case. Its price column is left
    // unset.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje) VALUES ('饮料','6904','汽水','Box',4,10,40)");
    // Snapshot of every row's quantity and value, taken before any save and compared again at the
    // end to prove that nothing was written.
    const QString before = f.joined("SELECT kcsl,kcje FROM sp ORDER BY id", "/");
    TFkcfx1 w;
    w.show();
    selectGoods(source);
    TFxgkcfx2 d(&w, &w);
    d.show();
    const QStringList t = target.split(' ');
    if (t.size() == 1) {
        QTest::keyClicks(d.Edit5, t.at(0));
    } else {
        d.setLookupMarker("xuan");
        // split(' ') turns the trailing blank into an empty fourth token, so the blank is added
        // back to the unit here.
        d.setPickedGoods(t.at(0), t.at(1), t.at(2) + (target.endsWith(' ') ? " " : ""), std::nullopt);
    }
    fill(d.Edit8, factor);
    fill(d.Edit9, quantity);
    // fill("") types nothing, so the quantity field is cleared explicitly to test the empty case.
    if (quantity.isEmpty())
        d.Edit9->clear();
    QVERIFY(!d.save());
    QCOMPARE(f.msgs.texts(), QStringList{message});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.last().icon, Msg::Icon::Information);
    QCOMPARE(d.focusWidget()->objectName(), focus);
    QVERIFY(d.isVisible());
    QCOMPARE(f.joined("SELECT kcsl,kcje FROM sp ORDER BY id", "/"), before);
}

void TestConversion::conversionFieldsFollowInput()
{
    Fixture f;
    addGoods(f);
    // Two rows share code 6905, so typing that code finds more than one match and leaves the
    // target name and unit blank.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw) VALUES ('饮料','6905','雪碧','瓶'),('饮料','6905','雪碧','箱')");
    TFkcfx1 w;
    w.show();
    selectGoods("6901");
    TFxgkcfx2 d(&w, &w);
    d.show();
    const QStringList shown{d.Edit1->text(), d.Edit2->text(), d.Edit3->text(), d.Edit4->text(),
                            d.Edit8->text(), d.Edit9->text(), d.Edit10->text()};
    // Source fields come from the current crate row. Factor, quantity and total start at "0", and
    // focus starts in the target code field.
    QCOMPARE(shown, QStringList({"6901", "可乐", "箱", "5", "0", "0", "0"}));
    QCOMPARE(d.focusWidget(), d.Edit5);
    // The code looks the target up as it is typed; only one match fills it.
    QTest::keyClicks(d.Edit5, "6902");
    QCOMPARE(d.Edit6->text() + d.Edit7->text(), QStringLiteral("可乐瓶"));
    fill(d.Edit5, "6905");
    QCOMPARE(d.Edit6->text() + d.Edit7->text(), QString());
    fill(d.Edit5, "6902");
    QTest::keyClick(d.Edit5, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.Edit8);
    QTest::keyClicks(d.Edit8, "12");
    QTest::keyClick(d.Edit8, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.Edit9);
    fill(d.Edit9, "1.255");
    // The total follows the input as it is typed: 1.255*12=15.06, shown with two decimals.
    QCOMPARE(d.Edit10->text(), QStringLiteral("15.06"));
    d.Edit8->clear();
    // A cleared number edit shows "0", and the total drops to 0.00 with it.
    QCOMPARE(d.Edit8->text(), QStringLiteral("0"));
    QCOMPARE(d.Edit10->text(), QStringLiteral("0.00"));
    fill(d.Edit8, "12");
    // Enter in the quantity saves; three decimals are rounded to two first.
    QTest::keyClick(d.Edit9, Qt::Key_Return);
    // Saving rounds the quantity 1.255 to 1.26, and the total becomes 1.26*12=15.12. The target
    // then holds 10+15.12=25.12 bottles, valued 25.12*2.1=52.752, stored as 52.75.
    QCOMPARE(d.Edit9->text(), QStringLiteral("1.26"));
    QCOMPARE(d.Edit10->text(), QStringLiteral("15.12"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(state(f, "6902", "瓶"), QStringLiteral("25.12 2.1 52.75"));
    // Esc cancels without change.
    selectGoods("6902");
    TFxgkcfx2 e(&w, &w);
    e.show();
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    QCOMPARE(e.result(), int(QDialog::Rejected));
}

void TestConversion::conversionPickerFillsTarget()
{
    Fixture f;
    addGoods(f);
    TFkcfx1 w;
    w.show();
    selectGoods("6901");
    TFxgkcfx2 d(&w, &w);
    d.show();
    QString tag, marker;
    QList<bool> hidden;
    // The callback records the picker's caller tag, the dialog's marker while the picker is open
    // and the hidden state of columns 5 to 7. It then searches for 6902 and confirms the pick.
    whenShown<TFsp2>([&](TFsp2 *p) {
        tag = p->callerTag();
        marker = d.lookupMarker();
        for (int c : {5, 6, 7})
            hidden << p->grid()->isColumnHidden(c);
        p->Edit2->setText("6902");
        p->search();
        p->BitBtn1->click();
    });
    // Enter in an empty target code opens the picker too.
    QTest::keyClick(d.Edit5, Qt::Key_Return);
    QCOMPARE(tag, QStringLiteral("xgkc2"));
    QCOMPARE(marker, QStringLiteral("xuan"));
    // In the goods picker that conversion opens, columns 5 and 6 are hidden and column 7 is shown.
    QCOMPARE(hidden, QList<bool>({true, true, false}));
    QCOMPARE(d.Edit5->text() + d.Edit6->text() + d.Edit7->text(), QStringLiteral("6902可乐瓶"));
    // After the pick, the marker is back to "sao", so later typing in the code field is treated as
    // a lookup again.
    QCOMPARE(d.lookupMarker(), QStringLiteral("sao"));
}

void TestConversion::conversionIsOneTransaction()
{
    Fixture f;
    addGoods(f);
    // Updates of bottle rows are refused, so the target update fails and both sides must stay as
    // addGoods left them.
    f.refuse("nobottle", "BEFORE UPDATE ON sp", "old.dw='瓶'", "locked");
    TFkcfx1 w;
    w.show();
    selectGoods("6901");
    // The cursor position is recorded so the test can prove the failed save does not move or
    // reload the listing.
    const int row = DM1->AQkcfx1->recNo();
    TFxgkcfx2 d(&w, &w);
    QTest::keyClicks(d.Edit5, "6902");
    fill(d.Edit8, "12");
    fill(d.Edit9, "2");
    QVERIFY_THROWS_EXCEPTION(DbError, d.save());
    QCOMPARE(state(f, "6901", "箱"), QStringLiteral("5 24 120"));
    QCOMPARE(state(f, "6902", "瓶"), QStringLiteral("10 2.1 21"));
    // Depth 0 shows the failed save left no transaction open.
    QCOMPARE(f.db().transactionDepth(), 0);
    // The window still lists what it listed, as the file has it.
    QCOMPARE(DM1->AQkcfx1->recordCount(), 3);
    QCOMPARE(DM1->AQkcfx1->recNo(), row);
    QCOMPARE(DM1->AQkcfx1->fieldByName("kcsl").asString(), QStringLiteral("5"));
}

// A restock adds quantity at unit price jj. Stock value adds the rounded amount, and cost becomes
// value divided by quantity.
void TestConversion::restockBooksAuditedPurchase_data()
{
    QTest::addColumn<QString>("before"); // kcsl kcjg kcje of the goods
    QTest::addColumn<QString>("jj");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("je");
    QTest::addColumn<QString>("after");

    // 3 bags worth 30 plus 10 at 3.5 (35) gives 13 bags worth 65 at 65/13=5.
    QTest::newRow("moving average") << "3 10 30"
                                    << "3.5"
                                    << "10"
                                    << "35"
                                    << "13 5 65";
    // 0.125*3=0.375 is stored as 0.38. The new cost 0.38/3=0.1266... is shown as 0.13.
    QTest::newRow("amount rounds half to even") << "0 0 0"
                                                << "0.125"
                                                << "3"
                                                << "0.38"
                                                << "3 0.13 0.38";
    // With stored value 0, the value is rebuilt from cost: 4+2 free bags at 2.5 give 6*2.5=15.
    QTest::newRow("free goods rebuild value") << "4 2.5 0"
                                              << "0"
                                              << "2"
                                              << "0"
                                              << "6 2.5 15";
    // Free goods add quantity but no value: 4+4=8 bags, value stays 10, cost 10/8=1.25.
    QTest::newRow("free goods lower cost") << "4 2.5 10"
                                           << "0"
                                           << "4"
                                           << "0"
                                           << "8 1.25 10";
}

void TestConversion::restockBooksAuditedPurchase()
{
    QFETCH(QString, before);
    QFETCH(QString, jj);
    QFETCH(QString, quantity);
    QFETCH(QString, je);
    QFETCH(QString, after);
    Fixture f;
    const QStringList b = before.split(' ');
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,kcsl,kcjg,kcje) VALUES ('零食','6903','薯片','袋',:jj,:a,:b,:c)",
           {{"jj", QVariant::fromValue(m(jj))},
            {"a", QVariant::fromValue(m(b.at(0)))},
            {"b", QVariant::fromValue(m(b.at(1)))},
            {"c", QVariant::fromValue(m(b.at(2)))}});
    // The user name set here is expected in the jsr column of the booked purchase record.
    Session::STyhm = QStringLiteral("张三");
    // The purchase list is opened first, so the test can check that it picks up the new record
    // without being reopened.
    DM1->AQcgfx1->open(); // the purchase list is open
    TFkcfx1 w;
    w.show();
    TFxgkcfx3 d(&w);
    d.show();
    QCOMPARE(d.focusWidget(), d.Edit1);
    // The dialog copies code, name and stock quantity of the current row into its fields, and the
    // unit into Label5.
    QCOMPARE(d.Edit2->text() + d.Edit3->text() + d.Edit4->text() + d.Label5->text(),
             QStringLiteral("6903薯片") + m(b.at(0)).toPlain() + QStringLiteral("袋"));
    QCOMPARE(d.unitPrice(), m(jj));
    d.Edit1->setText("远方食品");
    fill(d.Edit5, quantity);
    QCOMPARE(d.amount(), m(je));
    QTest::keyClick(d.Edit5, Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(f.msgs.shown().isEmpty());

    const RowSet rs = f.db().execute("SELECT shbj,rq,ghs,jsr,txm,ppgg,dw,jg,sl,je,bz FROM cgfx");
    QCOMPARE(rs.size(), 1);
    QStringList rec;
    for (int c = 0; c < 11; ++c)
        rec << (c >= 7 && c <= 9 ? Money::fromVariant(rs.value(0, c)).toPlain() : rs.value(0, c).toString());
    QCOMPARE(rec, QStringList({"已审核", "2026-12-12", "远方食品", "张三", "6903", "薯片", "袋", m(jj).toPlain(),
                               quantity, je, "补货"}));
    QCOMPARE(state(f, "6903", "袋"), after);
    // The listed row shows its new stock; the purchase list holds the record.
    QCOMPARE(DM1->AQkcfx1->fieldByName("kcsl").asString() + ' ' + DM1->AQkcfx1->fieldByName("kcje").asString(),
             after.section(' ', 0, 0) + ' ' + after.section(' ', 2, 2));
    QCOMPARE(DM1->AQcgfx1->recordCount(), 1);
    QCOMPARE(DM1->AQcgfx1->fieldByName("bz").asString(), QStringLiteral("补货"));
}

void TestConversion::restockRefusalsAndSupplierPicker()
{
    Fixture f;
    addGoods(f);
    f.exec("INSERT INTO ghs (mc) VALUES ('远方食品')");
    TFkcfx1 w;
    w.show();
    selectGoods("6903");
    TFxgkcfx3 d(&w);
    d.show();
    // A blank supplier is refused first, and focus goes to the supplier field.
    QVERIFY(!d.save());
    QCOMPARE(d.focusWidget(), d.Edit1);
    QString tag;
    whenShown<TFghs2>([&](TFghs2 *p) {
        tag = p->callerTag();
        p->BitBtn1->click();
    });
    // On a blank supplier field, Enter opens the supplier picker. The picker confirms its first
    // row, which is the one supplier inserted above.
    QTest::keyClick(d.Edit1, Qt::Key_Return); // blank: Enter opens the picker
    QCOMPARE(tag, QStringLiteral("xgkc3"));
    QCOMPARE(d.Edit1->text(), QStringLiteral("远方食品"));
    // Once the field has text, Enter moves on to the quantity instead of opening the picker again.
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.Edit5);
    d.Edit5->clear();
    QCOMPARE(d.Edit5->text(), QStringLiteral("0"));
    QVERIFY(!d.save());
    QCOMPARE(d.focusWidget(), d.Edit5);

    // With no goods row the dialog opens empty and refuses.
    f.exec("DELETE FROM sp");
    // Reopening the listing after deleting every goods row leaves the next dialog with no current
    // goods.
    DM1->AQkcfx1->close();
    DM1->AQkcfx1->open();
    TFxgkcfx3 e(&w);
    e.show();
    e.Edit1->setText("远方食品");
    fill(e.Edit5, "5");
    QVERIFY(!e.save());
    // With no goods, focus goes to the goods code field, even though supplier and quantity are
    // both valid.
    QCOMPARE(e.focusWidget(), e.Edit2);
    // Messages build up across all three refusals in this test: blank supplier, zero quantity,
    // then no goods.
    QCOMPARE(f.msgs.texts(), QStringList({"厂商不可为空！", "补货数量不可为0！", "商品不可为空！"}));
    QCOMPARE(f.count("cgfx"), 0);
}

void TestConversion::restockIsOneTransaction()
{
    Fixture f;
    addGoods(f);
    // Updates of the crisps row are refused, so the purchase insert and the stock update must both
    // roll back.
    f.refuse("nocrisps", "BEFORE UPDATE ON sp", "old.txm='6903'", "locked");
    DM1->AQcgfx1->open();
    TFkcfx1 w;
    w.show();
    selectGoods("6903");
    TFxgkcfx3 d(&w);
    d.Edit1->setText("远方食品");
    fill(d.Edit5, "10");
    QVERIFY_THROWS_EXCEPTION(DbError, d.save());
    QCOMPARE(f.count("cgfx"), 0);
    QCOMPARE(state(f, "6903", "袋"), QStringLiteral("3 10 30"));
    QCOMPARE(f.db().transactionDepth(), 0);
    // The open purchase list still shows no record after the failed save.
    QCOMPARE(DM1->AQcgfx1->recordCount(), 0);
    // The listing's cursor stays on the crisps row and still shows the old quantity 3.
    QCOMPARE(DM1->AQkcfx1->fieldByName("txm").asString(), QStringLiteral("6903"));
    QCOMPARE(DM1->AQkcfx1->fieldByName("kcsl").asString(), QStringLiteral("3"));
}

KTEST_REGISTER(TestConversion)
#include "tst_conversion.moc"
