// Other stock-in and stock-out: booking at unit cost, cancelling an audit, the lists, types.
#include "fixture.h"
#include "shell/numberedit.h"
#include "stock/stockoutlist.h"
#include "stock/stockinlist.h"
#include "shop/otherstock.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using OtherStock::Kind;

namespace {

// Parses Latin-1 text into Money, so table rows can give prices and quantities as plain literals
// such as "3" or "12".
Money m(const char *t)
{
    return Money::parse(QString::fromLatin1(t));
}

// Cola: 10 in stock at unit cost 2.50.
void addGoods(Fixture &f)
{
    // One 瓶 row under code 6901 with jj 2, xj 3, kcsl 10, kcjg 2.5 and kcje 25 (10 × 2.5); the yg
    // row supplies the handler name every line uses.
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',2,3,10,2.5,25,'打折')");
    f.exec("INSERT INTO yg (xm) VALUES ('李四')");
}

// Joins kcsl, kcjg, kcje, lb and ztbj of the row with code txm by spaces, money through toPlain so
// 2.50 reads "2.5", or returns "none" when no row has that code; an empty ztbj leaves the trailing
// space the "goods gone" rows expect.
QString stock(Fixture &f, const QString &txm)
{
    const RowSet rs = f.db().execute("SELECT kcsl,kcjg,kcje,lb,ztbj FROM sp WHERE txm=:t", {{"t", txm}});
    if (rs.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(Money::fromVariant(rs.value(0, 0)).toPlain(), Money::fromVariant(rs.value(0, 1)).toPlain(),
             Money::fromVariant(rs.value(0, 2)).toPlain(), rs.value(0, 3).toString(), rs.value(0, 4).toString());
}

// Builds a line dated 2026-12-12 of type 盘盈 by 李四 in unit 瓶 with no remark; je comes from amountOf
// so it always matches price and quantity, e.g. price 3 and quantity 4 give 12.
OtherStock::Line line(const QString &txm, const QString &ppgg, const char *price, const char *qty)
{
    OtherStock::Line l{"2026-12-12", "盘盈", "李四", txm, ppgg, "瓶", QString(), m(price), m(qty), Money()};
    l.je = Purchases::amountOf(l.jg, l.sl);
    return l;
}

// Uses AQrkfx1 for stock-in and AQckfx1 for stock-out, closes it and reopens it on
// OtherStock::table(k) limited to 2026-12-12 and ordered by id, so saveLine and cancelAudit act on
// that day's rows.
Dataset *openToday(Kind k)
{
    Dataset *ds = k == Kind::In ? DM1->AQrkfx1 : DM1->AQckfx1;
    ds->close();
    ds->setSql({"SELECT * FROM " + OtherStock::table(k), "where rq=:d", "order by id"}, {{"d", "2026-12-12"}});
    ds->open();
    return ds;
}

// The zero-delay timer lets the check run only after the click that follows has put the window up;
// only the first visible top-level widget of type T is handed to then, and nothing runs if none is
// visible.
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

// While alive, refuses every update and insert on sp with "disk full", so any save or cancel that
// must touch stock fails; the destructor lifts both refusals on scope exit, so later steps can
// save again.
struct BrokenStock
{
    Fixture &f;
    explicit BrokenStock(Fixture &fx) : f(fx)
    {
        f.refuse("nosp1", "BEFORE UPDATE ON sp", "", "disk full");
        f.refuse("nosp2", "BEFORE INSERT ON sp", "", "disk full");
    }
    ~BrokenStock()
    {
        f.allow("nosp1", "sp");
        f.allow("nosp2", "sp");
    }
};

} // namespace

class TestOtherStock : public QObject
{
    Q_OBJECT
private slots:
    void bookingAtUnitCost_data();
    void bookingAtUnitCost();
    void listCancelAuditOnce();
    void failureMidSaveLeavesNothing();
    void entryDialogAndRefusals();
    void totalsAndQuery();
    void typesAddDuplicateDelete();
};

void TestOtherStock::bookingAtUnitCost_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("txm");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("afterCancel");
    // The line's own price never enters the value: quantity moves at the row's unit cost.
    QTest::newRow("in 4 at 3") << int(Kind::In) << "6901"
                               << "4"
                               << "14 2.5 35 饮料 打折"
                               << "10 2.5 25 饮料 打折";
    // Out 4 leaves 10 − 4 = 6, valued 6 × 2.5 = 15 at the row's cost and not at the line's 3.
    QTest::newRow("out 4 at 3") << int(Kind::Out) << "6901"
                                << "4"
                                << "6 2.5 15 饮料 打折"
                                << "10 2.5 25 饮料 打折";
    // Stock may go below zero: 10 − 12 = −2, valued −2 × 2.5 = −5; cancelling restores 10 worth
    // 25.
    QTest::newRow("out past zero") << int(Kind::Out) << "6901"
                                   << "12"
                                   << "-2 2.5 -5 饮料 打折"
                                   << "10 2.5 25 饮料 打折";
    // No row has code 7777, so saving creates one under lb 未知 with an empty ztbj and the line
    // price 3 as its cost, 4 × 3 = 12; cancelling takes the 4 back and leaves the row at 0 with
    // cost 3.
    QTest::newRow("in: goods gone") << int(Kind::In) << "7777"
                                    << "4"
                                    << "4 3 12 未知 "
                                    << "0 3 0 未知 ";
    // The same for stock-out, where the created row starts below zero: −4 × 3 = −12.
    QTest::newRow("out: goods gone") << int(Kind::Out) << "7777"
                                     << "4"
                                     << "-4 3 -12 未知 "
                                     << "0 3 0 未知 ";
}

// One line goes through save, cancel, a refused second cancel, an edit save and a refused repeat,
// with stock checked after each step.
void TestOtherStock::bookingAtUnitCost()
{
    QFETCH(int, kind);
    QFETCH(QString, txm);
    QFETCH(QString, qty);
    const Kind k = Kind(kind);
    Fixture f;
    addGoods(f);
    Dataset *ds = openToday(k);
    QCOMPARE(OtherStock::saveLine(k, *ds, line(txm, "可乐", "3", qty.toLatin1()), true), Purchases::SaveResult::Saved);
    QTEST(stock(f, txm), "after");
    // The record's own je is price 3 times quantity, 12 for 4 and 36 for 12, even though stock
    // moved at 2.5.
    QCOMPARE(f.scalar("SELECT je FROM " + OtherStock::table(k)).toString(), qty == "4" ? "12" : "36");
    QCOMPARE(OtherStock::cancelAudit(k, *ds), Purchases::CancelResult::Done);
    QTEST(stock(f, txm), "afterCancel");
    QCOMPARE(f.scalar("SELECT shbj FROM " + OtherStock::table(k)).toString(), QStringLiteral("未审核"));
    // A second cancel answers AlreadyHeld and leaves stock at the cancelled values.
    QCOMPARE(OtherStock::cancelAudit(k, *ds), Purchases::CancelResult::AlreadyHeld);
    QTEST(stock(f, txm), "afterCancel");

    // Saving the edit books the line again, once; a second save of the same record is refused.
    QCOMPARE(OtherStock::saveLine(k, *ds, line(txm, "可乐", "3", qty.toLatin1()), false), Purchases::SaveResult::Saved);
    QTEST(stock(f, txm), "after");
    QCOMPARE(OtherStock::saveLine(k, *ds, line(txm, "可乐", "3", qty.toLatin1()), false),
             Purchases::SaveResult::AlreadyAudited);
    QTEST(stock(f, txm), "after");
    // Edit saves rewrite the one record instead of adding rows, so the table still holds a single
    // line.
    QCOMPARE(f.count(OtherStock::table(k)), 1);
}

// Cancelling after the goods row went away creates it from the record, flagged "未知".
void TestOtherStock::listCancelAuditOnce()
{
    for (Kind k : {Kind::In, Kind::Out}) {
        Fixture f;
        addGoods(f);
        // The line is booked at save time, then every sp row is removed so the cancel finds no
        // goods row to update.
        OtherStock::saveLine(k, *openToday(k), line("6901", "可乐", "3", "4"), true);
        f.exec("DELETE FROM sp");
        std::unique_ptr<OtherStockList> list;
        if (k == Kind::In)
            list.reset(new TFrkfx1);
        else
            list.reset(new TFckfx1);
        list->show();
        QCOMPARE(list->dataset()->recordCount(), 1);
        f.msgs.answer(Msg::Answer::Ok);
        QTest::mouseClick(list->button("SB33"), Qt::LeftButton);
        QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要反审么？"));
        // The cancel creates the row from the record: stock-in takes back 4 to give −4, stock-out
        // gives 4 back; both value it at the record's price 3 and fill lb and ztbj with 未知.
        QCOMPARE(stock(f, "6901"), k == Kind::In ? "-4 3 -12 未知 未知" : "4 3 12 未知 未知");
        // After the cancel the row is painted light green.
        QCOMPARE(list->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), DatasetModel::lightGreen());
        f.msgs.clear();
        QTest::mouseClick(list->button("SB33"), Qt::LeftButton);
        // The second click only warns; stock stays where the first cancel left it.
        QCOMPARE(f.msgs.texts(), QStringList{"数据已经反审！"});
        QCOMPARE(stock(f, "6901"), k == Kind::In ? "-4 3 -12 未知 未知" : "4 3 12 未知 未知");
    }
}

void TestOtherStock::failureMidSaveLeavesNothing()
{
    Fixture f;
    addGoods(f);
    Dataset *ds = openToday(Kind::Out);
    {
        BrokenStock broken(f);
        QVERIFY_THROWS_EXCEPTION(DbError, OtherStock::saveLine(Kind::Out, *ds, line("6901", "可乐", "3", "4"), true));
    }
    // Nothing survives the failed save: no ckfx record, no dataset row, and the goods row as
    // addGoods left it.
    QCOMPARE(f.count("ckfx"), 0);
    QCOMPARE(ds->recordCount(), 0);
    QCOMPARE(stock(f, "6901"), QStringLiteral("10 2.5 25 饮料 打折"));

    // This save succeeds, leaving 6 worth 15 for the failing cancel below to start from.
    OtherStock::saveLine(Kind::Out, *ds, line("6901", "可乐", "3", "4"), true);
    {
        BrokenStock broken(f);
        QVERIFY_THROWS_EXCEPTION(DbError, OtherStock::cancelAudit(Kind::Out, *ds));
    }
    // The failed cancel leaves the record audited and stock at 6 worth 15.
    QCOMPARE(f.scalar("SELECT shbj FROM ckfx").toString(), QStringLiteral("已审核"));
    QCOMPARE(stock(f, "6901"), QStringLiteral("6 2.5 15 饮料 打折"));
}

void TestOtherStock::entryDialogAndRefusals()
{
    Fixture f;
    addGoods(f);
    Dataset *ds = openToday(Kind::In);
    TFtjrk1 d(ds, EntryMode::Add);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("新增其他入库"));
    QCOMPARE(d.focusWidget(), d.Edit1);
    // Each step fills one more field and saves; the refusal names the first field still missing,
    // in the order type, handler, goods, quantity.
    const QList<QPair<std::function<void()>, QString>> steps{{[] {}, "入库类型不可为空！"},
                                                             {[&] { d.Edit1->setText("盘盈"); }, "经办人不可为空！"},
                                                             {[&] { d.Edit2->setText("李四"); }, "商品不可为空！"},
                                                             {[&] { d.Edit3->setText("6901"); }, "数量不可为0！"}};
    for (const auto &[fill, text] : steps) {
        fill();
        QVERIFY(!d.save());
        QCOMPARE(f.msgs.lastText(), text);
    }
    // Typing the code in the last step filled the name, and the proposed 2.5 is the row's kcjg,
    // not its jj of 2.
    QCOMPARE(d.Edit4->text(), QStringLiteral("可乐")); // code lookup
    QCOMPARE(d.Edit5->text(), QStringLiteral("2.5"));  // proposed from the unit cost
    d.Edit5->setText("3");
    d.Edit6->setText("4");
    // Edit8 shows price times quantity to two decimals: 3 × 4 = 12.00.
    QCOMPARE(d.Edit8->text(), QStringLiteral("12.00"));
    QVERIFY(d.save());
    // Stock-in books at the row's cost, 14 worth 35; the typed price 3 reaches only the record's
    // je.
    QCOMPARE(stock(f, "6901"), QStringLiteral("14 2.5 35 饮料 打折"));
    QCOMPARE(d.Edit1->text(), QStringLiteral("盘盈")); // stays for the next line
    QCOMPARE(d.Edit3->text(), QString());
    QCOMPARE(f.count("rkfx", "shbj='已审核' AND lx='盘盈' AND je=12"), 1);
}

void TestOtherStock::totalsAndQuery()
{
    Fixture f;
    addGoods(f);
    // Two rows are dated 2026-12-12 and one 2026-12-01; the first and last are audited.
    f.exec("INSERT INTO ckfx (shbj,rq,txm,ppgg,dw,sl,jg,je,lx,jsr) VALUES "
           "('已审核','2026-12-12','6901','可乐','瓶',2,3,6,'报损','李四'),"
           "('未审核','2026-12-12','6901','可乐','瓶',1,3,3,'赠送','张三'),"
           "('已审核','2026-12-01','6901','可乐','瓶',5,3,15,'报损','李四')");
    TFckfx1 list;
    list.show();
    // The list opens on 2026-12-12 only: quantity 2 + 1 = 3 and amount 6 + 3 = 9.
    QCOMPARE(list.panelTexts(), (QStringList{"总计", "", "3", "", "9", "", "默认显示当天数据"}));
    QCOMPARE(list.dataset()->recordCount(), 2);

    // Queues the fill for the query dialog, then clicks SB77; Return in Edit4 runs the query with
    // what fill set.
    auto run = [&](std::function<void(TFcxrk1 *)> fill) {
        whenShown<TFcxrk1>([fill](TFcxrk1 *q) {
            QCOMPARE(q->tag(), QStringLiteral("ckfx"));
            fill(q);
            QTest::keyClick(q->field("Edit4"), Qt::Key_Return);
        });
        QTest::mouseClick(list.button("SB77"), Qt::LeftButton);
    };
    run([](TFcxrk1 *q) { qobject_cast<QComboBox *>(q->field("ComboBox1"))->setCurrentText("已审核"); });
    // Audited rows across both dates: quantities 2 and 5, amounts 6 + 15 = 21.
    QCOMPARE(list.dataset()->recordCount(), 2);
    QCOMPARE(list.panelText(OtherStockList::AmountPanel), QStringLiteral("21"));
    run([](TFcxrk1 *q) { qobject_cast<QLineEdit *>(q->field("Edit1"))->setText("赠"); });
    // Only the 赠送 row contains 赠, giving quantity 1.
    QCOMPARE(list.dataset()->recordCount(), 1);
    QCOMPARE(list.panelText(OtherStockList::QuantityPanel), QStringLiteral("1"));

    // Delete leaves stock alone and walks the totals again.
    run([](TFcxrk1 *) {});
    f.msgs.answer(Msg::Answer::Ok);
    list.dataset()->setRecNo(0);
    QTest::mouseClick(list.button("SB66"), Qt::LeftButton);
    // With nothing filled the query returns all three rows, 2 + 1 + 5 = 8; deleting row 0,
    // quantity 2, leaves 6.
    QCOMPARE(list.panelText(OtherStockList::QuantityPanel), QStringLiteral("6"));
    QCOMPARE(stock(f, "6901"), QStringLiteral("10 2.5 25 饮料 打折"));
}

void TestOtherStock::typesAddDuplicateDelete()
{
    Fixture f;
    QString chosen;
    // The callback receives the type chosen with SB33.
    TFrklx1 types([&](const QString &lx) { chosen = lx; });
    types.show();
    QCOMPARE(types.windowTitle(), QStringLiteral("入库类型设置"));
    // Both type lists have their four buttons, "选择" last, and no context menu: types are
    // added and deleted, never changed in place.
    TFcklx1 outTypes;
    for (ListWindow *w : std::initializer_list<ListWindow *>{&types, &outTypes}) {
        QStringList captions;
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (!b->text().isEmpty())
                captions << b->objectName() + "=" + b->text();
        QCOMPARE(captions, (QStringList{"SB44=新增", "SB66=删除", "SB100=关闭", "SB33=选择"}));
        QVERIFY(w->findChild<QMenu *>(QStringLiteral("PopupMenu1"))->isEmpty());
    }
    // No types exist yet, so choosing is refused.
    QTest::mouseClick(types.button("SB33"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有类型可选择！"));

    // Four saves in one dialog: padded text is trimmed and stored as 盘盈, the empty one is refused,
    // the repeat is refused as a duplicate and 赠品 is stored; the message list still holds the
    // earlier refusal because it was not cleared.
    whenShown<TFtjcklx1>([&f](TFtjcklx1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("新增入库类型"));
        for (const char *t : {"  盘盈 ", "", "盘盈", "赠品"}) {
            d->setText("Edit1", QString::fromUtf8(t));
            d->save();
        }
        QCOMPARE(f.msgs.texts(), (QStringList{"没有类型可选择！", "类型不可为空！", "类型不可重复！"}));
        d->reject();
    });
    QTest::mouseClick(types.button("SB44"), Qt::LeftButton);
    // Only the two accepted types reach rklx; the stock-out type table cklx is untouched.
    QCOMPARE(f.count("rklx"), 2);
    QCOMPARE(f.count("rklx", "lx='盘盈'"), 1);
    QCOMPARE(f.count("cklx"), 0);

    f.msgs.answer(Msg::Answer::Ok);
    types.dataset()->setRecNo(0);
    QTest::mouseClick(types.button("SB66"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此类型么？"));
    // Row 0 is deleted after the confirmation, leaving one type, which SB33 then passes to the
    // callback.
    QCOMPARE(f.count("rklx"), 1);
    QTest::mouseClick(types.button("SB33"), Qt::LeftButton);
    QCOMPARE(chosen, QStringLiteral("赠品"));
}

KTEST_REGISTER(TestOtherStock)
#include "tst_otherstock.moc"
