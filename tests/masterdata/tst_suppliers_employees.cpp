// Suppliers and employees: lists, editors, query dialog and pickers.
#include "fixture.h"
#include "masterdata/suppliers.h"
#include "masterdata/employees.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TestSuppliersEmployees : public QObject
{
    Q_OBJECT
private slots:
    void supplierEditor();
    void supplierPostcodeField();
    void supplierQueryAndPicker();
    void pickerTags_data();
    void pickerTags();
    void employeeEditor();
    void employeePickerDepartment();
};

void TestSuppliersEmployees::supplierEditor()
{
    Fixture f;
    TFghs1 w;
    w.show();
    // With the list as parent, rows saved by the editor appear in the list's dataset.
    TFtjghs1 e(EntryMode::Add, &w);
    e.show();
    QCOMPARE(e.field("Edit1")->accessibleName(), QStringLiteral("　　名称"));
    // Name and address are both trimmed on save, which the exact-match count below relies on.
    e.setText("Edit1", " 宏达食品 ");
    e.setText("Edit4", " 北京路1号 ");
    e.saveButton()->click();
    QCOMPARE(f.count("ghs", "mc='宏达食品' AND lxdz='北京路1号'"), 1);
    // A successful Add clears every field, Edit4 included, not just the name.
    QCOMPARE(e.text("Edit4"), QString()); // all fields emptied for the next one
    e.setText("Edit1", "宏达食品");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("厂商不可重复！"));
    e.setText("Edit1", "");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("名称不可为空！"));
    // 永新 is a second distinct name, so it is saved and the dataset reaches two rows.
    e.setText("Edit1", "永新");
    e.saveButton()->click();
    QCOMPARE(DM1->AQghs1->recordCount(), 2); // added rows show at once
    // Renaming to a used name is accepted in edit mode.
    DM1->AQghs1->last();
    TFtjghs1 edit(EntryMode::Change, &w);
    edit.setText("Edit1", "宏达食品");
    edit.saveButton()->click();
    QCOMPARE(f.count("ghs", "mc='宏达食品'"), 2);
    // After the confirmation the current row is deleted, and the count panel drops from 2 to 1.
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此厂商么？"));
    QCOMPARE(w.panelText(1), QStringLiteral("1")); // a delete refreshes the count
}

void TestSuppliersEmployees::supplierPostcodeField()
{
    Fixture f;
    // The editor has no parent list here, so the dataset is opened by hand first.
    DM1->AQghs1->open();
    TFtjghs1 e(EntryMode::Add);
    auto *yb = qobject_cast<QLineEdit *>(e.field("Edit6"));
    // Non-digits are dropped and at most six digits kept. The digits 1,0,0,0,8,8 of 1a0.0-08899
    // fill the field and the trailing 9s are refused.
    QTest::keyClicks(yb, "1a0.0-08899");
    QCOMPARE(yb->text(), QStringLiteral("100088"));
}

void TestSuppliersEmployees::supplierQueryAndPicker()
{
    Fixture f;
    // Of three suppliers, one has a NULL name. Unnamed rows never show in query or picker results.
    f.exec("INSERT INTO ghs (mc,lxr,lxdz) VALUES ('甲','张','东街'),('乙',NULL,'西街'),(NULL,'x','东')");
    TFghs1 w;
    w.show();
    TFcxghs1 q(&w);
    q.show();
    // query() applies the dialog's conditions to the parent list's dataset and its count panel.
    q.query();
    QCOMPARE(w.panelText(1), QStringLiteral("2")); // names not null
    q.show();
    // 张 appears only in 甲's lxr, so one row remains.
    qobject_cast<QLineEdit *>(q.field("Edit2"))->setText("张");
    q.query();
    QCOMPARE(w.panelText(1), QStringLiteral("1"));
    QString chosen;
    TFghs2 p("tjcg", [&](const QString &mc) { chosen = mc; });
    p.show();
    // The picker refilters the shared dataset as Edit2 changes: 西 matches only 乙's address, and
    // clearing it brings back both named rows.
    p.Edit2->setText("西");
    QCOMPARE(DM1->AQghs1->recordCount(), 1);
    p.Edit2->clear();
    QCOMPARE(DM1->AQghs1->recordCount(), 2);
    // 东 is in 甲's address and in the unnamed row's. The unnamed row is excluded, so Enter chooses
    // 甲 and passes its name to the lambda.
    p.Edit2->setText("东");
    QTest::keyClick(p.Edit2, Qt::Key_Return);
    QCOMPARE(chosen, QStringLiteral("甲"));
}

void TestSuppliersEmployees::pickerTags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("employee");
    QTest::addColumn<bool>("writes");
    // The three supplier tags listed write the choice and tjxs does not. For employees the writing
    // tags come from TFyg2::servedTags(), and xgkc3 is expected not to write.
    for (const char *t : {"tjcg", "tjyffx", "xgkc3"})
        QTest::addRow("supplier %s", t) << t << false << true;
    QTest::newRow("supplier other tag") << "tjxs" << false << false;
    for (const QString &t : TFyg2::servedTags())
        QTest::addRow("employee %s", qPrintable(t)) << t << true << true;
    QTest::newRow("employee other tag") << "xgkc3" << true << false;
}

void TestSuppliersEmployees::pickerTags()
{
    QFETCH(QString, tag);
    QFETCH(bool, employee);
    QFETCH(bool, writes);
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('甲')");
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
    QString chosen;
    auto sink = [&](const QString &v) { chosen = v; };
    std::unique_ptr<SearchPicker> p;
    if (employee)
        p = std::make_unique<TFyg2>(tag, sink);
    else
        p = std::make_unique<TFghs2>(tag, sink);
    p->show();
    // Whether or not the tag writes, choosing hides the picker.
    p->BitBtn1->click();
    QCOMPARE(chosen, writes ? QString(employee ? "小王" : "甲") : QString());
    QVERIFY(!p->isVisible());
}

void TestSuppliersEmployees::employeeEditor()
{
    Fixture f;
    TFyg1 w;
    w.show();
    // On this window SB66 is the add button and SB88 deletes, unlike the other lists where SB66
    // deletes.
    QCOMPARE(w.button("SB66")->text(), QStringLiteral("新增"));
    TFtjyg1 e(EntryMode::Add, &w);
    e.show();
    // The sex combo starts at 男.
    QCOMPARE(e.text("ComboBox1"), QStringLiteral("男"));
    e.setText("Edit1", "小李");
    e.setText("ComboBox1", "女");
    // The wage 3500.555 is stored at two decimals as 3500.56.
    e.setText("Edit6", "3500.555");
    // The X is refused as it is typed, so Edit7 keeps 11010.
    QTest::keyClicks(qobject_cast<QLineEdit *>(e.field("Edit7")), "11010X");
    QCOMPARE(e.text("Edit7"), QStringLiteral("11010"));
    e.saveButton()->click();
    QCOMPARE(f.scalar("SELECT jbgz FROM yg WHERE xm='小李'").toDouble(), 3500.56);
    QCOMPARE(e.text("ComboBox1"), QStringLiteral("女")); // the sex stays
    // The wage field restarts at 0 for the next employee.
    QCOMPARE(e.text("Edit6"), QStringLiteral("0"));
    e.setText("Edit1", "小李");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("员工不可重复！"));
    // Clearing the combo's text leaves sex empty, which is refused even with a new name.
    qobject_cast<QComboBox *>(e.field("ComboBox1"))->setEditText("");
    e.setText("Edit1", "小赵");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("性别不可为空！"));
    w.button("SB88")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此员工么？"));
    QCOMPARE(f.count("yg"), 0);
}

void TestSuppliersEmployees::employeePickerDepartment()
{
    Fixture f;
    f.exec("INSERT INTO yg (xm,xb,bm) VALUES ('甲','男','收银'),('乙','女',NULL),('丙','男','仓库')");
    TFyg2 p("tjxs", nullptr);
    p.show();
    QCOMPARE(DM1->AQyg1->recordCount(), 3); // a blank department search lists empty departments too
    // Typing 收 narrows the list to the 收银 row alone.
    p.Edit2->setText("收");
    QCOMPARE(DM1->AQyg1->recordCount(), 1);
}

KTEST_REGISTER(TestSuppliersEmployees)
#include "tst_suppliers_employees.moc"
