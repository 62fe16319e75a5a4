// The current-stock window.
#include "fixture.h"
#include "masterdata/categorytree.h"
#include "masterdata/goodsquery.h"
#include "masterdata/goodspicture.h"
#include "reports/printpreview.h"
#include "reports/listreport.h"
#include "shell/session.h"
#include "shop/restocking.h"
#include "shop/stockvaluation.h"
#include "shop/unitconversion.h"
#include "stock/currentstock.h"
#include "stock/unitconversion.h"
#include "stock/restocking.h"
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
    void openingListsAllWithTotals();
    void pricesHiddenWithoutRight();
    void categoryTreeFiltersAndTotals();
    void queryInStockMode();
    void resetGuards();
    void resetZeroesListedRowsOnly();
    void resetIsOneTransaction();
    void commandGuardsAndHooks();
};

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
