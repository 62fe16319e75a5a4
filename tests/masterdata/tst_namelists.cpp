// Categories and units windows with their editors.
#include "fixture.h"
#include "masterdata/units.h"
#include "masterdata/categories.h"
#include "testmain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>


class TestNameLists : public QObject
{
    Q_OBJECT
private slots:
    void addEditorTrimsAndRefusesDuplicates();
    void renameToExistingIsAccepted();
    void deleteConfirmsAndLeavesGoodsAlone();
    void chooseWritesByCallerTag();
    void emptyListGuards();
};

void TestNameLists::addEditorTrimsAndRefusesDuplicates()
{
    // Each test builds its own Fixture. f.msgs collects the texts of the messages shown, and the
    // checks read the newest one back with lastText().
    Fixture f;
    f.exec("INSERT INTO lb (lb) VALUES ('饮料')");
    TFlb1 w;
    w.show();
    TNameEditor e(TFlb1::spec(), EntryMode::Add, &w);
    QCOMPARE(e.windowTitle(), QStringLiteral("新增商品类别"));
    e.show();
    auto *field = qobject_cast<QLineEdit *>(e.field("Edit1"));
    // The spaces are trimmed before the duplicate check, so " 饮料 " collides with the row inserted
    // above and nothing is added.
    field->setText(" 饮料 ");
    QTest::keyClick(field, Qt::Key_Return); // Enter in the only field saves
    QCOMPARE(f.msgs.lastText(), QStringLiteral("类别不可重复！"));
    // A name of only spaces trims to empty and gets the empty-name message, not the duplicate one.
    field->setText("   ");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("类别不可为空！"));
    field->setText(" 零食 ");
    e.saveButton()->click();
    // A successful add keeps the editor open and clears the field for the next name. The dataset
    // and the window's count panel both go from 1 to 2 at once.
    QVERIFY(e.isVisible());
    QCOMPARE(field->text(), QString());
    QCOMPARE(f.count("lb", "lb='零食'"), 1);
    QCOMPARE(DM1->AQlb1->recordCount(), 2);
    QCOMPARE(w.panelText(1), QStringLiteral("2")); // the count follows the add
}

void TestNameLists::renameToExistingIsAccepted()
{
    Fixture f;
    f.exec("INSERT INTO dw (dw) VALUES ('个'),('箱')");
    TFdw1 w("tjsp");
    w.show();
    // Record 1 is the second row, 箱, which the Change editor loads into Edit1.
    DM1->AQdw1->setRecNo(1);
    TNameEditor e(TFdw1::spec(), EntryMode::Change, &w);
    QCOMPARE(e.text("Edit1"), QStringLiteral("箱"));
    // In Change mode no duplicate refusal occurs: renaming 箱 to 个 is saved and leaves two 个 rows.
    e.setText("Edit1", "个");
    e.saveButton()->click();
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(f.count("dw", "dw='个'"), 2);
}

void TestNameLists::deleteConfirmsAndLeavesGoodsAlone()
{
    Fixture f;
    f.exec("INSERT INTO lb (lb) VALUES ('饮料')");
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw) VALUES ('饮料','1','可乐','瓶')");
    TFlb1 w;
    w.show();
    // The confirmation is answered so the delete goes ahead. The lb row goes and the count panel
    // reads 0, while the sp row naming that category is untouched.
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此类别么？"));
    QCOMPARE(f.count("lb"), 0);
    QCOMPARE(w.panelText(1), QStringLiteral("0"));
    QCOMPARE(f.count("sp", "lb='饮料'"), 1);
    // With the list now empty, a second delete only warns.
    w.button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有类别可删除！"));
}

void TestNameLists::chooseWritesByCallerTag()
{
    Fixture f;
    f.exec("INSERT INTO dw (dw) VALUES ('个'),('箱')");
    QString goods, gift, other;
    {
        // The lambda receives the chosen name. With tag tjzp, choosing record 1 (箱) reaches it and
        // the window hides.
        TFdw1 w("tjzp", [&](const QString &u) { gift = u; });
        w.show();
        DM1->AQdw1->setRecNo(1);
        w.button("SB33")->click();
        QVERIFY(!w.isVisible());
    }
    QCOMPARE(gift, QStringLiteral("箱"));
    QCOMPARE(goods, QString());
    {
        // With the tag xyz the callback is never called, so other stays empty.
        TFdw1 w("xyz", [&](const QString &u) { other = u; });
        w.show();
        w.button("SB33")->click();
    }
    QCOMPARE(other, QString());
    {
        f.exec("INSERT INTO lb (lb) VALUES ('日用')");
        QString category;
        TFlb1 w([&](const QString &c) { category = c; });
        w.show();
        // Built with a callback, TFlb1 acts as a chooser, and Enter in its grid hands over the
        // current category.
        QTest::keyClick(w.grid(), Qt::Key_Return); // Enter in the grid chooses
        QCOMPARE(category, QStringLiteral("日用"));
    }
}

void TestNameLists::emptyListGuards()
{
    Fixture f;
    TFdw1 w("tjsp");
    w.show();
    // With no units, choosing warns under the title 警告 and editName warns too, instead of acting
    // on a missing row.
    w.button("SB33")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有单位可选择！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    w.editName();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有单位可修改！"));
}

KTEST_REGISTER(TestNameLists)
#include "tst_namelists.moc"
