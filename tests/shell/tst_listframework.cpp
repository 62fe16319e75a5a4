// List framework: query and edit dialog bases, number field, totals status, double-click.
#include "finance/supplierpayments.h"
#include "finance/customerreceipts.h"
#include "finance/incomeexpense.h"
#include "finance/incomeexpenseitems.h"
#include "fixture.h"
#include "masterdata/memberlevels.h"
#include "masterdata/suppliers.h"
#include "masterdata/members.h"
#include "masterdata/goods.h"
#include "masterdata/employees.h"
#include "points/redemptions.h"
#include "points/gifts.h"
#include "sales/salesdetails.h"
#include "sales/sliplist.h"
#include "sales/salesstatistics.h"
#include "shell/editdialog.h"
#include "shell/listwindow.h"
#include "shell/numberedit.h"
#include "shell/querydialog.h"
#include "devices/xlsxexport.h"
#include "devices/xlsxreader.h"
#include "stock/purchaselist.h"
#include "stock/purchasestatistics.h"
#include "stock/stockoutlist.h"
#include "stock/stockinlist.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A document list in totals style over purchases, with an edit dialog on double-click.
class PurchaseList : public ListWindow
{
public:
    // Counts how many times the double-click handler ran.
    int edits = 0;
    PurchaseList()
    {
        // The list shows AQcgfx1, and "cgfx" is the table that its deletes and queries work on.
        setDataset(DM1->AQcgfx1, "cgfx");
        setColumns({{"rq", "日期"}, {"txm", "编码"}, {"sl", "数量"}, {"je", "金额"}});
        // Panel 0 reads 总计, panels 1 and 2 show the sums of sl and je, and panel 3 shows the given
        // text. For example, today's sl values 2 and -1 give 1.
        setTotalsStatus({"sl", "je"}, "默认显示当天数据");
        // On show the list queries on rq, which gives only today's rows.
        setDefaultQuery("rq");
        addButton("SB66", "删除", [this] { deleteCurrent("没有数据可删除，请先查询！", "确定要删除么？"); });
        setDoubleClick([this] { ++edits; });
        // A row is red when sl is zero or less. Comparing as Money makes "-1" and "0" both count.
        setRowRule([](Dataset &ds, int row) {
            RowColours c;
            c.red = Money::parse(ds.textAt(row, "sl")) <= Money(0);
            return c;
        });
    }
};

QVector<EditField> memberFields()
{
    // EditField holds the widget name, caption, field, kind, message for an empty value, message
    // for a duplicate value and default value. Edit3 has no empty or duplicate check and starts at
    // "1".
    return {{"Edit1", "会员卡号", "bm", EditField::Text, "会员卡号不可为空！", "会员卡号不可重复！"},
            {"Edit2", "会员姓名", "mc", EditField::Text, "会员姓名不可为空！"},
            {"Edit3", "会员折扣", "zk", EditField::Number, {}, {}, "1"}};
}

// Every list screen by its window name, for the tables that run over all of them.
ListWindow *makeList(const QString &name)
{
    // Each maker returns a new window that the caller owns; the tests hold them in a unique_ptr.
    static const QHash<QString, std::function<ListWindow *()>> makers{
        {"Fxsgl1", [] { return new TFxsgl1; }}, {"Fxsfx1", [] { return new TFxsfx1; }},
        {"Fxstj1", [] { return new TFxstj1; }}, {"Fcgfx1", [] { return new TFcgfx1; }},
        {"Fcgtj1", [] { return new TFcgtj1; }}, {"Frkfx1", [] { return new TFrkfx1; }},
        {"Fckfx1", [] { return new TFckfx1; }}, {"Fduihuan1", [] { return new TFduihuan1; }},
        {"Ffkfx1", [] { return new TFfkfx1; }}, {"Fskfx1", [] { return new TFskfx1; }},
        {"Fszfx1", [] { return new TFszfx1; }}, {"Fkh1", [] { return new TFkh1; }},
        {"Fsp1", [] { return new TFsp1; }},     {"Fghs1", [] { return new TFghs1; }},
        {"Fyg1", [] { return new TFyg1; }},     {"Fdj1", [] { return new TFdj1; }},
        {"Fszxm1", [] { return new TFszxm1; }}, {"Fzp1", [] { return new TFzp1; }},
        {"Frklx1", [] { return new TFrklx1; }}, {"Fcklx1", [] { return new TFcklx1; }},
    };
    // An unknown name yields an empty std::function, and calling it throws std::bad_function_call.
    // So every name used by the data tables has to be listed above.
    return makers.value(name)();
}

// Runs `then` on the next modal dialog once it shows, then closes it.
void onNextDialog(std::function<void(QDialog *)> then)
{
    // A zero-delay timer fires once the event loop runs, which is inside the modal dialog's own
    // loop. Schedule it before the click that opens the dialog.
    QTimer::singleShot(0, [then] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failing QVERIFY here only leaves the lambda, and the test goes on.
        QVERIFY(d);
        then(d);
        // Rejecting the dialog ends its loop, so the click that opened it returns.
        d->reject();
    });
}

QToolButton *buttonCaptioned(ListWindow *w, const QString &caption)
{
    // Returns the first tool button whose text equals the caption, or nullptr when none does.
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Exports the list's grid, the workbook caught before the desktop would open it; its path,
// empty when the export failed.
QString exported(ListWindow &w)
{
    QString opened;
    ListWindow::setFileOpener([&](const QString &p) {
        opened = p;
        return XlsxExport::Opened::Yes;
    });
    // The opener refers to this function's variable: the desktop's comes back afterwards.
    const auto restore = qScopeGuard([] { ListWindow::setFileOpener({}); });
    // An empty string when exportGrid reports failure.
    return w.exportGrid() ? opened : QString();
}

} // namespace

class TestListFramework : public QObject
{
    Q_OBJECT
private slots:
    void totalsStyleDefaultQueryAndDelete();
    void doubleClickRunsEdit();
    void queryConditions();
    void queryDateRangeRules();
    void editRequiredInOrderAndUniqueOnAdd();
    void addStaysOpenEditCloses();
    void numberField_data();
    void numberField();
    void loneDotRefusedBeforeWriting();
    void queryDialogDateCaptions_data();
    void queryDialogDateCaptions();
    void addOnClosedDatasetIsNotRefused_data();
    void addOnClosedDatasetIsNotRefused();
    void exportFromListReadBack();
    void longListShowsBeforeItIsRead();
};

void TestListFramework::totalsStyleDefaultQueryAndDelete()
{
    Fixture f;
    // Two of the three rows are dated today. Their je values 10.5 and -2.25 add up to 8.25.
    f.exec("INSERT INTO cgfx (rq,txm,sl,je) VALUES ('2026-12-12','a',2,10.5),('2026-12-11','b',1,1),"
           "('2026-12-12','c',-1,-2.25)");
    PurchaseList w;
    w.show();
    QCOMPARE(DM1->AQcgfx1->recordCount(), 2); // today's rows only
    QCOMPARE(w.panelText(0), QStringLiteral("总计"));
    QCOMPARE(w.panelText(1), QStringLiteral("1"));
    QCOMPARE(w.panelText(2), QStringLiteral("8.25"));
    QCOMPARE(w.panelText(3), QStringLiteral("默认显示当天数据"));
    // Row 1 is the sl -1 row, so the rule colours it red. Row 0 gets no foreground role.
    QCOMPARE(w.model()->data(w.model()->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!w.model()->data(w.model()->index(0, 0), Qt::ForegroundRole).isValid());
    // Cancel answers the first confirmation only. The next two clicks delete both of today's rows.
    f.msgs.answer(Msg::Answer::Cancel);
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除么？"));
    QCOMPARE(DM1->AQcgfx1->recordCount(), 2);
    w.button("SB66")->click();
    w.button("SB66")->click();
    QCOMPARE(DM1->AQcgfx1->recordCount(), 0);
    QCOMPARE(w.panelText(1), QStringLiteral("0"));
    QCOMPARE(w.panelText(2), QStringLiteral("0"));
    // The delete removes rows from the table itself; the older row is still there.
    QCOMPARE(f.count("cgfx"), 1);
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有数据可删除，请先查询！"));
}

void TestListFramework::doubleClickRunsEdit()
{
    Fixture f;
    f.exec("INSERT INTO cgfx (rq,txm,sl,je) VALUES ('2026-12-12','a',2,10.5),('2026-12-12','b',1,1)");
    PurchaseList w;
    w.show();
    QTableView *g = w.grid();
    const QRect r = g->visualRect(w.model()->index(1, 1));
    // The first click makes the row current, then the double click runs the handler on it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w.edits, 1);
    QCOMPARE(DM1->AQcgfx1->fieldByName("txm").asString(), QStringLiteral("b")); // the clicked row is current
}

void TestListFramework::queryConditions()
{
    Fixture f;
    f.exec("INSERT INTO cgfx (rq,txm,ppgg,sl,je,shbj) VALUES ('2026-12-01','001','可乐',1,3,'已审核'),"
           "('2026-11-01','002','雪碧',2,4,'未审核'),('2026-12-02',NULL,'无码',1,1,'已审核')");
    PurchaseList w;
    w.show();
    QueryDialog q(&w,
                  {{"Edit1", "编码", "txm"},
                   {"Edit2", "商品名称", "ppgg"},
                   {"ComboBox1", "审核", "shbj", QueryField::Choice, {"已审核", "未审核"}}},
                  "rq");
    q.show();
    // Everything empty: rows whose first column has a value.
    q.query();
    QCOMPARE(DM1->AQcgfx1->recordCount(), 2);
    QCOMPARE(w.panelText(2), QStringLiteral("7"));
    Params p;
    q.show();
    // The condition on the first field is always there, even when it is empty.
    QCOMPARE(q.conditions(&p), QStringList{"where txm like :q0"});
    // Whitespace alone adds no condition. Combo index 2 is 未审核; its parameter is named q2 after
    // the field's position.
    qobject_cast<QLineEdit *>(q.field("Edit2"))->setText("  ");
    qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentIndex(2);
    p.clear();
    QCOMPARE(q.conditions(&p), QStringList({"where txm like :q0", "and shbj=:q2"}));
    QCOMPARE(p.value("q2").toString(), QStringLiteral("未审核"));
    q.rangeBox()->setChecked(true);
    q.query();
    QCOMPARE(DM1->AQcgfx1->recordCount(), 0); // 2026-11-01 is before the range
    // Showing the dialog again resets the choice to 全部 and unchecks the date range.
    q.show();
    QCOMPARE(qobject_cast<QComboBox *>(q.field("ComboBox1"))->currentText(), QStringLiteral("全部"));
    QVERIFY(!q.rangeBox()->isChecked());
    qobject_cast<QLineEdit *>(q.field("Edit2"))->setText("可");
    // Only 可乐 matches "可", so je is 3.
    q.query();
    QCOMPARE(DM1->AQcgfx1->recordCount(), 1);
    QCOMPARE(w.panelText(2), QStringLiteral("3"));
}

void TestListFramework::queryDateRangeRules()
{
    Fixture f;
    PurchaseList w;
    QueryDialog q(&w, {{"Edit1", "编码", "txm"}}, "rq");
    q.show();
    // The dialog opens with a one-month range that ends on the fixture's current date.
    QCOMPARE(q.firstDate()->date(), QDate(2026, 11, 12));
    QCOMPARE(q.lastDate()->date(), QDate(2026, 12, 12));
    // Setting the first date after the last one moves the last date up to match, and the reverse
    // holds for the last date.
    q.firstDate()->setDate(QDate(2026, 12, 20));
    QCOMPARE(q.lastDate()->date(), QDate(2026, 12, 20));
    q.lastDate()->setDate(QDate(2026, 12, 1));
    QCOMPARE(q.firstDate()->date(), QDate(2026, 12, 1));
    Params p;
    q.rangeBox()->setChecked(true);
    // The range adds a condition with two parameters, each a date formatted as yyyy-MM-dd.
    QCOMPARE(q.conditions(&p).last(), QStringLiteral("and rq>=:d1 and rq<=:d2"));
    QCOMPARE(p.value("d1").toString(), QStringLiteral("2026-12-01"));
}

void TestListFramework::editRequiredInOrderAndUniqueOnAdd()
{
    Fixture f;
    DM1->AQkh1->open();
    EditDialog d(DM1->AQkh1, "kh", "新增会员资料", EntryMode::Add, memberFields());
    d.show();
    // The fields are checked in list order. The first empty one gives its message under 提示, and
    // focus goes back to that field.
    d.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员卡号不可为空！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(d.focusWidget(), d.field("Edit1"));
    // "0" already exists, but the empty name is reported first, so the uniqueness check runs last.
    d.setText("Edit1", "0");
    d.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员姓名不可为空！"));
    d.setText("Edit2", "张三");
    d.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员卡号不可重复！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(f.count("kh"), 1);
    // Uniqueness is not tested when changing a row.
    DM1->AQkh1->first();
    EditDialog e(DM1->AQkh1, "kh", "修改会员资料", EntryMode::Change, memberFields());
    // Change mode loads the fields from the dataset's current row.
    QCOMPARE(e.text("Edit2"), QStringLiteral("无卡顾客"));
    // The card number is unchanged and still equal to its own row's, but Change mode skips the
    // uniqueness check, so the dialog accepts.
    e.saveButton()->click();
    QCOMPARE(e.result(), int(QDialog::Accepted));
}

void TestListFramework::addStaysOpenEditCloses()
{
    Fixture f;
    DM1->AQkh1->open();
    EditDialog d(DM1->AQkh1, "kh", "新增会员资料", EntryMode::Add, memberFields());
    d.show();
    QCOMPARE(d.text("Edit3"), QStringLiteral("1"));
    // The blanks are trimmed before saving, and the apostrophe is stored as typed, as the query
    // below shows.
    d.setText("Edit1", " 8001 ");
    d.setText("Edit2", "Kid's");
    d.setText("Edit3", "0.855");
    // Enter moves on and saves from the last field.
    QTest::keyClick(d.field("Edit1"), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.field("Edit2"));
    QTest::keyClick(d.field("Edit3"), Qt::Key_Return);
    // Add mode stays open after saving and resets the fields, with Edit3 back at its default of
    // "1".
    QVERIFY(d.isVisible());
    QCOMPARE(d.text("Edit1"), QString());
    QCOMPARE(d.text("Edit3"), QStringLiteral("1"));
    // 0.855 lies halfway between 0.85 and 0.86, and the even last digit wins.
    QCOMPARE(f.scalar("SELECT zk FROM kh WHERE bm='8001' AND mc='Kid''s'").toDouble(), 0.86); // "0.00", half even
    // The added row joins the open dataset next to the fixture's row.
    QCOMPARE(DM1->AQkh1->recordCount(), 2);
    EditDialog e(DM1->AQkh1, "kh", "修改会员资料", EntryMode::Change, memberFields());
    e.show();
    e.setText("Edit2", "李四");
    e.saveButton()->click();
    // Change mode closes once it has saved.
    QVERIFY(!e.isVisible());
    QCOMPARE(f.count("kh", "mc='李四'"), 1);
}

void TestListFramework::numberField_data()
{
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    // clang-format off
    QTest::newRow("digits and one dot") << false << "12.3.4a5" << "12.345" << "12.34";
    QTest::newRow("no minus") << false << "-5" << "5" << "5";
    QTest::newRow("leading minus") << true << "-5.5" << "-5.5" << "-5.5";
    QTest::newRow("one minus") << true << "--5" << "-5" << "-5";
    QTest::newRow("lone minus") << true << "-" << "-" << "0";
    QTest::newRow("half even") << false << "2.345" << "2.345" << "2.34";
    // Rounding works on the full digits at once: 2.00500001 is above the half, so it gives 2.01,
    // while exactly 2.005 gives 2.00.
    QTest::newRow("cut digits round once") << false << "2.00500001" << "2.00500001" << "2.01";
    QTest::newRow("exact half to even") << false << "2.00500000" << "2.00500000" << "2.00";
    // "\b" is Backspace: an emptied field reads "0" at once, selected for the next digit.
    QTest::newRow("emptied") << false << "5\b" << "0" << "0";
    QTest::newRow("typed after emptying") << false << "5\b7" << "7" << "7";
    QTest::newRow("lone minus emptied") << true << "-\b" << "0" << "0";
    // clang-format on
}

void TestListFramework::numberField()
{
    QFETCH(bool, negative);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    // The second argument allows a leading minus.
    NumberEdit e(nullptr, negative);
    e.clear();
    // Each '\b' becomes a Backspace between typed parts. For example, "5\b7" types 5, erases it
    // and types 7.
    const QStringList parts = typed.split('\b');
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClicks(&e, parts.at(i));
    }
    QCOMPARE(e.text(), shown);
    QCOMPARE(e.normalizedForSave(), saved);
}

void TestListFramework::loneDotRefusedBeforeWriting()
{
    Fixture f;
    DM1->AQkh1->open();
    EditDialog d(DM1->AQkh1, "kh", "新增会员资料", EntryMode::Add, memberFields());
    d.show();
    d.setText("Edit1", "9");
    d.setText("Edit2", "王五");
    d.setText("Edit3", ".");
    d.saveButton()->click();
    // The lone dot is refused before anything is written to the table.
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员折扣不是有效的数值！"));
    QCOMPARE(f.count("kh"), 1);
    // Rounded before the checks: a value that rounds out of range is refused, not stored.
    d.setText("Edit3", "9999999999.999");
    d.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员折扣超出有效范围！"));
    // The field now shows the rounded value that was refused.
    QCOMPARE(d.text("Edit3"), QStringLiteral("10000000000.00"));
    QCOMPARE(f.count("kh"), 1);
    // An emptied number field reads "0" once left.
    auto *zk = qobject_cast<QLineEdit *>(d.field("Edit3"));
    zk->clear();
    // A focus-out event sent directly, so the field is checked without moving focus for real.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(zk, &out);
    QCOMPARE(zk->text(), QStringLiteral("0"));
}

// Every query dialog with a date pair: "日期从" with the first date, "　　至" with the last.
void TestListFramework::queryDialogDateCaptions_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("button");
    // Each row is a row name, the window name for makeList, and the button that opens that list's
    // query dialog.
    const char *rows[][3] = {{"sales slips", "Fxsgl1", "SB77"},         {"sales details", "Fxsfx1", "SB77"},
                             {"sales statistics", "Fxstj1", "SB66"},    {"purchases", "Fcgfx1", "SB77"},
                             {"purchase statistics", "Fcgtj1", "SB66"}, {"other stock-in", "Frkfx1", "SB77"},
                             {"other stock-out", "Fckfx1", "SB77"},     {"redemptions", "Fduihuan1", "SB77"},
                             {"supplier payments", "Ffkfx1", "SB77"},   {"customer receipts", "Fskfx1", "SB77"},
                             {"income and expense", "Fszfx1", "SB77"},  {"members", "Fkh1", "SB77"}};
    for (const auto &r : rows)
        QTest::newRow(r[0]) << r[1] << r[2];
}

void TestListFramework::queryDialogDateCaptions()
{
    QFETCH(QString, list);
    QFETCH(QString, button);
    Fixture f;
    std::unique_ptr<ListWindow> w(makeList(list));
    w->show();
    QStringList captions;
    // The callback is set before the click, because the click runs the modal dialog and returns
    // only once onNextDialog rejects it.
    onNextDialog([&captions](QDialog *d) {
        auto *range = d->findChild<QCheckBox *>("CheckBox1");
        auto *last = d->findChild<QDateEdit *>("DateTimePicker2");
        QVERIFY(range && last);
        captions << range->text();
        // Two ideographic spaces before 至 make the label as wide as the three characters of 日期从.
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text().endsWith(QStringLiteral("至")))
                captions << l->text();
    });
    QTest::mouseClick(w->button(button), Qt::LeftButton);
    QCOMPARE(captions, (QStringList{"日期从", "　　至"}));
}

// "新增" is never refused: a list whose dataset another window closed opens its editor, with
// its rows back so that what is added has a list to go into.
void TestListFramework::addOnClosedDatasetIsNotRefused_data()
{
    QTest::addColumn<QString>("list");
    for (const char *l : {"Fsp1", "Fghs1", "Fkh1", "Fdj1", "Fyg1", "Fszxm1", "Fzp1", "Fcgfx1", "Frkfx1", "Fckfx1",
                          "Fduihuan1", "Ffkfx1", "Fskfx1", "Fszfx1", "Frklx1", "Fcklx1"})
        QTest::newRow(l) << l;
}

void TestListFramework::addOnClosedDatasetIsNotRefused()
{
    QFETCH(QString, list);
    Fixture f;
    std::unique_ptr<ListWindow> w(makeList(list));
    w->show();
    // The dataset is closed the way another window would close it.
    w->dataset()->close();
    QString opened;
    onNextDialog([&opened](QDialog *d) { opened = d->windowTitle(); });
    QTest::mouseClick(buttonCaptioned(w.get(), "新增"), Qt::LeftButton);
    QVERIFY2(opened.startsWith(QStringLiteral("新增")), qPrintable(opened));
    QVERIFY(f.msgs.texts().isEmpty());
    // The list reopened its dataset, so the new row has a list to go into.
    QVERIFY(w->dataset()->active());
}

void TestListFramework::exportFromListReadBack()
{
    Fixture f;
    // The code's blanks are trimmed, and the sheet keeps it as the text 007.
    f.exec("INSERT INTO cgfx (rq,txm,sl,je) VALUES ('2026-12-12','  007 ',2,10.5)");
    PurchaseList w;
    w.show();
    // Hiding grid column 2 leaves sheet column C empty, title included.
    w.grid()->setColumnHidden(2, true); // 数量
    const QString opened = exported(w);
    QVERIFY(!opened.isEmpty());
    XlsxReader x;
    QVERIFY(x.open(opened));
    QCOMPARE(x.text(1, 1), QStringLiteral("日期"));
    QCOMPARE(x.text(1, 2), QStringLiteral("编码"));
    QCOMPARE(x.text(1, 3), QString()); // the hidden column leaves C empty
    QCOMPARE(x.text(1, 4), QStringLiteral("金额"));
    QCOMPARE(x.text(2, 2), QStringLiteral("007"));
    QCOMPARE(x.text(2, 4), QStringLiteral("10.5"));
    QCOMPARE(x.columnFormat(2), QStringLiteral("@"));
    QFile::remove(opened);
    // A closed dataset is refused before anything is written.
    DM1->AQcgfx1->close();
    // The refusal comes before anything is written.
    QVERIFY(!w.exportGrid());
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据表未打开，请先查询！"));
}

void TestListFramework::longListShowsBeforeItIsRead()
{
    Fixture f;
    // 2500 numbered goods, more than the 1000 rows shown first when the rows come in parts.
    f.addNumberedGoods(2500);
    TFsp1 w;
    w.show();
    Dataset *q = w.dataset();
    // The count is the engine's while the rows are still coming; the operator's row stays.
    QCOMPARE(w.panelText(1), QStringLiteral("2500"));
    QCOMPARE(w.model()->rowCount(), Fixture::onServer() ? 2500 : 1000);
    // Moving the grid's current row moves the dataset's cursor with it, and both stay put once
    // reading has finished.
    w.grid()->setCurrentIndex(w.model()->index(5, 0));
    QCOMPARE(q->recNo(), 5);
    QTRY_VERIFY(!q->fetching());
    QCOMPARE(w.model()->rowCount(), 2500);
    QCOMPARE(w.panelText(1), QStringLiteral("2500"));
    QCOMPARE(q->recNo(), 5);
    QCOMPARE(w.grid()->currentIndex().row(), 5);

    // Export and a title click take every row, read or not yet.
    w.defaultQuery();
    // Running the query again starts reading in parts again, except on the server.
    QCOMPARE(q->fetching(), !Fixture::onServer());
    const QString opened = exported(w);
    QVERIFY(!opened.isEmpty());
    XlsxReader x;
    QVERIFY(x.open(opened));
    // Row 2501 is the last of the 2500 data rows below the title; row 2502 is empty.
    QCOMPARE(x.text(2501, 1), QStringLiteral("2500"));
    QCOMPARE(x.text(2502, 1), QString());
    QFile::remove(opened);
    w.defaultQuery();
    // After two clicks on the xj title the first row is goods 2500 and all 2500 rows are present,
    // so the sort also covered rows not yet read.
    w.sortByColumn(w.gridColumn("xj"));
    w.sortByColumn(w.gridColumn("xj"));
    QCOMPARE(q->textAt(0, "txm"), QStringLiteral("2500"));
    QCOMPARE(w.model()->rowCount(), 2500);
    w.closeWindow();
}

KTEST_REGISTER(TestListFramework)
#include "tst_listframework.moc"
