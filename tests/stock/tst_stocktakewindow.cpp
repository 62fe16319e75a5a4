// The stocktake windows: starting one over a category, scanning (one each, a typed quantity,
// an unknown code told in the window), the handheld import refused by line, the goods not
// counted confirmed as zero, "审核" and "反审" from the counting window and the list. And the
// expiry dates where they are typed and shown: the purchase line, the expiring goods list, the
// dashboard and the till's warning.
#include "devices/xlsxexport.h"
#include "fixture.h"
#include "reports/listreport.h"
#include "sales/dashboardwindow.h"
#include "sales/till.h"
#include "shell/numberedit.h"
#include "shop/stocktake.h"
#include "stock/expiringgoods.h"
#include "stock/purchaseentry.h"
#include "stock/stockoutlist.h"
#include "stock/stocktake.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QString stock(Fixture &f, const QString &txm)
{
    return f.joined("SELECT kcsl,kcje FROM sp WHERE txm=:t", " ", ",", {{"t", txm}});
}

void scan(TFpd2 *w, const QString &text)
{
    w->Edit1->clear();
    QTest::keyClicks(w->Edit1, text);
    QTest::keyClick(w->Edit1, Qt::Key_Return);
}

} // namespace

class TestStocktakeWindow : public QObject
{
    Q_OBJECT
private slots:
    void startCountPostAndTakeBack();
    void importsHandheldWorkbook();
    void yogurtExpiresOnTheDashboard();
};

void TestStocktakeWindow::startCountPostAndTakeBack()
{
    Fixture f;
    f.exec("INSERT INTO lb (lb) VALUES ('饮料'),('零食')");
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje) VALUES ('饮料','690001','可乐','罐',24,2.1,50.4),"
           "('饮料','690002','雪碧','罐',6,2,12),('饮料','690003','橙汁','瓶',3,4,12),('零食','690009','薯片','袋',10,"
           "3.5,35)");
    auto *list = new TFpd1;
    Fpd1 = list;
    list->show();
    // 新增: a category that does not exist is refused, then the drinks are started.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFtjpd1 *>(w); d && d->isVisible()) {
                auto *e = d->findChild<QLineEdit *>("Edit1");
                e->setText("香烟");
                d->saveButton()->click();
                e->setText("饮料");
                d->saveButton()->click();
                return;
            }
    });
    list->button("SB44")->click();
    QCOMPARE(f.msgs.texts().value(0), QString("类别“香烟”不存在！"));
    QVERIFY(Fpd2);
    TFpd2 *w = Fpd2;
    QCOMPARE(w->stocktake(), QString("PD202612120001"));
    // It shows the goods counted, none yet; all three are there to count.
    QCOMPARE(w->ComboBox1->currentText(), QString("已盘商品"));
    QCOMPARE(w->dataset()->recordCount(), 0);
    QCOMPARE(list->dataset()->recordCount(), 1);

    // Twenty cans one by one, two more typed after the code.
    for (int i = 0; i < 20; ++i)
        scan(w, "690001");
    scan(w, "690001*2");
    QCOMPARE(w->Label1->text(), QString("可乐　盘点数量：22"));
    // The quantity field counts the next scan.
    w->Edit2->setText("6");
    scan(w, "690002");
    f.msgs.clear();
    scan(w, "690009");
    QCOMPARE(w->Label1->text(), QString("商品“690009”不在本次盘点的范围内！"));
    QVERIFY(f.msgs.texts().isEmpty());
    // The goods counted last heads the list.
    QCOMPARE(w->dataset()->recordCount(), 2);
    QCOMPARE(w->dataset()->textAt(0, "txm"), QString("690002"));
    w->ComboBox1->setCurrentText("全部商品");
    w->reload();
    QCOMPARE(w->dataset()->recordCount(), 3);
    QCOMPARE(f.joined("SELECT txm,pdsl,cysl,bj FROM pdmx ORDER BY txm", " "),
             QString("690001 22 -2 已盘,690002 6 0 已盘,690003 0 0 未盘"));

    // A handheld file with a bad row changes nothing.
    const QString file = f.folder() + "/pd.csv";
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("编码,数量\n690003,2\n690003,x\n");
    }
    w->importFile(file);
    QCOMPARE(f.msgs.lastText(), QString("文件有误，没有导入任何数据：\n第3行：数量“x”不是有效的数字！"));
    QCOMPARE(f.scalar("SELECT bj FROM pdmx WHERE txm='690003'").toString(), QString("未盘"));

    // 未盘按零 shows the goods not counted and asks; cancelled, nothing changes.
    f.msgs.answer(Msg::Answer::Cancel);
    w->button("SB12")->click();
    QCOMPARE(w->ComboBox1->currentText(), QString("未盘商品"));
    QCOMPARE(w->dataset()->recordCount(), 1);
    QCOMPARE(f.msgs.lastText(), QString("还有1种商品未盘点，确定按盘点数量为0计算么？"));
    QCOMPARE(Stocktake::notCounted(f.db(), w->stocktake()), 1);
    w->button("SB12")->click();
    QCOMPARE(w->ComboBox1->currentText(), QString("差异商品"));
    QCOMPARE(w->dataset()->recordCount(), 2);
    QCOMPARE(w->panelText(1), QString("-5"));
    QCOMPARE(w->panelText(2), QString("-16.20"));
    QCOMPARE(w->panelText(3), QString("盘盈0种 0（0.00元）　盘亏2种 -5（-16.20元）"));
    QCOMPARE(w->Label2->text(), QString("单号：PD202612120001　范围：饮料　状态：盘点中　共3种　已盘3种　未盘0种"));
    // The difference list prints through the report engine, its totals from the status bar.
    TFdyList *form = ListReports::prepare(TFpd2::differenceReport(), w->dataset(), w->panelTexts());
    QCOMPARE(form->totals.at(0)->text, QString("-5"));
    QCOMPARE(form->totals.at(1)->text, QString("-16.20"));
    form->QuickRep1->prepare();
    QCOMPARE(form->QuickRep1->pages().size(), 1);

    // 审核 books the differences; the stock-out list would show them as "盘点".
    w->button("SB13")->click();
    QCOMPARE(f.msgs.lastText(), QString("审核完成，共调整2种商品的库存！"));
    QCOMPARE(stock(f, "690001"), QString("22 46.2"));
    QCOMPARE(stock(f, "690003"), QString("0 0"));
    QCOMPARE(f.joined("SELECT ppgg,sl,lx,bz FROM ckfx ORDER BY id", " "),
             QString("可乐 2 盘点 PD202612120001,橙汁 3 盘点 PD202612120001"));
    // Those rows go back with their stocktake only, not from the stock-out list.
    {
        TFckfx1 out;
        out.show();
        QCOMPARE(out.dataset()->recordCount(), 2);
        out.button("SB33")->click();
        QCOMPARE(f.msgs.lastText(), QString("盘点生成的数据，请在“库存盘点”中反审！"));
        f.msgs.clear();
        out.button("SB66")->click();
        QCOMPARE(f.msgs.texts(), QStringList({"盘点生成的数据，请在“库存盘点”中反审！"}));
        QCOMPARE(f.count("ckfx"), 2);
        QCOMPARE(stock(f, "690001"), QString("22 46.2"));
        out.closeWindow();
    }
    QVERIFY(!w->Edit1->isEnabled());
    QVERIFY(!w->button("SB13")->isEnabled());
    QCOMPARE(list->dataset()->fieldByName("zt").asString(), QString("已审核"));

    // 反审 from the list puts the stock back; the window shows it counting again.
    list->dataset()->first();
    list->button("SB33")->click();
    QCOMPARE(stock(f, "690001"), QString("24 50.4"));
    QCOMPARE(stock(f, "690003"), QString("3 12"));
    QCOMPARE(f.count("ckfx"), 0);
    QVERIFY(w->Edit1->isEnabled());

    // A stocktake that is not audited is deleted with its lines; the window closes.
    f.msgs.clear();
    list->button("SB66")->click();
    QCOMPARE(f.msgs.lastText(), QString("确定要删除此盘点单么？"));
    QCOMPARE(f.count("pd") + f.count("pdmx"), 0);
    list->closeWindow();
}

// A handheld's .xlsx: code and count from the first sheet, its heading skipped; a bad row is
// named by its row in the sheet.
void TestStocktakeWindow::importsHandheldWorkbook()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,kcsl,kcjg,kcje) VALUES ('饮料','0690001','可乐','罐',24,2.1,50.4)");
    const auto st = Stocktake::start(f.db(), {}, "管理员");
    TFpd2 w;
    w.setStocktake(st.dh);
    const QList<XlsxExport::Column> columns{{"条码"}, {"数量", true, XlsxExport::Kind::Number, 0}};
    const QString bad = f.folder() + "/bad.xlsx", good = f.folder() + "/good.xlsx";
    const QStringList badCells{"0690001", "20", "0690001", "二"};
    QVERIFY(XlsxExport::writeXlsx(bad, columns, 2, [&](int r, int c) { return badCells.at(r * 2 + c); }).ok());
    w.importFile(bad);
    QCOMPARE(f.msgs.lastText(), QString("文件有误，没有导入任何数据：\n第3行：数量“二”不是有效的数字！"));
    const QStringList goodCells{"0690001", "20", "0690001", "3"};
    QVERIFY(XlsxExport::writeXlsx(good, columns, 2, [&](int r, int c) { return goodCells.at(r * 2 + c); }).ok());
    w.importFile(good);
    QCOMPARE(f.msgs.lastText(), QString("已导入2行盘点数据！"));
    QCOMPARE(f.joined("SELECT pdsl,cysl FROM pdmx", " "), QString("23 -1"));
    QCOMPARE(w.dataset()->fieldByName("pdsl").asString(), QString("23"));
}

// Yogurt keeps 21 days: entered with its production date, its expiry follows; a week before
// it expires it shows in the expiring goods, on the dashboard, and at the till when asked.
void TestStocktakeWindow::yogurtExpiresOnTheDashboard()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,bzq) VALUES ('乳品','Y1','酸奶','盒',3,5,0,3,0,21)");
    f.exec("INSERT INTO ghs (mc) VALUES ('光明')");
    f.exec("INSERT INTO yg (xm) VALUES ('李四')");
    DM1->AQcgfx1->close();
    DM1->AQcgfx1->setSql({"SELECT * FROM cgfx", "where 1=0"});
    DM1->AQcgfx1->open();
    {
        TFtjcg1 d(DM1->AQcgfx1, EntryMode::Add);
        d.show();
        d.Edit1->setText("光明");
        d.Edit2->setText("李四");
        QTest::keyClicks(d.Edit3, "Y1");
        d.Edit6->setText("12");
        QTest::keyClicks(d.Edit10, "2026-11-28");
        QCOMPARE(d.Edit11->text(), QString("21"));
        QCOMPARE(d.Edit12->text(), QString("2026-12-19"));
        // A date that is no date is refused before anything is written.
        d.Edit12->setText("2026-13-01");
        QVERIFY(!d.save());
        QCOMPARE(f.msgs.lastText(), QString("到期日期不是有效的日期！"));
        QCOMPARE(f.count("cgfx"), 0);
        d.Edit12->setText("20261219");
        QVERIFY(d.save());
        QCOMPARE(d.Edit10->text(), QString());
    }
    QCOMPARE(f.joined("SELECT sl,scrq,bzq,dqrq FROM cgfx", " "), QString("12 2026-11-28 21 2026-12-19"));

    TFgqsp1 list;
    QCOMPARE(list.SpinEdit1->value(), 7);
    QCOMPARE(list.Grid1->rowCount(), 1);
    QCOMPARE(list.Grid1->item(0, 4)->text(), QString("2026-12-19"));
    QCOMPARE(list.Grid1->item(0, 5)->text(), QString("7"));
    QCOMPARE(list.Grid1->item(0, 6)->text(), QString("12"));
    // Six days: the yogurt is not yet within them; the shop keeps the days.
    list.SpinEdit1->setValue(6);
    list.BB1->click();
    QCOMPARE(list.Grid1->rowCount(), 0);
    QCOMPARE(f.scalar("SELECT gqts FROM danwei").toInt(), 6);
    list.SpinEdit1->setValue(7);
    list.BB1->click();

    TFjyzk1 board;
    board.refresh();
    QCOMPARE(board.Label4->text(), QString("7天内到期的商品：1种 酸奶（12-19到期，12盒）"));

    // The till warns only when the shop asks it to, and sells either way.
    for (const bool warns : {false, true}) {
        f.exec("UPDATE danwei SET gqtx=:w", {{"w", warns ? "是" : "否"}});
        DM1->ATdanwei1->close();
        DM1->ATdanwei1->open();
        TFtjxsd1 w;
        w.show();
        QTest::keyClicks(w.txm, "Y1");
        QTest::keyClick(w.txm, Qt::Key_Return);
        QCOMPARE(w.LastSale->text(), warns ? QString("该商品有即将过期的库存！") : QString());
        QCOMPARE(f.count("xsglc", "txm='Y1'"), 1);
    }
}

KTEST_REGISTER(TestStocktakeWindow)
#include "tst_stocktakewindow.moc"
