// Main window: permissions, single-window rule, clock, birthday check, quitting; the list
// framework on the birthday reminder.
#include "app/mainwindow.h"
#include "app/birthdayreminder.h"
#include "fixture.h"
#include "sales/till.h"
#include "system/backup.h"
#include "system/shopinfo.h"
#include "shell/session.h"
#include "store/clock.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QStringList kGated = {"N101", "N102", "N104", "N201", "N202", "N204", "N207", "N203", "N206", "N306", "N301", "N406",
                            "N302", "N401", "N402", "N403", "N404", "N409", "N303", "N304", "N701", "N702", "N704", "N705",
                            "N707"};
const QStringList kAlways = {"N105", "N106", "N107", "N109", "N110", "N111", "N407", "N801",
                             "N802", "N804", "N805", "N806", "N810", "N10"};

// Logs `name` in as the login window leaves it: AQyhsz1 on the operator's row.
void loginAs(const QString &name)
{
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd("select * from yhsz where yhmc=:n", {{"n", name}});
    q->open();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void operatorWithoutPermissions();
    void eachPermissionEnablesItsGroup_data();
    void eachPermissionEnablesItsGroup();
    void menuCaptionsAndSeparators();
    void singleWindowRule();
    void closingReturnsToTheOpener();
    void clockText();
    void birthdayDays_data();
    void birthdayDays();
    void birthdayReminderOpensAndShowsDayAfterTomorrow();
    void reminderDayButtonsAndSort();
    void listGuardsOnClosedAndEmptyDataset();
    void declinedQuitKeepsConnection();
    void acceptedQuitDisconnectsBeforeBackupQuestion();
    void backupAtQuitFindsConnectionClosed();
    void titleFollowsTheSavedShopName();
    void everyFrameCommandOpensItsWindowOnce();
    void placeChild_data();
    void placeChild();
    void everyFrameWindowFitsSmallScreens_data();
    void everyFrameWindowFitsSmallScreens();
};

void TestMainWindow::operatorWithoutPermissions()
{
    Fixture f;
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('收银员','1')");
    loginAs("收银员");
    TFmain1 w;
    w.startSession();
    QCOMPARE(w.StatusPanel0->text(), QStringLiteral("操作员：收银员"));
    QCOMPARE(Session::STyhm, QStringLiteral("收银员"));
    QCOMPARE(Session::STkcsc, QStringLiteral("不归零"));
    QCOMPARE(Session::STkcjg, QStringLiteral("不显价格"));
    QCOMPARE(w.STkcjg->text(), QStringLiteral("不显价格"));
    for (const QString &c : kGated)
        QVERIFY2(!w.command(c)->isEnabled(), qPrintable(c));
    for (const QString &c : kAlways)
        QVERIFY2(w.command(c)->isEnabled(), qPrintable(c));
    for (int i : {1, 2, 3, 4, 5, 7})
        QVERIFY(!w.toolButton(QStringLiteral("SpeedButton%1").arg(i))->isEnabled());
    QVERIFY(w.toolButton("SpeedButton6")->isEnabled());
    QCOMPARE(w.toolButton("SpeedButton6")->text(), QStringLiteral("库存"));
    QCOMPARE(w.toolButton("SpeedButton6")->toolTip(), QStringLiteral("商品库存"));
}

void TestMainWindow::eachPermissionEnablesItsGroup_data()
{
    QTest::addColumn<QString>("permission");
    QTest::addColumn<QStringList>("group");
    QTest::newRow("系统设置") << "系统设置" << QStringList{"N101", "N102", "N104"};
    QTest::newRow("基本资料") << "基本资料" << QStringList{"N201", "N202", "N204", "N207"};
    QTest::newRow("会员管理") << "会员管理" << QStringList{"N203", "N206", "N306"};
    QTest::newRow("采购管理") << "采购管理" << QStringList{"N301", "N406"};
    QTest::newRow("销售管理") << "销售管理" << QStringList{"N302", "N401", "N402", "N403", "N404", "N409"};
    QTest::newRow("其他出入库") << "其他出入库" << QStringList{"N303", "N304"};
    QTest::newRow("财务管理") << "财务管理" << QStringList{"N701", "N702", "N704", "N705", "N707"};
    QTest::newRow("库存归零") << "库存归零" << QStringList{};
    QTest::newRow("显示库存价格") << "显示库存价格" << QStringList{};
}

void TestMainWindow::eachPermissionEnablesItsGroup()
{
    QFETCH(QString, permission);
    QFETCH(QStringList, group);
    Fixture f;
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('店员','1')");
    f.exec("INSERT INTO quanxian (yh,qx) VALUES ('店员',:q)", {{"q", permission}});
    loginAs("店员");
    TFmain1 w;
    w.startSession();
    for (const QString &c : kGated)
        QCOMPARE(w.command(c)->isEnabled(), group.contains(c));
    QCOMPARE(Session::STkcsc, permission == "库存归零" ? QStringLiteral("归零") : QStringLiteral("不归零"));
    QCOMPARE(Session::STkcjg, permission == "显示库存价格" ? QStringLiteral("显示价格") : QStringLiteral("不显价格"));
}

void TestMainWindow::menuCaptionsAndSeparators()
{
    Fixture f;
    TFmain1 w;
    QCOMPARE(w.command("N702")->text(), QStringLiteral("顾客欠款（销售应收）"));
    QCOMPARE(w.command("N407")->text(), QStringLiteral("商品当前库存"));
    QVERIFY(w.command("N103")->isSeparator());
    QVERIFY(w.command("N807")->isSeparator());
    QCOMPARE(w.command("N10")->text(), QStringLiteral("退出本软件"));
}

void TestMainWindow::singleWindowRule()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,csrq) VALUES ('1','甲','19901214')");
    loginAs("系统管理员");
    TFmain1 w;
    QPointer<TFtixing1> var;
    TFtixing1 *first = w.openChild(var);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    first->parentWidget()->showMinimized();
    TFtixing1 *second = w.openChild(var);
    QCOMPARE(second, first);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    QVERIFY(!first->parentWidget()->isMinimized());
    // Closing empties the variable, so the next request makes a new window.
    first->closeWindow();
    QTRY_VERIFY(!var);
    QVERIFY(!DM1->AQkh1->active());
}

void TestMainWindow::closingReturnsToTheOpener()
{
    Fixture f;
    loginAs("系统管理员");
    TFmain1 w;
    w.show();
    auto *list = new QWidget;
    auto *slip = new QWidget;
    w.addChild(list);
    w.addChild(slip);
    QTRY_COMPARE(w.mdiArea()->activeSubWindow(), slip->parentWidget());
    // A picker opened from the slip, then closed: the slip is active again, not the list.
    auto *picker = new QWidget;
    w.addChild(picker);
    QTRY_COMPARE(w.mdiArea()->activeSubWindow(), picker->parentWidget());
    picker->parentWidget()->close();
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 2);
    QTRY_COMPARE(w.mdiArea()->activeSubWindow(), slip->parentWidget());
}

void TestMainWindow::clockText()
{
    QCOMPARE(TFmain1::clockText(QDateTime(QDate(2026, 12, 8), QTime(9, 5, 7))),
             QStringLiteral("现在时刻：2026年12月08日 星期二 09时05分07秒"));
}

void TestMainWindow::birthdayDays_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("days");
    QTest::newRow("year end") << QDate(2026, 12, 28) << QStringList{"1228", "1229", "1230", "1231", "0101"};
    QTest::newRow("leap year") << QDate(2028, 2, 26) << QStringList{"0226", "0227", "0228", "0229", "0301"};
    QTest::newRow("common year") << QDate(2027, 2, 26) << QStringList{"0226", "0227", "0228", "0301", "0302"};
}

void TestMainWindow::birthdayDays()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, days);
    QCOMPARE(TFmain1::birthdayDays(today), days);
}

void TestMainWindow::birthdayReminderOpensAndShowsDayAfterTomorrow()
{
    Fixture f; // today is 2026-12-12
    f.exec("INSERT INTO kh (bm,mc,csrq) VALUES ('1','今天','19801212'),('2','后天','19901214'),"
           "('3','隔开','1990-12-14'),('4','空',NULL)");
    loginAs("系统管理员");
    TFmain1 w;
    w.show(); // the first showing starts the session
    QVERIFY(Ftixing1);
    QCOMPARE(Ftixing1->windowTitle(), QStringLiteral("5天内会员生日提醒"));
    QCOMPARE(Ftixing1->Label1->text(), QStringLiteral("后天生日的会员"));
    QCOMPARE(DM1->AQkh1->recordCount(), 1);
    QCOMPARE(DM1->AQkh1->fieldByName("mc").asString(), QStringLiteral("后天"));
    QCOMPARE(Ftixing1->panelText(1), QStringLiteral("1"));
    QCOMPARE(Ftixing1->panelText(2), QStringLiteral("默认显示后天生日的会员"));
    // The five days hold two birthdays, though the day shown has one.
    QCOMPARE(Ftixing1->panelText(TFtixing1::FiveDayPanel), QStringLiteral("5天内过生日的会员共2人"));
    Ftixing1->closeWindow();
}

void TestMainWindow::reminderDayButtonsAndSort()
{
    Fixture f;
    Clock::setFixed(QDateTime(QDate(2026, 12, 30), QTime(9, 0)));
    f.exec("INSERT INTO kh (bm,mc,csrq,zk) VALUES ('7','乙','19800103',0.9),('5','甲','20000103',0.85),"
           "('6','丙','19750103',1)");
    TFtixing1 w;
    w.show();
    QCOMPARE(w.panelText(1), QStringLiteral("0")); // 1 January: nobody
    w.button("SB33")->click();                      // fifth day: 3 January
    QCOMPARE(w.Label1->text(), QStringLiteral("第五天生日的会员"));
    QCOMPARE(w.panelText(1), QStringLiteral("3"));
    QCOMPARE(w.button("SB77")->text(), QStringLiteral("今天生日"));

    // Title clicks: ascending, descending, ascending; the clicked title bold; no re-query.
    QHeaderView *h = w.grid()->horizontalHeader();
    auto firstCard = [&] { return DM1->AQkh1->textAt(0, "bm"); };
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(DM1->AQkh1->sort(), QStringLiteral("bm ASC"));
    QCOMPARE(firstCard(), QStringLiteral("5"));
    QVERIFY(w.model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    w.sortByColumn(0);
    QCOMPARE(DM1->AQkh1->sort(), QStringLiteral("bm DESC"));
    QCOMPARE(firstCard(), QStringLiteral("7"));
    w.sortByColumn(0);
    QCOMPARE(DM1->AQkh1->sort(), QStringLiteral("bm ASC"));
    w.sortByColumn(4); // another column: ascending, the first title no longer bold
    QCOMPARE(DM1->AQkh1->sort(), QStringLiteral("zk ASC"));
    QCOMPARE(firstCard(), QStringLiteral("5"));
    QVERIFY(!w.model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(w.model()->headerData(4, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(w.panelText(1), QStringLiteral("3"));

    // A re-query keeps the last order and its bold title, from the first row; the next click
    // on that title turns the order round.
    w.sortByColumn(4);
    DM1->AQkh1->last();
    w.button("SB33")->click();
    QCOMPARE(DM1->AQkh1->sort(), QStringLiteral("zk DESC"));
    QCOMPARE(firstCard(), QStringLiteral("6"));
    QCOMPARE(DM1->AQkh1->recNo(), 0);
    QCOMPARE(w.grid()->currentIndex().row(), 0);
    QVERIFY(w.model()->headerData(4, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    w.sortByColumn(4);
    QCOMPARE(DM1->AQkh1->sort(), QStringLiteral("zk ASC"));
    QCOMPARE(firstCard(), QStringLiteral("5"));
}

void TestMainWindow::listGuardsOnClosedAndEmptyDataset()
{
    Fixture f;
    TFtixing1 w;
    w.show();
    // Another window closed the shared dataset.
    DM1->AQkh1->close();
    w.button("SB88")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据表未打开，请先查询！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));
    w.sortByColumn(0); // nothing happens on a closed dataset
    QCOMPARE(DM1->AQkh1->sort(), QString());
    w.button("SB77")->click();
    w.button("SB88")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("没有数据可打印，请先查询！"));
}

void TestMainWindow::declinedQuitKeepsConnection()
{
    Fixture f;
    loginAs("系统管理员");
    auto *w = new TFmain1;
    f.msgs.answer(Msg::Answer::Cancel);
    QVERIFY(!w->close());
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要退出本系统吗？"));
    QVERIFY(DM1->ADOC1->connected());
    QCOMPARE(f.msgs.shown().size(), 1);
    delete w;
}

void TestMainWindow::acceptedQuitDisconnectsBeforeBackupQuestion()
{
    Fixture f;
    auto *w = new TFmain1;
    bool connectedAtBackupQuestion = true;
    f.msgs.answer(Msg::Answer::Ok);
    f.msgs.answer(Msg::Answer::No);
    // The recorder answers at once; check the state right after the close.
    QVERIFY(w->close());
    connectedAtBackupQuestion = DM1->ADOC1->connected();
    QVERIFY(!connectedAtBackupQuestion);
    QCOMPARE(f.msgs.texts(), QStringList({"确定要退出本系统吗？", "退出时需要备份数据吗？"}));
    delete w;
}

void TestMainWindow::backupAtQuitFindsConnectionClosed()
{
    Fixture f;
    // With automatic backups off the operator chooses the file in the backup window.
    f.exec("update danwei set zdbf='否'");
    auto *w = new TFmain1;
    f.msgs.answer(Msg::Answer::Ok);
    f.msgs.answer(Msg::Answer::Yes);
    bool sawBackup = false, connected = true;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<TFbeifen1 *>(top); d && d->isVisible()) {
                sawBackup = true;
                connected = DM1->ADOC1->connected();
                d->reject();
            }
        }
    });
    QVERIFY(w->close());
    QVERIFY(sawBackup);
    QVERIFY(!connected);
    delete w;
}

void TestMainWindow::titleFollowsTheSavedShopName()
{
    Fixture f;
    loginAs(QStringLiteral("系统管理员"));
    TFmain1 w;
    QVERIFY(!w.windowTitle().contains(QStringLiteral("星河便利")));
    bool saved = false;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<TFdanwei1 *>(QApplication::activeModalWidget())) {
            d->Edit1->setText(QStringLiteral("星河便利"));
            d->BitBtn1->click();
            saved = true;
        }
    });
    w.runCommand(QStringLiteral("N101"));
    QVERIFY(saved);
    QVERIFY(w.windowTitle().endsWith(QStringLiteral("［使用单位：星河便利］")));
}

void TestMainWindow::everyFrameCommandOpensItsWindowOnce()
{
    Fixture f;
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
    loginAs("系统管理员");
    TFmain1 w;
    w.show();
    const QStringList frames = {"N201", "N202", "N203", "N204", "N206", "N301", "N302", "N303",
                                "N304", "N306", "N401", "N402", "N403", "N404", "N406", "N407", "N409", "N707", "N802", "N112"};
    for (const QString &c : frames) {
        w.command(c)->trigger();
        w.command(c)->trigger(); // a second request brings the same window forward
    }
    QCOMPARE(w.mdiArea()->subWindowList().size(), frames.size());
    QVERIFY(f.msgs.shown().isEmpty());
    w.mdiArea()->closeAllSubWindows();
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    QCOMPARE(f.count("xsglc", "bj='dz'"), 0);
}

void TestMainWindow::placeChild_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fits: centred") << QSize(908, 590) << QSize(400, 300) << QSize(1366, 650)
                                   << QRect(229, 30, 908, 590);
    QTest::newRow("too tall: shrinks") << QSize(908, 630) << QSize(600, 400) << QSize(1280, 560)
                                       << QRect(186, 0, 908, 560);
    QTest::newRow("too wide: shrinks") << QSize(1068, 590) << QSize(600, 400) << QSize(1000, 600)
                                       << QRect(0, 5, 1000, 590);
    QTest::newRow("layout minimum wins") << QSize(700, 700) << QSize(700, 650) << QSize(1280, 560)
                                         << QRect(290, 0, 700, 650);
    QTest::newRow("frame not shown yet") << QSize(718, 498) << QSize(718, 498) << QSize() << QRect(0, 0, 718, 498);
}

void TestMainWindow::placeChild()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QSize, area);
    QFETCH(QRect, expected);
    QCOMPARE(TFmain1::placeChild(wanted, minimum, area), expected);
}

void TestMainWindow::everyFrameWindowFitsSmallScreens_data()
{
    // The frame's client area: a 1366 x 768 screen at 100 %, and 1920 x 1080 at 150 %
    // (1280 x 720 logical), less the title bar and a task bar.
    QTest::addColumn<QSize>("frame");
    QTest::newRow("1366x768 at 100%") << QSize(1366, 768 - 70);
    QTest::newRow("1920x1080 at 150%") << QSize(1280, 720 - 70);
}

void TestMainWindow::everyFrameWindowFitsSmallScreens()
{
    QFETCH(QSize, frame);
    Fixture f;
    loginAs("系统管理员");
    TFmain1 w;
    w.resize(frame);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect area = w.mdiArea()->viewport()->rect();
    const QStringList frames = {"N201", "N202", "N203", "N204", "N206", "N301", "N302", "N303", "N304", "N306",
                                "N401", "N402", "N403", "N404", "N406", "N407", "N707", "N802", "N806"};
    for (const QString &c : frames) {
        w.command(c)->trigger();
        QMdiSubWindow *sub = w.mdiArea()->subWindowList().last();
        QVERIFY2(area.contains(sub->geometry()), qPrintable(c));
        QVERIFY2(!sub->windowIcon().isNull(), qPrintable(c));
    }
    // The slip's totals stay above the frame's lower edge.
    QVERIFY(Ftjxsd1);
    QApplication::processEvents();
    const QPoint totalsBottom = Ftjxsd1->E2->mapTo(w.mdiArea()->viewport(), QPoint(0, Ftjxsd1->E2->height()));
    QVERIFY2(totalsBottom.y() <= area.height(), qPrintable(QString::number(totalsBottom.y())));
    w.mdiArea()->closeAllSubWindows();
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
}

KTEST_REGISTER(TestMainWindow)
#include "tst_mainwindow.moc"
