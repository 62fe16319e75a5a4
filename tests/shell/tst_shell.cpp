// Application shell: start-up, login, the error handler.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "devices/printerror.h"
#include "fixture.h"
#include "shell/application.h"
#include "shell/command.h"
#include "shell/griddelegate.h"
#include "shell/session.h"
#include "system/login.h"
#include "testmain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QStandardItemModel>
#include <QTableView>

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void startWithoutDatabaseEnds();
    void chineseButtons();
    void fileChooserInChinese();
    void engineWordsComeAfterChinese_data();
    void engineWordsComeAfterChinese();
    void loginFillsOperatorsInTableOrder();
    void loginMessages_data();
    void loginMessages();
    void loginWithEmptyOperatorTable();
    void loginSucceedsAndLeavesOneRow();
    void escEndsEvenWithListDropped();
    void altF4AndCloseAreSwallowed();
    void databaseErrorIsShownAndProgramGoesOn();
    void busyDatabaseSaysSoFirst();
    void commandStopsAtItsOwnError_data();
    void commandStopsAtItsOwnError();
    void mainWindowTitleAndSession();
    void gridCellsKeepColoursAndFit();
    void gridRepaintsOnlyTheRowsAdded();
};

void TestShell::startWithoutDatabaseEnds()
{
    QTemporaryDir dir;
    Msg::Recorder rec;
    const int rc = Startup::run(dir.path(), {0});
    QVERIFY(rc != 0);
    QCOMPARE(rec.shown().size(), 1);
    QCOMPARE(rec.last().title, QStringLiteral("错误"));
    QCOMPARE(rec.last().text, QStringLiteral("数据库文件丢失，软件无法运行，请重新复制本软件！"));
    QCOMPARE(int(rec.last().icon), int(Msg::Icon::Error));
    QVERIFY(!DM1);
    QVERIFY(!Fmain1);
    QVERIFY(!QFile::exists(dir.filePath("XKRData1.mdb")));
}

void TestShell::chineseButtons()
{
    KApplication::loadChinese();
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
}

void TestShell::fileChooserInChinese()
{
    // The toolkit's own file chooser, never a desktop's in the desktop's language: its column
    // titles, a folder's type and the dates.
    KApplication::loadChinese();
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("导出数据")));
    QFileDialog d(nullptr, QStringLiteral("选择文件"), dir.path());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto *view = d.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QAbstractItemModel *m = view->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"名称", "大小", "类型", "修改日期"}));
    QTRY_COMPARE(m->rowCount(view->rootIndex()), 1);
    const QModelIndex folder = m->index(0, 0, view->rootIndex());
    QCOMPARE(folder.data().toString(), QStringLiteral("导出数据"));
    QTRY_COMPARE(folder.siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"));
    const QString date = folder.siblingAtColumn(3).data().toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$")).match(date).hasMatch(),
             qPrintable(date));
    d.close();
}

void TestShell::engineWordsComeAfterChinese_data()
{
    QTest::addColumn<int>("reason"); // -1: not a database error
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("failed") << int(DbError::Reason::Failed) << "no such table: nosuch"
                            << "数据库操作失败，本次操作没有保存！";
    QTest::newRow("busy") << int(DbError::Reason::Busy) << "database is locked"
                          << "数据库正忙，请稍后再试！";
    QTest::newRow("disk full") << int(DbError::Reason::DiskFull) << "database or disk is full"
                               << "磁盘空间不足，本次操作没有保存！请腾出磁盘空间后再试一次。";
    QTest::newRow("read-only") << int(DbError::Reason::ReadOnly) << "attempt to write a readonly database"
                               << "数据库文件不能写入，本次操作没有保存！";
    QTest::newRow("damaged") << int(DbError::Reason::Damaged) << "database disk image is malformed"
                             << "数据库文件已损坏，本次操作没有保存！请用最近的备份恢复数据库。";
    QTest::newRow("connection lost") << int(DbError::Reason::ConnectionLost)
                                     << "与数据库服务器的连接中断，正在重新连接…"
                                     << "数据库操作失败，本次操作没有保存！";
    QTest::newRow("no detail") << int(DbError::Reason::Failed) << ""
                               << "数据库操作失败，本次操作没有保存！";
    QTest::newRow("program") << -1 << "vector::_M_range_check"
                             << "程序出错，本次操作没有完成！";
}

// Whatever the engine, driver or system says comes after a Chinese sentence that says what
// happened and what to do, set apart by a blank line.
void TestShell::engineWordsComeAfterChinese()
{
    QFETCH(int, reason);
    QFETCH(QString, detail);
    QFETCH(QString, sentence);
    const QString text = reason < 0 ? KApplication::errorText(std::runtime_error(detail.toStdString()))
                                    : KApplication::errorText(DbError(detail, DbError::Reason(reason)));
    QCOMPARE(text, detail.isEmpty() ? sentence : sentence + QStringLiteral("\n\n") + detail);
}

void TestShell::loginFillsOperatorsInTableOrder()
{
    Fixture f;
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('张三','abc'),('Kid''s','1')");
    TFdl1 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("登录系统"));
    QCOMPARE(w.ComboBox1->count(), 3);
    QCOMPARE(w.ComboBox1->itemText(0), QStringLiteral("系统管理员"));
    QCOMPARE(w.ComboBox1->itemText(2), QStringLiteral("Kid's"));
    QCOMPARE(w.ComboBox1->currentIndex(), -1);
    QVERIFY(w.Edit1->text().isEmpty());
    QCOMPARE(w.Edit1->echoMode(), QLineEdit::Password);
    QCOMPARE(w.Label1->text(), QStringLiteral("系统管理员的默认密码888"));
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(w.size(), QSize(392, 203));
}

void TestShell::loginMessages_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no operator") << ""
                                 << "888"
                                 << "请选择用户名称！";
    QTest::newRow("wrong case") << "张三"
                                << "ABC"
                                << "用户密码不正确！";
    QTest::newRow("trailing blank") << "张三"
                                    << "abc "
                                    << "用户密码不正确！";
    QTest::newRow("quote in name") << "Kid's"
                                   << "2"
                                   << "用户密码不正确！";
}

void TestShell::loginMessages()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    Fixture f;
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('张三','abc'),('Kid''s','1')");
    TFdl1 w;
    w.show();
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(user));
    QTest::keyClicks(w.Edit1, password);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(f.msgs.lastText(), message);
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QVERIFY(w.isVisible());
    QCOMPARE(w.Edit1->text(), password); // the typed password stays
}

void TestShell::loginWithEmptyOperatorTable()
{
    Fixture f;
    f.exec("DELETE FROM yhsz");
    TFdl1 w;
    w.show();
    QCOMPARE(w.ComboBox1->count(), 0);
    w.SpeedButton1->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("请选择用户名称！"));
    QVERIFY(w.isVisible());
    w.SpeedButton2->click();
    QVERIFY(w.endRequested());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

void TestShell::loginSucceedsAndLeavesOneRow()
{
    Fixture f;
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('张三','abc')");
    TFdl1 w;
    w.show();
    // Enter in the list moves to the password; Enter there logs in.
    w.ComboBox1->setFocus();
    w.ComboBox1->setCurrentIndex(1);
    QTest::keyClick(w.ComboBox1, Qt::Key_Return);
    QCOMPARE(w.focusWidget(), w.Edit1);
    QTest::keyClicks(w.Edit1, "abc");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(f.msgs.shown().isEmpty());
    QVERIFY(DM1->AQyhsz1->active());
    QCOMPARE(DM1->AQyhsz1->recordCount(), 1);
    QCOMPARE(DM1->AQyhsz1->fieldByName("yhmc").asString(), QStringLiteral("张三"));
}

void TestShell::escEndsEvenWithListDropped()
{
    Fixture f;
    TFdl1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ComboBox1->showPopup();
    QTest::keyClick(static_cast<QWidget *>(w.ComboBox1->view()), Qt::Key_Escape);
    QVERIFY(w.endRequested());
    QVERIFY(!w.isVisible());
}

void TestShell::altF4AndCloseAreSwallowed()
{
    Fixture f;
    TFdl1 w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(!w.endRequested());
}

void TestShell::databaseErrorIsShownAndProgramGoesOn()
{
    Fixture f;
    QPushButton b;
    int after = 0;
    connect(&b, &QPushButton::clicked, this, [&] {
        f.db().exec("INSERT INTO nosuch VALUES (1)");
        ++after;
    });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(after, 0);
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("Kestrelo软件通用行业版"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Stop));
    // What happened and what it means first, the engine's words after.
    QVERIFY2(f.msgs.lastText().startsWith("数据库操作失败，本次操作没有保存！\n\n"), qPrintable(f.msgs.lastText()));
    QVERIFY(f.msgs.lastText().contains("nosuch"));
    // the program goes on: the next click is handled as usual
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(f.msgs.shown().size(), 2);
}

// Another program (or till) holds the database for writing: the command gives up after the
// wait and says so in Chinese before the engine's text; nothing of it is saved.
void TestShell::busyDatabaseSaysSoFirst()
{
    Fixture f;
    Connection other(QStringLiteral("busy-holder"));
    if (Fixture::onServer()) {
        other.setServer(f.db().server());
        f.exec("SET lock_timeout = '200ms'");
    } else {
        other.setDatabaseFile(f.dbPath());
        f.exec("PRAGMA busy_timeout=200");
    }
    other.connect();
    other.begin();
    QPushButton b;
    connect(&b, &QPushButton::clicked, this, [&] {
        Transaction t(f.db());
        f.exec("INSERT INTO lb (lb) VALUES ('饮料')");
        t.commit();
    });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    other.rollback();
    other.disconnect();
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("Kestrelo软件通用行业版"));
    QVERIFY2(f.msgs.lastText().startsWith("数据库正忙，请稍后再试！\n\n"), qPrintable(f.msgs.lastText()));
    QCOMPARE(f.count("lb", "lb='饮料'"), 0);
}

void TestShell::commandStopsAtItsOwnError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("database") << 0 << int(Msg::Icon::Stop) << Session::AppTitle
                              << QStringLiteral("数据库操作失败，本次操作没有保存！\n\n");
    QTest::newRow("printer") << 1 << int(Msg::Icon::Warning) << QStringLiteral("警告")
                             << QStringLiteral("小票打印机 /dev/usb/lp0 没有响应，请检查纸张和电源！");
    QTest::newRow("program") << 2 << int(Msg::Icon::Stop) << Session::AppTitle
                             << QStringLiteral("程序出错，本次操作没有完成！\n\nbad index");
}

// A button's command catches what it throws: click() emits without event delivery, so no
// catch of the application's stands between the error and this test.
void TestShell::commandStopsAtItsOwnError()
{
    QFETCH(int, kind);
    Fixture f;
    QPushButton b;
    int after = 0;
    Command::onClick(&b, &b, [&] {
        Transaction t(f.db());
        f.exec("INSERT INTO lb (lb) VALUES ('饮料')");
        if (kind == 0)
            f.exec("INSERT INTO nosuch VALUES (1)");
        else if (kind == 1)
            throw PrintError(QStringLiteral("小票打印机 /dev/usb/lp0 没有响应，请检查纸张和电源！"));
        else
            throw std::runtime_error("bad index");
        t.commit();
        ++after;
    });
    b.click();
    QCOMPARE(after, 0);
    QCOMPARE(f.count("lb", "lb='饮料'"), 0); // rolled back
    QCOMPARE(f.msgs.shown().size(), 1);
    QTEST(int(f.msgs.last().icon), "icon");
    QTEST(f.msgs.last().title, "title");
    QFETCH(QString, text);
    QVERIFY2(f.msgs.lastText().startsWith(text), qPrintable(f.msgs.lastText()));
}

void TestShell::mainWindowTitleAndSession()
{
    Fixture f;
    f.exec("UPDATE danwei SET mczc='好邻居便利店'");
    DM1->ATdanwei1->close();
    TFmain1 w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrelo软件通用行业版V2012 ［使用单位：好邻居便利店］"));
}

void TestShell::gridCellsKeepColoursAndFit()
{
    // The grids' own cell painter: a red row stays red, a tinted cell keeps its background,
    // the selected row is highlighted, and a text wider than its cell ends in "…" inside it.
    QStandardItemModel model(3, 2);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("退货")));
    model.item(0, 0)->setForeground(QColor(Qt::red));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("-1")));
    model.item(0, 1)->setBackground(QColor(0, 255, 0));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("选中")));
    model.setItem(2, 0, new QStandardItem(QStringLiteral("一二三四五六七八九十一二三四五六七八九十")));
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new GridDelegate(&view));
    view.setColumnWidth(0, 80);
    view.resize(300, 200);
    view.selectRow(1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    auto has = [&shot](const QRect &r, auto test) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (test(shot.pixelColor(x, y)))
                    return true;
        return false;
    };
    const auto cell = [&view](int row, int column) { return view.visualRect(view.model()->index(row, column)); };
    QVERIFY(has(cell(0, 0), [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }));
    QVERIFY(has(cell(0, 1), [](const QColor &c) { return c == QColor(0, 255, 0); }));
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    QVERIFY(has(cell(1, 1), [&highlight](const QColor &c) { return c == highlight; }));
    // Nothing of the long text spills into the next cell.
    QVERIFY(!has(cell(2, 1).adjusted(2, 2, -2, -2), [](const QColor &c) { return c.lightness() < 128; }));
}

void TestShell::gridRepaintsOnlyTheRowsAdded()
{
    // A line added to the till's grid repaints that line; anything else repaints as before.
    QStandardItemModel model(3, 2);
    AppendingGrid view;
    view.setModel(&model);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    struct Painted : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } painted;
    view.viewport()->installEventFilter(&painted);
    QCoreApplication::processEvents();
    painted.region = {};
    model.appendRow({new QStandardItem(QStringLiteral("新")), new QStandardItem(QStringLiteral("1"))});
    QTRY_VERIFY(!painted.region.isEmpty());
    QCoreApplication::processEvents();
    const QRect row = view.visualRect(model.index(3, 0));
    QCOMPARE(painted.region.boundingRect().top(), row.top());
    QCOMPARE(painted.region.boundingRect().height(), view.rowHeight(3)); // the row and its grid line
    QCOMPARE(view.model()->rowCount(), 4);

    // A row taken out changes the rows below it: the whole grid repaints.
    painted.region = {};
    model.removeRow(0);
    QTRY_VERIFY(!painted.region.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(painted.region.boundingRect(), view.viewport()->rect());
}

KTEST_REGISTER(TestShell)
#include "tst_shell.moc"
