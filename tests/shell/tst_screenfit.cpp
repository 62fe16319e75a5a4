// Every window and dialog of the program on a small screen (1280 x 720, 1366 x 768): each one
// opens within the screen and every button it shows can be reached.
//
// The offscreen platform takes its screens from a file given when the program starts
// (QT_QPA_PLATFORM=offscreen:configfile=...), so the table runs this program again on a screen
// of each size and the check runs there; the check first makes sure the screen is that size.
#include "app/birthdayreminder.h"
#include "app/mainwindow.h"
#include "masterdata/scaleexportdialog.h"
#include "finance/customerreceipts.h"
#include "finance/debtpickers.h"
#include "finance/financelist.h"
#include "finance/incomeexpense.h"
#include "finance/incomeexpenseitems.h"
#include "finance/payables.h"
#include "finance/receivables.h"
#include "finance/supplierpayments.h"
#include "fixture.h"
#include "masterdata/categories.h"
#include "masterdata/employees.h"
#include "masterdata/goods.h"
#include "masterdata/goodseditor.h"
#include "masterdata/goodspicker.h"
#include "masterdata/goodspicture.h"
#include "masterdata/goodsquery.h"
#include "masterdata/labeldialog.h"
#include "masterdata/memberlevels.h"
#include "masterdata/members.h"
#include "masterdata/spreadsheetimport.h"
#include "masterdata/suppliers.h"
#include "masterdata/units.h"
#include "points/gifts.h"
#include "points/redemptions.h"
#include "reports/printpreview.h"
#include "reports/report.h"
#include "sales/checkout.h"
#include "sales/heldslips.h"
#include "sales/linechange.h"
#include "sales/salesdetails.h"
#include "sales/salesstatistics.h"
#include "sales/sliplist.h"
#include "sales/till.h"
#include "shell/screenfit.h"
#include "stock/currentstock.h"
#include "stock/otherstockentry.h"
#include "stock/purchaseentry.h"
#include "stock/purchaselist.h"
#include "stock/purchasestatistics.h"
#include "stock/restocking.h"
#include "stock/stockinlist.h"
#include "stock/stockoutlist.h"
#include "stock/unitconversion.h"
#include "system/about.h"
#include "system/backup.h"
#include "system/clearing.h"
#include "system/compaction.h"
#include "system/helpcommands.h"
#include "system/helpwindow.h"
#include "system/lock.h"
#include "system/login.h"
#include "system/operatordialog.h"
#include "system/operatorlist.h"
#include "system/permissions.h"
#include "system/restore.h"
#include "system/shopinfo.h"
#include "system/splash.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace {

const char *const kScreenVariable = "KESTRELO_SMALL_SCREEN";

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// What of `window` lies off the screen: the window itself, and each shown button that is cut
// by the screen or by one of its parents. A button inside a scroll area counts as reachable
// when the scroll area is whole on the screen.
QStringList offScreen(QWidget *window)
{
    const QRect screen = window->screen()->availableGeometry();
    QStringList out;
    if (!screen.contains(window->frameGeometry()))
        out << QStringLiteral("window %1 on %2")
                   .arg(QDebug::toString(window->frameGeometry()), QDebug::toString(screen));
    auto globalRect = [](QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    auto check = [&] {
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->window() != window)
                continue;
            QWidget *shown = b;
            QRect r = globalRect(b);
            QRect seen = r & screen;
            for (QWidget *p = b->parentWidget(); p; p = p->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(p)) {
                    shown = area;
                    r = globalRect(area);
                    seen = r & screen;
                    continue;
                }
                seen &= globalRect(p);
                if (p == window)
                    break;
            }
            if (seen != r) {
                const QString name = b->objectName().isEmpty() ? b->text() : b->objectName();
                out << QStringLiteral("%1 at %2").arg(name, QDebug::toString(r)) +
                           (shown == b ? QString() : QStringLiteral(" (its scroll area)"));
            }
        }
    };
    // Each page of a tab widget in turn.
    check();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            check();
        }
        tabs->setCurrentIndex(was);
    }
    out.removeDuplicates();
    return out;
}

struct Window
{
    const char *name;
    std::function<QWidget *(TFmain1 &)> make;
};

QWidget *tooLarge(QWidget *w)
{
    w->resize(4000, 3000);
    return w;
}

template <typename T> Dataset *datasetOf(QPointer<T> &list)
{
    return list ? list->dataset() : nullptr;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void everyWindowFits_data();
    void everyWindowFits();
    void onThisScreen();
};

void TestScreenFit::everyWindowFits_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920x1080 at 150%") << QSize(1280, 720);
    QTest::newRow("1366x768 at 100%") << QSize(1366, 768);
}

void TestScreenFit::everyWindowFits()
{
    QFETCH(QSize, screen);
    // A plain name: the platform reads the path from the environment in the system's encoding.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kestrelo-screen-XXXXXX"));
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(screen.width())
                     .arg(screen.height())
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    env.insert(QString::fromLatin1(kScreenVariable), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-class"), QStringLiteral("TestScreenFit"), QStringLiteral("onThisScreen")});
    QVERIFY(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("PASS   : TestScreenFit::onThisScreen()")), qPrintable(output));
}

void TestScreenFit::onThisScreen()
{
    const QStringList wanted = qEnvironmentVariable(kScreenVariable).split(QLatin1Char('x'));
    if (wanted.size() != 2)
        QSKIP("run by everyWindowFits on a screen of the size checked");
    const QSize size(wanted.at(0).toInt(), wanted.at(1).toInt());
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), size);
    // The desktop's usual text size (11 points), not the offscreen platform's smaller one:
    // a window that fits here fits with the fonts a shop's computer has.
    QFont font = QApplication::font();
    font.setPointSize(11);
    QApplication::setFont(font);

    // The check finds a button below the screen's edge; a window that can shrink is made to fit.
    {
        QDialog tall;
        auto *layout = new QVBoxLayout(&tall);
        layout->addStretch();
        layout->addWidget(new QPushButton(QStringLiteral("关闭"), &tall));
        tall.resize(size.width() + 200, size.height() + 300);
        tall.show();
        settle();
        QVERIFY(!offScreen(&tall).isEmpty());
        ScreenFit::fit(&tall);
        settle();
        QCOMPARE(offScreen(&tall), QStringList());
        QVERIFY(tall.height() < size.height());
    }

    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl) VALUES ('饮料','6901','可乐','瓶',2,3,10)");
    f.exec("INSERT INTO kh (bm,mc,dj,zk,ztbj) VALUES ('8001','张三','金卡',0.9,'可用')");
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd("select * from yhsz where yhmc=:n", {{"n", QStringLiteral("系统管理员")}});
    q->open();
    QStringList faults;

    // The frame as the program shows it, filling the screen, with each frame window.
    TFmain1 main;
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.showMap();
    settle();
    for (const QString &line : offScreen(&main))
        faults << QStringLiteral("主窗口: ") + line;
    const QStringList frames = {"N201", "N202", "N203", "N204", "N206", "N301", "N302", "N303",
                                "N304", "N306", "N401", "N402", "N403", "N404", "N408", "N409",
                                "N406", "N407", "N701", "N702", "N704", "N705", "N707", "N802", "N112"};
    for (const QString &c : frames) {
        main.command(c)->trigger();
        settle();
        QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
        QVERIFY2(sub, qPrintable(c));
        for (const QString &line : offScreen(&main))
            faults << c + QStringLiteral(" ") + sub->widget()->objectName() + QStringLiteral(": ") + line;
    }
    QVERIFY(Ftjxsd1 && Fsp1 && Fcgfx1 && Fkcfx1 && Fxsgl1);

    // Every dialog and window that opens on its own, as its opener makes it.
    Report report;
    const auto noDebt = [](const QStringList &, const QString &) {};
    const auto noPick = [](const QString &) {};
    const QList<Window> windows = {
        {"Fqd1", [](TFmain1 &) { return new TFqd1; }},
        {"Fdl1", [](TFmain1 &) { return new TFdl1; }},
        {"Flikai1", [](TFmain1 &m) { return new TFlikai1(&m); }},
        {"Fgy1", [](TFmain1 &m) { return new TFgy1(&m); }},
        {"Fdanwei1", [](TFmain1 &m) { return new TFdanwei1(&m); }},
        {"Fyhsz1", [](TFmain1 &m) { return new TFyhsz1(&m); }},
        {"Ftjyh1", [](TFmain1 &m) { return new TFtjyh1(TFtjyh1::Add, &m); }},
        {"Ftjyh1 更改我的密码", [](TFmain1 &m) { return new TFtjyh1(TFtjyh1::ChangeMine, &m); }},
        {"Fquanxian1", [](TFmain1 &m) { return new TFquanxian1(&m); }},
        {"Fbeifen1", [](TFmain1 &m) { return new TFbeifen1(TFbeifen1::FromMenu, &m); }},
        {"Fhuifu1", [](TFmain1 &m) { return new TFhuifu1(&m); }},
        {"Fyasuo1", [](TFmain1 &m) { return new TFyasuo1(&m); }},
        {"Fqingkong1", [](TFmain1 &m) { return new TFqingkong1(&m); }},
        {"Ftixing1", [](TFmain1 &m) { return new TFtixing1(&m); }},
        {"Ftjsp1", [](TFmain1 &m) { return new TFtjsp1(EntryMode::Add, &m); }},
        {"Fcmdc1", [](TFmain1 &m) { return new TFcmdc1(&m); }},
        {"Ftjsp2", [](TFmain1 &m) { return new TFtjsp2(QStringLiteral("sp"), &m); }},
        {"Fcxsp1", [](TFmain1 &) { return new TFcxsp1(Fsp1, QStringLiteral("sp")); }},
        {"Fsp2", [](TFmain1 &m) { return new TFsp2(QStringLiteral("xgkc2"), nullptr, &m); }},
        {"Fsp3", [](TFmain1 &m) { return new TFsp3(Ftjxsd1, &m); }},
        {"Fbq1", [](TFmain1 &m) { return new TFbq1(Fsp1->dataset(), {}, {}, &m); }},
        {"Flb1", [&](TFmain1 &m) { return new TFlb1(noPick, &m); }},
        {"Fdw1", [&](TFmain1 &m) { return new TFdw1(QStringLiteral("tjsp1"), noPick, &m); }},
        {"Fdr1", [](TFmain1 &m) { return new TFdr1(&m); }},
        {"Ftjghs1", [](TFmain1 &m) { return new TFtjghs1(EntryMode::Add, &m); }},
        {"Fcxghs1", [](TFmain1 &) { return new TFcxghs1(Fghs1); }},
        {"Fghs2", [&](TFmain1 &m) { return new TFghs2(QStringLiteral("tjyffx1"), noPick, &m); }},
        {"Ftjkh1", [](TFmain1 &m) { return new TFtjkh1(EntryMode::Add, &m); }},
        {"Fcxkh1", [](TFmain1 &) { return new TFcxkh1(Fkh1); }},
        {"Fkh2", [&](TFmain1 &m) { return new TFkh2(QStringLiteral("tjxsd1"), noPick, &m); }},
        {"Fdj1", [](TFmain1 &m) { return new TFdj1(nullptr, &m); }},
        {"Ftjdj1", [](TFmain1 &m) { return new TFtjdj1(&m); }},
        {"Ftjyg1", [](TFmain1 &m) { return new TFtjyg1(EntryMode::Add, &m); }},
        {"Fyg2", [&](TFmain1 &m) { return new TFyg2(QStringLiteral("tjxsd1"), noPick, &m); }},
        {"Ftjzp1", [](TFmain1 &m) { return new TFtjzp1(EntryMode::Add, &m); }},
        {"Fcxzp1", [](TFmain1 &) { return new TFcxzp1(Fzp1); }},
        {"Fzp2",
         [](TFmain1 &m) {
             return new TFzp2(
                 QStringLiteral("tjdui1"), [](const PickedGift &) {}, &m);
         }},
        {"Ftjdui1", [](TFmain1 &m) { return new TFtjdui1(datasetOf(Fduihuan1), EntryMode::Add, &m); }},
        {"Fcxdui1", [](TFmain1 &) { return new TFcxdui1(Fduihuan1); }},
        {"Fzhaoling1", [](TFmain1 &) { return new TFzhaoling1(Ftjxsd1); }},
        {"Fxgxsd1", [](TFmain1 &m) { return new TFxgxsd1(true, false, &m); }},
        {"Fxzxs1", [](TFmain1 &m) { return new TFxzxs1(&m); }},
        {"Fcxxsd1", [](TFmain1 &) { return new TFcxxsd1(Fxsgl1); }},
        {"Fcxxs1", [](TFmain1 &) { return new TFcxxs1(Fxsfx1); }},
        {"Fcxxstj1", [](TFmain1 &) { return new TFcxxstj1(Fxstj1); }},
        {"Ftjcg1", [](TFmain1 &m) { return new TFtjcg1(datasetOf(Fcgfx1), EntryMode::Add, &m); }},
        {"Fcxcg1", [](TFmain1 &) { return new TFcxcg1(Fcgfx1); }},
        {"Fcxcgtj1", [](TFmain1 &) { return new TFcxcgtj1(Fcgtj1); }},
        {"Ftjrk1", [](TFmain1 &m) { return new TFtjrk1(datasetOf(Frkfx1), EntryMode::Add, &m); }},
        {"Ftjck1", [](TFmain1 &m) { return new TFtjck1(datasetOf(Fckfx1), EntryMode::Add, &m); }},
        {"Frklx1", [&](TFmain1 &m) { return new TFrklx1(noPick, &m); }},
        {"Fcklx1", [&](TFmain1 &m) { return new TFcklx1(noPick, &m); }},
        {"Ftjcklx1", [](TFmain1 &m) { return new TFtjcklx1(OtherStock::Kind::In, &m); }},
        {"Fcxrk1", [](TFmain1 &) { return new TFcxrk1(Frkfx1, QStringLiteral("rkfx")); }},
        {"Fxgkcfx2", [](TFmain1 &m) { return new TFxgkcfx2(Fkcfx1, &m); }},
        {"Fxgkcfx3", [](TFmain1 &m) { return new TFxgkcfx3(&m); }},
        {"Ftjyffx1", [](TFmain1 &m) { return new TFtjyffx1(datasetOf(Fyffx1), EntryMode::Add, QString(), &m); }},
        {"Fcxyffx1", [](TFmain1 &) { return new TFcxyffx1(Fyffx1, QStringLiteral("yffx")); }},
        {"Ftjysfx1", [](TFmain1 &m) { return new TFtjysfx1(datasetOf(Fysfx1), EntryMode::Add, QString(), &m); }},
        {"Ftjfkfx1", [](TFmain1 &m) { return new TFtjfkfx1(datasetOf(Ffkfx1), EntryMode::Add, &m); }},
        {"Fxzyf1", [&](TFmain1 &m) { return new TFxzyf1(noDebt, &m); }},
        {"Fcxfkfx1", [](TFmain1 &) { return new TFcxfkfx1(Ffkfx1, QStringLiteral("fkfx")); }},
        {"Ftjskfx1", [](TFmain1 &m) { return new TFtjskfx1(datasetOf(Fskfx1), EntryMode::Add, &m); }},
        {"Fxzys1", [&](TFmain1 &m) { return new TFxzys1(noDebt, &m); }},
        {"Ftjszfx1", [](TFmain1 &m) { return new TFtjszfx1(datasetOf(Fszfx1), EntryMode::Add, &m); }},
        {"Fcxszfx1", [](TFmain1 &) { return new TFcxszfx1(Fszfx1); }},
        {"Fszxm1", [&](TFmain1 &m) { return new TFszxm1(noPick, &m); }},
        {"Ftjszxm1", [](TFmain1 &m) { return new TFtjszxm1(&m); }},
        {"Fdypreview1", [&](TFmain1 &m) { return new TFdyPreview1(&report, &m); }},
        {"Fhelp1",
         [](TFmain1 &m) {
             return new TFhelp1(QStringLiteral("Fhelp1"), QStringLiteral("操作说明"), HelpCommands::ManualFile,
                                QStringLiteral(KESTRELO_PROGRAM_DIR), &m);
         }},
        {"Fhelp2",
         [](TFmain1 &m) {
             return new TFhelp1(QStringLiteral("Fhelp2"), QStringLiteral("常见问题"), HelpCommands::FaqFile,
                                QStringLiteral(KESTRELO_PROGRAM_DIR), &m);
         }},
        // Made larger than any screen: the entry, query and document bases open within it.
        {"Ftjghs1 4000x3000", [](TFmain1 &m) { return tooLarge(new TFtjghs1(EntryMode::Add, &m)); }},
        {"Fcxkh1 4000x3000", [](TFmain1 &) { return tooLarge(new TFcxkh1(Fkh1)); }},
        {"Ftjszfx1 4000x3000",
         [](TFmain1 &m) { return tooLarge(new TFtjszfx1(datasetOf(Fszfx1), EntryMode::Add, &m)); }},
    };
    for (const Window &w : windows) {
        QPointer<QWidget> window = w.make(main);
        QVERIFY2(window->isWindow(), w.name);
        window->show();
        settle();
        for (const QString &line : offScreen(window))
            faults << QString::fromUtf8(w.name) + QStringLiteral(": ") + line;
        window->hide();
        settle();
        delete window;
        settle();
    }
    main.mdiArea()->closeAllSubWindows();
    settle();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

KTEST_REGISTER(TestScreenFit)
#include "tst_screenfit.moc"
