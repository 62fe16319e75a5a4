// Screen lock, about box and help commands.
#include "fixture.h"
#include "system/about.h"
#include "system/lock.h"
#include "system/helpcommands.h"
#include "shell/session.h"
#include "finance/incomeexpense.h"
#include "sales/dailyclosing.h"
#include "testmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// Receives the URLs the help commands hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Holds the URLs in the order they were handed over.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls the handler by the method name given to setUrlHandler, so this must
    // be a slot that takes a const QUrl reference.
    void open(const QUrl &url) { urls << url; }
};

class TestLock : public QObject
{
    Q_OBJECT
private slots:
    void lockLooksLocked();
    void wrongPasswordEveryTimeThenUnlock();
    void noWayOutButUnlockOrEnd();
    void endRequested();
    void deletedOperatorStaysLocked();
    void hidesTheShopUntilUnlocked();
    void aboutBox();
    void helpFiles();
    void shippedHelpFilesOpen();
    void calculatorChoice();
};

namespace {

// Adds user 张三 with password abc and makes it the session user, which is the account the lock
// window shows and checks.
void addClerk(Fixture &f)
{
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('张三','abc')");
    Session::STyhm = QStringLiteral("张三");
}

} // namespace

void TestLock::lockLooksLocked()
{
    Fixture f;
    addClerk(f);
    TFlikai1 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("本系统已被锁定，请输入用户密码，解除锁定"));
    // The lock must give no way to close or minimise it from the title bar.
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    // The session user is filled in and read-only, so the password field is the only field that
    // can be typed into.
    QCOMPARE(w.Edit1->text(), QStringLiteral("张三"));
    QVERIFY(w.Edit1->isReadOnly());
    QVERIFY(w.Edit2->text().isEmpty());
    QCOMPARE(w.Edit2->echoMode(), QLineEdit::Password);
    QCOMPARE(w.focusWidget(), w.Edit2);
    QCOMPARE(w.BitBtn1->text(), QStringLiteral("解锁"));
    QCOMPARE(w.BitBtn2->text(), QStringLiteral("取消"));
}

void TestLock::wrongPasswordEveryTimeThenUnlock()
{
    Fixture f;
    addClerk(f);
    TFlikai1 w;
    w.show();
    // Case and blanks count.
    for (const char *wrong : {"ABC", "abc ", "", "888"}) {
        w.Edit2->setText(wrong);
        QTest::keyClick(w.Edit2, Qt::Key_Return);
    }
    w.Edit2->setText("x");
    w.BitBtn1->click();
    QCOMPARE(f.msgs.texts(), QStringList(5, QStringLiteral("密码错误，不可解锁！")));
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Information));
    QVERIFY(w.isVisible());

    w.Edit2->setText("abc");
    QTest::keyClick(w.Edit2, Qt::Key_Return);
    // The right password accepts the dialog without another message, so the count is still five.
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.endRequested());
    QCOMPARE(f.msgs.shown().size(), 5);
}

void TestLock::noWayOutButUnlockOrEnd()
{
    Fixture f;
    addClerk(f);
    TFlikai1 w;
    w.show();
    // Escape on the field, Escape on the dialog, Alt+F4 and close() must all be refused; close()
    // returns false because the close is not allowed.
    QTest::keyClick(w.Edit2, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(w.Edit2, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(!w.endRequested());
    QVERIFY(f.msgs.shown().isEmpty());
}

void TestLock::endRequested()
{
    Fixture f;
    addClerk(f);
    TFlikai1 w;
    // Counts endProgram emissions; cancelling must emit it exactly once.
    QSignalSpy spy(&w, &TFlikai1::endProgram);
    w.show();
    w.BitBtn2->click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(w.endRequested());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(f.msgs.shown().isEmpty()); // no quit questions here
}

void TestLock::deletedOperatorStaysLocked()
{
    Fixture f;
    addClerk(f);
    TFlikai1 w;
    w.show();
    // The user row is removed after the window is shown, so the password is checked against the
    // table at click time. With no row left, even the right password does not unlock the window,
    // and no message is shown.
    f.exec("DELETE FROM yhsz WHERE yhmc='张三'");
    w.Edit2->setText("abc");
    w.BitBtn1->click();
    QVERIFY(w.isVisible());
    QVERIFY(f.msgs.shown().isEmpty());
}

void TestLock::hidesTheShopUntilUnlocked()
{
    Fixture f;
    addClerk(f);
    // The frame with the day's takings and the costs open, and a window of its own beside it.
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("系统"));
    // Builds a frame with two overlapping sub-windows in an MDI area, plus a separate top-level
    // widget that the lock must hide too.
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.setGeometry(0, 0, 1200, 700);
    QMdiSubWindow *takings = area->addSubWindow(new TFrijie1);
    QMdiSubWindow *costs = area->addSubWindow(new TFszfx1);
    takings->setGeometry(10, 10, 600, 400);
    costs->setGeometry(300, 150, 600, 400);
    QWidget beside;
    beside.setGeometry(100, 120, 300, 200);
    beside.show();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Making the first-added sub-window active, and not the last one added, proves later that the
    // active window is restored and not just set back to a default.
    area->setActiveSubWindow(takings); // not the last one opened
    QCOMPARE(area->currentSubWindow(), takings);

    // Whatever point of the frame is looked at, nothing of the shop shows.
    auto shopShows = [&] {
        QStringList seen;
        for (QMdiSubWindow *sub : {takings, costs}) {
            const QRect r = sub->geometry();
            for (const QPoint &p : {r.center(), r.topLeft() + QPoint(20, 40), r.bottomRight() - QPoint(20, 20)}) {
                // Sub-window geometry is relative to the area's viewport, so the point is mapped
                // into main-window coordinates before childAt.
                QWidget *at = main.childAt(area->viewport()->mapTo(&main, p));
                if (at && (sub->isAncestorOf(at) || at == sub))
                    seen << sub->widget()->objectName();
            }
        }
        if (QWidget *at = main.childAt(main.menuBar()->geometry().center()); at == main.menuBar())
            seen << QStringLiteral("menu");
        if (beside.isVisible())
            seen << QStringLiteral("beside");
        // Several points hit the same sub-window. Removing duplicates keeps the first sighting,
        // which gives the order takings, costs, menu, beside.
        seen.removeDuplicates();
        return seen;
    };
    QCOMPARE(shopShows(), QStringList({"Frijie1", "Fszfx1", "menu", "beside"}));

    // The lock is given the frame as its parent, which is how it knows which windows to hide.
    TFlikai1 lock(&main);
    lock.show();
    QVERIFY(QTest::qWaitForWindowActive(&lock));
    QCOMPARE(shopShows(), QStringList());
    // Resizing while locked must not uncover anything.
    main.resize(1280, 720); // the cover follows the frame
    QCOMPARE(shopShows(), QStringList());
    main.resize(1200, 700);
    lock.Edit2->setText("wrong");
    lock.BitBtn1->click();
    // A wrong password leaves everything hidden.
    QCOMPARE(shopShows(), QStringList());

    // Back as they were: the same windows, places and active one.
    lock.Edit2->setText("abc");
    lock.BitBtn1->click();
    QVERIFY(!lock.isVisible());
    QCOMPARE(shopShows(), QStringList({"Frijie1", "Fszfx1", "menu", "beside"}));
    // Unlocking must restore the exact geometries, the number of sub-windows and which sub-window
    // is active.
    QCOMPARE(takings->geometry(), QRect(10, 10, 600, 400));
    QCOMPARE(costs->geometry(), QRect(300, 150, 600, 400));
    QCOMPARE(beside.geometry(), QRect(100, 120, 300, 200));
    QCOMPARE(area->subWindowList().size(), 2);
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(area->activeSubWindow(), takings);
}

void TestLock::aboutBox()
{
    TFgy1 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("关于本软件"));
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(w.Label1->text(), QStringLiteral("Kestrelo软件__通用行业版"));
    QCOMPARE(w.Label2->text(), QStringLiteral("版本信息：Build 2012.09.11"));
    // A missing image would leave a null pixmap.
    QVERIFY(!w.Image1->pixmap().isNull());
    QCOMPARE(w.BitBtn1->text(), QStringLiteral("确定"));
    // Both the OK button and Escape only hide the about box.
    w.BitBtn1->click();
    QVERIFY(!w.isVisible());
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestLock::helpFiles()
{
    QTemporaryDir dir;
    Msg::Recorder msgs;
    UrlCatcher catcher;
    // Sends file: URLs to the catcher instead of the desktop. The scope guard removes the handler
    // even when a failed QVERIFY returns early.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    // Missing: nothing happens, nothing is said.
    QVERIFY(!HelpCommands::openManual(dir.path()));
    QVERIFY(!HelpCommands::openFaq(dir.path()));
    QVERIFY(catcher.urls.isEmpty());

    // Opening for writing creates empty files; existence is enough, and empty content is accepted.
    for (const QString &name : {HelpCommands::ManualFile, HelpCommands::FaqFile}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(HelpCommands::openManual(dir.path()));
    QVERIFY(HelpCommands::openFaq(dir.path()));
    QCOMPARE(catcher.urls.size(), 2);
    // The URLs must point at these fixed file names inside the given folder.
    QCOMPARE(catcher.urls.at(0).toLocalFile(), dir.filePath("Kestrelo操作说明书.html"));
    QCOMPARE(catcher.urls.at(1).toLocalFile(), dir.filePath("Kestrelo功能问答.txt"));
    QVERIFY(msgs.shown().isEmpty());
}

void TestLock::shippedHelpFilesOpen()
{
    // The build puts both documents, and the manual's pictures, into the program folder.
    const QString folder = QStringLiteral(KESTRELO_PROGRAM_DIR);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    QVERIFY(HelpCommands::openManual(folder));
    QVERIFY(HelpCommands::openFaq(folder));
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls.at(0).toLocalFile(), QDir(folder).filePath("Kestrelo操作说明书.html"));
    QCOMPARE(catcher.urls.at(1).toLocalFile(), QDir(folder).filePath("Kestrelo功能问答.txt"));

    QFile faq(catcher.urls.at(1).toLocalFile());
    QVERIFY(faq.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(faq.readAll()).contains(QStringLiteral("常见问题")));
    QFile manual(catcher.urls.at(0).toLocalFile());
    QVERIFY(manual.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(manual.readAll());
    // Every menu command is explained, and every picture it shows is there.
    for (const char *caption : {"店铺信息",
                                "操作员与权限",
                                "清空数据库",
                                "备份数据库",
                                "恢复数据库",
                                "压缩数据库",
                                "暂时离开系统",
                                "更改我的密码",
                                "商品资料",
                                "厂商资料",
                                "会员资料",
                                "员工资料",
                                "赠品资料",
                                "其他入库",
                                "其他出库",
                                "积分兑换赠品",
                                "销售单据",
                                "销售明细",
                                "销售统计",
                                "员工提成",
                                "采购统计",
                                "商品当前库存",
                                "本店欠款（采购应付）",
                                "顾客欠款（销售应收）",
                                "本店还款（采购付款）",
                                "顾客还款（销售收款）",
                                "其他费用（收入支出）",
                                "计算器",
                                "金额大小写转换",
                                "操作说明",
                                "常见问题",
                                "显示业务导航图",
                                "关于本软件",
                                "退出本软件"})
        QVERIFY2(html.contains(QString::fromUtf8(caption)), caption);
    // Matches any src attribute, not only those of img tags. Being static, it is compiled once.
    static const QRegularExpression img(QStringLiteral("src=\"([^\"]+)\""));
    int pictures = 0;
    // pictures is incremented after each loop body, so it ends equal to the number of matches. A
    // missing file has size 0 in QFileInfo and fails the check.
    for (auto it = img.globalMatch(html); it.hasNext(); ++pictures) {
        const QString pic = it.next().captured(1);
        QVERIFY2(QFileInfo(QDir(folder).filePath(pic)).size() > 0, qPrintable(pic));
    }
    QVERIFY(pictures >= 10);
}

void TestLock::calculatorChoice()
{
    QTemporaryDir dir;
    const QByteArray oldPath = qgetenv("PATH");
    // The original PATH is put back when the test ends, on any exit path.
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    // Each fake is a shell script that only exits, made executable for its owner so that a PATH
    // search accepts it.
    auto fake = [&](const QString &name) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // PATH now holds only the temporary folder, so no real calculator can be found.
    qputenv("PATH", dir.path().toLocal8Bit());
    QVERIFY(HelpCommands::findCalculator().isEmpty());
    // With no calculator found, startCalculator returns false without showing anything.
    QVERIFY(!HelpCommands::startCalculator()); // none installed: silently nothing
    fake("xcalc");
    fake("galculator");
    // Which program wins depends on its name and not on when it was created: the second fake beats
    // the first, and the third, added last, beats both.
    QCOMPARE(HelpCommands::findCalculator(), dir.filePath("galculator"));
    fake("gnome-calculator");
    QCOMPARE(HelpCommands::findCalculator(), dir.filePath("gnome-calculator"));
}

KTEST_REGISTER(TestLock)
#include "tst_lock.moc"
