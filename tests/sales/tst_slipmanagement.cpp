// Sales slip management: the slip list, its query, the browse window, audit reversal and
// deletion; the sales details list.
#include "fixture.h"
#include "reports/report.h"
#include "sales/slipbrowser.h"
#include "sales/till.h"
#include "sales/salesdetails.h"
#include "sales/sliplist.h"
#include "sales/heldslips.h"
#include "sales/checkout.h"
#include "sales/receipts.h"
#include "shop/slipaudit.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "devices/xlsxexport.h"
#include "devices/xlsxreader.h"
#include "store/clock.h"
#include "testmain.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

void shop(Fixture &f)
{
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,jfjs,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',12.36,10,8,1,'不打折'),"
           "('零食','6903','薯片','袋',5.5,0,3.2,0,'不打折')");
    f.exec("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj,lxdz,lxdh) VALUES "
           "('8001','张三','金卡',0.85,100,0,'可用','东街','139')");
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
}

void scan(TFtjxsd1 &w, const QString &code)
{
    w.txm->setFocus();
    QTest::keyClicks(w.txm, code);
    QTest::keyClick(w.txm, Qt::Key_Return);
}

// Posts a slip through the sales slip window and the checkout: 可乐 12.36 and 薯片 twice for
// member 8001, 薯片 gone from the goods before checkout, paid 10 of 23.4 (a receivable).
QString postSlip(Fixture &f)
{
    TFtjxsd1 w;
    w.show();
    w.jsr->setText("小王");
    w.hybm->setText("8001");
    scan(w, "6901");
    scan(w, "6903");
    scan(w, "6903");
    const QString dh = w.dh->text();
    f.exec("DELETE FROM sp WHERE txm='6903'");
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    d.zhifu->setText("10");
    f.msgs.answer(Msg::Answer::No); // the rest is the customer's debt
    if (!d.confirm())
        qWarning("checkout refused");
    return dh;
}

// What the posting touches, as one comparable text.
QString state(Fixture &f)
{
    return f.joined("SELECT txm,kcsl,kcje FROM sp ORDER BY id", ":", ";") + "|" +
           f.joined("SELECT zjf,zxf FROM kh WHERE bm='8001'", ":") + "|" + QString::number(f.count("xsfx")) + "|" +
           QString::number(f.count("ysfx")) + "|" + f.joined("SELECT shbj FROM xsglz ORDER BY id");
}

QString money(Fixture &f, const QString &sql)
{
    return Money::fromVariant(f.scalar(sql)).toPlain();
}

} // namespace

class TestSlipManagement : public QObject
{
    Q_OBJECT
private slots:
    void cancelAuditUndoesCheckout();
    void cancelAuditOfReturnAndRefund();
    void cancelAuditIsWholeOrNothing();
    void deleteIsForTheAdministrator();
    void listTotalsColoursAndQuery();
    void detailsHideCostFromOthers();
    void browseStepsThroughSlips();
};

void TestSlipManagement::cancelAuditUndoesCheckout()
{
    Fixture f;
    shop(f);
    const QString dh = postSlip(f);
    QCOMPARE(f.count("xsfx", "dh=:d", {{"d", dh}}), 3);
    QCOMPARE(money(f, "SELECT qk FROM ysfx"), QStringLiteral("13.4"));
    QCOMPARE(money(f, "SELECT zxf FROM kh WHERE bm='8001'"), QStringLiteral("23.4"));

    TFxsgl1 list;
    list.show();
    QCOMPARE(list.dataset()->recordCount(), 1);
    f.msgs.clear();
    list.button("SB44")->click();
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.last().text, QStringLiteral("确定要反审此单据么？"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Question));
    // Stock back (薯片 made again in 未知 at checkout is given its two back), points and the
    // amount due back to the cent, details and receivable gone, the slip held again.
    QCOMPARE(money(f, "SELECT kcsl FROM sp WHERE txm='6901'"), QStringLiteral("10"));
    QCOMPARE(money(f, "SELECT kcje FROM sp WHERE txm='6901'"), QStringLiteral("80"));
    QCOMPARE(f.joined("SELECT lb,kcsl FROM sp WHERE txm='6903'"), QStringLiteral("未知,0"));
    QCOMPARE(money(f, "SELECT zjf FROM kh WHERE bm='8001'"), QStringLiteral("100"));
    QCOMPARE(money(f, "SELECT zxf FROM kh WHERE bm='8001'"), QStringLiteral("0"));
    QCOMPARE(f.count("xsfx") + f.count("ysfx"), 0);
    QCOMPARE(f.count("xsglc", "dh=:d AND bj='yz'", {{"d", dh}}), 3);
    QCOMPARE(list.dataset()->fieldByName("shbj").asString(), QStringLiteral("未审核"));
    const QString after = state(f);

    // A second 反审 is refused, in the list and in the rule itself.
    list.button("SB44")->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("本单据已经反审！"));
    QCOMPARE(int(SlipAudit::cancelAudit(DM1, list.dataset()->fieldByName("id").asInteger())),
             int(SlipAudit::CancelResult::AlreadyHeld));
    QCOMPARE(state(f), after);

    // The held-slip picker offers it, and it reopens in the sales slip.
    TFtjxsd1 w;
    w.show();
    TFxzxs1 picker(&w);
    picker.show();
    QCOMPARE(DM1->AQxsz1->recordCount(), 1);
    picker.choose();
    w.loadHeld();
    QCOMPARE(w.dh->text(), dh);
    QCOMPARE(DM1->AQxsc1->recordCount(), 3);
}

void TestSlipManagement::cancelAuditOfReturnAndRefund()
{
    Fixture f;
    shop(f);
    // A refund slip: two 可乐 returned (stock raised to 12 at checkout), 20 of 24.72 paid back,
    // so the shop still owes 4.7 (a negative receivable); due -24.7 lowered spending.
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hybm,hymc,hjsl,hjje,bcjf,kdrq) "
           "VALUES ('已审核','XS202612120001','2026-12-12','8001','张三',-2,-24.72,-24.72,'2026-12-12')");
    f.exec("INSERT INTO xsglc (dh,bj,txm,ppgg,dw,sl,jg,je,cbjg) VALUES "
           "('XS202612120001','yz','6901','可乐','瓶',-2,12.36,-24.72,8),"
           "('XS202612120001','ds','6901','可乐','瓶',5,12.36,61.8,8)"); // never posted
    f.exec("INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl) VALUES ('XS202612120001','2026-12-12','6901','可乐','瓶',-2)");
    f.exec("INSERT INTO ysfx (dh,rq,qk,bz) VALUES ('XS202612120001','2026-12-12',-4.7,'销售欠款')");
    f.exec("UPDATE sp SET kcsl=12, kcje=96 WHERE txm='6901'");
    f.exec("UPDATE kh SET zjf=75.28, zxf=-24.7 WHERE bm='8001'");
    const qint64 id = f.scalar("SELECT id FROM xsglz").toLongLong();
    QCOMPARE(int(SlipAudit::cancelAudit(DM1, id)), int(SlipAudit::CancelResult::Done));
    QCOMPARE(money(f, "SELECT kcsl FROM sp WHERE txm='6901'"), QStringLiteral("10"));
    QCOMPARE(money(f, "SELECT kcje FROM sp WHERE txm='6901'"), QStringLiteral("80"));
    QCOMPARE(money(f, "SELECT zjf FROM kh WHERE bm='8001'"), QStringLiteral("100"));
    QCOMPARE(money(f, "SELECT zxf FROM kh WHERE bm='8001'"), QStringLiteral("0"));
    QCOMPARE(f.count("ysfx") + f.count("xsfx"), 0);
}

void TestSlipManagement::cancelAuditIsWholeOrNothing()
{
    Fixture f;
    shop(f);
    postSlip(f);
    const QString posted = state(f);
    TFxsgl1 list;
    list.show();
    // The member was renamed since the sale: refused before anything changes.
    f.exec("UPDATE kh SET mc='张叁' WHERE bm='8001'");
    list.cancelAudit();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("会员资料不存在，不可反审！"));
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    f.exec("UPDATE kh SET mc='张三' WHERE bm='8001'");
    QCOMPARE(state(f), posted);
    // A failure after the member and stock were written: all of it rolls back.
    f.refuse("fail", "BEFORE DELETE ON ysfx", "", "disk full");
    QVERIFY_THROWS_EXCEPTION(DbError, list.cancelAudit());
    QCOMPARE(state(f), posted);
    f.allow("fail", "ysfx");
    list.cancelAudit();
    QVERIFY(state(f) != posted);
    QVERIFY(state(f).endsWith("|0|0|未审核"));
}

void TestSlipManagement::deleteIsForTheAdministrator()
{
    Fixture f;
    shop(f);
    const QString dh = postSlip(f);
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hjsl,hjje) VALUES ('未审核','XS202612120009','2026-12-12',1,5)");
    TFxsgl1 list;
    list.show();
    QCOMPARE(list.panelText(3), QStringLiteral("28.36"));
    Session::STyhm = QStringLiteral("收银员");
    list.deleteSlip();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("对不起，你无权删除销售单据！"));
    QCOMPARE(f.count("xsglz"), 2);
    Session::STyhm = QStringLiteral("系统管理员");
    const QString stock = f.joined("SELECT kcsl FROM sp ORDER BY id");
    f.msgs.answer(Msg::Answer::Cancel);
    list.deleteSlip();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要删除此单据么？\n提醒：同时删除与本单对应的明细和欠款！"));
    QCOMPARE(f.count("xsglz"), 2);
    list.dataset()->first();
    QCOMPARE(list.dataset()->fieldByName("dh").asString(), dh);
    list.deleteSlip();
    QCOMPARE(f.count("xsglz"), 1);
    QCOMPARE(f.count("xsglc") + f.count("xsfx") + f.count("ysfx"), 0);
    // Deleting does not give stock or spending back.
    QCOMPARE(f.joined("SELECT kcsl FROM sp ORDER BY id"), stock);
    QCOMPARE(money(f, "SELECT zxf FROM kh WHERE bm='8001'"), QStringLiteral("23.4"));
    QCOMPARE(list.dataset()->recordCount(), 1);
    QCOMPARE(list.panelText(2), QStringLiteral("1"));
    QCOMPARE(list.panelText(3), QStringLiteral("5"));
}

void TestSlipManagement::listTotalsColoursAndQuery()
{
    Fixture f;
    // Today by sales date, whatever the creation day; a null salesperson drops out of queries.
    f.exec("INSERT INTO xsglz (shbj,dh,rq,kdrq,hybm,hymc,jsr,hjsl,hjje) VALUES "
           "('已审核','XS202612110001','2026-12-12','2026-12-11','0','无卡顾客','小王',2,12.5),"
           "('未审核','XS202612120002','2026-12-12','2026-12-12','8001','张三','小李',1,3.25),"
           "('已审核','XS202612120001','2026-12-11','2026-12-12','8001','张三','小王',4,40),"
           "('已审核','XS202611010001','2026-11-01','2026-11-01','8001','张三',NULL,1,1)");
    TFxsgl1 list;
    list.show();
    Dataset *ds = list.dataset();
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(list.panelTexts(), (QStringList{"总计", "", "3", "15.75", "", "默认显示当天数据"}));
    QCOMPARE(ds->textAt(0, "dh"), QStringLiteral("XS202612110001")); // order by dh
    // The toolbar from left to right.
    QList<QToolButton *> buttons = list.findChildren<QToolButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    QStringList toolbar;
    for (QToolButton *b : std::as_const(buttons))
        toolbar << b->objectName() + "=" + b->text();
    QCOMPARE(toolbar.join(' '),
             QStringLiteral("SB55=查单 SB66=删除 SB77=查询 SB88=打印 SB99=导出 SB100=关闭 SB44=反审"));
    QCOMPARE(list.model()->data(list.model()->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(225, 255, 225));
    QVERIFY(!list.model()->data(list.model()->index(0, 0), Qt::BackgroundRole).isValid());

    struct Case
    {
        const char *name;
        QString audit;
        bool range;
        QDate from;
        int rows;
        QString qty;
    };
    const Case cases[] = {
        {"all present", "全部", false, {}, 3, "7"},
        {"held only", "未审核", false, {}, 1, "1"},
        {"audited in range", "已审核", true, QDate(2026, 12, 11), 2, "6"},
        {"range from today", "全部", true, QDate(2026, 12, 12), 2, "3"},
    };
    for (const Case &c : cases) {
        TFcxxsd1 q(&list);
        q.show();
        qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentText(c.audit);
        q.rangeBox()->setChecked(c.range);
        if (c.range)
            q.firstDate()->setDate(c.from);
        q.query();
        QVERIFY2(ds->recordCount() == c.rows, c.name);
        QVERIFY2(list.panelText(2) == c.qty, c.name);
    }
    TFcxxsd1 q(&list);
    q.show();
    QCOMPARE(q.rangeBox()->text(), QStringLiteral("日期从"));
    QCOMPARE(q.firstDate()->date(), QDate(2026, 11, 12));
    qobject_cast<QLineEdit *>(q.field("Edit3"))->setText("张");
    QTest::keyClick(q.field("Edit4"), Qt::Key_Return); // Enter in the employee field queries
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(ds->textAt(0, "dh"), QStringLiteral("XS202612120002")); // order by id
}

void TestSlipManagement::detailsHideCostFromOthers()
{
    Fixture f;
    f.exec("INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,jg,je,cbje,maoli,hybm,jsr) VALUES "
           "('XS1','2026-12-12','6901','可乐','瓶',3,10,30,24,6,'0','小王'),"
           "('XS2','2026-12-12','6901','可乐','瓶',-1,10,-10,-8,-2,'8001','小王'),"
           "('XS3','2026-12-01','6902','水','瓶',5,2,10,5,5,'8001','小李')");
    {
        TFxsfx1 w;
        w.show();
        QCOMPARE(w.panelTexts(), (QStringList{"总计", "", "2", "", "20", "16", "4", "默认当天数据"}));
        QVERIFY(!w.grid()->isColumnHidden(7) && !w.grid()->isColumnHidden(8));
        QCOMPARE(w.model()->data(w.model()->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        TFcxxs1 q(&w);
        q.show();
        qobject_cast<QComboBox *>(q.field("ComboBox1"))->setCurrentText("退货");
        q.rangeBox()->setChecked(true);
        q.query();
        QCOMPARE(w.dataset()->recordCount(), 1);
        QCOMPARE(w.panelTexts().mid(2, 5), (QStringList{"-1", "", "-10", "-8", "-2"}));
    }
    Session::STyhm = QStringLiteral("收银员");
    TFxsfx1 w;
    w.show();
    // Cost and profit are not in the grid at all: not for the view, a screen reader or an export.
    QStringList titles;
    for (int c = 0; c < w.model()->columnCount(); ++c)
        titles << w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles.join(' '),
             QStringLiteral("日期 编码 商品名称 单位 数量 单价 金额 会员卡号 会员姓名 销售员 备注 单号"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w.grid());
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->columnCount(), 12);
    QString exported;
    ListWindow::setFileOpener([&](const QString &p) {
        exported = p;
        return XlsxExport::Opened::Yes;
    });
    const auto restore = qScopeGuard([] { ListWindow::setFileOpener({}); });
    QVERIFY(w.exportGrid());
    XlsxReader sheet;
    QVERIFY(sheet.open(exported));
    QStringList sheetTitles;
    for (int c = 1; c <= sheet.columnCount(); ++c)
        sheetTitles << sheet.text(1, c);
    QCOMPARE(sheetTitles, titles);
    QCOMPARE(sheet.text(2, 7), QStringLiteral("30")); // 金额, then the member's card
    QCOMPARE(sheet.text(2, 8), QStringLiteral("0"));
    QCOMPARE(w.panelTexts(), (QStringList{"总计", "", "2", "", "20", "", "", "默认当天数据"}));
    TFcxxs1 q(&w);
    q.show();
    QTest::keyClicks(q.field("Edit4"), "8001");
    q.query();
    QCOMPARE(w.dataset()->recordCount(), 2);
    QCOMPARE(w.panelText(5) + w.panelText(6), QString());
    Session::STyhm = QStringLiteral("系统管理员");
}

void TestSlipManagement::browseStepsThroughSlips()
{
    Fixture f;
    shop(f);
    f.exec("INSERT INTO xsglz (shbj,dh,rq,hybm,hymc,jsr,hjsl,hjje,bcjf,bz) VALUES "
           "('已审核','XS202612120001','2026-12-12','8001','张三丰','小王',1,12.36,12.36,'送货'),"
           "('未审核','XS202612120002','2026-12-12','9999','路人','小李',-1,-5.5,0,''),"
           "('已审核','XS202612120003','2026-12-12','0','无卡顾客','小王',2,4,0,'')");
    f.exec("INSERT INTO xsglc (dh,bj,txm,ppgg,dw,sl,jg,je) VALUES "
           "('XS202612120001','yz','6901','可乐','瓶',1,12.36,12.36),"
           "('XS202612120002','yz','6903','薯片','袋',-1,5.5,-5.5)");
    QPointer<TFxsgl1> list = new TFxsgl1;
    list->show();
    list->button("SB55")->click();
    QVERIFY(Fllxsd1);
    TFllxsd1 &b = *Fllxsd1;
    QCOMPARE(b.dh->text(), QStringLiteral("XS202612120001"));
    QCOMPARE(b.hymc->text(), QStringLiteral("张三丰")); // the slip's name over the member's
    QCOMPARE(b.dj->text() + b.zk->text() + b.dhdz->text(), QStringLiteral("金卡0.85东街139"));
    QCOMPARE(b.Label3->text(), QStringLiteral("已审核"));
    QCOMPARE(b.panelText(2) + "/" + b.panelText(4), QStringLiteral("1/12.36"));
    QCOMPARE(b.lines()->recordCount(), 1);

    b.BitBtn3->click();
    QCOMPARE(b.dh->text(), QStringLiteral("XS202612120002"));
    QVERIFY(b.Label3->styleSheet().contains("red"));
    QCOMPARE(b.dj->text() + "|" + b.zk->text(), QStringLiteral("|1")); // unknown card
    auto *m = b.DBGrid1->model();
    QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(b.BitBtn1->isEnabled() && b.BitBtn4->isEnabled());
    b.BitBtn3->click();
    QCOMPARE(b.dh->text(), QStringLiteral("XS202612120003"));
    QVERIFY(!b.BitBtn3->isEnabled() && !b.BitBtn4->isEnabled());
    b.BitBtn2->click();
    b.BitBtn2->click();
    QCOMPARE(b.dh->text(), QStringLiteral("XS202612120001"));
    QVERIFY(!b.BitBtn1->isEnabled() && !b.BitBtn2->isEnabled() && b.BitBtn3->isEnabled());
    b.BitBtn4->click();
    QCOMPARE(b.dh->text(), QStringLiteral("XS202612120003"));
    b.BitBtn1->click();

    // "打印" hands the slip with the date as shown to the 241 mm form.
    const ReceiptData r = b.receiptData();
    QCOMPARE(r.rqText, QStringLiteral("2026-12-12"));
    QCOMPARE(r.lines, b.lines());
    f.exec("UPDATE xsglz SET rq='2026-12-1' WHERE dh='XS202612120001'");
    list->requery({}, {});
    list->dataset()->first();
    b.fill();
    Report *slip = Receipts::fill(Receipts::Form::Slip241, b.receiptData(), ShopPrint(), Fixture::fixedNow());
    slip->prepare();
    QCOMPARE(slip->pages().at(0).find("QRLrq")->text, QStringLiteral("2026-12-1"));

    // The list gone, a move says so and the window closes.
    list->closeWindow();
    delete list;
    QPointer<TFllxsd1> gone = Fllxsd1;
    gone->BitBtn3->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据表未打开，关闭窗口后重新打开！"));
    QTRY_VERIFY(!gone);
}

KTEST_REGISTER(TestSlipManagement)
#include "tst_slipmanagement.moc"
