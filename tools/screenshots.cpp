// Takes the screenshots of the operating manual from the running program: a sample shop in
// a temporary database, the administrator logged in, each window opened as its menu command
// opens it and grabbed into a PNG file. scripts/make-screenshots.sh runs it.
//   kestrelo-screenshots OUTPUT-FOLDER [WIDTHxHEIGHT]
// The frame is 1366 x 768 unless a size is given (with QT_SCALE_FACTOR=1.5 and 1280x650,
// how a 1920 x 1080 screen at 150 % shows the program).
#include "app/mainwindow.h"
#include "masterdata/goods.h"
#include "masterdata/goodseditor.h"
#include "masterdata/labeldialog.h"
#include "masterdata/scaleexportdialog.h"
#include "masterdata/spreadsheetimport.h"
#include "reports/listreport.h"
#include "sales/checkout.h"
#include "sales/customerdisplay.h"
#include "sales/customerscreen.h"
#include "sales/receiptforms.h"
#include "sales/salesstatistics.h"
#include "sales/shifthandover.h"
#include "sales/till.h"
#include "shell/application.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "system/backup.h"
#include "system/login.h"
#include "system/navigationmap.h"
#include "system/operatorlist.h"
#include "system/shopinfo.h"

#include "shop/stocktake.h"
#include "stock/stocktake.h"

#include <QAction>
#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cstdio>

namespace {

QDir out;
int failures = 0;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

void save(QWidget *w, const QString &name)
{
    settle();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!w || !w->grab().save(path)) {
        std::fprintf(stderr, "could not grab %s\n", qPrintable(name));
        ++failures;
        return;
    }
    QTextStream(stdout) << path << '\n';
}

// A made-up collection code for the second screen's picture: modules like a QR code's, with
// its three corner marks; it pays nobody.
QString sampleCode()
{
    constexpr int modules = 29, px = 10;
    QImage image((modules + 8) * px, (modules + 8) * px, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QRandomGenerator random(33);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (random.bounded(2))
                p.fillRect((x + 4) * px, (y + 4) * px, px, px, Qt::black);
    for (const QPoint corner : {QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7)}) {
        const QRect r((corner.x() + 4) * px, (corner.y() + 4) * px, 7 * px, 7 * px);
        p.fillRect(r.adjusted(-px, -px, px, px), Qt::white);
        p.fillRect(r, Qt::black);
        p.fillRect(r.adjusted(px, px, -px, -px), Qt::white);
        p.fillRect(r.adjusted(2 * px, 2 * px, -2 * px, -2 * px), Qt::black);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The sample shop the manual shows.
void sampleShop(Connection &db)
{
    const char *rows[] = {
        "UPDATE danwei SET mczc='幸福便利店',mcdy='幸福便利店',lxr='王店长',dh='0571-88886666',dz='幸福路8号'",
        "INSERT INTO dw (dw) VALUES ('瓶'),('袋'),('盒'),('箱')",
        "INSERT INTO lb (lb) VALUES ('饮料'),('零食'),('日用品')",
        "INSERT INTO yg (xm,xb,zw,dh) VALUES ('小王','男','收银员','13900001111'),('小李','女','店员','13900002222')",
        "INSERT INTO ghs (mc,lxr,lxdh) VALUES ('城东饮料批发部','陈经理','0571-86001234')",
        "INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,jfjs,ztbj) VALUES "
        "('饮料','6901234567892','可口可乐500ml','瓶',2.2,3,48,2.2,105.6,1,'打折'),"
        "('饮料','6902538004045','农夫山泉550ml','瓶',1.1,2,120,1.1,132,1,'打折'),"
        "('零食','6924743915763','乐事薯片原味70g','袋',4.5,6.5,30,4.5,135,1,'打折'),"
        "('日用品','6903148091550','洗洁精500g','瓶',5.8,8.9,12,5.8,69.6,1,'不打折')",
        "INSERT INTO kh (bm,mc,xb,dj,zk,zjf,zxf,ztbj,lxdh,kkrq) VALUES "
        "('8001','张三','男','金卡',0.9,120,560,'可用','13800001234','2026-01-05'),"
        "('8002','李四','女','银卡',0.95,35,180,'可用','13800005678','2026-03-18')",
        "INSERT INTO zp (txm,ppgg,dw,sl,jg,je,jfjs) VALUES ('Z001','保温杯','个',10,25,250,500),"
        "('Z002','环保袋','个',50,2,100,100)",
        "INSERT INTO czrz (sj,czy,skj,lx,dh,txm,nr,je) VALUES "
        "('2026-12-12 08:02:11','小王',0,'登录失败','','','用户密码不正确',0),"
        "('2026-12-12 08:20:45','小王',0,'删除商品行','XS202612120002','6924743915763','乐事薯片原味70g，数量2.00，金额13.00',13),"
        "('2026-12-12 09:05:02','小王',0,'打开钱箱','','','不收款打开钱箱',0),"
        "('2026-12-12 09:41:30','小王',0,'手改价格','XS202612120005','6901234567892','可口可乐500ml：原价3.00，改为2.50',5),"
        "('2026-12-12 10:12:08','系统管理员',0,'修改价格','','6902538004045','农夫山泉550ml：零售价2.00改为2.20',2.2)",
    };
    for (const char *sql : rows) {
        try {
            db.exec(QString::fromUtf8(sql));
        } catch (const DbError &e) {
            std::fprintf(stderr, "sample row not added: %s\n", qPrintable(e.message()));
        }
    }
}

// Rings up `codes` on the sales slip on `day` and takes the payment: `method` (Payments::Method,
// or MethodCount for a split of `split`), `paid` typed, or paid in full when empty.
void sell(TFmain1 &main, const QDate &day, int hour, const QList<const char *> &codes, int method,
          const QString &paid = QString(), const QStringList &split = {})
{
    Clock::setFixed(QDateTime(day, QTime(hour, 15)));
    main.command(QStringLiteral("N302"))->trigger();
    if (!Ftjxsd1) {
        ++failures;
        return;
    }
    for (const char *code : codes) {
        Ftjxsd1->txm->setFocus();
        QTest::keyClicks(Ftjxsd1->txm, QString::fromLatin1(code));
        QTest::keyClick(Ftjxsd1->txm, Qt::Key_Return);
    }
    {
        TFzhaoling1 d(Ftjxsd1);
        d.CheckBox1->setChecked(false);
        d.chooseMethod(method);
        if (method == Payments::MethodCount) {
            for (int m = 0; m < split.size() && m < d.zf.size(); ++m)
                d.zf.at(m)->setText(split.at(m));
        } else if (!paid.isEmpty()) {
            d.zhifu->setText(paid);
        } else {
            d.BitBtn1->click();
        }
        if (!d.confirm()) {
            std::fprintf(stderr, "sample sale of %s not saved\n", qPrintable(day.toString(Qt::ISODate)));
            ++failures;
        }
    }
    main.mdiArea()->closeAllSubWindows();
    settle();
}

// A week of sales for the daily closing, the dashboard and the statistics' charts.
void sampleSales(TFmain1 &main)
{
    const QDate today(2026, 12, 12);
    for (int back = 8; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        sell(main, day, 9, {"6901234567892", "6902538004045"}, Payments::Cash, QStringLiteral("10"));
        sell(main, day, 15, {"6924743915763"}, back % 2 ? Payments::WeChat : Payments::Alipay);
        if (back % 3 == 0)
            sell(main, day, 18, {"6903148091550", "6901234567892"}, Payments::Card);
    }
    // The days before were one long shift, handed over; today's opens at 8 with a 200 元 float.
    if (const auto before = Shifts::current(DM1, QStringLiteral("系统管理员"), DM1->till())) {
        Shifts::saveCount(DM1, before->id, Shifts::Count{});
        Shifts::close(DM1, before->id, Schema::DefaultAdminPassword);
    }
    Clock::setFixed(QDateTime(today, QTime(8, 0)));
    Shifts::open(DM1, QStringLiteral("系统管理员"), DM1->till(), Money(200));
    sell(main, today, 8, {"6901234567892", "6924743915763", "6902538004045"}, Payments::Cash, QStringLiteral("20"));
    sell(main, today, 9, {"6903148091550"}, Payments::WeChat);
    sell(main, today, 10, {"6924743915763", "6924743915763"}, Payments::MethodCount, QString(),
         {QStringLiteral("5"), QStringLiteral("8")});
    Clock::setFixed(QDateTime(today, QTime(10, 30)));
}

void loginAdministrator()
{
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd(QStringLiteral("select * from yhsz where yhmc=:n"),
              {{QStringLiteral("n"), QStringLiteral("系统管理员")}});
    q->open();
}

// Opens a frame window by its menu command and grabs the frame with it.
void frameShot(TFmain1 &main, const QString &command, const QString &name)
{
    QAction *a = main.command(command);
    if (!a) {
        ++failures;
        return;
    }
    a->trigger();
    save(&main, name);
    main.mdiArea()->closeAllSubWindows();
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    KApplication app(argc, argv);
    KApplication::loadChinese();
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrelo-screenshots OUTPUT-FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    out = QDir(QString::fromLocal8Bit(argv[1]));
    // Nothing here waits for an answer: every question is answered OK.
    Msg::Recorder answers;

    QTemporaryDir shop;
    QString error;
    if (!Schema::createDatabase(QDir(shop.path()).filePath(TDM1::databaseFileName()), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    DM1 = new TDM1(shop.path());
    DM1->start();
    sampleShop(*DM1->ADOC1);
    // The shop row was read at the start; read it again with the sample shop's name.
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    ListReports::createForms();
    ReceiptForms::createForms();

    {
        TFdl1 login;
        login.show();
        save(&login, QStringLiteral("登录"));
    }

    loginAdministrator();
    auto *main = new TFmain1;
    Fmain1 = main;
    QSize frame(1366, 768);
    if (argc > 2) {
        const QStringList wh = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (wh.size() == 2 && wh.at(0).toInt() > 0 && wh.at(1).toInt() > 0)
            frame = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    }
    main->resize(frame);
    main->show();
    sampleSales(*main);
    QTest::qWait(1100); // the status bar's clock shows the fixed time again
    main->showMap();
    save(main, QStringLiteral("主窗口与导航图"));
    main->mdiArea()->closeAllSubWindows();
    settle();

    const struct
    {
        const char *command;
        const char *name;
    } frames[] = {
        {"N201", "商品资料"},       {"N202", "厂商资料"}, {"N203", "会员资料"},     {"N204", "员工资料"},
        {"N206", "赠品资料"},       {"N301", "采购入库"}, {"N303", "其他入库"},     {"N304", "其他出库"},
        {"N306", "积分兑换"},       {"N401", "销售单据"}, {"N402", "销售明细"},     {"N403", ""},
        {"N404", "员工提成"},       {"N406", "采购统计"}, {"N407", "商品当前库存"}, {"N707", "其他收支"},
        {"N802", "金额大小写转换"}, {"N408", "日结"},     {"N409", "经营概况"},
        {"N112", "操作日志"},
    };
    for (const auto &f : frames) {
        if (*f.name)
            frameShot(*main, QString::fromUtf8(f.command), QString::fromUtf8(f.name));
    }

    // The sales statistics of every goods, with the chart below the grid.
    main->command(QStringLiteral("N403"))->trigger();
    if (Fxstj1) {
        Fxstj1->setDateRange(QStringLiteral("2026-12-04"), QStringLiteral("2026-12-12"));
        Fxstj1->runStatistics({QStringLiteral("where txm like :t")}, {{QStringLiteral("t"), QStringLiteral("%")}});
    }
    save(main, QStringLiteral("销售统计"));
    main->mdiArea()->closeAllSubWindows();
    settle();

    // The sales slip with two lines scanned in.
    main->command(QStringLiteral("N302"))->trigger();
    if (Ftjxsd1) {
        for (const char *code : {"6901234567892", "6924743915763"}) {
            Ftjxsd1->txm->setFocus();
            QTest::keyClicks(Ftjxsd1->txm, QString::fromLatin1(code));
            QTest::keyClick(Ftjxsd1->txm, Qt::Key_Return);
        }
    }
    save(main, QStringLiteral("销售"));
    // Its checkout, paid by two methods.
    if (Ftjxsd1) {
        auto *d = new TFzhaoling1(Ftjxsd1);
        d->CheckBox1->setChecked(false);
        d->show();
        d->chooseMethod(Payments::MethodCount);
        d->zf.at(Payments::Cash)->setText(QStringLiteral("5"));
        d->zf.at(Payments::WeChat)->setText(QStringLiteral("4.5"));
        d->zf.at(Payments::Cash)->setFocus();
        save(d, QStringLiteral("结帐收款"));
        d->reject();
        delete d;
    }
    main->mdiArea()->closeAllSubWindows();
    settle();

    // 交班: the drawer counted 5 元 short, before the count is saved and after.
    main->command(QStringLiteral("N307"))->trigger();
    settle();
    if (Fjb1 && Fjb1->shiftId()) {
        const RowSet yq = DM1->ADOC1->execute(QStringLiteral("select xjyq,wxyq from jb where id=:id"),
                                              {{QStringLiteral("id"), Fjb1->shiftId()}});
        Money left = Money::fromVariant(yq.value(0, 0)) - Money(5);
        for (int i = 0; i < Shifts::DenominationCount; ++i) {
            int n = 0;
            for (; left >= Shifts::denomination(i); ++n)
                left -= Shifts::denomination(i);
            Fjb1->SL[i]->setValue(n);
        }
        Fjb1->Edit[Payments::WeChat]->setText(Money::fromVariant(yq.value(0, 1)).toPlain());
        save(main, QStringLiteral("交班-清点"));
        Fjb1->saveCount();
        settle();
        save(main, QStringLiteral("交班"));
    }
    main->mdiArea()->closeAllSubWindows();
    settle();

    // 库存盘点: the drinks shelf counted, two colas short.
    {
        const Stocktake::Started s =
            Stocktake::start(*DM1->ADOC1, {QStringLiteral("饮料")}, QStringLiteral("系统管理员"));
        if (!s.dh.isEmpty()) {
            auto book = [&s](const char *txm) {
                return Money::fromVariant(DM1->ADOC1
                                              ->execute(QStringLiteral("SELECT zmsl FROM pdmx WHERE dh=:dh AND txm=:t"),
                                                        {{QStringLiteral("dh"), s.dh},
                                                         {QStringLiteral("t"), QString::fromLatin1(txm)}})
                                              .value(0, 0));
            };
            Stocktake::count(*DM1->ADOC1, s.dh, QStringLiteral("6901234567892"), book("6901234567892") - Money(2));
            Stocktake::count(*DM1->ADOC1, s.dh, QStringLiteral("6902538004045"), book("6902538004045"));
            main->command(QStringLiteral("N308"))->trigger();
            settle();
            if (Fpd1) {
                Fpd1->openCounting(s.dh);
                settle();
                save(main, QStringLiteral("库存盘点"));
            }
        } else {
            ++failures;
        }
        main->mdiArea()->closeAllSubWindows();
        settle();
    }

    // The goods list's label dialog for the goods listed.
    main->command(QStringLiteral("N201"))->trigger();
    settle();
    if (Fsp1) {
        auto *d = new TFbq1(Fsp1->dataset(), Fsp1->selectedIds(), Fsp1->listedIds(), main);
        d->show();
        save(d, QStringLiteral("打印标签"));
        d->close();
        delete d;
    }
    main->mdiArea()->closeAllSubWindows();
    settle();

    // Dialogs, shown without waiting for them.
    auto dialogShot = [](QWidget *d, const QString &name) {
        d->show();
        save(d, name);
        d->close();
        delete d;
    };
    dialogShot(new TFdanwei1(main), QStringLiteral("店铺信息"));
    {
        // Its page of printers and the cash drawer.
        TFdanwei1 d(main);
        d.show();
        d.TabControl1->setCurrentIndex(1);
        d.RB1->setChecked(true); // a receipt printer on a port, as the manual describes
        save(&d, QStringLiteral("店铺信息-打印"));
        d.close();
    }
    {
        // Its page of scale labels and the till's scale, a label decoded in the test field.
        TFdanwei1 d(main);
        d.show();
        d.TabControl1->setCurrentIndex(3);
        d.Edit14->setText(QStringLiteral("21-29"));
        d.Edit15->setText(QStringLiteral("2100012012508"));
        save(&d, QStringLiteral("店铺信息-称重"));
        d.close();
    }
    // The shop's WeChat collection code for the second screen.
    DM1->ADOC1->exec(QStringLiteral("INSERT INTO gxtp (lx, mc, nr) VALUES (:lx, '微信收款码.png', :nr)"),
                     {{QStringLiteral("lx"), TFgkxs1::WeChatCode}, {QStringLiteral("nr"), sampleCode()}});
    {
        // Its page of the customer display.
        TFdanwei1 d(main);
        d.show();
        for (int i = 0; i < d.TabControl1->count(); ++i)
            if (d.TabControl1->tabText(i) == QStringLiteral("顾客显示屏"))
                d.TabControl1->setCurrentIndex(i);
        d.gxlx->setCurrentText(QStringLiteral("副屏"));
        d.gxhy->setText(QStringLiteral("欢迎光临幸福便利店"));
        save(&d, QStringLiteral("店铺信息-顾客显示屏"));
        d.close();
    }
    // The second screen with a slip of five lines, paid by WeChat.
    DM1->ADOC1->exec(QStringLiteral("UPDATE danwei SET gxlx='副屏', gxhy='欢迎光临幸福便利店'"));
    DM1->ADOC1->exec(QStringLiteral("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,jfjs,ztbj) VALUES "
                                    "('零食','6911988014528','奥利奥夹心饼干','盒',6,9.5,20,6,120,1,'打折')"));
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    main->command(QStringLiteral("N302"))->trigger();
    if (Ftjxsd1 && CustomerDisplays::instance().screen()) {
        Ftjxsd1->jsr->setText(QStringLiteral("小王"));
        Ftjxsd1->hybm->setText(QStringLiteral("8001"));
        for (const char *code : {"6901234567892", "6902538004045", "6924743915763", "6903148091550", "6911988014528"}) {
            Ftjxsd1->txm->setFocus();
            QTest::keyClicks(Ftjxsd1->txm, QString::fromLatin1(code));
            QTest::keyClick(Ftjxsd1->txm, Qt::Key_Return);
        }
        auto *d = new TFzhaoling1(Ftjxsd1);
        d->CheckBox1->setChecked(false);
        d->show();
        d->chooseMethod(Payments::WeChat);
        TFgkxs1 *screen = CustomerDisplays::instance().screen();
        screen->resize(1280, 720);
        save(screen, QStringLiteral("顾客显示屏"));
        d->reject();
        delete d;
    } else {
        std::fprintf(stderr, "the second screen did not open\n");
        ++failures;
    }
    main->mdiArea()->closeAllSubWindows();
    CustomerDisplays::instance().shutDown();
    DM1->ADOC1->exec(QStringLiteral("UPDATE danwei SET gxlx='无'"));
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    settle();
    // Three goods sold by weight for the scales.
    DM1->ADOC1->exec(QStringLiteral("UPDATE sp SET czbj='是', cmdm=printf('%05d', id) WHERE id<=3"));
    dialogShot(new TFcmdc1(main), QStringLiteral("导出到条码秤"));
    DM1->ADOC1->exec(QStringLiteral("UPDATE sp SET czbj=NULL, cmdm=NULL"));
    dialogShot(new TFyhsz1(main), QStringLiteral("操作员与权限"));
    dialogShot(new TFbeifen1(TFbeifen1::FromMenu, main), QStringLiteral("备份数据库"));
    dialogShot(new TFtjsp1(EntryMode::Add, main), QStringLiteral("新增商品"));
    dialogShot(new TFdr1(main), QStringLiteral("导入"));

    // Closing would ask the quit questions; the shop is thrown away with its folder.
    main->mdiArea()->closeAllSubWindows();
    delete main;
    delete DM1.data();
    Clock::clearFixed();
    return failures == 0 ? 0 : 1;
}
