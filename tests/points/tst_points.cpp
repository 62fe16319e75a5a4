// Gifts and points redemption: the gift editor's rules, list totals, a redemption taking
// points and stock together, "反审" giving them back once, and saves that fail half-way.
#include "fixture.h"
#include "points/redemptions.h"
#include "points/gifts.h"
#include "shop/redemption.h"
#include "shell/numberedit.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Parses a Latin-1 literal into Money, for expected values such as m("12.34").
Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

// Member 8001 with 120 points; a cup costing 50 points, 10 in stock at 2.5; a pen.
void arrange(Fixture &f)
{
    f.exec("INSERT INTO kh (bm,mc,zjf) VALUES ('8001','张三',120)");
    f.exec("INSERT INTO yg (xm) VALUES ('李四')");
    f.exec("INSERT INTO zp (txm,ppgg,dw,sl,jg,je,jfjs) VALUES "
           "('Z01','水杯','个',10,2.5,25,50),('Z02','钢笔','支',4,3,12,20)");
}

// Reads the member's zjf as plain Money text, e.g. "120" after arrange() or "22.5" style without
// trailing zeros, so checks compare strings.
QString points(Fixture &f, const char *card = "8001")
{
    return Money::fromVariant(f.scalar("SELECT zjf FROM kh WHERE bm=:b", {{"b", QString::fromLatin1(card)}})).toPlain();
}

// "sl je" of the gift, or "none".
QString gift(Fixture &f, const QString &txm)
{
    // Formats the first row with that code as sl and je, e.g. "10 25" for the cup as arranged.
    const RowSet rs = f.db().execute("SELECT sl,je,jg FROM zp WHERE txm=:t", {{"t", txm}});
    if (rs.isEmpty())
        return QStringLiteral("none");
    return Money::fromVariant(rs.value(0, 0)).toPlain() + QLatin1Char(' ') +
           Money::fromVariant(rs.value(0, 1)).toPlain();
}

// Builds a redemption of the cup by member 8001, handled by 李四, on the date openToday() filters
// on. bcjf comes from Redemption::pointsFor, so entry("2") carries 2 × 50 = 100 points.
Redemption::Entry entry(const char *qty)
{
    Redemption::Entry e;
    e.rq = QStringLiteral("2026-12-12");
    e.hybm = QStringLiteral("8001");
    e.hymc = QStringLiteral("张三");
    e.jsr = QStringLiteral("李四");
    e.txm = QStringLiteral("Z01");
    e.ppgg = QStringLiteral("水杯");
    e.dw = QStringLiteral("个");
    e.jfjs = m("50");
    e.sl = m(qty);
    e.bcjf = Redemption::pointsFor(e.sl, e.jfjs);
    return e;
}

void openToday()
{
    // Reopens AQduihuan1 on the rows dated 2026-12-12, the date entry() uses, so a saved entry
    // appears in the dataset that save and cancel act on.
    Dataset *ds = DM1->AQduihuan1;
    ds->close();
    ds->setSql({"SELECT * FROM duihuan", "where rq=:d", "order by id"}, {{"d", "2026-12-12"}});
    ds->open();
}

template <typename T> void whenShown(std::function<void(T *)> then)
{
    // The zero timer fires when the event loop next runs, as it does while the dialog opened by
    // the following call is shown. It looks only once and acts on the first visible top-level
    // widget of type T, so it must be armed just before that call.
    QTimer::singleShot(0, [then] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                then(d);
                return;
            }
    });
}

// Refuses every change of zp while it lives.
struct BrokenGifts
{
    Fixture &f;
    explicit BrokenGifts(Fixture &fx) : f(fx)
    {
        f.refuse("nozp1", "BEFORE UPDATE ON zp", "", "disk full");
        f.refuse("nozp2", "BEFORE INSERT ON zp", "", "disk full");
    }
    // The destructor drops both nozp1 and nozp2, so everything after the block runs against a
    // writable zp again.
    ~BrokenGifts()
    {
        f.allow("nozp1", "zp");
        f.allow("nozp2", "zp");
    }
};

} // namespace

class TestPoints : public QObject
{
    Q_OBJECT
private slots:
    void giftEditorRefusals_data();
    void giftEditorRefusals();
    void giftEditorSavesAndTotals();
    void giftQuery();
    void redemptionAndCancel();
    void cancelRefusedTwiceAndWithoutMember();
    void cancelRemakesDeletedGift();
    void failureMidSaveLeavesNothing();
    void dialogSavesAndRefuses();
    void editOnlyAfterCancel();
    void pointsTakenAtSave_data();
    void pointsTakenAtSave();
    void giftPicker();
    void redemptionQuery();
    void unitlessGift();
};

// Each row fills the four fields and expects the refusal message and the field focused for
// correction. 0.001 counts as 0 because the quantity is rounded before the zero check.
void TestPoints::giftEditorRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank name") << "  "
                                << "Z09"
                                << "个"
                                << "1"
                                << "品名规格型号不可为空！"
                                << "Edit1";
    QTest::newRow("quantity 0") << "茶叶"
                                << "Z09"
                                << "盒"
                                << "0"
                                << "数量不可为0！"
                                << "Edit4";
    QTest::newRow("quantity rounds to 0") << "茶叶"
                                          << "Z09"
                                          << "盒"
                                          << "0.001"
                                          << "数量不可为0！"
                                          << "Edit4";
    // 水杯/Z01/个 repeats the arranged cup exactly, so it is a duplicate, and the refusal focuses the
    // code field.
    QTest::newRow("same triple") << "水杯"
                                 << "Z01"
                                 << "个"
                                 << "3"
                                 << "商品不可重复！"
                                 << "Edit2";
}

void TestPoints::giftEditorRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, unit);
    QFETCH(QString, qty);
    Fixture f;
    arrange(f);
    TFzp1 list;
    list.show();
    TFtjzp1 e(EntryMode::Add, &list);
    e.show();
    e.setText("Edit1", name);
    e.setText("Edit2", code);
    e.setText("Edit3", unit);
    e.setText("Edit4", qty);
    // On every refusal save() returns false and zp keeps only its two arranged rows.
    QVERIFY(!e.save());
    QTEST(f.msgs.lastText(), "message");
    // The refusal moves focus to the field at fault, named in the focus column.
    QTEST(e.focusWidget() ? e.focusWidget()->objectName() : QString(), "focus");
    QCOMPARE(f.count("zp"), 2);
}

// Add keeps the editor open with code back to "无"; je = sl × jg at two decimals; a
// changed gift may become a duplicate; the list walks its totals after each.
void TestPoints::giftEditorSavesAndTotals()
{
    Fixture f;
    arrange(f);
    TFzp1 list;
    list.show();
    // The arranged totals are quantity 10 + 4 = 14 and amount 25 + 12 = 37.
    QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("14"));
    QCOMPARE(list.panelText(TFzp1::AmountPanel), QStringLiteral("37"));
    // Armed before the SB44 click, so this body drives the Add editor that click opens.
    whenShown<TFtjzp1>([&list](TFtjzp1 *e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("新增赠品资料"));
        QCOMPARE(e->text("Edit2"), QStringLiteral("无"));
        e->setText("Edit1", "茶叶");
        // A cleared code still saves, stored as 无, and the field goes back to 无 after the save.
        e->setText("Edit2", "");
        e->setText("Edit3", "盒");
        e->setText("Edit4", "3");
        // 12.345 becomes price 12.34 and the amount is 3 × 12.34 = 37.02, not 3 × 12.345 = 37.035.
        // The totals become 14 + 3 = 17 and 37 + 37.02 = 74.02.
        e->setText("Edit5", "12.345");
        e->setText("Edit6", "80");
        QVERIFY(e->save());
        QVERIFY(e->isVisible());
        QCOMPARE(e->text("Edit2"), QStringLiteral("无"));
        QCOMPARE(e->text("Edit1"), QStringLiteral("茶叶"));
        QCOMPARE(e->text("Edit7"), QStringLiteral("CY")); // the pinyin code follows the name
        // The totals follow each gift while the editor stays open for the next.
        QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("17"));
        QCOMPARE(list.panelText(TFzp1::AmountPanel), QStringLiteral("74.02"));
        // The second gift, 1 at 5, adds 1 and 5, giving totals 18 and 79.02.
        e->setText("Edit1", "茶壶");
        QCOMPARE(e->text("Edit7"), QStringLiteral("CH"));
        e->setText("Edit4", "1");
        e->setText("Edit5", "5");
        QVERIFY(e->save());
        QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("18"));
        QCOMPARE(list.panelText(TFzp1::AmountPanel), QStringLiteral("79.02"));
        e->reject();
    });
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    // Both saved gifts carry pinyin codes generated from their names, in insertion order.
    QCOMPARE(f.joined("SELECT pym FROM zp WHERE ppgg LIKE '茶%' ORDER BY id"), QStringLiteral("CY,CH"));
    const RowSet rs = f.db().execute("SELECT txm,jg,je FROM zp WHERE ppgg='茶叶'");
    QCOMPARE(rs.size(), 1);
    QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("无"));
    QCOMPARE(Money::fromVariant(rs.value(0, 1)), m("12.34")); // half to even
    QCOMPARE(Money::fromVariant(rs.value(0, 2)), m("37.02"));
    QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("18"));
    QCOMPARE(list.panelText(TFzp1::AmountPanel), QStringLiteral("79.02"));

    // Changing the pen into the cup's triple is allowed.
    list.dataset()->setRecNo(1);
    TFtjzp1 e(EntryMode::Change, &list);
    QCOMPARE(e.windowTitle(), QStringLiteral("修改赠品资料"));
    QCOMPARE(e.text("Edit1"), QStringLiteral("钢笔"));
    e.setText("Edit1", "水杯");
    e.setText("Edit2", "Z01");
    e.setText("Edit3", "个");
    // The pen's quantity goes from 4 to 2 and its amount from 4 × 3 = 12 to 2 × 3 = 6, so the
    // totals fall to 16 and 73.02.
    e.setText("Edit4", "2");
    QVERIFY(e.save());
    QCOMPARE(f.count("zp", "txm='Z01' AND ppgg='水杯' AND dw='个'"), 2);
    // A gift without a pinyin code gets its name's, and it follows the new name.
    QCOMPARE(f.count("zp", "ppgg='水杯' AND pym='SB'"), 1);
    QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("16"));
    QCOMPARE(list.panelText(TFzp1::AmountPanel), QStringLiteral("73.02"));

    // Delete walks the totals again.
    list.dataset()->setRecNo(0);
    QTest::mouseClick(list.button("SB66"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此赠品么？"));
    QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("6"));
}

void TestPoints::giftQuery()
{
    Fixture f;
    arrange(f);
    f.exec("UPDATE zp SET sl=0 WHERE txm='Z02'");
    TFzp1 list;
    list.show();
    // A gift at 0 is drawn in red.
    QCOMPARE(list.model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The query dialog filters the parent list: 杯 leaves only the cup, whose 10 becomes the
    // quantity total.
    TFcxzp1 q(&list);
    q.show();
    qobject_cast<QLineEdit *>(q.field("Edit2"))->setText("杯");
    q.query();
    QCOMPARE(list.dataset()->recordCount(), 1);
    QCOMPARE(list.panelText(TFzp1::QuantityPanel), QStringLiteral("10"));
    TFcxzp1 q2(&list);
    q2.show();
    Params p;
    // conditions() builds the WHERE lines from the dialog's fields. A fresh dialog's lines test
    // nothing on sl, so gifts at 0 stay listed.
    QStringList lines = q2.conditions(&p);
    QVERIFY(!lines.join(' ').contains("sl"));
}

void TestPoints::redemptionAndCancel()
{
    Fixture f;
    arrange(f);
    openToday();
    // Saved with true, the record is marked 已审核 and the points and stock are taken at once. Points
    // go 120 − 100 = 20, and the cup goes from 10 at amount 25 to 8 at 8 × 2.5 = 20.
    QCOMPARE(Redemption::save(*DM1->AQduihuan1, entry("2"), true), Redemption::SaveResult::Saved);
    QCOMPARE(points(f), QStringLiteral("20"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("8 20"));
    QCOMPARE(f.scalar("SELECT shbj FROM duihuan").toString(), QStringLiteral("已审核"));
    QCOMPARE(Money::fromVariant(f.scalar("SELECT bcjf FROM duihuan")), m("100"));

    // cancel gives back the 100 points and 2 cups, restoring 10 25, and marks the record 未审核.
    QCOMPARE(Redemption::cancel(*DM1->AQduihuan1), Redemption::CancelResult::Done);
    QCOMPARE(points(f), QStringLiteral("120"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("10 25"));
    QCOMPARE(f.scalar("SELECT shbj FROM duihuan").toString(), QStringLiteral("未审核"));
}

// The flag is read from the table: a stale listed row cannot give the points back twice.
void TestPoints::cancelRefusedTwiceAndWithoutMember()
{
    Fixture f;
    arrange(f);
    openToday();
    Redemption::save(*DM1->AQduihuan1, entry("2"), true);
    // With the stored flag already 未审核, cancel answers AlreadyHeld and moves nothing.
    f.exec("UPDATE duihuan SET shbj='未审核'");
    QCOMPARE(Redemption::cancel(*DM1->AQduihuan1), Redemption::CancelResult::AlreadyHeld);
    QCOMPARE(points(f), QStringLiteral("20"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("8 20"));

    f.exec("UPDATE duihuan SET shbj='已审核'");
    // With the member row gone, SB33 refuses before touching stock or the flag.
    f.exec("DELETE FROM kh");
    TFduihuan1 list;
    list.show();
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员资料不存在，不可反审！"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("8 20"));
    QCOMPARE(f.scalar("SELECT shbj FROM duihuan").toString(), QStringLiteral("已审核"));

    // Restoring 8001 with 20 points lets the cancel add back 100, giving 120.
    f.exec("INSERT INTO kh (bm,mc,zjf) VALUES ('8001','张三',20)");
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    QCOMPARE(points(f), QStringLiteral("120"));
    f.msgs.clear();
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    // Asked first, then told it is taken back already.
    QCOMPARE(f.msgs.texts(), QStringList({"确定要反审么？", "数据已经反审！"}));
    QCOMPARE(points(f), QStringLiteral("120"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("10 25"));
}

void TestPoints::cancelRemakesDeletedGift()
{
    Fixture f;
    arrange(f);
    openToday();
    Redemption::save(*DM1->AQduihuan1, entry("2"), true);
    // The cup is deleted after the save, so cancel must recreate it from the redemption. The new
    // row has quantity 2, jfjs 50 and an empty price.
    f.exec("DELETE FROM zp WHERE txm='Z01'");
    QCOMPARE(Redemption::cancel(*DM1->AQduihuan1), Redemption::CancelResult::Done);
    const RowSet rs = f.db().execute("SELECT ppgg,dw,sl,jg,je,jfjs FROM zp WHERE txm='Z01'");
    QCOMPARE(rs.size(), 1);
    QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("水杯"));
    QCOMPARE(Money::fromVariant(rs.value(0, 2)), m("2"));
    QCOMPARE(Money::fromVariant(rs.value(0, 3)), Money());
    QCOMPARE(Money::fromVariant(rs.value(0, 5)), m("50"));
}

void TestPoints::failureMidSaveLeavesNothing()
{
    Fixture f;
    arrange(f);
    openToday();
    {
        BrokenGifts broken(f);
        // The refused zp write makes save throw, and the whole save is undone. No duihuan row
        // remains in the table or the dataset, points stay 120 and the cup stays 10 25.
        QVERIFY_THROWS_EXCEPTION(std::exception, Redemption::save(*DM1->AQduihuan1, entry("2"), true));
    }
    QCOMPARE(f.count("duihuan"), 0);
    QCOMPARE(DM1->AQduihuan1->recordCount(), 0);
    QCOMPARE(points(f), QStringLiteral("120"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("10 25"));

    Redemption::save(*DM1->AQduihuan1, entry("2"), true);
    {
        BrokenGifts broken(f);
        // A failing cancel leaves the points taken and the record 已审核, both in the table and in
        // the open dataset.
        QVERIFY_THROWS_EXCEPTION(std::exception, Redemption::cancel(*DM1->AQduihuan1));
    }
    QCOMPARE(points(f), QStringLiteral("20"));
    QCOMPARE(f.scalar("SELECT shbj FROM duihuan").toString(), QStringLiteral("已审核"));
    QCOMPARE(DM1->AQduihuan1->fieldByName("shbj").asString(), QStringLiteral("已审核"));
}

// The dialog as a person uses it: lookups, points recomputed only by the quantity, refusals,
// and the list's totals.
void TestPoints::dialogSavesAndRefuses()
{
    Fixture f;
    arrange(f);
    TFduihuan1 list;
    list.show();
    whenShown<TFtjdui1>([&f](TFtjdui1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("新增兑换赠品"));
        // Typing the member code fills the name and the current points, 120.
        d->Edit1->setText("8001");
        QCOMPARE(d->Edit2->text(), QStringLiteral("张三"));
        QCOMPARE(d->Edit10->text(), QStringLiteral("120"));
        d->Edit3->setText("李四");
        // The quantity typed before the gift still drives the points. Once Z01 is looked up, 3 ×
        // 50 = 150.00 shows, which exceeds 120, so save is refused and nothing is written.
        d->Edit7->setText("3"); // before the gift
        d->Edit4->setFocus();
        QTest::keyClicks(d->Edit4, "Z01");
        QCOMPARE(d->Edit5->text(), QStringLiteral("水杯"));
        QCOMPARE(d->Edit9->text(), QStringLiteral("150.00"));
        QVERIFY(!d->save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("积分不够，不可兑换！"));
        QCOMPARE(f.count("duihuan"), 0);
        // At 2 the points are 100 and the save succeeds. The remaining 20 show, the gift fields
        // clear with the points back to 0, and the handler stays filled in.
        d->Edit7->setText("2");
        QVERIFY(d->save());
        QCOMPARE(d->Edit10->text(), QStringLiteral("20"));
        QCOMPARE(d->Edit4->text(), QString());
        QCOMPARE(d->Edit9->text(), QStringLiteral("0"));
        QCOMPARE(d->Edit3->text(), QStringLiteral("李四"));
        // With the gift cleared, an immediate second save is refused for the empty name.
        QVERIFY(!d->save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("品名规格型号不可为空！"));
        d->reject();
    });
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    QCOMPARE(points(f), QStringLiteral("20"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("8 20"));
    QCOMPARE(list.dataset()->recordCount(), 1);
    // The panels sum the one saved record: quantity 2, points 100.
    QCOMPARE(list.panelText(TFduihuan1::QuantityPanel), QStringLiteral("2"));
    QCOMPARE(list.panelText(TFduihuan1::PointsPanel), QStringLiteral("100"));

    // Deleting leaves points and stock alone.
    QTest::mouseClick(list.button("SB66"), Qt::LeftButton);
    QCOMPARE(f.count("duihuan"), 0);
    QCOMPARE(points(f), QStringLiteral("20"));
    QCOMPARE(list.panelText(TFduihuan1::QuantityPanel), QStringLiteral("0"));
}

// An audited record is refused; after 反审, 修改 with a new quantity takes the new amounts.
void TestPoints::editOnlyAfterCancel()
{
    Fixture f;
    arrange(f);
    openToday();
    Redemption::save(*DM1->AQduihuan1, entry("2"), true);
    TFduihuan1 list;
    list.show();
    // SB55 on an audited record only warns. save called with false on it reports AlreadyAudited
    // and leaves the points at 20.
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("审核数据不可修改，请先反审！"));
    QCOMPARE(Redemption::save(*list.dataset(), entry("1"), false), Redemption::SaveResult::AlreadyAudited);
    QCOMPARE(points(f), QStringLiteral("20"));

    // SB33 cancels first, bringing the points back to 120 and the cups to 10. SB55 then opens the
    // Change dialog that the callback below drives.
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    whenShown<TFtjdui1>([](TFtjdui1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改兑换赠品"));
        // The Change dialog starts with lookup marker xuan and shows the member's restored 120
        // points.
        QCOMPARE(d->lookupMarker(), QStringLiteral("xuan"));
        QCOMPARE(d->Edit10->text(), QStringLiteral("120"));
        QCOMPARE(d->Edit5->text(), QStringLiteral("水杯"));
        // Quantity 1 recomputes to 1 × 50 = 50.00. The save takes 50, leaving 70, and one cup at
        // 2.5, leaving 9 at 22.5. It keeps a single record, marked 已审核 again.
        d->Edit7->setText("1");
        QCOMPARE(d->Edit9->text(), QStringLiteral("50.00"));
        QVERIFY(d->save());
    });
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(points(f), QStringLiteral("70"));
    QCOMPARE(gift(f, "Z01"), QStringLiteral("9 22.5"));
    QCOMPARE(f.count("duihuan"), 1);
    QCOMPARE(f.scalar("SELECT shbj FROM duihuan").toString(), QStringLiteral("已审核"));
}

// Whatever order the fields are filled in, the points taken are quantity × the gift's points
// per unit at save, checked against the member's points then.
void TestPoints::pointsTakenAtSave_data()
{
    // Every row expects the points recomputed at save from quantity and jfjs, whatever figure the
    // dialog or caller handed over.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown"); // 本次扣分 after saving
    QTest::addColumn<QString>("left");  // the member's points after
    QTest::addColumn<QString>("cups");  // Z01 "sl je"
    QTest::addColumn<QString>("pens");  // Z02 "sl je"
    QTest::newRow("quantity first") << "quantity first"
                                    << "100"
                                    << "20"
                                    << "8 20"
                                    << "4 12";
    QTest::newRow("code first") << "code first"
                                << "100"
                                << "20"
                                << "8 20"
                                << "4 12";
    // Switching to the pen after 反审 takes 2 × 20 = 40 points, leaving 80. The cups return to 10 25
    // and two pens go, from 4 12 to 2 6.
    QTest::newRow("gift changed after 反审") << "changed gift"
                                             << "40"
                                             << "80"
                                             << "10 25"
                                             << "2 6";
    // bcjf is emptied, as from a dialog that never recomputed, yet save still takes 2 × 50 = 100.
    QTest::newRow("stale figure in the rule") << "stale"
                                              << "100"
                                              << "20"
                                              << "8 20"
                                              << "4 12";
    // The points are cut to 50 before the save, so 100 cannot be taken and nothing is written.
    QTest::newRow("points spent meanwhile") << "spent meanwhile"
                                            << ""
                                            << "50"
                                            << "10 25"
                                            << "4 12";
}

void TestPoints::pointsTakenAtSave()
{
    QFETCH(QString, how);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    QFETCH(QString, cups);
    QFETCH(QString, pens);
    Fixture f;
    arrange(f);
    openToday();
    // These two rows call save directly with an empty bcjf, so the figure can only come from save
    // itself.
    if (how == "stale" || how == "spent meanwhile") {
        Redemption::Entry e = entry("2");
        e.bcjf = Money(); // what a dialog that never recomputed would hand over
        if (how == "spent meanwhile")
            f.exec("UPDATE kh SET zjf=50");
        const auto r = Redemption::save(*DM1->AQduihuan1, e, true);
        QCOMPARE(r, how == "stale" ? Redemption::SaveResult::Saved : Redemption::SaveResult::NotEnoughPoints);
    } else {
        if (how == "changed gift") {
            Redemption::save(*DM1->AQduihuan1, entry("2"), true);
            QCOMPARE(Redemption::cancel(*DM1->AQduihuan1), Redemption::CancelResult::Done);
        }
        // The dialog writes to AQduihuan1 directly. In Change mode it edits the cancelled record,
        // which is current there.
        TFtjdui1 d(DM1->AQduihuan1, how == "changed gift" ? EntryMode::Change : EntryMode::Add);
        d.show();
        if (how == "changed gift") {
            // With the marker at sao, typing Z02 looks up the pen and replaces the cup's fields.
            d.setLookupMarker("sao"); // as entering the code field does
            d.Edit4->clear();
            QTest::keyClicks(d.Edit4, "Z02");
            QCOMPARE(d.Edit5->text(), QStringLiteral("钢笔"));
        } else {
            d.Edit1->setText("8001");
            d.Edit3->setText("李四");
            // "quantity first" types 2 before the code and "code first" after it. Both must end at
            // 100 points.
            if (how == "quantity first")
                d.Edit7->setText("2");
            QTest::keyClicks(d.Edit4, "Z01");
            if (how == "code first")
                d.Edit7->setText("2");
        }
        QVERIFY(d.save());
    }
    // An empty shown column marks the refused case, where no duihuan row may exist.
    if (!shown.isEmpty())
        QCOMPARE(Money::fromVariant(f.scalar("SELECT bcjf FROM duihuan")).toPlain(), shown);
    else
        QCOMPARE(f.count("duihuan"), 0);
    QCOMPARE(points(f), left);
    QCOMPARE(gift(f, "Z01"), cups);
    QCOMPARE(gift(f, "Z02"), pens);
}

// "tjdui" gets code, name, unit and points per unit without a code lookup; closing puts the
// lookup back on.
void TestPoints::giftPicker()
{
    Fixture f;
    arrange(f);
    // A second Z01 row, unit 套, stock 0 and 90 points, shares the cup's code and name. pym is set
    // to SB for cups and GB for the pen so the picker can search by initials.
    f.exec("INSERT INTO zp (txm,ppgg,dw,sl,jg,je,jfjs) VALUES ('Z01','水杯','套',0,0,0,90)");
    f.exec("UPDATE zp SET pym=CASE ppgg WHEN '水杯' THEN 'SB' ELSE 'GB' END");
    TFtjdui1 d(DM1->AQduihuan1, EntryMode::Add);
    d.show();
    whenShown<TFzp2>([](TFzp2 *p) {
        QCOMPARE(p->windowTitle(), QStringLiteral("选择赠品资料"));
        QCOMPARE(p->dataset()->recordCount(), 3); // a gift at 0 is still offered
        // Typed initials find by the pinyin code's start, in either field.
        p->Edit1->setText("g");
        QCOMPARE(p->dataset()->recordCount(), 1);
        p->Edit1->clear();
        p->Edit2->setText("sb");
        QCOMPARE(p->dataset()->recordCount(), 2);
        // b is inside SB and GB but starts neither, so nothing matches. The full name 水杯 finds
        // both cups.
        p->Edit2->setText("b");
        QCOMPARE(p->dataset()->recordCount(), 0);
        p->Edit2->setText("水杯");
        QCOMPARE(p->dataset()->recordCount(), 2);
        // Record 1 is the 套 cup, so choosing it hands over 套 and 90.
        p->dataset()->setRecNo(1);
        p->choose();
    });
    d.pickGift();
    QCOMPARE(d.Edit4->text(), QStringLiteral("Z01"));
    QCOMPARE(d.Edit5->text(), QStringLiteral("水杯"));
    QCOMPARE(d.Edit8->text(), QStringLiteral("套"));
    QCOMPARE(d.Edit6->text(), QStringLiteral("90"));
    QCOMPARE(d.lookupMarker(), QStringLiteral("sao"));
    // Typed, the code of two gifts names none.
    d.Edit4->setText("Z0");
    d.Edit4->setText("Z01");
    QCOMPARE(d.Edit5->text(), QString());
    QCOMPARE(d.Edit6->text(), QStringLiteral("0"));

    // With zp emptied the picker has no row, so choosing only warns and the callback then closes
    // the picker.
    f.exec("DELETE FROM zp");
    whenShown<TFzp2>([](TFzp2 *p) {
        p->choose();
        p->closeWindow();
    });
    d.pickGift();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有增品可选择！"));
}

void TestPoints::redemptionQuery()
{
    Fixture f;
    arrange(f);
    openToday();
    // One redemption is saved today and one on 2026-11-20. The cancel applies to the current
    // record, the later-saved 2026-11-20 one, leaving it 未审核.
    Redemption::save(*DM1->AQduihuan1, entry("1"), true);
    Redemption::Entry old = entry("1");
    old.rq = "2026-11-20";
    Redemption::save(*DM1->AQduihuan1, old, true);
    Redemption::cancel(*DM1->AQduihuan1);
    TFduihuan1 list;
    list.show();
    QCOMPARE(list.dataset()->recordCount(), 1); // today's only
    // Only today's 1 × 50 shows in the points panel.
    QCOMPARE(list.panelText(TFduihuan1::PointsPanel), QStringLiteral("50"));
    // Enter walks code, name, audit, member, handler; Enter in the handler runs the query.
    TFcxdui1 q(&list);
    q.show();
    // With rangeBox checked the date filter reaches past today, which brings in the 2026-11-20
    // record.
    q.rangeBox()->setChecked(true);
    QStringList walked{q.focusWidget()->objectName()};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(q.focusWidget(), Qt::Key_Return);
        walked << q.focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"Edit1", "Edit2", "ComboBox1", "Edit4", "Edit3"}));
    QTest::keyClick(q.focusWidget(), Qt::Key_Return);
    QCOMPARE(q.result(), int(QDialog::Accepted));
    QCOMPARE(list.dataset()->recordCount(), 2); // the last month
    QCOMPARE(list.panelText(TFduihuan1::QuantityPanel), QStringLiteral("2"));
    QCOMPARE(list.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(225, 255, 225));
    TFcxdui1 q2(&list);
    q2.show();
    // Filtering on 未审核 leaves only the cancelled 2026-11-20 record.
    qobject_cast<QComboBox *>(q2.field("ComboBox1"))->setCurrentText("未审核");
    q2.query();
    QCOMPARE(list.dataset()->recordCount(), 1);
    QCOMPARE(list.dataset()->fieldByName("rq").asString(), QStringLiteral("2026-11-20"));
}

// A gift without a unit is one gift: added once, its stock moved by a redemption and given
// back by "反审" without a second row appearing.
void TestPoints::unitlessGift()
{
    Fixture f;
    arrange(f);
    TFzp1 list;
    list.show();
    // The same unit-less gift is added twice. The first save succeeds and the second is refused,
    // so an empty unit still counts in the duplicate check.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TFtjzp1 e(EntryMode::Add, &list);
        e.show();
        e.setText("Edit1", "茶叶");
        e.setText("Edit2", "Z09");
        e.setText("Edit3", "");
        e.setText("Edit4", "3");
        e.setText("Edit5", "2");
        e.setText("Edit6", "10");
        QCOMPARE(e.save(), attempt == 0);
    }
    QCOMPARE(f.msgs.lastText(), QStringLiteral("商品不可重复！"));
    QCOMPARE(f.count("zp", "txm='Z09'"), 1);

    openToday();
    Redemption::Entry e = entry("1");
    e.txm = QStringLiteral("Z09");
    e.ppgg = QStringLiteral("茶叶");
    // An empty dw must still match the stored gift. Redeeming 1 at 10 points leaves 110 and takes
    // stock from 3 at 6 to 2 at 4, and cancel restores 3 6 in the same row.
    e.dw = QString("");
    e.jfjs = m("10");
    e.bcjf = Redemption::pointsFor(e.sl, e.jfjs);
    QCOMPARE(Redemption::save(*DM1->AQduihuan1, e, true), Redemption::SaveResult::Saved);
    QCOMPARE(points(f), QStringLiteral("110"));
    QCOMPARE(gift(f, "Z09"), QStringLiteral("2 4"));
    QCOMPARE(Redemption::cancel(*DM1->AQduihuan1), Redemption::CancelResult::Done);
    QCOMPARE(points(f), QStringLiteral("120"));
    QCOMPARE(gift(f, "Z09"), QStringLiteral("3 6"));
    QCOMPARE(f.count("zp", "txm='Z09'"), 1);
}

KTEST_REGISTER(TestPoints)
#include "tst_points.moc"
