// Members and member levels: list commands, editor, query, picker, levels window.
#include "app/mainwindow.h"
#include "fixture.h"
#include "masterdata/memberlevels.h"
#include "masterdata/spreadsheetimport.h"
#include "masterdata/members.h"
#include "shell/session.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs `f` on the next modal window once it shows (when it is a T), then closes whatever
// modal window is still up, so that a test never hangs on an unexpected one. Bound to
// `context` (the window that opens it): when no modal window came, the script dies with it.
template <typename T> void onNextModal(QObject *context, std::function<void(T *)> f)
{
    // A zero delay makes the lambda run on the first event-loop pass after this call. When the
    // following click opens a modal window, that window's own loop is the one that runs it, so the
    // script sees the window while it is up.
    QTimer::singleShot(0, context, [f] {
        // When no modal window is showing, `w` is null and qobject_cast gives null, so `f` is
        // skipped and nothing is closed.
        QWidget *w = QApplication::activeModalWidget();
        if (auto *t = qobject_cast<T *>(w))
            f(t);
        // Looked up afresh because `f` may already have closed the window itself, for instance
        // through a save or choose button.
        if (QWidget *still = QApplication::activeModalWidget())
            still->close();
    });
}

// The card numbers the members dataset shows, in order.
QString cards()
{
    // Reads rows by index with textAt, so the dataset's cursor is left where it was. An empty
    // dataset gives an empty string, which some tests compare with QString().
    QStringList out;
    for (int i = 0; i < DM1->AQkh1->recordCount(); ++i)
        out << DM1->AQkh1->textAt(i, "bm");
    // Three members give, for example, "0,1001,1002", with the walk-in customer's card "0" first.
    return out.join(',');
}

// Types text key by key, as a person would (QTest::keyClicks takes Latin-1 only).
void type(QWidget *w, const QString &text)
{
    // Each character goes out as one press and release pair with key code 0 and the character as
    // the event's text, sent straight to `w` whatever has focus.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Row numbers count from the grid's top: in these tests row 0 is the walk-in customer and row 1
// the first member inserted.
bool rowIsRed(ListWindow &w, int row)
{
    // Compares column 0's foreground with pure red. A row with no foreground set yields an invalid
    // colour, which never equals red, so it reads as not red.
    return w.grid()->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
}

// Moves the members dataset to the member with card `bm`.
void goToCard(const QString &bm)
{
    Dataset *ds = DM1->AQkh1;
    // Leaves the cursor on the matching record, which is the row the list's commands and a
    // Change-mode editor then act on.
    for (ds->first(); !ds->eof(); ds->next()) {
        if (ds->fieldByName("bm").asString() == bm)
            return;
    }
    // When no record matches, the loop has run to the end and the failure message names the card
    // that was looked for.
    QFAIL(qPrintable("no member " + bm));
}

} // namespace

// Each private slot is a Qt Test case; a slot ending in `_data` supplies the rows for the slot of
// the same name without the suffix, read there with QFETCH.
class TestMembers : public QObject
{
    Q_OBJECT
private slots:
    void listLayout();
    void flagCommands();
    void editIsForTheAdministratorOnly();
    void walkInCannotBeDeletedOrLoseItsCard();
    void addWithLevelChoice();
    void duplicateCardAndEditMode();
    void queryConditions_data();
    void queryConditions();
    void queryDialogShowAndEnterOrder();
    void pickerTags_data();
    void pickerTags();
    void pickerSearchAddAndRedRows();
    void pinyinCodeSavedAndFound();
    void levelsAddDeleteAndProtection();
    void importReachesMemberMode();
};

void TestMembers::listLayout()
{
    Fixture f;
    DM1->AQyhsz1->setSql({"select * from yhsz where yhmc=:n"}, {{"n", "系统管理员"}}); // as the login leaves it
    DM1->AQyhsz1->open();
    TFmain1 m;
    m.show();
    // The command opens the member list and leaves it in the global Fkh1, which is checked for
    // null before it is used.
    m.command("N203")->trigger(); // 资料 > 会员资料
    QVERIFY(Fkh1);
    TFkh1 &w = *Fkh1;
    QCOMPARE(w.windowTitle(), QStringLiteral("会员资料"));
    QStringList captions;
    for (const char *b : {"SB33", "SB44", "SB55", "SB66", "SB77", "SB88", "SB99", "SB100"})
        captions << w.button(b)->text();
    // The eight buttons SB33 to SB100 carry these captions in this order; later cases rely on SB33
    // importing, SB44 adding, SB55 editing and SB66 deleting.
    QCOMPARE(captions, QString("导入 新增 修改 删除 查询 打印 导出 关闭").split(' '));
    QStringList titles;
    for (int c = 0; c < w.grid()->model()->columnCount(); ++c)
        titles << w.grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QString("会员卡号 会员姓名 性别 会员等级 会员折扣 总积分 总消费 证件编码 邮政编码 出生日期 "
                             "联系方式 联系地址 备注 开卡日期 可用标记")
                         .split(' '));
    QCOMPARE(w.findChild<QLabel *>("Legend1")->text(), QStringLiteral("不可用会员"));
    QStringList popup;
    for (const char *a : {"N1", "N2", "N3"})
        popup << w.findChild<QAction *>(a)->text();
    QCOMPARE(popup, QStringList({"删除", "改标记：不可用", "改标记：可用"}));
    // Panel 0 holds the caption and panel 1 the record count; a fresh fixture holds only the
    // walk-in customer, hence "1".
    QCOMPARE(w.panelText(0), QStringLiteral("记录数："));
    QCOMPARE(w.panelText(1), QStringLiteral("1")); // the walk-in customer
}

void TestMembers::flagCommands()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,dj,zk,ztbj) VALUES ('1001','张三','金卡',0.8,'可用')");
    TFkh1 w;
    w.show();
    auto popup = [&](const char *name) { w.findChild<QAction *>(name)->trigger(); };
    goToCard("1001");
    // The walk-in card "0" sorts before "1001", so the new member is row 1.
    QVERIFY(!rowIsRed(w, 1));

    // Switching the flag needs no confirmation: no message is shown, the table is written and the
    // row turns red while the walk-in row stays plain.
    popup("N2"); // 改标记：不可用
    QVERIFY(f.msgs.shown().isEmpty());
    QCOMPARE(f.scalar("SELECT ztbj FROM kh WHERE bm='1001'").toString(), QStringLiteral("不可用"));
    QVERIFY(rowIsRed(w, 1));
    QVERIFY(!rowIsRed(w, 0));
    // Setting a flag the member already has changes nothing and raises a warning naming that flag.
    popup("N2");
    QCOMPARE(f.msgs.lastText(), QStringLiteral("“不可用”标记，无须修改！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));

    popup("N3"); // 改标记：可用
    QCOMPARE(f.scalar("SELECT ztbj FROM kh WHERE bm='1001'").toString(), QStringLiteral("可用"));
    QVERIFY(!rowIsRed(w, 1));
    popup("N3");
    QCOMPARE(f.msgs.lastText(), QStringLiteral("“可用”标记，无须修改！"));

    f.msgs.clear();
    TFcxkh1 q(&w);
    q.show();
    // A card filter that matches no member leaves the list open but empty, which is the next
    // command's first guard.
    qobject_cast<QLineEdit *>(q.field("Edit1"))->setText("nobody");
    q.query();
    popup("N2");
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有会员可修改！"));
    // With the dataset closed the message changes, so the closed-table check and the empty-list
    // check give different texts.
    DM1->AQkh1->close();
    popup("N3");
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据表未打开，请先查询！"));
}

void TestMembers::editIsForTheAdministratorOnly()
{
    Fixture f;
    TFkh1 w;
    w.show();
    // Any user name other than the administrator's counts as an ordinary operator here.
    Session::STyhm = QStringLiteral("收银员");
    w.button("SB55")->click();
    QCOMPARE(f.msgs.texts(), QStringList{"对不起，你无权修改会员资料！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    // The refusal comes before the guards.
    DM1->AQkh1->close();
    // Calling editMember directly on a closed dataset still yields the permission refusal rather
    // than the closed-table message.
    w.editMember();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("对不起，你无权修改会员资料！"));
    // Reopens the list so that row 0 exists again for the double-click below.
    w.defaultQuery();
    // Other operators may add members.
    QString title;
    onNextModal<TFtjkh1>(&w, [&](TFtjkh1 *e) { title = e->windowTitle(); });
    w.button("SB44")->click();
    QCOMPARE(title, QStringLiteral("新增会员资料"));

    // The administrator's double-click opens the editor on the row.
    Session::STyhm = QStringLiteral("系统管理员");
    f.msgs.clear();
    title.clear();
    // The title and the name field are joined so one string shows both the Change mode and the row
    // the editor was filled from.
    onNextModal<TFtjkh1>(&w, [&](TFtjkh1 *e) { title = e->windowTitle() + e->text("Edit2"); });
    // A double-click on any cell of row 0, here column 1, opens the editor on the walk-in
    // customer.
    emit w.grid()->doubleClicked(w.grid()->model()->index(0, 1));
    QCOMPARE(title, QStringLiteral("修改会员资料无卡顾客"));
    QVERIFY(f.msgs.shown().isEmpty());
}

void TestMembers::walkInCannotBeDeletedOrLoseItsCard()
{
    Fixture f;
    // The walk-in renamed, and an ordinary member that carries its name.
    f.exec("UPDATE kh SET mc='散客' WHERE bm='0'");
    f.exec("INSERT INTO kh (bm,mc,dj,zk,ztbj) VALUES ('9','无卡顾客','金卡',0.8,'可用')");
    TFkh1 w;
    w.show();
    goToCard("0");
    w.button("SB66")->click();
    // The walk-in's delete is refused outright, before any confirmation is asked, and both rows
    // remain.
    QCOMPARE(f.msgs.texts(), QStringList{"不可删除“无卡顾客”！"}); // no confirmation asked
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(f.count("kh"), 2);

    // Its card cannot be changed in the editor.
    goToCard("0");
    TFtjkh1 e(EntryMode::Change, &w);
    e.show();
    auto *card = qobject_cast<QLineEdit *>(e.field("Edit1"));
    QVERIFY(card->isReadOnly());
    QVERIFY(e.editingWalkIn());
    e.setText("ComboBox1", "女");
    // The card field is read-only for people, but setText still writes into it, which is what the
    // save guard must catch.
    e.setText("Edit1", "8");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("不可修改“无卡顾客”的会员卡号！"));
    // A refused save keeps the editor open with the entered values.
    QVERIFY(e.isVisible());
    // Putting back card "0" lets the save through, and the other fields, here the phone Edit6, are
    // still written.
    e.setText("Edit1", "0");
    e.setText("Edit6", "门店");
    e.saveButton()->click();
    QVERIFY(!e.isVisible());
    QCOMPARE(f.count("kh", "bm='0' AND lxdh='门店'"), 1);

    // Any other member may go, whatever its name; the confirmation decides.
    f.msgs.clear();
    goToCard("9");
    TFtjkh1 other(EntryMode::Change, &w);
    // Card "9" is not the walk-in even though it carries the walk-in's name.
    QVERIFY(!other.editingWalkIn());
    // Cancel to the confirmation leaves the member in place; the popup's delete afterwards goes
    // through, so that answer covered only the first question.
    f.msgs.answer(Msg::Answer::Cancel);
    w.button("SB66")->click();
    QCOMPARE(f.msgs.texts(), QStringList{"确定要删除此会员么？"});
    QCOMPARE(int(f.msgs.last().buttons), int(Msg::Buttons::OkCancel));
    QCOMPARE(f.count("kh"), 2);
    w.findChild<QAction *>("N1")->trigger(); // the popup's 删除
    QCOMPARE(f.count("kh"), 1);
    // After deleting member "9" only the walk-in remains, so the count panel shows 1.
    QCOMPARE(w.panelText(1), QStringLiteral("1"));
}

void TestMembers::addWithLevelChoice()
{
    Fixture f;
    // The fixture already holds the walk-in level 无卡顾客 as record 0, so 金卡 and 银卡 become records 1
    // and 2.
    f.exec("INSERT INTO dj (dj,zk) VALUES ('金卡',0.8),('银卡',0.95)");
    TFkh1 w;
    w.show();
    TFtjkh1 e(EntryMode::Add, &w);
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("新增会员资料"));
    QCOMPARE(e.focusWidget(), e.field("Edit1"));
    // Proposed values: name "未知", sex "女", discount 1, points and spending 0.
    QCOMPARE(QStringList({e.text("Edit2"), e.text("ComboBox1"), e.text("Edit8"), e.text("Edit9"), e.text("Edit10"),
                          e.text("Edit11")}),
             QStringList({"未知", "女", "", "1", "0", "0"}));

    // Enter in the blank level opens the levels window; choosing fills level and discount.
    QString levelTitle;
    onNextModal<TFdj1>(&e, [&](TFdj1 *d) {
        levelTitle = d->windowTitle();
        DM1->AQdj1->setRecNo(1); // 金卡
        // SB33 is the levels window's choose button; it fills the editor's level and discount and
        // closes the window.
        d->button("SB33")->click();
    });
    QTest::keyClick(e.field("Edit8"), Qt::Key_Return);
    QCOMPARE(levelTitle, QStringLiteral("会员等级设置"));
    QCOMPARE(e.text("Edit8"), QStringLiteral("金卡"));
    QCOMPARE(e.text("Edit9"), QStringLiteral("0.8"));
    // With a level, Enter skips the discount and goes on to the points.
    QTest::keyClick(e.field("Edit8"), Qt::Key_Return);
    // Once a level is set, Enter in the level field jumps past the discount Edit9 to the points
    // Edit10.
    QCOMPARE(e.focusWidget(), e.field("Edit10"));
    // The small button opens the window too.
    onNextModal<TFdj1>(&e, [&](TFdj1 *d) {
        DM1->AQdj1->setRecNo(2); // 银卡
        // Enter in the levels grid chooses the current level just as SB33 does.
        QTest::keyClick(d->grid(), Qt::Key_Return);
    });
    e.findChild<QToolButton *>("Edit8Picker")->click();
    QCOMPARE(e.text("Edit9"), QStringLiteral("0.95"));

    // The spaces are trimmed on save: the row is found below with bm='1001'.
    e.setText("Edit1", " 1001 ");
    e.setText("Edit2", "");
    QCOMPARE(e.text("Edit2"), QStringLiteral("未知")); // a blank name reads "未知" at once
    // Non-digits are dropped and at most eight digits kept: "1981-02-05x9" holds the nine digits
    // 198102059, of which 19810205 remain.
    QTest::keyClicks(qobject_cast<QLineEdit *>(e.field("Edit3")), "1981-02-05x9");
    QCOMPARE(e.text("Edit3"), QStringLiteral("19810205"));
    // The letter is dropped and at most two decimals are taken: "1a00.0889" becomes "100.08".
    QTest::keyClicks(qobject_cast<QLineEdit *>(e.field("Edit5")), "1a00.0889");
    QCOMPARE(e.text("Edit5"), QStringLiteral("100.08"));
    // Points typed with three decimals are stored with two, as zjf=12.34 in the check below.
    e.setText("Edit10", "12.345");
    e.setText("ComboBox1", "男");
    // The helper is used because the remark is Chinese and QTest::keyClicks takes Latin-1 only.
    type(e.field("Edit12"), "老顾客");
    QTest::keyClick(e.field("Edit12"), Qt::Key_Return); // Enter in the remark saves
    // The card date kkrq is the fixture's today and a new member is flagged usable.
    QCOMPARE(f.count("kh", "bm='1001' AND mc='未知' AND xb='男' AND csrq='19810205' AND yb='100.08' AND dj='银卡' "
                           "AND zk=0.95 AND zjf=12.34 AND zxf=0 AND bz='老顾客' AND kkrq='2026-12-12' AND ztbj='可用'"),
             1);
    // Two rows: the walk-in customer and the member just added.
    QCOMPARE(DM1->AQkh1->recordCount(), 2); // the list shows the new member at once
    // Ready for the next: sex, level and discount stay.
    QVERIFY(e.isVisible());
    // Card and remark are cleared, the name goes back to "未知", points back to "0", while sex,
    // level and discount carry over.
    QCOMPARE(QStringList({e.text("Edit1"), e.text("Edit2"), e.text("ComboBox1"), e.text("Edit8"), e.text("Edit9"),
                          e.text("Edit10"), e.text("Edit12")}),
             QStringList({"", "未知", "男", "银卡", "0.95", "0", ""}));
    QCOMPARE(e.focusWidget(), e.field("Edit1"));

    // Required fields in order: card, name, sex, level.
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员卡号不可为空！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    e.setText("Edit1", "1002");
    // Clearing the combo's edit text leaves sex blank, which is the next required field.
    qobject_cast<QComboBox *>(e.field("ComboBox1"))->setEditText("");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员性别不可为空！"));
    e.setText("ComboBox1", "女");
    e.setText("Edit8", "");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员等级不可为空！"));
    // The level check puts focus on the level field so the user can fill it at once.
    QCOMPARE(e.focusWidget(), e.field("Edit8"));
    // None of the refused saves wrote a row: still the walk-in and 1001.
    QCOMPARE(f.count("kh"), 2);

    // The member keeps its discount when the level goes.
    f.exec("DELETE FROM dj WHERE dj='银卡'");
    // The discount was copied onto the member when saved; removing the level row leaves 0.95 on
    // 1001.
    QCOMPARE(f.scalar("SELECT zk FROM kh WHERE bm='1001'").toDouble(), 0.95);
}

void TestMembers::duplicateCardAndEditMode()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,xb,dj,zk,zjf,zxf,kkrq,ztbj) VALUES "
           "('1001','张三','男','金卡',0.8,5,100,'2020-01-01','不可用'),('1002','李四','女','金卡',0.8,0,0,'2020-01-01'"
           ",'可用')");
    TFkh1 w;
    w.show();
    TFtjkh1 e(EntryMode::Add, &w);
    e.show();
    // The trailing space is trimmed before the uniqueness check, so this collides with 1001.
    e.setText("Edit1", "1001 ");
    e.setText("Edit8", "金卡");
    e.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员卡号不可重复！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));
    // After the duplicate warning focus lands on the name field Edit2.
    QCOMPARE(e.focusWidget(), e.field("Edit2"));
    // Three rows: the walk-in and the two inserted members; nothing was added.
    QCOMPARE(f.count("kh"), 3);

    // Edit mode: filled from the row; no uniqueness test; card date today; flag untouched.
    goToCard("1001");
    TFtjkh1 edit(EntryMode::Change, &w);
    edit.show();
    QCOMPARE(edit.windowTitle(), QStringLiteral("修改会员资料"));
    QCOMPARE(QStringList({edit.text("Edit1"), edit.text("Edit2"), edit.text("ComboBox1"), edit.text("Edit8"),
                          edit.text("Edit9"), edit.text("Edit10"), edit.text("Edit11")}),
             QStringList({"1001", "张三", "男", "金卡", "0.8", "5", "100"}));
    // Change mode skips the uniqueness check, so moving 1001 onto the existing card 1002 is
    // allowed.
    edit.setText("Edit1", "1002");
    edit.saveButton()->click();
    QVERIFY(!edit.isVisible());
    QCOMPARE(f.count("kh", "bm='1002'"), 2);
    // Saving in Change mode sets the card date to today but keeps the 不可用 flag that was already
    // there.
    QCOMPARE(f.count("kh", "mc='张三' AND kkrq='2026-12-12' AND ztbj='不可用'"), 1);
}

void TestMembers::queryConditions_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("birthday"); // 0 全部, 1 今天, 2 明天, 3 后天
    QTest::addColumn<int>("state");    // 0 全部, 1 可用, 2 不可用
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("range");
    // Cards of the expected members in list order, joined with commas as cards() returns them.
    QTest::addColumn<QString>("expected");
    QTest::newRow("all empty") << ""
                               << "" << 0 << 0 << ""
                               << "" << false << "0,1001,1002,1003";
    // The card is matched anywhere in bm: "100" finds all three members but not the walk-in's "0".
    QTest::newRow("card") << "100"
                          << "" << 0 << 0 << ""
                          << "" << false << "1001,1002,1003";
    QTest::newRow("name") << ""
                          << "李" << 0 << 0 << ""
                          << "" << false << "1002";
    QTest::newRow("phone") << ""
                           << "" << 0 << 0 << "139"
                           << "" << false << "1002";
    // A phone of spaces only counts as no condition, so every member is listed.
    QTest::newRow("blank phone ignored") << ""
                                         << "" << 0 << 0 << "  "
                                         << "" << false << "0,1001,1002,1003";
    // Member 1003 and the walk-in have no address, so an address condition leaves them out.
    QTest::newRow("address skips blank addresses") << ""
                                                   << "" << 0 << 0 << ""
                                                   << "街" << false << "1001,1002";
    // Only month and day of the birth date count: with today 2026-12-12, 19801212 matches today,
    // 19901213 tomorrow and 19851214 the day after.
    QTest::newRow("birthday today") << ""
                                    << "" << 1 << 0 << ""
                                    << "" << false << "1001";
    QTest::newRow("birthday tomorrow") << ""
                                       << "" << 2 << 0 << ""
                                       << "" << false << "1002";
    QTest::newRow("birthday after tomorrow") << ""
                                             << "" << 3 << 0 << ""
                                             << "" << false << "1003";
    QTest::newRow("usable") << ""
                            << "" << 0 << 1 << ""
                            << "" << false << "0,1001,1003";
    QTest::newRow("unusable") << ""
                              << "" << 0 << 2 << ""
                              << "" << false << "1002";
    // The default range runs from 2026-11-12 to 2026-12-12, taking 1001 (12-01) and 1003 (12-12)
    // and leaving out 1002 (10-01).
    QTest::newRow("card date range") << ""
                                     << "" << 0 << 0 << ""
                                     << "" << true << "1001,1003";
    QTest::newRow("range and state") << ""
                                     << "" << 0 << 1 << ""
                                     << "" << true << "1001,1003";
    // Conditions combine with AND: 王 within the date range leaves only 1003.
    QTest::newRow("range and name") << ""
                                    << "王" << 0 << 0 << ""
                                    << "" << true << "1003";
}

void TestMembers::queryConditions()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(int, birthday);
    QFETCH(int, state);
    QFETCH(QString, phone);
    QFETCH(QString, address);
    QFETCH(bool, range);
    QFETCH(QString, expected);
    Fixture f; // today is 2026-12-12
    f.exec("INSERT INTO kh (bm,mc,csrq,lxdh,lxdz,kkrq,ztbj) VALUES "
           "('1001','张三','19801212','13800','东街','2026-12-01','可用'),"
           "('1002','李四','19901213','13900','西街','2026-10-01','不可用'),"
           "('1003','王五','19851214',NULL,NULL,'2026-12-12','可用')");
    TFkh1 w;
    w.show();
    TFcxkh1 q(&w);
    q.show();
    qobject_cast<QLineEdit *>(q.field("Edit1"))->setText(card);
    qobject_cast<QLineEdit *>(q.field("Edit2"))->setText(name);
    qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentIndex(birthday);
    qobject_cast<QComboBox *>(q.field("ComboBox2"))->setCurrentIndex(state);
    qobject_cast<QLineEdit *>(q.field("Edit3"))->setText(phone);
    qobject_cast<QLineEdit *>(q.field("Edit4"))->setText(address);
    // The range box switches the card-date range on; without it the two dates are ignored.
    q.rangeBox()->setChecked(range);
    q.queryButton()->click();
    QCOMPARE(cards(), expected);
    // The count panel agrees with the number of cards listed.
    QCOMPARE(w.panelText(1), QString::number(expected.split(',').size()));
    // A successful query closes the dialog.
    QVERIFY(!q.isVisible());
}

void TestMembers::queryDialogShowAndEnterOrder()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,lxdz,kkrq) VALUES ('1001','张三','东街','2026-12-01')");
    TFkh1 w;
    w.show();
    TFcxkh1 q(&w);
    // Text entered before showing is cleared on show, so each query starts blank.
    qobject_cast<QLineEdit *>(q.field("Edit1"))->setText("old");
    q.show();
    QCOMPARE(q.windowTitle(), QStringLiteral("按条件查询"));
    QCOMPARE(q.rangeBox()->text(), QStringLiteral("日期从"));
    QCOMPARE(q.focusWidget(), q.field("Edit1"));
    QCOMPARE(qobject_cast<QLineEdit *>(q.field("Edit1"))->text(), QString());
    QVERIFY(!q.rangeBox()->isChecked());
    // The range starts a month back from today and ends today.
    QCOMPARE(q.firstDate()->date(), QDate(2026, 11, 12));
    QCOMPARE(q.lastDate()->date(), QDate(2026, 12, 12));
    // The range cannot run backwards.
    q.firstDate()->setDate(QDate(2026, 12, 20));
    // Moving the first date past the last drags the last date along, so the range never runs
    // backwards.
    QCOMPARE(q.lastDate()->date(), QDate(2026, 12, 20));
    q.lastDate()->setDate(QDate(2026, 12, 1));
    // Moving the last date before the first pulls the first date back to it.
    QCOMPARE(q.firstDate()->date(), QDate(2026, 12, 1));

    QWidget *at = q.rangeBox();
    at->setFocus();
    QStringList walked;
    // Each Enter moves focus on; the eight steps visit the two date pickers and then the six
    // condition fields in order, ending on the address Edit4.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(at, Qt::Key_Return);
        at = q.focusWidget();
        walked << at->objectName();
    }
    QCOMPARE(walked, QString("DateTimePicker1 DateTimePicker2 Edit1 Edit2 ComboBox1 ComboBox2 Edit3 Edit4").split(' '));
    qobject_cast<QLineEdit *>(at)->setText("东");
    // The address is the last field, so Enter there runs the query instead of moving focus.
    QTest::keyClick(at, Qt::Key_Return); // Enter in the address queries
    QVERIFY(!q.isVisible());
    QCOMPARE(cards(), QStringLiteral("1001"));
}

void TestMembers::pickerTags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("written");
    // One row for each tag the picker serves, each expected to hand back the chosen card.
    for (const QString &t : TFkh2::servedTags())
        QTest::addRow("%s", qPrintable(t)) << t << "1001";
    // A tag outside that list makes the picker close without calling back.
    QTest::newRow("other tag writes nothing") << "tjcg" << QString();
}

void TestMembers::pickerTags()
{
    QFETCH(QString, tag);
    QFETCH(QString, written);
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,ztbj) VALUES ('1001','张三','不可用')");
    QString chosen;
    int calls = 0;
    // The callback records the card and counts calls, showing that it runs exactly once for a
    // served tag and never otherwise.
    TFkh2 p(tag, [&](const QString &bm) {
        chosen = bm;
        ++calls;
    });
    p.show();
    QCOMPARE(p.windowTitle(), QStringLiteral("选择会员资料"));
    goToCard("1001");
    // Choosing does not look at the usable flag: the 不可用 member 1001 is handed back.
    p.BitBtn1->click(); // an unusable member can still be chosen
    QCOMPARE(chosen, written);
    QCOMPARE(calls, written.isEmpty() ? 0 : 1);
    QVERIFY(!p.isVisible());
}

void TestMembers::pickerSearchAddAndRedRows()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,ztbj) VALUES ('1001','张三','不可用'),('1002','张四','可用'),('2001','王五','可用')");
    QString chosen;
    TFkh2 p("tjxs", [&](const QString &bm) { chosen = bm; });
    p.Edit1->setText("stale");
    p.show();
    QCOMPARE(p.Edit1->text(), QString());
    QCOMPARE(p.focusWidget(), p.Edit1);
    // Four rows: the walk-in and the three inserted members.
    QCOMPARE(DM1->AQkh1->recordCount(), 4);
    // Row 1 is the unusable 1001 and is painted red; row 2 is the usable 1002.
    QVERIFY(rowIsRed(p, 1));
    QVERIFY(!rowIsRed(p, 2));
    // The name search narrows at every keystroke.
    QTest::keyClick(p.Edit1, Qt::Key_Return);
    QCOMPARE(p.focusWidget(), p.Edit2);
    type(p.Edit2, "张");
    QCOMPARE(cards(), QStringLiteral("1001,1002"));
    // The name now reads 张四, which only 1002 contains.
    type(p.Edit2, "四");
    QCOMPARE(cards(), QStringLiteral("1002"));
    // "张四x" matches no name, so the list is empty.
    QTest::keyClicks(p.Edit2, "x");
    QCOMPARE(DM1->AQkh1->recordCount(), 0);
    p.BitBtn1->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有会员可选择！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    // Choosing from an empty list warns and keeps the picker open.
    QVERIFY(p.isVisible());
    p.Edit2->clear();
    // The name filter is cleared first, so only the card filter "200" applies.
    p.Edit1->setText("200");
    QCOMPARE(cards(), QStringLiteral("2001"));

    // "新增" adds through the member editor; the new member shows at once.
    onNextModal<TFtjkh1>(&p, [&](TFtjkh1 *e) {
        e->setText("Edit1", "2002");
        // The fixture's only level, 无卡顾客, satisfies the editor's required level.
        e->setText("Edit8", "无卡顾客");
        e->saveButton()->click();
    });
    p.BitBtn2->click();
    QCOMPARE(f.count("kh", "bm='2002' AND ztbj='可用'"), 1);
    // The card filter "200" still applies, so the list holds 2001 and the new 2002.
    QCOMPARE(DM1->AQkh1->recordCount(), 2);
    DM1->AQkh1->last();
    QTest::keyClick(p.grid(), Qt::Key_Return); // Enter in the grid chooses
    QCOMPARE(chosen, QStringLiteral("2002"));
    QVERIFY(!p.isVisible());
}

void TestMembers::pinyinCodeSavedAndFound()
{
    Fixture f;
    TFkh1 w;
    w.show();
    TFtjkh1 e(EntryMode::Add, &w);
    e.show();
    // The proposed name's code is shown from the start.
    QCOMPARE(e.text("Edit13"), QStringLiteral("WZ"));
    e.setText("Edit1", "1001");
    e.setText("Edit8", "无卡顾客");
    // Selecting all first makes the typed name replace 未知 rather than add to it.
    qobject_cast<QLineEdit *>(e.field("Edit2"))->selectAll();
    type(e.field("Edit2"), "张三");
    QCOMPARE(e.text("Edit13"), QStringLiteral("ZS"));
    QVERIFY(e.save());
    // The next member starts again from "未知".
    QCOMPARE(e.text("Edit13"), QStringLiteral("WZ"));
    e.setText("Edit1", "1002");
    e.setText("Edit2", "曾小贤");
    // The code is derived from the name as typed; the user may overwrite it, and the lowercase
    // "zxx" is stored in capitals.
    QCOMPARE(e.text("Edit13"), QStringLiteral("CXX")); // 曾 as céng: the user corrects it
    qobject_cast<QLineEdit *>(e.field("Edit13"))->clear();
    type(e.field("Edit13"), "zxx");
    QVERIFY(e.save());
    f.exec("INSERT INTO kh (bm,mc,pym) VALUES ('2001','王五','WW')");
    // Fields come out row by row, all joined with commas: card then initials for each member
    // except the walk-in.
    QCOMPARE(f.joined("SELECT bm,pym FROM kh WHERE bm<>'0' ORDER BY bm"), QStringLiteral("1001,ZS,1002,ZXX,2001,WW"));

    // The picker finds by initials typed as a prefix, in the name or the card field; card and
    // name are still found anywhere in them.
    TFkh2 p("tjxs", [](const QString &) {});
    p.show();
    // "z" is a prefix of ZS and ZXX but not of WW, and no name or card contains it.
    p.Edit2->setText("z");
    QCOMPARE(cards(), QStringLiteral("1001,1002"));
    p.Edit2->setText("ZX");
    QCOMPARE(cards(), QStringLiteral("1002"));
    // "x" is inside ZXX but not at its start, and no name or card contains it, so nothing is
    // listed.
    p.Edit2->setText("x");
    QCOMPARE(cards(), QString());
    p.Edit2->setText("五");
    QCOMPARE(cards(), QStringLiteral("2001"));
    p.Edit2->clear();
    // The card field also matches initials, without regard to case: "ww" finds WW.
    p.Edit1->setText("ww");
    QCOMPARE(cards(), QStringLiteral("2001"));
    // "00" is found inside 1001, 1002 and 2001; the walk-in's "0" does not contain it.
    p.Edit1->setText("00");
    QCOMPARE(cards(), QStringLiteral("1001,1002,2001"));
}

void TestMembers::levelsAddDeleteAndProtection()
{
    Fixture f;
    f.exec("INSERT INTO dj (dj,zk) VALUES ('金卡',0.8)");
    QString level, discount;
    // The window hands the chosen level and its discount to this callback as text.
    TFdj1 w([&](const QString &dj, const QString &zk) {
        level = dj;
        discount = zk;
    });
    w.show();
    // The walk-in level from the fixture plus 金卡.
    QCOMPARE(DM1->AQdj1->recordCount(), 2);
    QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("折扣"));

    // The walk-in customer's level stays.
    DM1->AQdj1->first();
    w.button("SB66")->click();
    // The walk-in level cannot be deleted; the refusal comes without a confirmation and both rows
    // remain.
    QCOMPARE(f.msgs.texts(), QStringList{"不可删除“无卡顾客”！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(f.count("dj"), 2);

    // The level dialog: name required and unique; a blank discount is 1.
    TFtjdj1 d(&w);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("新增会员等级"));
    // A new level proposes the discount "1".
    QCOMPARE(d.text("Edit2"), QStringLiteral("1"));
    QCOMPARE(d.focusWidget(), d.field("Edit1"));
    d.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("等级不可为空！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    // Trimmed to 金卡, which exists, so the save is refused as a duplicate and focus returns to the
    // level name.
    d.setText("Edit1", " 金卡 ");
    d.saveButton()->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("等级不可重复！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(d.focusWidget(), d.field("Edit1"));
    d.setText("Edit1", " 银卡 ");
    d.setText("Edit2", "");
    QTest::keyClick(d.field("Edit1"), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.field("Edit2"));
    QTest::keyClick(d.field("Edit2"), Qt::Key_Return); // Enter in the discount saves
    // The discount left blank is saved as 1.
    QCOMPARE(f.scalar("SELECT zk FROM dj WHERE dj='银卡'").toDouble(), 1.0);
    // After a save the dialog clears the name and puts back the default discount for the next
    // level.
    QCOMPARE(d.text("Edit1"), QString());
    QCOMPARE(d.text("Edit2"), QStringLiteral("1"));
    // Leaving the discount blank puts 1 back, not 0.
    d.setText("Edit2", "");
    // The focus-out event is sent directly, so the blank-to-1 rule is checked without moving real
    // focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(d.field("Edit2"), &out);
    QCOMPARE(d.text("Edit2"), QStringLiteral("1"));
    d.setText("Edit1", "钻石卡");
    d.setText("Edit2", "0.855");
    d.saveButton()->click();
    // A discount typed with three decimals is stored with two: 0.855 becomes 0.86.
    QCOMPARE(f.scalar("SELECT zk FROM dj WHERE dj='钻石卡'").toDouble(), 0.86);
    // Four rows: the walk-in level, 金卡, 银卡 and 钻石卡.
    QCOMPARE(DM1->AQdj1->recordCount(), 4);

    // Each level sells at the retail price unless it is set to the member or wholesale price.
    DM1->AQdj1->last();
    w.findChild<QAction *>("N3")->trigger();
    // The action's caption then shows the current level's price mode.
    QCOMPARE(w.findChild<QAction *>("N3")->text(), QStringLiteral("售价：会员价"));
    // Fields are joined with ":" and rows with " "; an empty jgfs is the retail default, so only
    // 钻石卡 shows 会员价.
    QCOMPARE(f.joined("SELECT dj, jgfs FROM dj ORDER BY id", ":", " "), QStringLiteral("无卡顾客: 金卡: 银卡: 钻石卡:会员价"));

    // Any other level may go after the confirmation.
    DM1->AQdj1->setRecNo(1);
    w.findChild<QAction *>("N1")->trigger();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此等级么？"));
    // With no answer set for the confirmation, 金卡 is deleted.
    QCOMPARE(f.count("dj", "dj='金卡'"), 0);

    // "选择" hands the current level over and closes.
    DM1->AQdj1->last();
    // After 金卡 is gone the grid holds 无卡顾客, 银卡 and 钻石卡, so row 2 is 钻石卡.
    emit w.grid()->doubleClicked(w.grid()->model()->index(2, 0));
    QCOMPARE(level + "/" + discount, QStringLiteral("钻石卡/0.86"));
    QVERIFY(!w.isVisible());

    // With no rows, both commands say so.
    f.exec("DELETE FROM dj");
    f.msgs.clear();
    TFdj1 empty;
    empty.show();
    empty.button("SB33")->click();
    // SB33 chooses and SB66 deletes; with no rows each refuses with its own message, in the order
    // clicked.
    empty.button("SB66")->click();
    QCOMPARE(f.msgs.texts(), QStringList({"没有等级可选择！", "没有等级可删除！"}));
}

void TestMembers::importReachesMemberMode()
{
    Fixture f;
    TFkh1 w;
    w.show();
    QString seen;
    // The import window reports which table it imports into through mode(); here the members table
    // "kh".
    onNextModal<TFdr1>(&w, [&](TFdr1 *d) { seen = d->mode() + " " + d->windowTitle(); });
    w.button("SB33")->click();
    QCOMPARE(seen, QStringLiteral("kh 导入会员资料"));
    // Only while the list is open.
    DM1->AQkh1->close();
    seen.clear();
    // With the dataset closed the import window never opens, so `seen` stays empty and the
    // closed-table message appears instead.
    w.button("SB33")->click();
    QCOMPARE(seen, QString());
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据表未打开，请先查询！"));
}

KTEST_REGISTER(TestMembers)
#include "tst_members.moc"
