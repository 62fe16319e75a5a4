// Purchases: entry with its stock booking, the purchase list, cancelling an audit, query.
#include "fixture.h"
#include "masterdata/suppliers.h"
#include "masterdata/employees.h"
#include "masterdata/goodspicker.h"
#include "shell/numberedit.h"
#include "stock/purchaselist.h"
#include "stock/purchaseentry.h"
#include "shop/purchases.h"
#include "shop/stockvaluation.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Parses Latin-1 text into Money, so rows and lines can give amounts as literals like "12.345".
Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

// Cola 3 in stock worth 30; crisps none; two rows share the code 6909.
void addGoods(Fixture &f)
{
    // The 瓶 row of 6901 holds 3 worth 30 at cost 10 with jj 2.5; 6902 is empty; the two 6909 rows
    // differ only in unit (盒, 箱) and jj (6, 60), so the code alone cannot pick one.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',2.5,3,3,10,30,'打折'),"
           "('零食','6902','薯片','袋',4,5.5,0,0,0,'打折'),"
           "('零食','6909','饼干','盒',6,8,0,0,0,'打折'),"
           "('零食','6909','饼干','箱',60,80,0,0,0,'打折')");
    // The supplier and handler names that the lines, the dialog and the pickers use.
    f.exec("INSERT INTO ghs (mc,lxr) VALUES ('东方食品','王五')");
    f.exec("INSERT INTO yg (xm) VALUES ('李四')");
}

// Looks the row up by code and unit together, since 6909 matches two rows; joins kcsl, kcjg, kcje
// and lb through toPlain, or returns "none".
QString stock(Fixture &f, const QString &txm, const QString &dw)
{
    const RowSet rs =
        f.db().execute("SELECT kcsl,kcjg,kcje,lb FROM sp WHERE txm=:t AND dw=:d", {{"t", txm}, {"d", dw}});
    if (rs.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(Money::fromVariant(rs.value(0, 0)).toPlain(), Money::fromVariant(rs.value(0, 1)).toPlain(),
             Money::fromVariant(rs.value(0, 2)).toPlain(), rs.value(0, 3).toString());
}

// A line for supplier 东方食品 and handler 李四 with no remark; je comes from amountOf, e.g. 12 × 2 =
// 24.
Purchases::Line line(const QString &txm, const QString &ppgg, const QString &dw, const char *price, const char *qty)
{
    Purchases::Line l{QStringLiteral("2026-12-12"),
                      QStringLiteral("东方食品"),
                      QStringLiteral("李四"),
                      txm,
                      ppgg,
                      dw,
                      QString(),
                      m(price),
                      m(qty),
                      Money()};
    l.je = Purchases::amountOf(l.jg, l.sl);
    return l;
}

// Closes ds, points it at cgfx rows dated 2026-12-12 ordered by id, and reopens it.
void openToday(Dataset *ds)
{
    ds->close();
    ds->setSql({"SELECT * FROM cgfx", "where rq=:d", "order by id"}, {{"d", "2026-12-12"}});
    ds->open();
}

// Runs `then` on the first visible top-level widget of type T once the event loop turns.
template <typename T> void whenShown(std::function<void(T *)> then)
{
    // Nothing runs when no such widget is visible, so checks placed inside then are silently
    // skipped in that case.
    QTimer::singleShot(0, [then] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                then(d);
                return;
            }
    });
}

// Reads the colour a list gives role in column 0 of row, which tells returns and cancelled rows
// apart below.
QColor rowColour(ListWindow *w, int row, int role)
{
    return w->model()->index(row, 0).data(role).value<QColor>();
}

// Refuses every change of sp while it lives.
struct BrokenStock
{
    Fixture &f;
    explicit BrokenStock(Fixture &fx) : f(fx)
    {
        // Both triggers matter: booking updates an existing goods row, and inserts one when the
        // code is missing, as the 7777 save below shows.
        f.refuse("nosp1", "BEFORE UPDATE ON sp", "", "disk full");
        f.refuse("nosp2", "BEFORE INSERT ON sp", "", "disk full");
    }
    // Lifts both refusals on scope exit, so later steps in the same test can save again.
    ~BrokenStock()
    {
        f.allow("nosp1", "sp");
        f.allow("nosp2", "sp");
    }
};

} // namespace

class TestPurchases : public QObject
{
    Q_OBJECT
private slots:
    void bookingMovesStock_data();
    void bookingMovesStock();
    void entryDialogSavesLines();
    void entryRefusals_data();
    void entryRefusals();
    void codeLookupAndPickers();
    void listColoursAndCancelAudit();
    void editBooksOnceAndOnlyUnaudited();
    void failureMidSaveLeavesNothing();
    void totalsDeleteAndQuery();
    void listGuards();
};

void TestPurchases::bookingMovesStock_data()
{
    QTest::addColumn<QString>("txm");
    QTest::addColumn<QString>("dw");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("afterCancel");
    // The moving average of what was paid; cancelling gives the stock back exactly.
    QTest::newRow("buy 2 at 12 onto 3 worth 30") << "6901"
                                                 << "瓶"
                                                 << "12"
                                                 << "2"
                                                 << "5 10.8 54 饮料"
                                                 << "3 10 30 饮料";
    // As in the first row, where 30 + 2 × 12 = 54 over 5 gives 10.8, value moves by the line's
    // amount: returning 2 at 5 leaves 1 worth 30 − 10 = 20, cost 20.
    QTest::newRow("return lowers stock") << "6901"
                                         << "瓶"
                                         << "5"
                                         << "-2"
                                         << "1 20 20 饮料"
                                         << "3 10 30 饮料";
    // Returning all 3 at 10 leaves 0 worth 0; with nothing to divide by, the cost stays 10.
    QTest::newRow("return to empty keeps cost") << "6901"
                                                << "瓶"
                                                << "10"
                                                << "-3"
                                                << "0 10 0 饮料"
                                                << "3 10 30 饮料";
    // Four free units on an empty row: 4 worth 0 at cost 0.
    QTest::newRow("free goods on empty row") << "6902"
                                             << "袋"
                                             << "0"
                                             << "4"
                                             << "4 0 0 零食"
                                             << "0 0 0 零食";
    // No row has 7777, so one is created under lb 未知 at the line price, 5 × 2 = 10; cancelling
    // leaves it at 0 with cost 2.
    QTest::newRow("goods gone: made in 未知") << "7777"
                                              << "瓶"
                                              << "2"
                                              << "5"
                                              << "5 2 10 未知"
                                              << "0 2 0 未知";
}

// Saving with true books stock and marks the record 已审核 in both dataset and cgfx; the cancel must
// return the record to 未审核 and stock exactly to its start.
void TestPurchases::bookingMovesStock()
{
    QFETCH(QString, txm);
    QFETCH(QString, dw);
    QFETCH(QString, price);
    QFETCH(QString, qty);
    Fixture f;
    addGoods(f);
    openToday(DM1->AQcgfx1);
    // 汽水 is the name given to the code with no goods row.
    const QString name = txm == "6902" ? "薯片" : txm == "7777" ? "汽水" : "可乐";
    QCOMPARE(Purchases::saveLine(*DM1->AQcgfx1, line(txm, name, dw, price.toLatin1(), qty.toLatin1()), true),
             Purchases::SaveResult::Saved);
    QTEST(stock(f, txm, dw), "after");
    QCOMPARE(DM1->AQcgfx1->fieldByName("shbj").asString(), QStringLiteral("已审核"));
    QCOMPARE(f.count("cgfx", "shbj='已审核'"), 1);

    QCOMPARE(Purchases::cancelAudit(*DM1->AQcgfx1), Purchases::CancelResult::Done);
    QTEST(stock(f, txm, dw), "afterCancel");
    QCOMPARE(f.scalar("SELECT shbj FROM cgfx").toString(), QStringLiteral("未审核"));
}

// The dialog as a person uses it: two lines in add mode, the second a return.
void TestPurchases::entryDialogSavesLines()
{
    Fixture f;
    addGoods(f);
    TFcgfx1 list;
    list.show();
    // The add dialog starts on 2026-12-12 with marker sao, under which typing a code fills name
    // and price.
    whenShown<TFtjcg1>([](TFtjcg1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("新增采购入库"));
        QCOMPARE(d->lookupMarker(), QStringLiteral("sao"));
        QCOMPARE(d->DateTimePicker1->date(), QDate(2026, 12, 12));
        d->Edit1->setText("东方食品");
        d->Edit2->setText("李四");
        d->Edit3->setFocus();
        QTest::keyClicks(d->Edit3, "6901");
        QCOMPARE(d->Edit4->text(), QStringLiteral("可乐"));
        // 2.5 is the row's jj, not its cost kcjg of 10.
        QCOMPARE(d->Edit5->text(), QStringLiteral("2.5"));
        d->Edit5->setText("12.345");
        d->Edit6->setText("2");
        // Edit8 multiplies the typed values, 12.345 × 2 = 24.69; the stored price and amount come
        // out as 12.34 and 24.68, as the checks after the dialog show.
        QCOMPARE(d->Edit8->text(), QStringLiteral("24.69"));
        QVERIFY(d->save()); // price rewritten to 12.34, amount 24.68
        QVERIFY(d->isVisible());
        // After a save the dialog stays open for the next line: code cleared, quantity back to 0,
        // supplier kept.
        QCOMPARE(d->Edit3->text(), QString());
        QCOMPARE(d->Edit6->text(), QStringLiteral("0"));
        QCOMPARE(d->Edit1->text(), QStringLiteral("东方食品"));
        QTest::keyClicks(d->Edit3, "6901");
        d->Edit5->setText("5");
        d->Edit6->setText("-1");
        d->Edit9->setText("破损");
        QTest::keyClick(d->Edit9, Qt::Key_Return); // Enter in the remark saves
        d->reject();
    });
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    const RowSet rs = f.db().execute("SELECT jg,sl,je,bz FROM cgfx ORDER BY id");
    QCOMPARE(rs.size(), 2);
    // The first record keeps the cut price 12.34 and amount 24.68; the return stores −1 × 5 = −5
    // with its remark.
    QCOMPARE(Money::fromVariant(rs.value(0, 0)), m("12.34"));
    QCOMPARE(Money::fromVariant(rs.value(0, 2)), m("24.68"));
    QCOMPARE(Money::fromVariant(rs.value(1, 2)), m("-5"));
    QCOMPARE(rs.value(1, 3).toString(), QStringLiteral("破损"));
    // 3 worth 30, +2 for 24.68, -1 for 5: 4 worth 49.68
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("4 12.42 49.68 饮料"));
    QCOMPARE(list.dataset()->recordCount(), 2);
    // List totals: quantity 2 − 1 = 1, amount 24.68 − 5 = 19.68.
    QCOMPARE(list.panelText(TFcgfx1::QuantityPanel), QStringLiteral("1"));
    QCOMPARE(list.panelText(TFcgfx1::AmountPanel), QStringLiteral("19.68"));
}

void TestPurchases::entryRefusals_data()
{
    QTest::addColumn<QString>("ghs");
    QTest::addColumn<QString>("jsr");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Whitespace alone counts as empty, so the supplier is refused.
    QTest::newRow("supplier") << "  "
                              << "李四"
                              << "6901"
                              << "1"
                              << "厂商不可为空！"
                              << "Edit1";
    QTest::newRow("handler") << "东方食品"
                             << ""
                             << "6901"
                             << "1"
                             << "经办人不可为空！"
                             << "Edit2";
    // 8888 matches no goods row.
    QTest::newRow("no goods") << "东方食品"
                              << "李四"
                              << "8888"
                              << "1"
                              << "商品不可为空！"
                              << "Edit3";
    // 6909 matches two rows and is refused just like an unknown code.
    QTest::newRow("code of two goods") << "东方食品"
                                       << "李四"
                                       << "6909"
                                       << "1"
                                       << "商品不可为空！"
                                       << "Edit3";
    // A lone minus sign counts as quantity 0.
    QTest::newRow("lone minus") << "东方食品"
                                << "李四"
                                << "6901"
                                << "-"
                                << "数量不可为0！"
                                << "Edit6";
}

// Each case leaves exactly one field bad; the save must fail with a 提示 message, move focus to that
// field, write no record and leave stock alone.
void TestPurchases::entryRefusals()
{
    QFETCH(QString, ghs);
    QFETCH(QString, jsr);
    QFETCH(QString, code);
    QFETCH(QString, qty);
    Fixture f;
    addGoods(f);
    openToday(DM1->AQcgfx1);
    TFtjcg1 d(DM1->AQcgfx1, EntryMode::Add);
    d.show();
    d.Edit1->setText(ghs);
    d.Edit2->setText(jsr);
    d.Edit3->setText(code);
    d.Edit6->setText(qty);
    QVERIFY(!d.save());
    QTEST(f.msgs.lastText(), "message");
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QTEST(d.focusWidget() ? d.focusWidget()->objectName() : QString(), "focus");
    QCOMPARE(f.count("cgfx"), 0);
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("3 10 30 饮料"));
}

// The three pickers write back by the tag "tjcg"; the goods picker turns the lookup off
// while it is open and back on when it closes.
void TestPurchases::codeLookupAndPickers()
{
    Fixture f;
    addGoods(f);
    openToday(DM1->AQcgfx1);
    TFtjcg1 d(DM1->AQcgfx1, EntryMode::Add);
    d.show();

    whenShown<TFghs2>([](TFghs2 *p) {
        QCOMPARE(p->callerTag(), QStringLiteral("tjcg"));
        p->choose();
    });
    QTest::keyClick(d.Edit1, Qt::Key_Return); // blank supplier: Enter opens its picker
    QCOMPARE(d.Edit1->text(), QStringLiteral("东方食品"));

    whenShown<TFyg2>([](TFyg2 *p) { p->choose(); });
    // pickHandler opens the employee picker; choosing its current row writes 李四 into Edit2.
    d.pickHandler();
    QCOMPARE(d.Edit2->text(), QStringLiteral("李四"));

    QString markerWhileOpen;
    bool costHidden = false;
    // Captured inside the picker, since the marker is already back to sao when pickGoods returns;
    // column 5 of its grid is hidden while column 4 shows.
    whenShown<TFsp2>([&](TFsp2 *p) {
        markerWhileOpen = d.lookupMarker();
        costHidden = p->grid()->isColumnHidden(5) && !p->grid()->isColumnHidden(4);
        p->dataset()->last(); // the box of biscuits: a code that two goods share
        p->choose();
    });
    d.pickGoods();
    QCOMPARE(markerWhileOpen, QStringLiteral("xuan"));
    QVERIFY(costHidden);
    QCOMPARE(d.lookupMarker(), QStringLiteral("sao"));
    QCOMPARE(d.Edit3->text(), QStringLiteral("6909"));
    QCOMPARE(d.Edit4->text(), QStringLiteral("饼干"));
    QCOMPARE(d.Edit7->text(), QStringLiteral("箱"));
    // Picking fills the unit from the chosen row, so the shared code resolves to the 箱 row and its
    // jj of 60.
    QCOMPARE(d.Edit5->text(), QStringLiteral("60"));

    d.Edit6->setText("1");
    QVERIFY(d.save());
    // Only the 箱 row moves, 1 at 60 giving 1 worth 60; the 盒 row stays empty.
    QCOMPARE(stock(f, "6909", "箱"), QStringLiteral("1 60 60 零食"));
    QCOMPARE(stock(f, "6909", "盒"), QStringLiteral("0 0 0 零食"));
}

void TestPurchases::listColoursAndCancelAudit()
{
    Fixture f;
    addGoods(f);
    openToday(DM1->AQcgfx1);
    // Two booked lines: +2 at 12 gives 5 worth 54, then −1 at 10 gives 4 worth 44 at cost 11, kept
    // as booked.
    Purchases::saveLine(*DM1->AQcgfx1, line("6901", "可乐", "瓶", "12", "2"), true);
    Purchases::saveLine(*DM1->AQcgfx1, line("6901", "可乐", "瓶", "10", "-1"), true);
    const QString booked = stock(f, "6901", "瓶");
    TFcgfx1 list;
    list.show();
    QCOMPARE(list.dataset()->recordCount(), 2);
    const QColor red(Qt::red), green = DatasetModel::lightGreen();
    QVERIFY(rowColour(&list, 0, Qt::ForegroundRole) != red);
    // The return row's text is red and the purchase row's is not; neither has the green background
    // yet.
    QCOMPARE(rowColour(&list, 1, Qt::ForegroundRole), red);
    QVERIFY(rowColour(&list, 0, Qt::BackgroundRole) != green);

    // The return: taken back, its quantity comes back into stock.
    list.dataset()->setRecNo(1);
    // Answering Cancel to the confirmation leaves stock as booked.
    f.msgs.answer(Msg::Answer::Cancel);
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要反审么？"));
    QCOMPARE(stock(f, "6901", "瓶"), booked);
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    // The second click goes through: the return's 1 at 10 comes back, 4 worth 44 becoming 5 worth
    // 54 at 10.8, and the row turns green.
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("5 10.8 54 饮料"));
    QCOMPARE(rowColour(&list, 1, Qt::BackgroundRole), green);

    // The purchase: back to where the goods started.
    list.dataset()->setRecNo(0);
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    // Taking back 2 worth 24 leaves 3 worth 30 at cost 10.
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("3 10 30 饮料"));
    QCOMPARE(rowColour(&list, 0, Qt::BackgroundRole), green);

    // Twice: refused, nothing moves.
    f.msgs.clear();
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"数据已经反审！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("3 10 30 饮料"));

    // A stale row that still reads "已审核" is refused by the table's flag.
    Dataset stale(f.db(), "stale", "cgfx", "SELECT * FROM cgfx ORDER BY id");
    // The row reads 已审核 when stale opens and 未审核 in the table afterwards, so dataset and table
    // disagree.
    f.exec("UPDATE cgfx SET shbj='已审核' WHERE id=1");
    stale.open();
    f.exec("UPDATE cgfx SET shbj='未审核' WHERE id=1");
    QCOMPARE(Purchases::cancelAudit(stale), Purchases::CancelResult::AlreadyHeld);
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("3 10 30 饮料"));
}

// Audited rows refuse editing; after SB33 cancels the audit, SB55 opens the edit dialog filled
// from the record, and its save books the line again.
void TestPurchases::editBooksOnceAndOnlyUnaudited()
{
    Fixture f;
    addGoods(f);
    openToday(DM1->AQcgfx1);
    Purchases::saveLine(*DM1->AQcgfx1, line("6901", "可乐", "瓶", "12", "2"), true);
    TFcgfx1 list;
    list.show();

    // SB55 on the audited row is refused with a message.
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("审核数据不可修改，请先反审！"));

    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    whenShown<TFtjcg1>([](TFtjcg1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改采购入库"));
        QCOMPARE(d->Edit4->text(), QStringLiteral("可乐")); // filled, not looked up
        QCOMPARE(d->Edit5->text(), QStringLiteral("12"));
        QCOMPARE(d->focusWidget(), d->Edit3);
        d->Edit6->setText("3");
        QVERIFY(d->save());
    });
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(f.count("cgfx"), 1);
    QCOMPARE(f.scalar("SELECT shbj FROM cgfx").toString(), QStringLiteral("已审核"));
    // Cancelling returned stock to 3 worth 30; 3 at 12 adds 36, giving 6 worth 66 at cost 11, and
    // the amount panel shows the one record's 36.
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("6 11 66 饮料"));
    QCOMPARE(list.panelText(TFcgfx1::AmountPanel), QStringLiteral("36"));

    // Saving the same record again (a second dialog on a stale row) books nothing.
    QCOMPARE(Purchases::saveLine(*DM1->AQcgfx1, line("6901", "可乐", "瓶", "12", "3"), false),
             Purchases::SaveResult::AlreadyAudited);
    // Stock stays at 6 worth 66.
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("6 11 66 饮料"));
}

void TestPurchases::failureMidSaveLeavesNothing()
{
    Fixture f;
    addGoods(f);
    openToday(DM1->AQcgfx1);
    {
        BrokenStock broken(f);
        // The line for existing goods fails on update, the one for the missing 7777 on insert.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Purchases::saveLine(*DM1->AQcgfx1, line("6901", "可乐", "瓶", "12", "2"), true));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Purchases::saveLine(*DM1->AQcgfx1, line("7777", "汽水", "瓶", "2", "2"), true));
    }
    // Neither failure leaves a cgfx record, a dataset row or a 7777 goods row.
    QCOMPARE(f.count("cgfx"), 0);
    QCOMPARE(DM1->AQcgfx1->recordCount(), 0);
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("3 10 30 饮料"));
    QCOMPARE(stock(f, "7777", "瓶"), QStringLiteral("none"));

    // A good save leaves 5 worth 54 for the failing cancel to start from.
    Purchases::saveLine(*DM1->AQcgfx1, line("6901", "可乐", "瓶", "12", "2"), true);
    {
        BrokenStock broken(f);
        QVERIFY_THROWS_EXCEPTION(DbError, Purchases::cancelAudit(*DM1->AQcgfx1));
    }
    // The failed cancel leaves 已审核 in both table and dataset, and stock unchanged.
    QCOMPARE(f.scalar("SELECT shbj FROM cgfx").toString(), QStringLiteral("已审核"));
    QCOMPARE(DM1->AQcgfx1->fieldByName("shbj").asString(), QStringLiteral("已审核"));
    QCOMPARE(stock(f, "6901", "瓶"), QStringLiteral("5 10.8 54 饮料"));
}

// Today by default with its sums; delete lowers the sums and leaves stock; the query.
void TestPurchases::totalsDeleteAndQuery()
{
    Fixture f;
    addGoods(f);
    // Three rows are dated 2026-12-12, one 2026-12-11 and one 2026-11-01; only the last is
    // unaudited.
    f.exec("INSERT INTO cgfx (shbj,rq,txm,ppgg,dw,sl,jg,je,ghs,jsr) VALUES "
           "('已审核','2026-12-12','6901','可乐','瓶',2,10,20,'东方食品','李四'),"
           "('已审核','2026-12-11','6901','可乐','瓶',-1,10,-10,'东方食品','李四'),"
           "('已审核','2026-12-12','6902','薯片','袋',-3,4,-12,'西山商行','张三'),"
           "('已审核','2026-12-12','6902','薯片','袋',5,4,20,'西山商行','张三'),"
           "('未审核','2026-11-01','6902','薯片','袋',-2,4,-8,'东方食品','李四')");
    TFcgfx1 list;
    list.show();
    const QStringList panels = list.panelTexts();
    // Today's rows: quantity 2 − 3 + 5 = 4, amount 20 − 12 + 20 = 28.
    QCOMPARE(panels, (QStringList{"总计", "", "4", "", "28", "", "默认显示当天数据"}));
    QCOMPARE(list.dataset()->recordCount(), 3);
    QCOMPARE(list.dataset()->sql().join(' '), QStringLiteral("SELECT * FROM cgfx where rq=:today order by id"));

    f.msgs.answer(Msg::Answer::Ok);
    // Row 2 in id order is the +5 薯片 row; deleting it drops the totals to −1 and 8, while the 6902
    // goods row keeps 0 0 0.
    list.dataset()->setRecNo(2);
    QTest::mouseClick(list.button("SB66"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除么？"));
    QCOMPARE(list.panelText(TFcgfx1::QuantityPanel), QStringLiteral("-1"));
    QCOMPARE(list.panelText(TFcgfx1::AmountPanel), QStringLiteral("8"));
    QCOMPARE(stock(f, "6902", "袋"), QStringLiteral("0 0 0 零食"));

    // Opens the query dialog with SB77, applies fill and submits; each run replaces the list's
    // rows and totals.
    auto run = [&](std::function<void(TFcxcg1 *)> fill) {
        whenShown<TFcxcg1>([fill](TFcxcg1 *q) {
            fill(q);
            QTest::keyClick(q->field("Edit4"), Qt::Key_Return); // Enter in the handler runs it
        });
        QTest::mouseClick(list.button("SB77"), Qt::LeftButton);
    };
    // 退货 selects the three negative rows across all dates, in id order: −1 − 3 − 2 = −6 and −10 −
    // 12 − 8 = −30; focus starts on Edit2.
    run([](TFcxcg1 *q) {
        QCOMPARE(q->focusWidget(), q->field("Edit2"));
        qobject_cast<QComboBox *>(q->field("ComboBox1"))->setCurrentText("退货");
    });
    QCOMPARE(list.dataset()->recordCount(), 3);
    QCOMPARE(list.dataset()->textAt(0, "rq"), QStringLiteral("2026-12-11"));
    QCOMPARE(list.dataset()->textAt(2, "rq"), QStringLiteral("2026-11-01"));
    QCOMPARE(list.panelText(TFcgfx1::QuantityPanel), QStringLiteral("-6"));
    QCOMPARE(list.panelText(TFcgfx1::AmountPanel), QStringLiteral("-30"));

    // With the range on from 2026-12-01 and 东方 in Edit1, only ids 1 and 2 remain, 20 − 10 = 10;
    // the 2026-11-01 东方食品 row falls outside.
    run([](TFcxcg1 *q) {
        q->rangeBox()->setChecked(true);
        q->firstDate()->setDate(QDate(2026, 12, 1));
        qobject_cast<QLineEdit *>(q->field("Edit1"))->setText("东方");
    });
    QCOMPARE(list.dataset()->recordCount(), 2);
    QCOMPARE(list.panelText(TFcgfx1::AmountPanel), QStringLiteral("10"));
}

// With no rows each action button names its own missing data; with the dataset closed all four
// give the same message.
void TestPurchases::listGuards()
{
    Fixture f;
    TFcgfx1 list;
    list.show();
    const QList<QPair<const char *, const char *>> empty{{"SB33", "没有数据可反审，请先查询！"},
                                                         {"SB55", "没有数据可修改，请先查询！"},
                                                         {"SB66", "没有数据可删除，请先查询！"},
                                                         {"SB88", "没有数据可打印，请先查询！"}};
    for (const auto &[button, text] : empty) {
        QTest::mouseClick(list.button(button), Qt::LeftButton);
        QCOMPARE(f.msgs.lastText(), QString::fromUtf8(text));
    }
    list.dataset()->close();
    for (const char *button : {"SB33", "SB55", "SB66", "SB88"}) {
        f.msgs.clear();
        QTest::mouseClick(list.button(button), Qt::LeftButton);
        QCOMPARE(f.msgs.texts(), QStringList{"数据表未打开，请先查询！"});
    }
    // "查询" is what brings the rows back, so a closed list still opens its dialog.
    f.msgs.clear();
    QString opened;
    // The query dialog is checked from a queued call, which records its title and closes it with
    // reject.
    QTimer::singleShot(0, [&opened] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        opened = d->windowTitle();
        d->reject();
    });
    QTest::mouseClick(list.button("SB77"), Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("按条件查询"));
    QVERIFY(f.msgs.texts().isEmpty());
    // SB33's tooltip reads 取消审核, matching its use for cancelling audits above.
    QCOMPARE(list.button("SB33")->toolTip(), QStringLiteral("取消审核"));
}

KTEST_REGISTER(TestPurchases)
#include "tst_purchases.moc"
