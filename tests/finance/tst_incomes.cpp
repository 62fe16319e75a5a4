// Income and expense items and other income and expense: item uniqueness, the entry dialog's
// booking into income or expense, red expense rows, totals, default and conditional queries.
#include "finance/incomeexpense.h"
#include "finance/incomeexpenseitems.h"
#include "fixture.h"
#include "reports/printpreview.h"
#include "reports/listreport.h"
#include "shell/numberedit.h"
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

// Arms a zero-delay single-shot timer, so the callback runs on the next event-loop turn, which
// happens inside the modal loop that the following click opens. It must therefore be called before
// that click. It hands only the first visible top-level T to then; if no such widget is visible
// when the timer fires, then never runs.
template <typename T> void whenShown(std::function<void(T *)> then)
{
    // then is captured by value because the timer lambda outlives this call.
    QTimer::singleShot(0, [then] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                then(d);
                return;
            }
    });
}

// Reads one szfx row by id and joins seven columns with spaces, formatting both money columns
// through toFixed2. A null remark gives an empty last field, so row 2 below ends in a trailing
// space. A missing id returns "none".
QString row(Fixture &f, int id)
{
    const RowSet rs = f.db().execute("SELECT rq,lb,xm,se,ze,jsr,bz FROM szfx WHERE id=:id", {{"id", id}});
    if (rs.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(rs.value(0, 0).toString(), rs.value(0, 1).toString(), rs.value(0, 2).toString(),
             Money::fromVariant(rs.value(0, 3)).toFixed2(), Money::fromVariant(rs.value(0, 4)).toFixed2(),
             rs.value(0, 5).toString(), rs.value(0, 6).toString());
}

} // namespace

// Each slot builds its own Fixture, so no test sees rows written by another.
class TestIncomes : public QObject
{
    Q_OBJECT
private slots:
    void itemsUniqueWithinTheirClass();
    void itemsChooseAndDelete();
    void entryBooksIncomeOrExpense();
    void listTotalsRedRowsAndDefaultQuery();
    void queryByClassItemEmployeeDate_data();
    void queryByClassItemEmployeeDate();
    void emptyListRefusesAndPickersOnEnter();
};

// The dialog callback is armed first; the asserts after the SB44 click run only once the callback
// has rejected the dialog.
void TestIncomes::itemsUniqueWithinTheirClass()
{
    Fixture f;
    TFszxm1 items;
    items.show();
    QCOMPARE(items.windowTitle(), QStringLiteral("收支项目设置"));
    whenShown<TFtjszxm1>([&f](TFtjszxm1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("新增收支项目"));
        QCOMPARE(d->text("ComboBox1"), QStringLiteral("收入"));
        QCOMPARE(d->focusWidget(), d->field("Edit1"));
        auto add = [d](const char *lb, const char *xm) {
            d->setText("ComboBox1", QString::fromUtf8(lb));
            d->setText("Edit1", QString::fromUtf8(xm));
            return d->save();
        };
        // A name of only spaces is refused before any uniqueness check.
        QVERIFY(!add("支出", "  "));
        QCOMPARE(f.msgs.lastText(), QStringLiteral("项目不可为空！"));
        QVERIFY(add("支出", " 房租 "));
        QCOMPARE(d->text("Edit1"), QString());                  // emptied for the next item
        QCOMPARE(d->text("ComboBox1"), QStringLiteral("支出")); // the class stays
        // Refused because the padded name saved just before matches this one, so the stored name
        // is compared without its spaces.
        QVERIFY(!add("支出", "房租"));
        QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
        QCOMPARE(f.msgs.lastText(), QStringLiteral("项目不可重复！"));
        // The same name is accepted under the other class, so uniqueness is per class.
        QVERIFY(add("收入", "房租"));
        QVERIFY(add("支出", "O'Neil 水电")); // a quote is just text
        d->reject();
    });
    QTest::mouseClick(items.button("SB44"), Qt::LeftButton);
    // Three rows: rent under both classes plus the quoted item; the refused attempts write
    // nothing.
    QCOMPARE(f.count("szxm"), 3);
    QCOMPARE(f.count("szxm", "lb='支出' AND xm='房租'"), 1);
    QCOMPARE(f.count("szxm", "lb='收入' AND xm='房租'"), 1);
    // The list's dataset is already requeried when the click returns.
    QCOMPARE(items.dataset()->recordCount(), 3);
}

void TestIncomes::itemsChooseAndDelete()
{
    Fixture f;
    QString chosen;
    {
        // The block scope destroys this chooser before rows are inserted; on an empty table
        // neither choose nor delete calls the callback.
        TFszxm1 items([&](const QString &xm) { chosen = xm; });
        items.show();
        QTest::mouseClick(items.button("SB33"), Qt::LeftButton);
        QTest::mouseClick(items.button("SB66"), Qt::LeftButton);
        QCOMPARE(f.msgs.texts(), (QStringList{"没有项目可选择！", "没有项目可删除！"}));
        QCOMPARE(chosen, QString());
    }
    f.exec("INSERT INTO szxm (lb,xm) VALUES ('支出','房租'),('支出','水电')");
    f.exec("INSERT INTO szfx (rq,lb,xm,se,ze,jsr) VALUES ('2026-12-12','支出','房租',0,10,'李四')");
    {
        TFszxm1 items;
        items.show();
        f.msgs.clear();
        // The Ok answer is queued for the delete confirmation that follows.
        f.msgs.answer(Msg::Answer::Ok);
        items.dataset()->setRecNo(0);
        QTest::mouseClick(items.button("SB66"), Qt::LeftButton);
        QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此项目么？"));
        QCOMPARE(f.count("szxm"), 1);
        // Deleting an item leaves entries that already use its name.
        QCOMPARE(f.count("szfx", "xm='房租'"), 1); // entries keep the name
    }

    // Choosing from the entry dialog writes the item and leaves the class alone.
    f.exec("INSERT INTO yg (xm) VALUES ('李四')");
    // The shared dataset is reopened with a select and an order-by clause, so record 0 is the
    // lowest id.
    Dataset *ds = DM1->AQszfx1;
    ds->close();
    ds->setSql({"SELECT * FROM szfx", "order by id"});
    ds->open();
    TFtjszfx1 d(ds, EntryMode::Add);
    d.show();
    d.ComboBox1->setCurrentText("收入");
    // Return in the grid picks the current row; only the second item is left after the delete.
    whenShown<TFszxm1>([](TFszxm1 *items) { QTest::keyClick(items->grid(), Qt::Key_Return); });
    QTest::mouseClick(d.findChild<QToolButton *>("SpeedButton2"), Qt::LeftButton);
    QCOMPARE(d.Edit2->text(), QStringLiteral("水电"));
    // The picked item belongs to the expense class, yet the dialog keeps the income class chosen.
    QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("收入"));
}

void TestIncomes::entryBooksIncomeOrExpense()
{
    Fixture f;
    Dataset *ds = DM1->AQszfx1;
    ds->close();
    ds->setSql({"SELECT * FROM szfx", "order by id"});
    ds->open();
    TFtjszfx1 d(ds, EntryMode::Add);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("新增其他收支"));
    QCOMPARE(d.focusWidget(), d.Edit1);
    QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("支出"));
    QCOMPARE(d.DateTimePicker1->date(), Fixture::fixedNow().date());

    // Each step fills one more field, so save refuses in the order handler, item, amount.
    const QList<QPair<std::function<void()>, QString>> steps{{[] {}, "经办人不可为空！"},
                                                             {[&] { d.Edit1->setText("李四"); }, "项目不可为空！"},
                                                             {[&] { d.Edit2->setText("房租"); }, "金额不可为零！"}};
    for (const auto &[fill, text] : steps) {
        fill();
        QVERIFY(!d.save());
        QCOMPARE(f.msgs.lastText(), text);
    }
    // The last refusal puts focus on the amount field.
    QCOMPARE(d.focusWidget(), d.Edit3);
    // Clearing the amount is reformatted to 0.00 rather than left empty.
    d.Edit3->setText("");
    QCOMPARE(d.Edit3->text(), QStringLiteral("0.00"));

    // Two expenses of one day typed in a row: date, handler and class stay.
    d.Edit3->setText("120.5");
    d.Edit4->setText("十二月");
    // In add mode save keeps the dialog open; an expense goes to ze and se stays 0.
    QVERIFY(d.save());
    QCOMPARE(row(f, 1), QStringLiteral("2026-12-12 支出 房租 0.00 120.50 李四 十二月"));
    QCOMPARE(d.Edit2->text(), QString());
    QCOMPARE(d.Edit4->text(), QString());
    // After save, item and remark are cleared and the amount resets to "0"; date, handler and
    // class are kept for the next entry.
    QCOMPARE(d.Edit3->text(), QStringLiteral("0"));
    QCOMPARE(d.Edit1->text(), QStringLiteral("李四"));
    QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("支出"));
    QCOMPARE(d.focusWidget(), d.Edit2);
    d.Edit2->setText("水电");
    d.Edit3->setText("3.456");
    // The stored 3.456 prints as 3.46 through row().
    QVERIFY(d.save());
    QCOMPARE(row(f, 2), QStringLiteral("2026-12-12 支出 水电 0.00 3.46 李四 "));

    // Edit mode: the amount moves to the class's column; the dialog closes.
    ds->setRecNo(0);
    // Change mode loads record 0, which is id 1, and shows its amount unformatted as 120.5.
    TFtjszfx1 e(ds, EntryMode::Change);
    QCOMPARE(e.windowTitle(), QStringLiteral("修改其他收支"));
    QCOMPARE(e.Edit3->text(), QStringLiteral("120.5"));
    e.ComboBox1->setCurrentText("收入");
    // Switching the class to income moves 120.5 from ze to se and zeroes ze.
    QVERIFY(e.save());
    QCOMPARE(row(f, 1), QStringLiteral("2026-12-12 收入 房租 120.50 0.00 李四 十二月"));
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // A fresh dialog on the same record reads the amount back from the column that matches the
    // class.
    TFtjszfx1 back(ds, EntryMode::Change);
    QCOMPARE(back.Edit3->text(), QStringLiteral("120.5"));
    QCOMPARE(back.ComboBox1->currentText(), QStringLiteral("收入"));
    // Saving in change mode inserts nothing.
    QCOMPARE(f.count("szfx"), 2);
}

void TestIncomes::listTotalsRedRowsAndDefaultQuery()
{
    Fixture f;
    f.exec("INSERT INTO szfx (rq,lb,xm,se,ze,jsr) VALUES "
           "('2026-12-12','支出','房租',0,120.5,'李四'),"
           "('2026-12-12','收入','废品',30,0,'张三'),"
           "('2026-12-01','收入','利息',500,0,'李四')");
    // The default query shows only the fixed day 2026-12-12, so the 2026-12-01 row is left out.
    TFszfx1 list;
    list.show();
    QCOMPARE(list.windowTitle(), QStringLiteral("其他收支"));
    // Panels 2 to 4 are income, expense and balance: 30 - 120.5 = -90.5.
    QCOMPARE(list.panelTexts(), (QStringList{"总计", "", "30", "120.5", "-90.5", "", "默认显示当天数据"}));
    QCOMPARE(list.dataset()->recordCount(), 2);
    // The expense row is painted red in column 4; the income row is not.
    QCOMPARE(list.model()->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(list.model()->index(1, 4).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));

    // Adding through the dialog walks the totals over the listed rows.
    whenShown<TFtjszfx1>([](TFtjszfx1 *d) {
        d->Edit1->setText("李四");
        d->ComboBox1->setCurrentText("收入");
        d->Edit2->setText("押金");
        d->Edit3->setText("100");
        QVERIFY(d->save());
        d->reject();
    });
    // After the added income of 100, income is 30 + 100 = 130 and the balance is 130 - 120.5 =
    // 9.5.
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    QCOMPARE(list.dataset()->recordCount(), 3);
    QCOMPARE(list.panelText(TFszfx1::IncomePanel), QStringLiteral("130"));
    QCOMPARE(list.panelText(TFszfx1::BalancePanel), QStringLiteral("9.5"));

    // Delete asks, removes the row and walks the totals again.
    f.msgs.answer(Msg::Answer::Cancel);
    list.dataset()->setRecNo(0);
    QTest::mouseClick(list.button("SB66"), Qt::LeftButton);
    QCOMPARE(f.count("szfx"), 4);
    f.msgs.answer(Msg::Answer::Ok);
    // With Ok, record 0, the expense row, is removed, which drops expense to 0 and makes the
    // balance equal income.
    QTest::mouseClick(list.button("SB66"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除么？"));
    QCOMPARE(f.count("szfx"), 3);
    QCOMPARE(list.panelTexts().mid(2, 3), (QStringList{"130", "0", "130"}));

    // Print: the two total labels take the income and expense panels.
    whenShown<TFdyPreview1>([](TFdyPreview1 *p) { QTest::mouseClick(p->SB8, Qt::LeftButton); });
    QTest::mouseClick(list.button("SB88"), Qt::LeftButton);
    const Report &r = *ListReports::form(ListReports::incomeExpense())->QuickRep1;
    // Label e1 takes the income panel and e2 the expense panel.
    QCOMPARE(r.item("e1")->text, QStringLiteral("130"));
    QCOMPARE(r.item("e2")->text, QStringLiteral("0"));
}

void TestIncomes::queryByClassItemEmployeeDate_data()
{
    QTest::addColumn<QString>("lb");
    QTest::addColumn<QString>("xm");
    QTest::addColumn<QString>("jsr");
    QTest::addColumn<bool>("range");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("totals");
    // Null items or handlers never match the LIKE lines.
    QTest::newRow("all") << "全部"
                         << ""
                         << "" << false << 4 << QStringList{"530", "125.5", "404.5"};
    // The expense class keeps rent and the quoted item: 120.5 + 5.
    QTest::newRow("expense") << "支出"
                             << ""
                             << "" << false << 2 << QStringList{"0", "125.5", "-125.5"};
    QTest::newRow("income item") << "收入"
                                 << "利"
                                 << "" << false << 1 << QStringList{"500", "0", "500"};
    QTest::newRow("employee") << "全部"
                              << ""
                              << "张" << false << 1 << QStringList{"30", "0", "30"};
    // With the range checked from 2026-11-12, the 2026-11-01 interest row falls out, leaving 30
    // against 125.5.
    QTest::newRow("date range") << "全部"
                                << ""
                                << "" << true << 3 << QStringList{"30", "125.5", "-95.5"};
    // The query matches a name that holds a quote, so only the 5 row is found.
    QTest::newRow("quote") << "全部"
                           << "O'N"
                           << "" << false << 1 << QStringList{"0", "5", "-5"};
}

void TestIncomes::queryByClassItemEmployeeDate()
{
    QFETCH(QString, lb);
    QFETCH(QString, xm);
    QFETCH(QString, jsr);
    QFETCH(bool, range);
    Fixture f;
    f.exec("INSERT INTO szfx (rq,lb,xm,se,ze,jsr) VALUES "
           "('2026-12-12','支出','房租',0,120.5,'李四'),"
           "('2026-12-12','收入','废品',30,0,'张三'),"
           "('2026-11-01','收入','利息',500,0,'李四'),"
           "('2026-12-05','支出','O''Neil',0,5,'李四'),"
           "('2026-12-05','支出',NULL,0,7,'李四')");
    TFszfx1 list;
    list.show();
    // The callback copies the fetched values because it runs after this function has moved on to
    // the click.
    whenShown<TFcxszfx1>([=](TFcxszfx1 *q) {
        QCOMPARE(q->windowTitle(), QStringLiteral("按条件查询"));
        QCOMPARE(q->focusWidget(), q->field("Edit1"));
        // The query's start date defaults to 2026-11-12.
        QCOMPARE(q->firstDate()->date(), QDate(2026, 11, 12));
        qobject_cast<QComboBox *>(q->field("ComboBox1"))->setCurrentText(lb);
        qobject_cast<QLineEdit *>(q->field("Edit1"))->setText(xm);
        qobject_cast<QLineEdit *>(q->field("Edit2"))->setText(jsr);
        q->rangeBox()->setChecked(range);
        // Return in the handler field runs the query and closes the dialog.
        QTest::keyClick(q->field("Edit2"), Qt::Key_Return);
    });
    QTest::mouseClick(list.button("SB77"), Qt::LeftButton);
    QTEST(int(list.dataset()->recordCount()), "rows");
    QTEST(list.panelTexts().mid(2, 3), "totals");
}

void TestIncomes::emptyListRefusesAndPickersOnEnter()
{
    Fixture f;
    f.exec("INSERT INTO yg (xm) VALUES ('李四')");
    f.exec("INSERT INTO szxm (lb,xm) VALUES ('支出','房租')");
    TFszfx1 list;
    list.show();
    // Nothing is dated on the fixed day, so the default query lists no rows.
    QCOMPARE(list.dataset()->recordCount(), 0);
    // Edit, delete and print each refuse on an empty list, in that order, with the message asking
    // for a query first.
    for (const char *b : {"SB55", "SB66", "SB88"})
        QTest::mouseClick(list.button(b), Qt::LeftButton);
    QCOMPARE(f.msgs.texts(),
             (QStringList{"没有数据可修改，请先查询！", "没有数据可删除，请先查询！", "没有数据可打印，请先查询！"}));

    // Enter in a blank handler or item field opens its picker; a filled one moves on.
    TFtjszfx1 d(list.dataset(), EntryMode::Add);
    d.show();
    // choose() in the picker copies the only item, rent, into the empty item field.
    whenShown<TFszxm1>([](TFszxm1 *items) { items->choose(); });
    QTest::keyClick(d.Edit2, Qt::Key_Return);
    QCOMPARE(d.Edit2->text(), QStringLiteral("房租"));
    d.Edit1->setFocus();
    d.Edit1->setText("李四");
    // Return in a filled handler field moves focus on to the class, and Return there moves it to
    // the item field instead of opening a picker.
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.ComboBox1);
    QTest::keyClick(d.ComboBox1, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.Edit2);
}

KTEST_REGISTER(TestIncomes)
#include "tst_incomes.moc"
