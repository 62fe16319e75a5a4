// Goods editor, goods list, goods query, pickers and the picture viewer.
#include "fixture.h"
#include "masterdata/categories.h"
#include "masterdata/categorytree.h"
#include "masterdata/goodsquery.h"
#include "masterdata/goods.h"
#include "masterdata/goodseditor.h"
#include "masterdata/goodspicture.h"
#include "masterdata/goodspicker.h"
#include "shop/linepricing.h"
#include "shell/session.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

void addGoodsRows(Fixture &f)
{
    // Seeds two categories in lb and four goods in sp. 散装糖 names a category, 旧类, that lb lacks,
    // and has code 无. 雪碧 has negative stock. 薯片 alone is 不打折, with jfjs 1. These differences let
    // the list filters, stock queries, red rows and pricing below be told apart.
    f.exec("INSERT INTO lb (lb) VALUES ('饮料'),('零食')");
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,jj,kcsl,kcjg,jfjs,ztbj,bz) VALUES "
           "('饮料','6901','可乐','瓶',3,2,10,2,0.1,'打折',NULL),"
           "('零食','6902','薯片','袋',5.5,3,0,3.2,1,'不打折',NULL),"
           "('饮料','6903','雪碧','瓶',3,2,-2,2,0,'打折',NULL),"
           "('旧类','无','散装糖','斤',12,8,5,8,0,'打折',NULL)");
}

// Records what a stock picker writes back. marker starts as "xuan", so a test can tell whether the
// picker called setLookupMarker at all.
struct FakeStockDialog : GoodsPickTarget
{
    QString txm, ppgg, dw, marker = "xuan";
    // Stays empty when the picker passes no price.
    std::optional<Money> price;
    void setPickedGoods(const QString &t, const QString &p, const QString &d, const std::optional<Money> &pr) override
    {
        txm = t;
        ppgg = p;
        dw = d;
        price = pr;
    }
    void setLookupMarker(const QString &m) override { marker = m; }
};

struct FakeSlip : SalesSlipTarget
{
    // ctx carries the slip number, discount and card type that line pricing reads; shown keeps the
    // totals after each pick, so a test sees what the slip would show without a sales screen.
    SlipContext ctx;
    SlipTotals shown;
    // As the sales slip does: price and post the goods on the open slip lines.
    void addPickedGoods(const GoodsRow &goods) override
    {
        // The line goes into DM1->AQxsc1, which the test must already have opened on the slip's
        // number; the totals are then read back from that same dataset.
        appendSlipLine(DM1->AQxsc1, goods, ctx);
        shown = slipTotals(DM1->AQxsc1);
    }
};

} // namespace

class TestGoods : public QObject
{
    Q_OBJECT
private slots:
    void editorAddComputesValueAndRounds();
    void editorDuplicateTriple();
    void editorRefusesNumbersOutOfRange_data();
    void editorRefusesNumbersOutOfRange();
    void editorAfterAddAndCodeNeverBlank();
    void editorEditRewritesValueKeepsFlag();
    void editorPinyinFollowsNameUntilTyped();
    void editorWeighedGoods_data();
    void editorWeighedGoods();
    void editorChangesWeighedGoods();
    void listTreeFiltersByExactCategory();
    void queryModes();
    void discountFlagsAndRedRows();
    void deleteMessages();
    void doubleClickOpensEditorOnRow();
    void stockPickerWritesByTag_data();
    void stockPickerWritesByTag();
    void salesPickerAddsPricedLines();
    void pickerSearchNarrows();
    void pickerFindsByPinyin_data();
    void pickerFindsByPinyin();
    void viewerButtonsDisableAtEnds();
};

void TestGoods::editorAddComputesValueAndRounds()
{
    Fixture f;
    // Each editor test opens DM1->AQsp1 first, directly or by showing TFsp1, since the editor
    // reads and writes through that dataset.
    DM1->AQsp1->open();
    TFtjsp1 e(EntryMode::Add);
    QCOMPARE(e.windowTitle(), QStringLiteral("新增商品资料"));
    e.show();
    // A new goods starts with code 无 and Edit5 at 0.
    QCOMPARE(e.text("Edit3"), QStringLiteral("无"));
    QCOMPARE(e.text("Edit5"), QStringLiteral("0"));
    e.setText("Edit1", "饮料");
    e.setText("Edit2", "橙汁");
    e.setText("Edit4", "瓶");
    e.setText("Edit5", "12.345");
    e.setText("Edit6", "12.355");
    e.setText("Edit7", "12.3");
    e.setText("Edit9", "3");
    e.setText("Edit10", "2.5");
    QCOMPARE(e.text("Edit16"), QStringLiteral("0")); // no member price: the retail price stands
    e.setText("Edit16", "11.5");
    e.saveButton()->click();
    QVERIFY(f.msgs.shown().isEmpty());
    // hyj stores the typed member price of 11.5; pfj was never typed and is stored as 0.
    QCOMPARE(f.joined("SELECT hyj, pfj FROM sp WHERE ppgg='橙汁'"), QStringLiteral("11.5,0"));
    const RowSet rs = f.db().execute("SELECT jj,xj,slt,kcje,ztbj,txm FROM sp WHERE ppgg='橙汁'");
    QCOMPARE(rs.size(), 1);
    // 12.345 is stored as 12.34 and 12.355 as 12.36: a half goes to the even digit, so both rows
    // move if Money's rounding changes.
    QCOMPARE(Money::fromVariant(rs.value(0, 0)).toFixed2(), QStringLiteral("12.34"));
    QCOMPARE(Money::fromVariant(rs.value(0, 1)).toFixed2(), QStringLiteral("12.36"));
    // slt keeps the typed 12.3; toPlain drops trailing zeros, so it reads "12.3" rather than
    // "12.30".
    QCOMPARE(Money::fromVariant(rs.value(0, 2)).toPlain(), QStringLiteral("12.3"));
    // kcje is derived, never typed: Edit9 × Edit10 = 3 × 2.5 = 7.50.
    QCOMPARE(Money::fromVariant(rs.value(0, 3)).toFixed2(), QStringLiteral("7.50"));
    QCOMPARE(rs.value(0, 4).toString(), QStringLiteral("打折"));
    QCOMPARE(rs.value(0, 5).toString(), QStringLiteral("无"));
    QCOMPARE(e.text("Edit5"), QStringLiteral("12.34")); // the field shows the stored value
}

void TestGoods::editorDuplicateTriple()
{
    Fixture f;
    DM1->AQsp1->open();
    TFtjsp1 e(EntryMode::Add);
    e.show();
    e.setText("Edit1", "饮料");
    e.setText("Edit2", "可乐");
    e.setText("Edit4", "瓶");
    e.saveButton()->click();
    // After the first save the editor keeps the category and the unit, and it resets the code to
    // 无. Only the name needs retyping to repeat the same name, code and unit.
    e.setText("Edit2", "可乐");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("商品不可重复！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    // On a clash, focus goes to the code field, where a different code would end the clash.
    QCOMPARE(e.focusWidget(), e.field("Edit3"));
    e.setText("Edit4", "箱"); // same name and code, another unit
    e.saveButton()->click();
    QCOMPARE(f.count("sp", "ppgg='可乐'"), 2);
    // Required fields in order: category, name, unit.
    TFtjsp1 blank(EntryMode::Add);
    blank.show();
    blank.saveButton()->click();
    // Each save stops at the first empty required field, so filling one field per round walks
    // through all three messages in order.
    QCOMPARE(f.msgs.lastText(), QStringLiteral("类别不可为空！"));
    blank.setText("Edit1", "x");
    blank.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("品名规格型号不可为空！"));
    blank.setText("Edit2", "y");
    blank.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("计量单位不可为空！"));
}

void TestGoods::editorRefusesNumbersOutOfRange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Each row sets one field on an otherwise valid goods whose Edit10 is 1e8.
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("price past the range") << "Edit5"
                                          << "99999999999999.99"
                                          << "采购单价超出有效范围！";
    QTest::newRow("price past what a number holds") << "Edit6"
                                                    << "922337203685478"
                                                    << "销售单价超出有效范围！";
    // Neither field is out of range alone. Edit9 of 1e8 times the test's Edit10 of 1e8 gives a
    // derived kcje of 1e16, which the save refuses.
    QTest::newRow("stock value of 1e8 × 1e8") << "Edit9"
                                              << "100000000"
                                              << "库存金额超出有效范围！";
    QTest::newRow("not a number") << "Edit7"
                                  << "NaN"
                                  << "数量提成不是有效的数值！";
    // Full-width digits are read as the number 123.
    QTest::newRow("full-width digits") << "Edit6"
                                       << "１２３"
                                       << "";
}

void TestGoods::editorRefusesNumbersOutOfRange()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Fixture f;
    DM1->AQsp1->open();
    TFtjsp1 e(EntryMode::Add);
    e.show();
    e.setText("Edit1", "饮料");
    e.setText("Edit2", "橙汁");
    e.setText("Edit4", "瓶");
    // Edit10 at 1e8 is harmless alone; it only matters for the row that sets Edit9, which
    // multiplies it.
    e.setText("Edit10", "100000000");
    e.setText(field, value);
    e.saveButton()->click();
    if (message.isEmpty()) {
        QVERIFY(f.msgs.shown().isEmpty());
        // Only the full-width row succeeds; it set Edit6, and xj now holds 123.
        QCOMPARE(Money::fromVariant(f.scalar("SELECT xj FROM sp")).toPlain(), QStringLiteral("123"));
        return;
    }
    QCOMPARE(f.msgs.lastText(), message);
    // A refused save writes nothing at all.
    QCOMPARE(f.count("sp"), 0);
}

void TestGoods::editorAfterAddAndCodeNeverBlank()
{
    Fixture f;
    DM1->AQsp1->open();
    TFtjsp1 e(EntryMode::Add);
    e.show();
    e.setText("Edit1", "饮料");
    e.setText("Edit2", "可乐");
    e.setText("Edit3", "6901");
    e.setText("Edit4", "瓶");
    e.setText("Edit6", "3");
    e.saveButton()->click();
    // After a successful add the editor stays open for the next goods. The code goes back to 无 and
    // focus moves to the name. The category, the unit and Edit6 keep their values.
    QCOMPARE(e.text("Edit3"), QStringLiteral("无"));
    QCOMPARE(e.focusWidget(), e.field("Edit2"));
    QCOMPARE(e.text("Edit1"), QStringLiteral("饮料"));
    QCOMPARE(e.text("Edit4"), QStringLiteral("瓶"));
    QCOMPARE(e.text("Edit6"), QStringLiteral("3"));
    // A code made only of spaces snaps back to 无 as soon as it is set, not only at save.
    qobject_cast<QLineEdit *>(e.field("Edit3"))->setText("  ");
    QCOMPARE(e.text("Edit3"), QStringLiteral("无"));
}

void TestGoods::editorEditRewritesValueKeepsFlag()
{
    Fixture f;
    addGoodsRows(f);
    // kcje is set to 99 so the save can be seen recomputing it from kcsl × kcjg: 0 × 3.2 = 0.
    f.exec("UPDATE sp SET kcje=99 WHERE txm='6902'");
    // Showing TFsp1 opens DM1->AQsp1 on the list; the Change-mode editor then loads the record
    // made current by setRecNo, here 薯片.
    TFsp1 w;
    w.show();
    DM1->AQsp1->setRecNo(1);
    TFtjsp1 e(EntryMode::Change);
    QCOMPARE(e.text("Edit2"), QStringLiteral("薯片"));
    QCOMPARE(e.text("Edit10"), QStringLiteral("3.2"));
    e.saveButton()->click();
    // A Change-mode save closes the editor, while an Add-mode save keeps it open.
    QVERIFY(!e.isVisible());
    QCOMPARE(f.scalar("SELECT kcje FROM sp WHERE txm='6902'").toDouble(), 0.0);
    // The save leaves the 不打折 flag as it was.
    QCOMPARE(f.scalar("SELECT ztbj FROM sp WHERE txm='6902'").toString(), QStringLiteral("不打折"));
}

void TestGoods::editorPinyinFollowsNameUntilTyped()
{
    Fixture f;
    // 可乐's KL equals its name's initials, but 雪碧's SPRITE does not; the Change part at the end
    // relies on that difference.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,pym) VALUES ('饮料','6901','可乐','瓶','KL'),('饮料','6902','雪碧','瓶','SPRITE')");
    DM1->AQsp1->open();
    TFtjsp1 e(EntryMode::Add);
    e.show();
    auto *name = qobject_cast<QLineEdit *>(e.field("Edit2"));
    auto *code = qobject_cast<QLineEdit *>(e.field("Edit14"));
    e.setText("Edit1", "饮料");
    e.setText("Edit4", "瓶");
    // insert() types into the name. Edit14 follows with the initials of the whole name: 可口 gives
    // KK, and 可口可乐 gives KKKL.
    name->insert("可口");
    QCOMPARE(code->text(), QStringLiteral("KK"));
    name->insert("可乐");
    QCOMPARE(code->text(), QStringLiteral("KKKL"));
    e.saveButton()->click();
    QCOMPARE(f.scalar("SELECT pym FROM sp WHERE ppgg='可口可乐'").toString(), QStringLiteral("KKKL"));
    // The name stays for the next goods, and so does its code while it follows the name.
    QCOMPARE(code->text(), QStringLiteral("KKKL"));
    // A code the user types stays whatever the name becomes, and is kept upper-case.
    name->clear();
    // keyClicks types into the code field itself, which makes the code the user's; later name
    // changes leave it alone.
    QTest::keyClicks(code, "kkl");
    name->insert("百事可乐");
    QCOMPARE(code->text(), QStringLiteral("kkl"));
    e.saveButton()->click();
    // The lower-case kkl stays as typed on screen, but it is stored upper-cased as KKL.
    QCOMPARE(f.scalar("SELECT pym FROM sp WHERE ppgg='百事可乐'").toString(), QStringLiteral("KKL"));
    // A blank code is made from the name when saved; cleared, it follows the name again.
    code->clear();
    e.setText("Edit2", "芬达");
    QCOMPARE(code->text(), QStringLiteral("FD"));
    // A second clear leaves the code empty at save, and the save builds FD from the name.
    code->clear();
    e.saveButton()->click();
    QCOMPARE(f.scalar("SELECT pym FROM sp WHERE ppgg='芬达'").toString(), QStringLiteral("FD"));

    // Changing: a code that was the name's initials follows a new name, one of the user's stays.
    DM1->AQsp1->sqlClear();
    DM1->AQsp1->sqlAdd("select * from sp where txm in ('6901','6902') order by txm");
    DM1->AQsp1->open();
    TFtjsp1 cola(EntryMode::Change);
    QCOMPARE(cola.text("Edit14"), QStringLiteral("KL"));
    cola.setText("Edit2", "可乐罐装");
    cola.saveButton()->click();
    // The stored KL matched the old name's initials, so the code follows the new name and becomes
    // KLGZ.
    QCOMPARE(f.scalar("SELECT pym FROM sp WHERE txm='6901'").toString(), QStringLiteral("KLGZ"));
    DM1->AQsp1->setRecNo(2);
    TFtjsp1 sprite(EntryMode::Change);
    sprite.setText("Edit2", "雪碧瓶装");
    sprite.saveButton()->click();
    // SPRITE is not the initials of 雪碧, so it counts as the user's code and survives the rename.
    QCOMPARE(f.scalar("SELECT pym FROM sp WHERE txm='6902'").toString(), QStringLiteral("SPRITE"));
}

void TestGoods::editorWeighedGoods_data()
{
    QTest::addColumn<bool>("weighed");
    QTest::addColumn<QString>("typed");   // keys typed into 条码秤编号 (while it takes them)
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");  // czbj,cmdm of the saved goods
    // The code is a number: kept without leading zeros, so a label's "00012" and a typed "12"
    // name the same goods.
    QTest::newRow("weighed") << true << "00012" << "" << "是,12";
    // Keys other than digits are not taken, so "0a0-01 3" leaves 00013, stored as 13.
    QTest::newRow("digits only") << true << "0a0-01 3" << "" << "是,13";
    QTest::newRow("weighed without a code") << true << "" << "条码秤编号不可为空！" << "";
    QTest::newRow("code of other goods") << true << "00007" << "条码秤编号已存在！" << "";
    // Codes compare as numbers, so "7" clashes with the banana's 00007.
    QTest::newRow("the same number written shorter") << true << "7" << "条码秤编号已存在！" << "";
    // With the box unchecked the field is disabled, so the typed keys enter nothing; the goods is
    // saved with czbj 否 and an empty cmdm.
    QTest::newRow("not weighed: the field is off") << false << "00012" << "" << "否,";
    QTest::newRow("not weighed: a code of others is no matter") << false << "00007" << "" << "否,";
}

void TestGoods::editorWeighedGoods()
{
    QFETCH(bool, weighed);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Fixture f;
    // A weighed banana with cmdm 00007 gives the clash rows a code to hit.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,czbj,cmdm) VALUES ('水果','无','香蕉','千克','是','00007')");
    DM1->AQsp1->open();
    TFtjsp1 e(EntryMode::Add);
    e.show();
    auto *code = qobject_cast<QLineEdit *>(e.field("Edit15"));
    // A new goods starts unweighed with the code field disabled; checking CheckBox1 is what
    // enables the field.
    QVERIFY(!e.CheckBox1->isChecked());
    QVERIFY(!code->isEnabled());
    e.setText("Edit1", "水果");
    e.setText("Edit2", "苹果");
    e.setText("Edit4", "千克");
    e.CheckBox1->setChecked(weighed);
    QCOMPARE(code->isEnabled(), weighed);
    QTest::keyClicks(code, typed);
    e.saveButton()->click();
    if (!message.isEmpty()) {
        QCOMPARE(f.msgs.lastText(), message);
        // On any refusal, focus returns to the code field and only the banana is in the table.
        QCOMPARE(e.focusWidget(), code);
        QCOMPARE(f.count("sp"), 1);
        return;
    }
    QVERIFY(f.msgs.shown().isEmpty());
    QCOMPARE(f.joined("SELECT czbj,cmdm FROM sp WHERE ppgg='苹果'"), stored);
}

void TestGoods::editorChangesWeighedGoods()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,czbj,cmdm) VALUES ('水果','无','香蕉','千克','是','00007'),"
           "('水果','无','苹果','千克','是','00012')");
    DM1->AQsp1->sqlClear();
    // Ordered as text, 00007 sorts before 00012, so setRecNo(1) lands on 苹果.
    DM1->AQsp1->sqlAdd("select * from sp order by cmdm");
    DM1->AQsp1->open();
    DM1->AQsp1->setRecNo(1); // 苹果
    {
        TFtjsp1 e(EntryMode::Change);
        QVERIFY(e.CheckBox1->isChecked());
        QVERIFY(e.field("Edit15")->isEnabled());
        // The editor shows cmdm as it is stored; only a save rewrites it without the leading
        // zeros.
        QCOMPARE(e.text("Edit15"), QStringLiteral("00012"));
        // Its own code is no clash (kept from now on as its number); the banana's is.
        QVERIFY(e.save());
        QCOMPARE(f.joined("SELECT cmdm FROM sp WHERE ppgg='苹果'"), QStringLiteral("12"));
    }
    // After that save cmdm is 12, and as text it still sorts after 00007, so the same record
    // number picks 苹果 again.
    DM1->AQsp1->setRecNo(1);
    {
        TFtjsp1 e(EntryMode::Change);
        e.setText("Edit15", "00007");
        QVERIFY(!e.save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("条码秤编号已存在！"));
        // No longer weighed: the code is let go.
        e.CheckBox1->setChecked(false);
        // Unchecking CheckBox1 empties cmdm and stores czbj 否, so the banana's code no longer
        // clashes.
        QVERIFY(e.save());
    }
    QCOMPARE(f.joined("SELECT ppgg,czbj,cmdm FROM sp ORDER BY id"), QStringLiteral("香蕉,是,00007,苹果,否,"));
}

void TestGoods::listTreeFiltersByExactCategory()
{
    Fixture f;
    addGoodsRows(f);
    // 饮料类 begins with 饮料 but is a category of its own, absent from lb; it shows whether the filter
    // matches the whole name or only its start.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw) VALUES ('饮料类','7','x','个')");
    TFsp1 w;
    w.show();
    // Panel 1 holds the row count: the four seeded goods plus the 饮料类 row.
    QCOMPARE(w.panelText(1), QStringLiteral("5"));
    QTreeWidgetItem *root = w.TreeView1->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("全部类别"));
    // Tree nodes come from lb only, so 旧类 and 饮料类, which appear only in sp, get no node.
    QCOMPARE(root->childCount(), 2);
    emit w.TreeView1->itemClicked(root->child(0), 0); // 饮料
    // The match is exact: 可乐 and 雪碧 are shown, the 饮料类 row is not.
    QCOMPARE(DM1->AQsp1->recordCount(), 2);
    QCOMPARE(w.panelText(1), QStringLiteral("2"));
    emit w.TreeView1->itemClicked(root, 0);
    QCOMPARE(DM1->AQsp1->recordCount(), 5); // also the goods of a category no longer there

    // A category added in the category list shows in the open tree, the chosen one kept.
    w.TreeView1->setCurrentItem(root->child(1));
    TFlb1 list;
    list.show();
    TNameEditor e(TFlb1::spec(), EntryMode::Add, &list);
    e.show();
    qobject_cast<QLineEdit *>(e.field("Edit1"))->setText("日用品");
    e.saveButton()->click();
    // The tree is updated through events, so these are processed before it is inspected.
    QCoreApplication::processEvents();
    root = w.TreeView1->topLevelItem(0);
    QCOMPARE(root->childCount(), 3);
    QCOMPARE(root->child(2)->text(0), QStringLiteral("日用品"));
    // The choice is compared by text, since the tree's items were rebuilt.
    QCOMPARE(w.TreeView1->currentItem()->text(0), root->child(1)->text(0));
}

void TestGoods::queryModes()
{
    Fixture f;
    addGoodsRows(f);
    // A goods without a category, which the plain query leaves out.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw) VALUES (NULL,'8','无类别','个')");
    TFsp1 w;
    w.show();
    TFcxsp1 q(&w, "sp");
    q.show();
    q.query();
    QCOMPARE(DM1->AQsp1->recordCount(), 4); // every row whose code, name and category have a value
    q.show();
    qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentIndex(1); // 库存＞0
    q.query();
    // kcsl > 0 holds only for 可乐 (10) and 散装糖 (5).
    QCOMPARE(DM1->AQsp1->recordCount(), 2);
    q.show();
    qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentIndex(3); // 库存＜0
    qobject_cast<QLineEdit *>(q.field("Edit2"))->setText("雪");
    q.query();
    // The criteria combine: kcsl < 0 leaves only 雪碧 (−2), whose name also contains 雪.
    QCOMPARE(DM1->AQsp1->recordCount(), 1);
    QCOMPARE(w.panelText(1), QStringLiteral("1"));

    // Stock mode: totals into the third and fifth panels; no value without the price right.
    struct StockList : ListWindow
    {
        StockList()
        {
            setDataset(DM1->AQkcfx1, "sp");
            setColumns({{"txm", "编码"}, {"kcsl", "库存数量"}, {"kcje", "库存金额"}});
            setPanels({{"总计"}, {""}, {"0"}, {""}, {"0"}, {"默认显示全部库存"}});
        }
    } stock;
    // kcje is set to kcsl × kcjg so the totals can be worked out. Quantity: 10 + 0 − 2 + 5 = 13.
    // Value: 20 + 0 − 4 + 40 = 56. The row with NULL stock adds nothing to either.
    f.exec("UPDATE sp SET kcje=kcsl*kcjg");
    // The tag "kc" runs the query in stock mode, against the AQkcfx1 dataset of the StockList.
    TFcxsp1 k(&stock, "kc");
    k.show();
    k.query();
    QCOMPARE(stock.panelText(2), QStringLiteral("13"));
    QCOMPARE(stock.panelText(4), QStringLiteral("56"));
    // Session::STkcjg is a global setting. With 不显价格, the value panel is left empty rather than
    // showing 0.
    Session::STkcjg = "不显价格";
    k.show();
    qobject_cast<QLineEdit *>(k.field("Edit1"))->setText("nothing");
    k.query();
    QCOMPARE(stock.panelText(2), QStringLiteral("0"));
    QCOMPARE(stock.panelText(4), QString());
}

void TestGoods::discountFlagsAndRedRows()
{
    Fixture f;
    addGoodsRows(f);
    TFsp1 w;
    w.show();
    // A row counts as red when its column 0 returns any ForegroundRole value; a row with no colour
    // returns an invalid QVariant.
    auto red = [&](int row) { return w.model()->data(w.model()->index(row, 0), Qt::ForegroundRole).isValid(); };
    // Row 0 is 可乐 (打折) and row 1 is 薯片 (不打折), so at the start only row 1 is red.
    QVERIFY(!red(0));
    QVERIFY(red(1));
    // Acts on the current row, which on a freshly shown list is row 0, 可乐.
    w.markNoDiscount();
    QVERIFY(red(0));
    QCOMPARE(f.scalar("SELECT ztbj FROM sp WHERE txm='6901'").toString(), QStringLiteral("不打折"));
    w.markNoDiscount();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("“不打折”标记，无须修改！"));
    // The messages are cleared so that the empty check covers only the two markDiscount calls.
    f.msgs.clear();
    w.markDiscount();
    w.markDiscount(); // silent the second time
    QVERIFY(f.msgs.shown().isEmpty());
    QVERIFY(!red(0));
    DM1->AQsp1->close();
    w.markDiscount();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据表未打开，请先查询！"));
}

void TestGoods::deleteMessages()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw) VALUES ('a','1','x','个')");
    TFsp1 w;
    w.show();
    // The fixture's answer to the confirmation lets the delete go ahead, as the count of 0
    // afterwards shows.
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此商品么？\n\n一旦删除，对应的库存资料也会删除  "));
    QCOMPARE(w.panelText(1), QStringLiteral("0"));
    // With the list empty, delete, picture and print each refuse with a hint of their own instead
    // of acting.
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有数据可删除，请先查询！"));
    w.button("SBpic")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有数据可看图，请先查询！"));
    w.button("SB88")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有数据可打印，请先查询！"));
}

void TestGoods::doubleClickOpensEditorOnRow()
{
    Fixture f;
    addGoodsRows(f);
    TFsp1 w;
    w.show();
    QString editedName, title;
    // The editor runs modally, so the inspection is queued on a zero timer. It fires inside the
    // editor's event loop, records the title and the name, and rejects so that the double click
    // returns.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *e = qobject_cast<TFtjsp1 *>(top); e && e->isVisible()) {
                title = e->windowTitle();
                editedName = e->text("Edit2");
                e->reject();
            }
        }
    });
    // Row 2 is 雪碧. The single click makes it current before the double click, so the editor opens
    // on that row.
    const QRect r = w.grid()->visualRect(w.model()->index(2, 1));
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(title, QStringLiteral("修改商品资料"));
    QCOMPARE(editedName, QStringLiteral("雪碧"));
}

void TestGoods::stockPickerWritesByTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("marker");
    // In the seeded goods jj is 2 and kcjg is 2.5, so each row shows which price its tag passes.
    // "sao" marks the tags that call setLookupMarker; "xuan" is the fake's own default.
    QTest::newRow("purchase takes jj") << "tjcg"
                                       << "2"
                                       << "sao";
    QTest::newRow("stock-in takes kcjg") << "tjrk"
                                         << "2.5"
                                         << "xuan";
    QTest::newRow("stock-out takes kcjg") << "tjck"
                                          << "2.5"
                                          << "xuan";
    QTest::newRow("conversion takes no price") << "xgkc2"
                                               << ""
                                               << "sao";
}

void TestGoods::stockPickerWritesByTag()
{
    QFETCH(QString, tag);
    QFETCH(QString, price);
    QFETCH(QString, marker);
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,kcjg) VALUES ('饮料','6901','可乐','瓶',2,2.5)");
    FakeStockDialog d;
    // The picker gets its tag and the dialog to write to; BitBtn1 hands over the current goods and
    // hides the picker.
    TFsp2 p(tag, &d);
    p.show();
    p.BitBtn1->click();
    QCOMPARE(d.txm, QStringLiteral("6901"));
    QCOMPARE(d.ppgg, QStringLiteral("可乐"));
    QCOMPARE(d.dw, QStringLiteral("瓶"));
    // An empty optional compares as an empty string, which matches the conversion row.
    QCOMPARE(d.price ? d.price->toPlain() : QString(), price);
    QCOMPARE(d.marker, marker);
    QVERIFY(!p.isVisible());
}

void TestGoods::salesPickerAddsPricedLines()
{
    Fixture f;
    addGoodsRows(f);
    DM1->AQxsc1->sqlClear();
    // The slip dataset is opened on the slip's number, so the count below finds the lines posted
    // to it.
    DM1->AQxsc1->sqlAdd("select * from xsglc where dh=:dh", {{"dh", "XS202612120001"}});
    DM1->AQxsc1->open();
    FakeSlip slip;
    // Slip number, a discount of 0.8, and card type 金卡.
    slip.ctx = {"XS202612120001", Money::parse("0.8"), "金卡"};
    TFsp3 p(&slip);
    p.show();
    p.Edit1->setText("可乐");
    p.BitBtn1->click();
    p.BitBtn1->click(); // twice: two lines, not merged
    p.Edit1->setText("薯片");
    p.BitBtn1->click();
    // The sales picker stays open for more picks, unlike the stock picker.
    QVERIFY(p.isVisible());
    QCOMPARE(f.count("xsglc", "dh='XS202612120001' AND bj='dz'"), 3);
    // 可乐 is 打折, so jg = xj 3 × 0.8 = 2.4, and bcjf = jg × jfjs = 2.4 × 0.1 = 0.24.
    QCOMPARE(f.scalar("SELECT jg FROM xsglc WHERE txm='6901' LIMIT 1").toDouble(), 2.4); // 3 x 0.8
    QCOMPARE(f.scalar("SELECT jg FROM xsglc WHERE txm='6902'").toDouble(), 5.5);         // 不打折
    QCOMPARE(f.scalar("SELECT bcjf FROM xsglc WHERE txm='6901' LIMIT 1").toDouble(), 0.24);
    // maoli is jg minus kcjg, 5.5 − 3.2 = 2.3, not jg minus jj 3.
    QCOMPARE(f.scalar("SELECT maoli FROM xsglc WHERE txm='6902'").toDouble(), 2.3);
    // Totals over three lines: sl is 3; je is 2.4 + 2.4 + 5.5 = 10.3; bcjf is 0.24 + 0.24 + 5.5 ×
    // 1 = 5.98.
    QCOMPARE(slip.shown.sl.toPlain(), QStringLiteral("3"));
    QCOMPARE(slip.shown.je.toPlain(), QStringLiteral("10.3"));
    QCOMPARE(slip.shown.bcjf.toPlain(), QStringLiteral("5.98"));
    // The walk-in customer earns no points.
    const LinePrice walkIn = priceLine(Money(3), "打折", Money::parse("0.1"), Money(2), {"x", Money(1), "无卡顾客"});
    QCOMPARE(walkIn.bcjf, Money());
    QCOMPARE(
        priceLine(Money::parse("9.99"), "打折", Money(0), Money(0), {"x", Money::parse("0.85"), "金卡"}).jg.toPlain(),
        QStringLiteral("8.49")); // 8.4915 to two decimals
}

void TestGoods::pickerSearchNarrows()
{
    Fixture f;
    addGoodsRows(f);
    FakeStockDialog d;
    TFsp2 p("tjcg", &d);
    p.show();
    // Showing the picker opens DM1->AQsp1 on all four goods; typing into Edit1 or Edit2 requeries
    // at once.
    QCOMPARE(DM1->AQsp1->recordCount(), 4);
    p.Edit1->setText("乐");
    QCOMPARE(DM1->AQsp1->recordCount(), 1);
    p.Edit1->clear();
    p.Edit2->setText("690");
    // 690 is part of 6901, 6902 and 6903, but not of 散装糖's code 无.
    QCOMPARE(DM1->AQsp1->recordCount(), 3);
    p.Edit2->setText("nothing");
    // Choosing with no rows warns and keeps the picker open.
    p.BitBtn1->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有商品可选择！"));
    QVERIFY(p.isVisible());
}

void TestGoods::pickerFindsByPinyin_data()
{
    QTest::addColumn<QString>("name"); // typed into 按商品名称查询
    QTest::addColumn<QString>("code"); // typed into 按商品编码查询
    QTest::addColumn<QString>("found");
    QTest::newRow("initials in the name field") << "kl" << "" << "可乐";
    QTest::newRow("upper-case initials") << "KL" << "" << "可乐";
    // Initials match only as a prefix of pym, ignoring case: s finds SP and SZT, while p, which
    // sits inside SP, finds nothing.
    QTest::newRow("initials are a prefix") << "s" << "" << "散装糖,薯片";
    QTest::newRow("not inside the initials") << "p" << "" << "";
    QTest::newRow("initials in the code field") << "" << "xb" << "雪碧";
    QTest::newRow("name as before") << "乐" << "" << "可乐";
    QTest::newRow("code as before, anywhere in it") << "" << "90" << "可乐,薯片,雪碧";
    // When both fields are filled a row must match both: SZT starts with sz and its code is 无,
    // while 6901 belongs to another goods.
    QTest::newRow("both fields narrow") << "sz" << "无" << "散装糖";
    QTest::newRow("both fields, no match") << "sz" << "6901" << "";
}

void TestGoods::pickerFindsByPinyin()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, found);
    Fixture f;
    addGoodsRows(f);
    f.exec("UPDATE sp SET pym=CASE txm WHEN '6901' THEN 'KL' WHEN '6902' THEN 'SP' WHEN '6903' THEN 'XB' ELSE 'SZT' END");
    // No slip target is needed, since only the search is exercised and nothing is picked.
    TFsp3 p(nullptr);
    p.show();
    p.Edit1->setText(name);
    p.Edit2->setText(code);
    QStringList names;
    for (int r = 0; r < DM1->AQsp1->recordCount(); ++r)
        names << DM1->AQsp1->textAt(r, "ppgg");
    // Sorted, so the comparison does not depend on the list's order.
    names.sort();
    QCOMPARE(names.join(','), found);
}

void TestGoods::viewerButtonsDisableAtEnds()
{
    Fixture f;
    addGoodsRows(f);
    TFsp1 w;
    w.show();
    // The viewer opens on the list's first row, 可乐. The rows run 可乐, 薯片, 雪碧, 散装糖.
    TFtjsp2 v("sp", &w);
    QCOMPARE(v.Edit3->text(), QStringLiteral("可乐"));
    // BitBtn1 goes to the first row, BitBtn2 to the previous, BitBtn3 to the next and BitBtn4 to
    // the last, as the steps below show.
    v.BitBtn4->click(); // last
    QCOMPARE(v.Edit3->text(), QStringLiteral("散装糖"));
    QVERIFY(!v.BitBtn3->isEnabled() && !v.BitBtn4->isEnabled());
    QVERIFY(v.BitBtn1->isEnabled() && v.BitBtn2->isEnabled());
    v.BitBtn2->click();
    QCOMPARE(v.Edit3->text(), QStringLiteral("雪碧"));
    QVERIFY(v.BitBtn3->isEnabled());
    v.BitBtn1->click();
    QVERIFY(!v.BitBtn1->isEnabled() && !v.BitBtn2->isEnabled());
    v.BitBtn3->click();
    v.BitBtn3->click();
    v.BitBtn3->click();
    QCOMPARE(v.Edit3->text(), QStringLiteral("散装糖"));
    // Three steps from 可乐 reach 散装糖, yet next stays enabled until a step past the last row is
    // tried.
    QVERIFY(v.BitBtn3->isEnabled());
    v.BitBtn3->click(); // no next row
    QVERIFY(!v.BitBtn3->isEnabled() && !v.BitBtn4->isEnabled());
    // The viewer moves the list's own dataset, so the list ends on 散装糖 too.
    QCOMPARE(DM1->AQsp1->fieldByName("ppgg").asString(), QStringLiteral("散装糖")); // the list stays there
}

KTEST_REGISTER(TestGoods)
#include "tst_goods.moc"
