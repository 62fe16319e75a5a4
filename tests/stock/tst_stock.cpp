// Stock valuation rules and the current-stock window.
#include "fixture.h"
#include "masterdata/categorytree.h"
#include "masterdata/fcxsp1.h"
#include "masterdata/ftjsp2.h"
#include "reports/fdypreview1.h"
#include "reports/listreport.h"
#include "shell/session.h"
#include "stock/fkcfx1.h"
#include "stock/fxgkcfx2.h"
#include "stock/fxgkcfx3.h"
#include "stock/stockvaluation.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace StockValuation;

namespace {

Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

// Four goods in two categories; sums 13 and 38.5.
void addStock(Fixture &f)
{
    f.exec("INSERT INTO lb (lb) VALUES ('饮料'),('零食')");
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,kcje,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',3,10,2,20,'打折'),"
           "('零食','6902','薯片','袋',5.5,0,3.2,0,'打折'),"
           "('饮料','6903','雪碧','瓶',3,-2,2,-4,'打折'),"
           "('零食','6904','饼干','盒',8,5,4.5,22.5,'不打折')");
}

StockState row(Fixture &f, const QString &txm)
{
    const RowSet rs = f.db().execute("SELECT kcsl,kcjg,kcje FROM sp WHERE txm=:t", {{"t", txm}});
    return {Money::fromVariant(rs.value(0, 0)), Money::fromVariant(rs.value(0, 1)), Money::fromVariant(rs.value(0, 2))};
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

} // namespace

class TestStock : public QObject
{
    Q_OBJECT
private slots:
    void valuationRules_data();
    void valuationRules();
    void bookFindsTripleOrCreatesRow();
    void openingListsAllWithTotals();
    void pricesHiddenWithoutRight();
    void categoryTreeFiltersAndTotals();
    void queryInStockMode();
    void resetGuards();
    void resetZeroesListedRowsOnly();
    void resetIsOneTransaction();
    void commandGuardsAndHooks();
};

void TestStock::valuationRules_data()
{
    QTest::addColumn<bool>("revaluation");
    QTest::addColumn<QString>("before"); // "kcsl kcjg kcje"
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("after");

    // Stock revaluation: quantity and amount added, unit cost the moving average.
    QTest::newRow("purchase averages") << true << "3 10 30"
                                       << "2"
                                       << "24"
                                       << "5 10.8 54";
    QTest::newRow("cancel to empty keeps cost") << true << "5 10.8 54"
                                                << "-5"
                                                << "-54"
                                                << "0 10.8 0";
    QTest::newRow("empty with value left is 0") << true << "2 10 20"
                                                << "-2"
                                                << "-15"
                                                << "0 10 0";
    QTest::newRow("free goods rebuild value") << true << "4 2.5 0"
                                              << "2"
                                              << "0"
                                              << "6 2.5 15";
    QTest::newRow("free goods lower cost") << true << "4 2.5 10"
                                           << "4"
                                           << "0"
                                           << "8 1.25 10";
    QTest::newRow("first purchase") << true << "0 0 0"
                                    << "8"
                                    << "3"
                                    << "8 0.38 3";
    QTest::newRow("cost half to even") << true << "0 0 0"
                                       << "6"
                                       << "0.75"
                                       << "6 0.12 0.75";
    QTest::newRow("cost via four places") << true << "0 0 0"
                                          << "200"
                                          << "25.01"
                                          << "200 0.12 25.01";
    QTest::newRow("into negative stock") << true << "2 10 20"
                                         << "-5"
                                         << "-50"
                                         << "-3 10 -30";
    QTest::newRow("negative quantity, value left") << true << "1 10 10"
                                                   << "-3"
                                                   << "-5"
                                                   << "-2 -2.5 5";
    // Unit cost: only the quantity moves, the value follows the cost, the amount is ignored.
    QTest::newRow("stock-out") << false << "10 2.1 21"
                               << "-3"
                               << "99"
                               << "7 2.1 14.7";
    QTest::newRow("stock-in from negative") << false << "-2 3 -6"
                                            << "5"
                                            << "1"
                                            << "3 3 9";
    QTest::newRow("out to zero") << false << "3 4 12"
                                 << "-3"
                                 << "-12"
                                 << "0 4 0";
    QTest::newRow("value half to even down") << false << "0 2.25 0"
                                             << "0.5"
                                             << "0"
                                             << "0.5 2.25 1.12";
    QTest::newRow("value half to even up") << false << "0 2.35 0"
                                           << "0.5"
                                           << "0"
                                           << "0.5 2.35 1.18";
    QTest::newRow("conversion source") << false << "5 24 120"
                                       << "-2"
                                       << "0"
                                       << "3 24 72";
    QTest::newRow("conversion target") << false << "10 2.1 21"
                                       << "24"
                                       << "0"
                                       << "34 2.1 71.4";
}

void TestStock::valuationRules()
{
    QFETCH(bool, revaluation);
    QFETCH(QString, before);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    QFETCH(QString, after);
    const QStringList b = before.split(' ');
    const StockState s{Money::parse(b[0]), Money::parse(b[1]), Money::parse(b[2])};
    const StockState r =
        apply(revaluation ? Rule::Revaluation : Rule::UnitCost, s, Money::parse(quantity), Money::parse(amount));
    QCOMPARE(QStringList({r.kcsl.toPlain(), r.kcjg.toPlain(), r.kcje.toPlain()}).join(' '), after);
}

void TestStock::bookFindsTripleOrCreatesRow()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',3,10,30,'打折'),('饮料','6901','可乐','箱',1,50,50,'打折')");
    Transaction t(f.db());
    book(f.db(), Rule::Revaluation, {"6901", "可乐", "瓶", m("2"), m("12"), m("24")});
    QCOMPARE(row(f, "6901"), (StockState{m("5"), m("10.8"), m("54")}));
    QCOMPARE(f.scalar("SELECT kcsl FROM sp WHERE dw='箱'").toInt(), 1); // another unit is another row

    // A stock-out of unknown goods creates its row negated, at the movement's price.
    const qint64 id = book(f.db(), Rule::UnitCost, {"7001", "果汁", "瓶", m("-4"), m("2.5"), m("-10")});
    RowSet rs = f.db().execute("SELECT lb,kcsl,kcjg,kcje,ztbj FROM sp WHERE id=:id", {{"id", id}});
    QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("未知"));
    QCOMPARE(Money::fromVariant(rs.value(0, 1)), m("-4"));
    QCOMPARE(Money::fromVariant(rs.value(0, 2)), m("2.5"));
    QCOMPARE(Money::fromVariant(rs.value(0, 3)), m("-10"));
    QVERIFY(rs.value(0, 4).toString().isEmpty());

    // Cancelling an audit marks a created row; a conversion target takes no cost or value.
    Movement cancel{"7002", "茶", "包", m("-1"), m("3"), m("-3")};
    cancel.cancelling = true;
    rs = f.db().execute("SELECT ztbj FROM sp WHERE id=:id", {{"id", book(f.db(), Rule::Revaluation, cancel)}});
    QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("未知"));
    Movement conv{"7003", "茶", "盒", m("24"), m("3"), m("72")};
    conv.conversion = true;
    book(f.db(), Rule::UnitCost, conv);
    QCOMPARE(row(f, "7003"), (StockState{m("24"), Money(), Money()}));
    t.commit();
}

void TestStock::openingListsAllWithTotals()
{
    Fixture f;
    addStock(f);
    TFkcfx1 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("库存明细表"));
    QCOMPARE(w.panelTexts(), QStringList({"总计", "", "13", "", "38.5", "", "默认显示全部库存"}));
    Dataset *q = DM1->AQkcfx1;
    QCOMPARE(q->recordCount(), 4);
    QCOMPARE(q->textAt(0, "txm"), QStringLiteral("6901")); // entry order
    QVERIFY(!w.grid()->isColumnHidden(4) && !w.grid()->isColumnHidden(5));
    // Rows with nothing (or less) in stock are red.
    QStringList red;
    for (int r = 0; r < 4; ++r)
        if (w.model()->data(w.model()->index(r, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
            red << q->textAt(r, "txm");
    QCOMPARE(red, QStringList({"6902", "6903"}));

    w.closeWindow();
    QVERIFY(!q->active());
}

void TestStock::pricesHiddenWithoutRight()
{
    Fixture f;
    addStock(f);
    Session::STkcjg = "不显价格";
    TFkcfx1 w;
    w.show();
    // The grid has no price columns at all.
    QCOMPARE(w.gridColumn("kcjg"), -1);
    QCOMPARE(w.gridColumn("kcje"), -1);
    QCOMPARE(w.model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("销售单价"));
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("13"));
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QString());
    QTreeWidgetItem *root = w.TreeView1->topLevelItem(0);
    emit w.TreeView1->itemClicked(root->child(1), 0); // 零食
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("5"));
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QString());
    TFcxsp1 query(&w, "kc");
    query.show();
    query.query();
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("13"));
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QString());

    // With prices refused; without prices previews the goods stock list with its total.
    w.PopupMenu2->findChild<QAction *>("N4")->trigger();
    QCOMPARE(f.msgs.last().text, QStringLiteral("库存价格未显示，不可打印！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    bool previewed = false;
    whenShown<TFdyPreview1>([&](TFdyPreview1 *p) {
        previewed = true;
        p->reject();
    });
    w.PopupMenu2->findChild<QAction *>("N3")->trigger();
    QVERIFY(previewed);
    TFdyList *form = ListReports::form(ListReports::stockWithoutPrices());
    QVERIFY(form->QRLdw->text.endsWith(QStringLiteral("商品库存表")));
    QCOMPARE(form->totals.at(0)->text, QStringLiteral("13"));
}

void TestStock::categoryTreeFiltersAndTotals()
{
    Fixture f;
    addStock(f);
    TFkcfx1 w;
    w.show();
    QTreeWidgetItem *root = w.TreeView1->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("全部类别"));
    QCOMPARE(root->childCount(), 2);
    emit w.TreeView1->itemClicked(root->child(0), 0); // 饮料
    QCOMPARE(DM1->AQkcfx1->recordCount(), 2);
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("8"));
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QStringLiteral("16"));
    emit w.TreeView1->itemClicked(root, 0);
    QCOMPARE(DM1->AQkcfx1->recordCount(), 4);
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QStringLiteral("38.5"));
    // A category keeps the order of the last title click.
    w.sortByColumn(w.gridColumn("kcsl"));
    w.sortByColumn(w.gridColumn("kcsl"));
    emit w.TreeView1->itemClicked(root->child(1), 0); // 零食
    QCOMPARE(DM1->AQkcfx1->textAt(0, "txm"), QStringLiteral("6904"));
    QCOMPARE(DM1->AQkcfx1->sort(), QStringLiteral("kcsl DESC"));
    emit w.TreeView1->itemClicked(root, 0);

    // The priced print takes both totals.
    whenShown<TFdyPreview1>([](TFdyPreview1 *p) { p->reject(); });
    w.printWithPrices();
    TFdyList *form = ListReports::form(ListReports::stockWithPrices());
    QCOMPARE(form->totals.at(0)->text, QStringLiteral("13"));
    QCOMPARE(form->totals.at(1)->text, QStringLiteral("38.5"));
}

void TestStock::queryInStockMode()
{
    Fixture f;
    addStock(f);
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje) VALUES ('零食','6905','糖','斤',-1,6,-6)");
    TFkcfx1 w;
    w.show();
    QString mode;
    whenShown<TFcxsp1>([&](TFcxsp1 *d) {
        mode = d->mode();
        qobject_cast<QComboBox *>(d->field("ComboBox1"))->setCurrentText(QStringLiteral("库存＜0"));
        d->query();
    });
    QTest::mouseClick(w.button("SB77"), Qt::LeftButton);
    QCOMPARE(mode, QStringLiteral("kc"));
    QCOMPARE(DM1->AQkcfx1->recordCount(), 2);
    QCOMPARE(DM1->AQkcfx1->textAt(1, "txm"), QStringLiteral("6905"));
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("-3"));
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QStringLiteral("-10"));
}

void TestStock::resetGuards()
{
    Fixture f;
    addStock(f);
    TFkcfx1 w;
    w.show();
    // Without the right it is refused even with rows listed, before anything else is asked.
    Session::STkcsc = "不归零";
    QTest::mouseClick(w.button("SB55"), Qt::LeftButton);
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().text, QStringLiteral("你无权归零库存！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    Session::STkcsc = "归零";
    // Cancelled confirmation changes nothing.
    f.msgs.answer(Msg::Answer::Cancel);
    w.resetStock();
    QCOMPARE(f.msgs.last().buttons, Msg::Buttons::OkCancel);
    QVERIFY(f.msgs.last().text.startsWith(QStringLiteral("确定要归零本批库存么？\n\n1、一旦归零")));
    QCOMPARE(f.scalar("SELECT sum(kcsl) FROM sp").toInt(), 13);
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("13"));
    // Empty list, then closed list.
    f.exec("DELETE FROM sp");
    emit w.TreeView1->itemClicked(w.TreeView1->topLevelItem(0), 0);
    w.resetStock();
    QCOMPARE(f.msgs.last().text, QStringLiteral("没有数据可归零，请先查询！"));
    DM1->AQkcfx1->close();
    w.resetStock();
    QCOMPARE(f.msgs.last().text, QStringLiteral("数据表未打开，请先查询！"));
}

void TestStock::resetZeroesListedRowsOnly()
{
    Fixture f;
    addStock(f);
    TFkcfx1 w;
    w.show();
    emit w.TreeView1->itemClicked(w.TreeView1->topLevelItem(0)->child(1), 0); // 零食: 6902, 6904
    w.resetStock();
    QCOMPARE(row(f, "6904"), (StockState{Money(), m("4.5"), Money()}));
    QCOMPARE(row(f, "6902"), (StockState{Money(), m("3.2"), Money()}));
    QCOMPARE(row(f, "6901"), (StockState{m("10"), m("2"), m("20")}));
    QCOMPARE(row(f, "6903"), (StockState{m("-2"), m("2"), m("-4")}));
    QCOMPARE(w.panelText(TFkcfx1::QuantityPanel), QStringLiteral("0"));
    QCOMPARE(w.panelText(TFkcfx1::ValuePanel), QStringLiteral("0"));
    QCOMPARE(DM1->AQkcfx1->textAt(1, "kcsl"), QStringLiteral("0")); // the grid shows it too
}

void TestStock::resetIsOneTransaction()
{
    Fixture f;
    addStock(f);
    // The last listed row cannot be written: none of the earlier ones may stay zeroed.
    f.refuse("nobiscuit", "BEFORE UPDATE ON sp", "old.txm='6904'", "locked");
    TFkcfx1 w;
    w.show();
    QVERIFY_THROWS_EXCEPTION(DbError, w.resetStock());
    QCOMPARE(f.scalar("SELECT sum(kcsl) FROM sp").toInt(), 13);
    QCOMPARE(row(f, "6901"), (StockState{m("10"), m("2"), m("20")}));
    QCOMPARE(f.db().transactionDepth(), 0);
    QCOMPARE(DM1->AQkcfx1->textAt(0, "kcsl"), QStringLiteral("10")); // the list shows the file again
}

void TestStock::commandGuardsAndHooks()
{
    Fixture f;
    addStock(f);
    TFkcfx1 w;
    w.show();
    // "换算" and the grid's "补货" open their dialogs on the current goods.
    QStringList opened;
    whenShown<TFxgkcfx2>([&](TFxgkcfx2 *d) {
        opened << d->Edit1->text();
        d->reject();
    });
    QTest::mouseClick(w.button("SB66"), Qt::LeftButton);
    whenShown<TFxgkcfx3>([&](TFxgkcfx3 *d) {
        opened << d->Edit2->text();
        d->reject();
    });
    w.findChild<QAction *>("N2")->trigger();
    QCOMPARE(opened, QStringList({"6901", "6901"}));
    // "打印" drops its menu down below the button.
    QTest::mouseClick(w.button("SB88"), Qt::LeftButton);
    QVERIFY(w.PopupMenu2->isVisible());
    QCOMPARE(w.PopupMenu2->y(), w.button("SB88")->mapToGlobal(QPoint(0, w.button("SB88")->height())).y());
    w.PopupMenu2->hide();
    QString viewerMode;
    whenShown<TFtjsp2>([&](TFtjsp2 *v) {
        viewerMode = v->mode();
        v->reject();
    });
    w.viewPicture();
    QCOMPARE(viewerMode, QStringLiteral("kc"));

    f.exec("DELETE FROM sp");
    emit w.TreeView1->itemClicked(w.TreeView1->topLevelItem(0), 0);
    f.msgs.clear();
    w.convertUnits();
    w.viewPicture();
    w.printWithoutPrices();
    whenShown<TFxgkcfx3>([&](TFxgkcfx3 *d) {
        opened << d->Edit2->text();
        d->reject();
    });
    w.restock(); // restocking refuses an empty row itself
    DM1->AQkcfx1->close();
    w.restock();
    QCOMPARE(f.msgs.texts(), QStringList({"没有数据可换算，请先查询！", "没有数据可看图，请先查询！",
                                          "没有数据可打印，请先查询！", "数据表未打开，请先查询！"}));
    QCOMPARE(opened, QStringList({"6901", "6901", ""}));
}

KTEST_REGISTER(TestStock)
#include "tst_stock.moc"
