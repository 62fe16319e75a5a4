// Operators and permissions: the operator dialog's three modes, the list's delete, the
// permission dialog.
#include "fixture.h"
#include "system/permissions.h"
#include "system/operatordialog.h"
#include "system/operatorlist.h"
#include "shop/operators.h"
#include "shell/session.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The administrator's name; the fixture gives this operator the password 888 and nine permission
// rows.
const QString kAdmin = QStringLiteral("系统管理员");

// Two operators besides the administrator, each with some permission rows.
void addOperators(Fixture &f)
{
    // Afterwards yhsz holds three operators and quanxian twelve rows: the administrator's nine
    // plus the three added here.
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('张三','abc'),('Tom','1')");
    f.exec("INSERT INTO quanxian (yh,qx) VALUES ('张三','基本资料'),('张三','库存归零'),('Tom','销售管理')");
}

QStringList permissionRows(Fixture &f, const QString &who)
{
    QStringList out;
    // Ordered by id, that is by insertion, so tests can check the order in which permission rows
    // were written.
    const RowSet rs = f.db().execute("SELECT qx FROM quanxian WHERE yh=:yh ORDER BY id", {{"yh", who}});
    for (int i = 0; i < rs.size(); ++i)
        out << rs.value(i, 0).toString();
    return out;
}

QString passwordOf(Fixture &f, const QString &who)
{
    return f.scalar("SELECT yhmm FROM yhsz WHERE yhmc=:n", {{"n", who}}).toString();
}

// The operator list showing every operator, with `who` as the current row.
void selectInList(TFyhsz1 &w, const QString &who)
{
    // Matches column 0 exactly; the current row set here is the one the list's edit and delete
    // buttons act on.
    auto *m = w.DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, 0).data().toString() == who) {
            w.DBGrid1->setCurrentIndex(m->index(r, 0));
            return;
        }
    }
    QFAIL(qPrintable("not in the list: " + who));
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    void addOperator_data();
    void addOperator();
    void addStaysOpenAndEnterMoves();
    void changePassword_data();
    void changePassword();
    void changeMineForDeletedOperatorDoesNothing();
    void listShowsPasswordsAndRefusesAdminDelete();
    void deleteTakesPermissionRowsAlong();
    void deleteIsOneTransaction();
    void emptyListMessages();
    void permissionDialogShowsAndGrants();
    void permissionRefusals();
    void grantIsOneTransaction();
};

// icon is 0 on rows that must succeed; focus names the widget expected to hold focus after the
// click.
void TestOperators::addOperator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message"); // empty: added
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("storedPassword");

    const int info = int(Msg::Icon::Information);
    const int warn = int(Msg::Icon::Warning);
    // clang-format off
    QTest::newRow("empty name") << "" << "1" << "1" << "用户名称不可为空！" << info << "Edit1" << "";
    // A name of blanks alone counts as empty.
    QTest::newRow("blank name") << "   " << "" << "" << "用户名称不可为空！" << info << "Edit1" << "";
    // When the confirmation differs, focus goes to the confirmation box.
    QTest::newRow("confirm differs") << "李四" << "abc" << "abd" << "密码前后不一致！" << info << "Edit3" << "";
    // Name and password are trimmed before comparing and storing: password " a b " matches confirm
    // "a b" and is stored as "a b".
    QTest::newRow("blanks trimmed") << " 李四 " << " a b " << "a b" << "" << 0 << "Edit1" << "a b";
    // An empty password typed twice is accepted and stored empty.
    QTest::newRow("empty password twice") << "李四" << "" << "" << "" << 0 << "Edit1" << "";
    QTest::newRow("admin again") << kAdmin << "" << "" << "用户名称不可重复！" << warn << "Edit1" << "";
    QTest::newRow("same name") << "Tom" << "" << "" << "用户名称不可重复！" << warn << "Edit1" << "";
    // " tOM" trims to "tOM" and still clashes with Tom, so the duplicate check ignores letter
    // case.
    QTest::newRow("other letter case") << " tOM" << "" << "" << "用户名称不可重复！" << warn << "Edit1" << "";
    QTest::newRow("quote in name") << "Kid's" << "x" << "x" << "" << 0 << "Edit1" << "x";
    // clang-format on
}

// The dialog stays open whether the add is refused or done.
void TestOperators::addOperator()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QString, focus);
    QFETCH(QString, storedPassword);
    Fixture f;
    addOperators(f);
    const int before = f.count("yhsz");
    TFtjyh1 d(TFtjyh1::Add);
    d.show();
    d.Edit1->setText(name);
    d.Edit2->setText(password);
    d.Edit3->setText(confirm);
    d.BitBtn1->click();
    QVERIFY(d.isVisible());
    QCOMPARE(d.focusWidget()->objectName(), focus);
    if (!message.isEmpty()) {
        QCOMPARE(f.msgs.shown().size(), 1);
        QCOMPARE(f.msgs.lastText(), message);
        // Warnings carry the title 警告, information messages 提示.
        QCOMPARE(f.msgs.last().title,
                 icon == int(Msg::Icon::Warning) ? QStringLiteral("警告") : QStringLiteral("提示"));
        QCOMPARE(int(f.msgs.last().icon), icon);
        QCOMPARE(f.count("yhsz"), before);
        QCOMPARE(d.Edit1->text(), name); // a refusal keeps what was typed
        return;
    }
    QVERIFY(f.msgs.shown().isEmpty());
    QCOMPARE(f.count("yhsz"), before + 1);
    // Looked up by the trimmed name, since that is the name the dialog stores.
    QCOMPARE(passwordOf(f, name.trimmed()), storedPassword);
    // Success clears all three boxes for the next operator.
    QVERIFY(d.Edit1->text().isEmpty() && d.Edit2->text().isEmpty() && d.Edit3->text().isEmpty());
    // A new operator holds no permission.
    QVERIFY(permissionRows(f, name.trimmed()).isEmpty());
}

void TestOperators::addStaysOpenAndEnterMoves()
{
    Fixture f;
    TFtjyh1 d(TFtjyh1::Add);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("新增操作员"));
    QCOMPARE(d.ST1->text(), QStringLiteral("新增操作员"));
    // ST1 carries the title text but stays hidden.
    QVERIFY(!d.ST1->isVisible());
    QCOMPARE(d.ST3->text(), QStringLiteral("用户密码"));
    QCOMPARE(d.ST4->text(), QStringLiteral("密码确认"));
    QVERIFY(!d.Edit1->isReadOnly());
    QCOMPARE(d.Edit2->echoMode(), QLineEdit::Password);
    QCOMPARE(d.Edit3->echoMode(), QLineEdit::Password);
    QCOMPARE(d.focusWidget(), d.Edit1);
    // Two operators in a row, typed and saved with Enter alone.
    for (const char *name : {"Wang", "Zhao"}) {
        QTest::keyClicks(d.Edit1, name);
        // Return moves focus from Edit1 to Edit2 to Edit3; Return in Edit3 saves and puts focus
        // back on Edit1.
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.Edit2);
        QTest::keyClicks(d.Edit2, "pw");
        QTest::keyClick(d.Edit2, Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.Edit3);
        QTest::keyClicks(d.Edit3, "pw");
        QTest::keyClick(d.Edit3, Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.Edit1);
    }
    QVERIFY(d.isVisible());
    // The fixture's administrator plus the two operators added here.
    QCOMPARE(f.count("yhsz"), 3);
    QCOMPARE(passwordOf(f, "Zhao"), QStringLiteral("pw"));
    // Escape closes the dialog.
    QTest::keyClick(d.Edit1, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
}

void TestOperators::changePassword_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("closed");

    const int edit = TFtjyh1::Edit;
    const int mine = TFtjyh1::ChangeMine;
    // clang-format off
    QTest::newRow("edit: old with blank") << edit << "abc " << "x" << "原密码录入错误！" << "abc" << false;
    QTest::newRow("edit: blanks kept") << edit << "abc" << " n w " << "修改成功！" << " n w " << true;
    QTest::newRow("edit: emptied") << edit << "abc" << "" << "修改成功！" << "" << true;
    QTest::newRow("mine: other case") << mine << "ABC" << "x" << "原密码录入错误！" << "abc" << false;
    // The success message differs by mode: 修改成功！ for Edit, 密码更改成功！ for ChangeMine.
    QTest::newRow("mine: blanks kept") << mine << "abc" << " x" << "密码更改成功！" << " x" << true;
    // clang-format on
}

void TestOperators::changePassword()
{
    QFETCH(int, mode);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(bool, closed);
    Fixture f;
    addOperators(f);
    if (mode == TFtjyh1::Edit) {
        // As chosen in the list.
        DM1->AQyhsz1->sqlClear();
        DM1->AQyhsz1->sqlAdd("SELECT * FROM yhsz");
        DM1->AQyhsz1->open();
        // Record 1 must be 张三, the operator the Edit1 check below expects.
        DM1->AQyhsz1->setRecNo(1);
    } else {
        // The logged-in operator, whatever the list last held.
        Session::STyhm = QStringLiteral("张三");
        DM1->AQyhsz1->sqlClear();
        DM1->AQyhsz1->sqlAdd("SELECT * FROM yhsz");
        // Left on its first row, the administrator, so a dialog that read the list instead of
        // Session::STyhm would show the wrong name.
        DM1->AQyhsz1->open();
    }
    // The mode is turned back from the int held in the data column.
    TFtjyh1 d{TFtjyh1::Mode(mode)};
    d.show();
    QCOMPARE(d.Edit1->text(), QStringLiteral("张三"));
    QVERIFY(d.Edit1->isReadOnly());
    QCOMPARE(d.ST3->text(), QStringLiteral("原设密码"));
    QCOMPARE(d.ST4->text(), QStringLiteral("新设密码"));
    QCOMPARE(d.focusWidget(), d.Edit2);
    QCOMPARE(d.windowTitle(), mode == TFtjyh1::Edit ? QStringLiteral("修改操作员") : QStringLiteral("更改我的密码"));
    QTest::keyClicks(d.Edit2, oldPassword);
    // Return in Edit2 moves on to Edit3; Return in Edit3 submits.
    QTest::keyClick(d.Edit2, Qt::Key_Return);
    QTest::keyClicks(d.Edit3, newPassword);
    QTest::keyClick(d.Edit3, Qt::Key_Return);
    // Exactly one message, whether the change is refused or done.
    QCOMPARE(f.msgs.texts(), QStringList{message});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(passwordOf(f, "张三"), stored);
    // Tom's password is untouched: only the chosen operator's row is updated.
    QCOMPARE(passwordOf(f, "Tom"), QStringLiteral("1"));
    QCOMPARE(d.isVisible(), !closed);
    // The next login needs the password exactly as stored, blanks and all.
    QCOMPARE(Operators::checkPassword("张三", stored), Operators::Check::Match);
}

// 离职者 has no yhsz row; submitting then shows nothing and leaves the dialog open.
void TestOperators::changeMineForDeletedOperatorDoesNothing()
{
    Fixture f;
    Session::STyhm = QStringLiteral("离职者");
    TFtjyh1 d(TFtjyh1::ChangeMine);
    d.show();
    d.Edit2->setText("x");
    d.BitBtn1->click();
    QVERIFY(f.msgs.shown().isEmpty());
    QVERIFY(d.isVisible());
}

void TestOperators::listShowsPasswordsAndRefusesAdminDelete()
{
    Fixture f;
    addOperators(f);
    TFyhsz1 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("操作员设置"));
    auto *m = w.DBGrid1->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户名称"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("用户密码"));
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->index(0, 0).data().toString(), kAdmin);
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("888")); // in clear text
    QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("abc"));
    // The grid allows no in-place editing.
    QVERIFY(w.DBGrid1->editTriggers() == QAbstractItemView::NoEditTriggers);

    selectInList(w, kAdmin);
    // BitBtn3 is the delete button.
    w.BitBtn3->click();
    QCOMPARE(f.msgs.texts(), QStringList{"不可删除“系统管理员”！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));
    QCOMPARE(f.count("yhsz"), 3);
    // The refusal also leaves the administrator's nine permission rows.
    QCOMPARE(permissionRows(f, kAdmin).size(), 9);
}

void TestOperators::deleteTakesPermissionRowsAlong()
{
    Fixture f;
    addOperators(f);
    TFyhsz1 w;
    w.show();
    selectInList(w, "张三");
    // The recorder answers the confirmation with Cancel, so this first click deletes nothing.
    f.msgs.answer(Msg::Answer::Cancel);
    w.BitBtn3->click();
    QCOMPARE(f.msgs.last().text, QStringLiteral("确实要删除此操作员吗？"));
    QCOMPARE(int(f.msgs.last().buttons), int(Msg::Buttons::OkCancel));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Question));
    QCOMPARE(f.count("yhsz"), 3);

    // The second click goes through and removes the operator with only that operator's permission
    // rows.
    w.BitBtn3->click();
    QCOMPARE(f.count("yhsz"), 2);
    QCOMPARE(f.count("yhsz", "yhmc='张三'"), 0);
    QVERIFY(permissionRows(f, "张三").isEmpty());
    QCOMPARE(permissionRows(f, "Tom"), QStringList{"销售管理"});
    QCOMPARE(permissionRows(f, kAdmin).size(), 9);
    // The grid shows the list re-read after the delete.
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
}

void TestOperators::deleteIsOneTransaction()
{
    Fixture f;
    addOperators(f);
    // The operator row cannot go: its permission rows must stay too.
    f.refuse("keep_zs", "BEFORE DELETE ON yhsz", "old.yhmc='张三'", "locked");
    TFyhsz1 w;
    w.show();
    selectInList(w, "张三");
    bool thrown = false;
    try {
        // Called directly so the DbError it throws can be caught here.
        Operators::removeCurrent();
    } catch (const DbError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // Both of 张三's permission rows survive, so removing them and removing the operator row are
    // undone together.
    QCOMPARE(permissionRows(f, "张三"), (QStringList{"基本资料", "库存归零"}));
    QCOMPARE(f.count("yhsz", "yhmc='张三'"), 1);
}

void TestOperators::emptyListMessages()
{
    Fixture f;
    TFyhsz1 w;
    w.show();
    // Deletes every operator, the administrator too, behind the open list.
    f.exec("DELETE FROM yhsz");
    DM1->AQyhsz1->close(); // the list re-read with no operator left
    DM1->AQyhsz1->open();
    // BitBtn2 is edit and BitBtn3 delete; each warns in turn that there is no operator.
    w.BitBtn2->click();
    w.BitBtn3->click();
    QCOMPARE(f.msgs.texts(), (QStringList{"没有操作员可修改！", "没有操作员可删除！"}));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
}

void TestOperators::permissionDialogShowsAndGrants()
{
    Fixture f;
    addOperators(f);
    TFquanxian1 d;
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("权限设置"));
    // Three operators, none chosen at first (index -1), and no free text.
    QCOMPARE(d.ComboBox1->count(), 3);
    QCOMPARE(d.ComboBox1->itemText(1), QStringLiteral("张三"));
    QCOMPARE(d.ComboBox1->currentIndex(), -1);
    QVERIFY(!d.ComboBox1->isEditable());
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(d.CB[i]->objectName(), QStringLiteral("CB%1").arg(i + 1));
        QVERIFY(!d.CB[i]->isChecked());
    }
    // CB[6] is 财务管理.
    QCOMPARE(d.CB[6]->text(), QStringLiteral("财务管理"));

    // Choosing an operator shows the rows it holds.
    d.ComboBox1->setFocus();
    // From index -1 the first Down selects row 0 and the second row 1, which is 张三.
    QTest::keyClick(d.ComboBox1, Qt::Key_Down);
    QTest::keyClick(d.ComboBox1, Qt::Key_Down);
    QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("张三"));
    // 张三 holds 基本资料 and 库存归零, which are CB[1] and CB[7].
    for (int i = 0; i < 9; ++i)
        QCOMPARE(d.CB[i]->isChecked(), i == 1 || i == 7);

    // All nine, written in box order.
    d.BitBtn2->click();
    // BitBtn2 ticks all nine boxes and BitBtn1 saves them.
    d.BitBtn1->click();
    QCOMPARE(f.msgs.texts(), QStringList{"权限设置成功！"});
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Information));
    QCOMPARE(permissionRows(f, "张三"), Operators::permissions("张三"));
    QCOMPARE(permissionRows(f, "张三").size(), 9);
    // CB[0], 系统设置, is written first.
    QCOMPARE(permissionRows(f, "张三").at(0), QStringLiteral("系统设置"));

    // None ticked removes them all; others keep theirs.
    d.BitBtn3->click();
    // BitBtn3 left every box unticked.
    for (QCheckBox *cb : d.CB)
        QVERIFY(!cb->isChecked());
    // Saving with no box ticked is allowed for an ordinary operator.
    d.BitBtn1->click();
    QVERIFY(permissionRows(f, "张三").isEmpty());
    QCOMPARE(permissionRows(f, "Tom"), QStringList{"销售管理"});
    // The dialog stays open after saving.
    QVERIFY(d.isVisible());

    // A subset keeps box order, not the order of ticking.
    d.CB[8]->setChecked(true);
    d.CB[2]->setChecked(true);
    // CB[8] was ticked before CB[2], yet 会员管理 from CB[2] is written first.
    d.BitBtn1->click();
    QCOMPARE(permissionRows(f, "张三"), (QStringList{"会员管理", "显示库存价格"}));
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
}

void TestOperators::permissionRefusals()
{
    Fixture f;
    addOperators(f);
    TFquanxian1 d;
    d.show();
    d.BitBtn2->click();
    // With no operator chosen, saving is refused and all 12 rows stay.
    d.BitBtn1->click();
    QCOMPARE(f.msgs.texts(), QStringList{"操作员不可为空！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.count("quanxian"), 12);

    f.msgs.clear();
    d.ComboBox1->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so it is emitted by hand to load the
    // administrator's boxes, all nine ticked.
    emit d.ComboBox1->activated(0);
    for (QCheckBox *cb : d.CB)
        QVERIFY(cb->isChecked());
    d.BitBtn3->click();
    // Saving the administrator with every box cleared is refused, and focus goes back to the
    // operator box.
    d.BitBtn1->click();
    QCOMPARE(f.msgs.texts(), QStringList{"不可更改系统管理员权限！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));
    QCOMPARE(permissionRows(f, kAdmin).size(), 9);
    QCOMPARE(f.count("quanxian"), 12);
    QCOMPARE(d.focusWidget(), d.ComboBox1);
}

void TestOperators::grantIsOneTransaction()
{
    Fixture f;
    addOperators(f);
    // A trigger rejects inserting 财务管理, the second of the two rows grant writes.
    f.refuse("no_fin", "BEFORE INSERT ON quanxian", "new.qx='财务管理'", "no");
    bool thrown = false;
    try {
        Operators::grant("张三", {"系统设置", "财务管理"});
    } catch (const DbError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // 张三 keeps the old two rows, so removing them and inserting the new ones are undone together;
    // grant itself shows no message.
    QCOMPARE(permissionRows(f, "张三"), (QStringList{"基本资料", "库存归零"}));
    QVERIFY(f.msgs.shown().isEmpty());
}

KTEST_REGISTER(TestOperators)
#include "tst_operators.moc"
