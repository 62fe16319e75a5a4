// Debts: numbering of payables and receivables, settling and cancelling payments and receipts,
// a credit checkout settled by receipts, the four lists with their dialogs, picker, print and
// menu commands.
#include "app/mainwindow.h"
#include "finance/debtpickers.h"
#include "shop/debts.h"
#include "finance/supplierpayments.h"
#include "finance/customerreceipts.h"
#include "finance/payables.h"
#include "finance/receivables.h"
#include "fixture.h"
#include "masterdata/suppliers.h"
#include "reports/printpreview.h"
#include "reports/listreport.h"
#include "shop/salesslip.h"
#include "shell/numberedit.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

template <typename T> void whenShown(std::function<void(T *)> then)
{
    QTimer::singleShot(0, [then] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                then(d);
                return;
            }
    });
}

const Debts::Side &sideOf(const QString &name)
{
    return name == QStringLiteral("yffx") ? Debts::payables() : Debts::receivables();
}

// The debt under `dh` as "qk kdrq rq jsr", or "none".
QString debt(Fixture &f, const Debts::Side &side, const QString &dh)
{
    const RowSet rs = f.db().execute(
        QStringLiteral("SELECT qk,kdrq,rq,jsr FROM %1 WHERE dh=:dh ORDER BY id LIMIT 1").arg(side.debtTable),
        {{"dh", dh}});
    if (rs.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(Money::fromVariant(rs.value(0, 0)).toPlain(), rs.value(0, 1).isNull() ? "-" : rs.value(0, 1).toString(),
             rs.value(0, 2).toString(), rs.value(0, 3).toString());
}

void addDebt(Fixture &f, const Debts::Side &side, const QString &dh, const QString &qk, const QString &kdrq)
{
    f.exec(QStringLiteral("INSERT INTO %1 (dh,kdrq,rq,%2,qk,jsr,bz) VALUES (:dh,:kdrq,'2026-12-01',%3,:qk,'老李','x')")
               .arg(side.debtTable, side.party.join(','), side.party.size() == 1 ? "'华联'" : "'8001','张三'"),
           {{"dh", dh}, {"kdrq", kdrq}, {"qk", qk.toDouble()}});
}

QString name(Debts::Settle r)
{
    switch (r) {
    case Debts::Settle::Saved:
        return "Saved";
    case Debts::Settle::DebtGone:
        return "DebtGone";
    case Debts::Settle::AlreadyAudited:
        return "AlreadyAudited";
    case Debts::Settle::NoRecord:
        break;
    }
    return "NoRecord";
}

QString name(Debts::Cancel r)
{
    switch (r) {
    case Debts::Cancel::Raised:
        return "Raised";
    case Debts::Cancel::Recreated:
        return "Recreated";
    case Debts::Cancel::AlreadyHeld:
        return "AlreadyHeld";
    case Debts::Cancel::NoRecord:
        break;
    }
    return "NoRecord";
}

Dataset *openAll(Dataset *ds, const QString &table)
{
    ds->sqlClear();
    ds->sqlAdd("SELECT * FROM " + table + " order by id");
    ds->open();
    return ds;
}

} // namespace

class TestDebts : public QObject
{
    Q_OBJECT
private slots:
    void numbering_data();
    void numbering();
    void payableDialogNumbersSavesAndRefuses();
    void settleAndCancel_data();
    void settleAndCancel();
    void creditCheckoutSettledByReceipts();
    void receiptWindowsPickSettleCancelAndPrint();
    void receivableDialogLooksUpTheCard();
    void payablesQueryAndPrint();
    void commandsFollowThePermission();
};

void TestDebts::numbering_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QStringList>("rows"); // debt numbers "dh@kdrq"; "skfx:dh" a receipt's number
    QTest::addColumn<QString>("expected"); // "" when the day is full
    const QString t = "@2026-12-12";
    QTest::newRow("first of the day") << "yffx" << QStringList{} << "YF202612120001";
    QTest::newRow("0009 -> 0010") << "yffx" << QStringList{"YF202612120009" + t} << "YF202612120010";
    QTest::newRow("0099 -> 0100") << "ysfx" << QStringList{"YS202612120003" + t, "YS202612120099" + t}
                                  << "YS202612120100";
    QTest::newRow("9998 -> 9999") << "yffx" << QStringList{"YF202612129998" + t} << "YF202612129999";
    QTest::newRow("9999 refused") << "yffx" << QStringList{"YF202612129999" + t} << "";
    QTest::newRow("per entry day") << "yffx" << QStringList{"YF202612110007@2026-12-11"} << "YF202612120001";
    QTest::newRow("after a credit checkout") << "ysfx" << QStringList{"XS202612120007" + t} << "YS202612120008";
    QTest::newRow("hand-entered after checkout")
        << "ysfx" << QStringList{"XS202612120007" + t, "YS202612120008" + t} << "YS202612120009";
    // A receivable paid off and removed still owns its number; so does a re-created one.
    QTest::newRow("paid-off number kept")
        << "ysfx" << QStringList{"YS202612120004" + t, "skfx:YS202612120005"} << "YS202612120006";
    QTest::newRow("re-created number kept")
        << "yffx" << QStringList{"YF202612120002" + t, "YF202612120003@"} << "YF202612120004";
}

void TestDebts::numbering()
{
    QFETCH(QString, side);
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    Fixture f;
    const Debts::Side &s = sideOf(side);
    for (const QString &r : rows) {
        if (r.startsWith("skfx:"))
            f.exec("INSERT INTO skfx (shbj,dh,je) VALUES ('已审核',:dh,10)", {{"dh", r.mid(5)}});
        else
            addDebt(f, s, r.section('@', 0, 0), "10", r.section('@', 1));
    }
    QString dh;
    const Debts::Numbering n = Debts::firstNumber(f.db(), s, QDate(2026, 12, 12), &dh);
    QCOMPARE(n == Debts::Numbering::Ok ? dh : QString(), expected);
}

void TestDebts::payableDialogNumbersSavesAndRefuses()
{
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    f.exec("INSERT INTO yg (xm,xb) VALUES ('老李','男')");
    addDebt(f, Debts::payables(), "YF202612110001", "80", "2026-12-11");
    addDebt(f, Debts::payables(), "YF202612120008", "20", "2026-12-12");
    TFyffx1 list;
    list.show();
    QCOMPARE(list.dataset()->recordCount(), 2);
    QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("100"));

    whenShown<TFtjyffx1>([&f, &list](TFtjyffx1 *d) {
        // The list now shows today's payables only, with their total.
        QCOMPARE(list.dataset()->recordCount(), 1);
        QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("20"));
        QCOMPARE(d->windowTitle(), QStringLiteral("新增本店欠款"));
        QCOMPARE(d->heldNumber(), QStringLiteral("YF202612120009"));
        QCOMPARE(d->focusWidget(), d->field("Edit1"));
        // Enter in the blank supplier opens the supplier picker; choosing fills it.
        whenShown<TFghs2>([](TFghs2 *p) { p->choose(); });
        QTest::keyClick(d->field("Edit1"), Qt::Key_Return);
        QCOMPARE(d->text("Edit1"), QStringLiteral("华联"));
        QTest::keyClick(d->field("Edit1"), Qt::Key_Return);
        QCOMPARE(d->focusWidget(), d->field("Edit2"));

        d->setText("Edit2", "-");
        QVERIFY(!d->save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("应付金额不可为零！"));
        // 21 digits would read as 0; it is named and refused instead.
        d->setText("Edit2", "123456789012345678901");
        QVERIFY(!d->save());
        QCOMPARE(f.msgs.lastText(), d->field("Edit2")->accessibleName() + QStringLiteral("超出有效范围！"));
        QCOMPARE(d->focusWidget(), d->field("Edit2"));
        d->setText("Edit2", "-12.345");
        QVERIFY(!d->save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("经办人不可为空！"));
        QCOMPARE(d->focusWidget(), d->field("Edit3"));
        d->setText("Edit3", "老李");
        d->date("DateTimePicker1")->setDate(QDate(2026, 12, 11));
        // Enter in the remark saves; the dialog stays for the next payable.
        QTest::keyClick(d->field("Edit4"), Qt::Key_Return);
        QCOMPARE(debt(f, Debts::payables(), "YF202612120009"), QStringLiteral("-12.34 2026-12-12 2026-12-11 老李"));
        QCOMPARE(d->text("Edit1"), QString());
        QCOMPARE(d->text("Edit2"), QStringLiteral("0"));
        QCOMPARE(d->text("Edit3"), QStringLiteral("老李")); // the handler stays
        QCOMPARE(d->heldNumber(), QStringLiteral("YF202612120010"));
        d->setText("Edit1", "华联");
        d->setText("Edit2", "50");
        QVERIFY(d->save());
        QCOMPARE(debt(f, Debts::payables(), "YF202612120010"), QStringLiteral("50 2026-12-12 2026-12-11 老李"));
        d->reject();
    });
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("57.66"));
    // Red below zero.
    QCOMPARE(list.model()->data(list.model()->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // Edit changes the current row and closes; the number stays.
    list.dataset()->setRecNo(2);
    whenShown<TFtjyffx1>([](TFtjyffx1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改应付款"));
        QCOMPARE(d->text("Edit2"), QStringLiteral("50"));
        d->setText("Edit2", "70");
        QVERIFY(d->save());
    });
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(debt(f, Debts::payables(), "YF202612120010"), QStringLiteral("70 2026-12-12 2026-12-11 老李"));

    // The day is full: the dialog does not open.
    f.exec("UPDATE yffx SET dh='YF202612129999' WHERE dh='YF202612120010'");
    f.msgs.clear();
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"每天录入不可超过9999单！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
}

void TestDebts::settleAndCancel_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("open");   // the debt's amount at start, "" for no debt
    QTest::addColumn<QString>("script"); // "p200" pays 200, "c1" cancels the first payment
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("after"); // the debt after the script, as debt() shows it
    QTest::addColumn<int>("payments");
    const QString open = " 2026-12-12 2026-12-01 老李";
    const QString recreated = " - 2026-12-10 小王";
    for (const char *s : {"yffx", "ysfx"}) {
        const QString n = QString::fromLatin1(s);
        QTest::newRow(qPrintable(n + " partial")) << n << "500"
                                                  << "p200"
                                                  << "Saved"
                                                  << "300" + open << 1;
        QTest::newRow(qPrintable(n + " exact rest removes")) << n << "500"
                                                             << "p200 p300"
                                                             << "Saved Saved"
                                                             << "none" << 2;
        QTest::newRow(qPrintable(n + " cancel re-creates")) << n << "500"
                                                            << "p200 p300 c2"
                                                            << "Saved Saved Recreated"
                                                            << "300" + recreated << 2;
        QTest::newRow(qPrintable(n + " cancel raises")) << n << "500"
                                                        << "p200 c1"
                                                        << "Saved Raised"
                                                        << "500" + open << 1;
        QTest::newRow(qPrintable(n + " second cancel refused")) << n << "500"
                                                                << "p200 c1 c1"
                                                                << "Saved Raised AlreadyHeld"
                                                                << "500" + open << 1;
        QTest::newRow(qPrintable(n + " negative settled by negative")) << n << "-100"
                                                                       << "p-40 p-60"
                                                                       << "Saved Saved"
                                                                       << "none" << 2;
        QTest::newRow(qPrintable(n + " refund raises")) << n << "500"
                                                        << "p-50"
                                                        << "Saved"
                                                        << "550" + open << 1;
        QTest::newRow(qPrintable(n + " overpaid leaves a credit")) << n << "500"
                                                                   << "p600"
                                                                   << "Saved"
                                                                   << "-100" + open << 1;
        QTest::newRow(qPrintable(n + " credit used by the next payment")) << n << "500"
                                                                          << "p200 p300.01 p-0.01"
                                                                          << "Saved Saved Saved"
                                                                          << "none" << 3;
        QTest::newRow(qPrintable(n + " negative overshoot")) << n << "-100"
                                                             << "p-100.5"
                                                             << "Saved"
                                                             << "0.5" + open << 1;
        QTest::newRow(qPrintable(n + " picked twice")) << n << "500"
                                                       << "p500 p500"
                                                       << "Saved DebtGone"
                                                       << "none" << 1;
        QTest::newRow(qPrintable(n + " deleted meanwhile")) << n << ""
                                                            << "p10"
                                                            << "DebtGone"
                                                            << "none" << 0;
    }
}

void TestDebts::settleAndCancel()
{
    QFETCH(QString, side);
    QFETCH(QString, open);
    QFETCH(QString, script);
    QFETCH(QString, results);
    QFETCH(QString, after);
    QFETCH(int, payments);
    Fixture f;
    const Debts::Side &s = sideOf(side);
    const QString dh = s.prefix + "202612120001";
    if (!open.isEmpty())
        addDebt(f, s, dh, open, "2026-12-12");
    Dataset *ds = openAll(side == "yffx" ? DM1->AQfkfx1 : DM1->AQskfx1, s.payTable);
    QStringList got;
    QList<qint64> ids;
    for (const QString &op : script.split(' ')) {
        if (op.startsWith('p')) {
            const QStringList party = s.party.size() == 1 ? QStringList{"华联"} : QStringList{"8001", "张三"};
            const Debts::Settle r =
                Debts::settle(*ds, s, {"2026-12-10", dh, party, Money::parse(op.mid(1)), "小王", "还款"}, true);
            got << name(r);
            if (r == Debts::Settle::Saved)
                ids << ds->fieldByName("id").asInteger();
        } else {
            for (int i = 0; i < ds->recordCount(); ++i) {
                ds->setRecNo(i);
                if (ds->fieldByName("id").asInteger() == ids.at(op.mid(1).toInt() - 1))
                    break;
            }
            got << name(Debts::cancelAudit(*ds, s));
        }
    }
    QCOMPARE(got.join(' '), results);
    QCOMPARE(debt(f, s, dh), after);
    QCOMPARE(f.count(s.payTable), payments);
}

void TestDebts::creditCheckoutSettledByReceipts()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg) VALUES ('饮料','6901','可乐','瓶',12.5,10,8)");
    f.exec("INSERT INTO kh (bm,mc,dj,zk,ztbj) VALUES ('8001','张三','金卡',1,'可用')");
    f.exec("INSERT INTO xsglc (dh,bj,txm,ppgg,dw,sl,jg,je,cbjg) "
           "VALUES ('XS202612120001','dz','6901','可乐','瓶',4,12.5,50,8)");
    SlipHeader slip;
    slip.dh = "XS202612120001";
    slip.rq = QDate(2026, 12, 12);
    slip.jsr = "小王";
    slip.hybm = "8001";
    slip.hymc = "张三";
    slip.hjsl = Money(4);
    slip.hjje = Money(50);
    slip.lineIds = {f.scalar("SELECT id FROM xsglc").toLongLong()};
    SalesSlip::checkout(DM1, slip, Money(50), Money(20), "系统管理员", QDate(2026, 12, 12));
    const Debts::Side &s = Debts::receivables();
    QCOMPARE(debt(f, s, "XS202612120001"), QStringLiteral("30 2026-12-12 2026-12-12 小王"));
    // A receivable entered by hand that day continues the slips' sequence.
    QString dh;
    QCOMPARE(Debts::firstNumber(f.db(), s, QDate(2026, 12, 12), &dh), Debts::Numbering::Ok);
    QCOMPARE(dh, QStringLiteral("YS202612120002"));

    Dataset *receipts = openAll(DM1->AQskfx1, "skfx");
    const Debts::Repayment first{"2026-12-12", "XS202612120001", {"8001", "张三"}, Money(10), "小王", {}};
    QCOMPARE(Debts::settle(*receipts, s, first, true), Debts::Settle::Saved);
    QCOMPARE(debt(f, s, "XS202612120001").section(' ', 0, 0), QStringLiteral("20"));
    Debts::Repayment rest = first;
    rest.je = Money(20);
    QCOMPARE(Debts::settle(*receipts, s, rest, true), Debts::Settle::Saved);
    QCOMPARE(debt(f, s, "XS202612120001"), QStringLiteral("none"));
    QCOMPARE(f.count("skfx", "shbj='已审核' AND hymc='张三'"), 2);
    // The second receipt's cancel brings the rest back, without an entry day.
    QCOMPARE(Debts::cancelAudit(*receipts, s), Debts::Cancel::Recreated);
    QCOMPARE(debt(f, s, "XS202612120001"), QStringLiteral("20 - 2026-12-12 小王"));
    QCOMPARE(f.count("skfx", "shbj='未审核'"), 1);
}

void TestDebts::receiptWindowsPickSettleCancelAndPrint()
{
    Fixture f;
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
    addDebt(f, Debts::receivables(), "XS202612120001", "30", "2026-12-12");
    addDebt(f, Debts::receivables(), "YS202612120001", "8", "2026-12-12");
    TFskfx1 list;
    list.show();
    QCOMPARE(list.dataset()->recordCount(), 0);
    whenShown<TFtjskfx1>([&f](TFtjskfx1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("新增顾客还款"));
        QCOMPARE(d->focusWidget(), d->field("Edit1"));
        // Enter in the blank card opens the receivable picker; it searches by number.
        whenShown<TFxzys1>([](TFxzys1 *p) {
            QCOMPARE(p->dataset()->recordCount(), 2);
            QTest::keyClicks(p->searchField("Edit3"), "XS");
            QTest::keyClick(p->searchField("Edit3"), Qt::Key_Return);
            QCOMPARE(p->dataset()->recordCount(), 1);
            QTest::keyClick(p->grid(), Qt::Key_Return);
        });
        QTest::keyClick(d->field("Edit1"), Qt::Key_Return);
        QCOMPARE(d->text("Edit3"), QStringLiteral("XS202612120001"));
        QCOMPARE(d->text("Edit2"), QStringLiteral("张三"));
        QCOMPARE(d->text("Edit4"), QStringLiteral("30"));
        QTest::keyClick(d->field("Edit1"), Qt::Key_Return);
        QCOMPARE(d->focusWidget(), d->field("Edit5"));
        d->setText("Edit6", "小王");
        d->setText("Edit5", "12");
        QVERIFY(d->save());
        QCOMPARE(d->text("Edit3"), QString()); // ready for the next receipt
        QCOMPARE(d->text("Edit4"), QStringLiteral("0"));
        whenShown<TFxzys1>([](TFxzys1 *p) { p->choose(); });
        QTest::keyClick(d->field("Edit3"), Qt::Key_Return);
        QCOMPARE(d->text("Edit4"), QStringLiteral("18"));
        d->setText("Edit5", "18");
        QVERIFY(d->save());
        d->reject();
    });
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    QCOMPARE(debt(f, Debts::receivables(), "XS202612120001"), QStringLiteral("none"));
    QCOMPARE(list.dataset()->recordCount(), 2);
    QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("30"));

    // An audited receipt cannot be edited; cancelling it gives the amount back, once.
    list.dataset()->setRecNo(0);
    f.msgs.clear();
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("审核数据不可修改，请先反审！"));
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("确定要反审么？"));
    QCOMPARE(debt(f, Debts::receivables(), "XS202612120001"), QStringLiteral("12 - 2026-12-12 小王"));
    QCOMPARE(list.model()->data(list.model()->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(225, 255, 225));
    QTest::mouseClick(list.button("SB33"), Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("数据已经反审！"));
    QCOMPARE(debt(f, Debts::receivables(), "XS202612120001").section(' ', 0, 0), QStringLiteral("12"));

    // Editing the held receipt settles it again.
    whenShown<TFtjskfx1>([](TFtjskfx1 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改收款"));
        QCOMPARE(d->text("Edit4"), QStringLiteral("12"));
        d->setText("Edit5", "5");
        QVERIFY(d->save());
    });
    QTest::mouseClick(list.button("SB55"), Qt::LeftButton);
    QCOMPARE(debt(f, Debts::receivables(), "XS202612120001").section(' ', 0, 0), QStringLiteral("7"));
    QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("23"));

    // Print: "销售收款明细表" with the total panel under the last column.
    whenShown<TFdyPreview1>([](TFdyPreview1 *p) { QTest::mouseClick(p->SB8, Qt::LeftButton); });
    QTest::mouseClick(list.button("SB88"), Qt::LeftButton);
    const Report &r = *ListReports::form(ListReports::customerReceipts())->QuickRep1;
    QCOMPARE(r.item("e1")->text, QStringLiteral("23"));
}

void TestDebts::receivableDialogLooksUpTheCard()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc,dj,zk,ztbj) VALUES ('8001','张三','金卡',1,'可用'),('8002','李四','金卡',1,'可用'),"
           "('8002','王五','金卡',1,'可用')");
    TFysfx1 list;
    list.show();
    whenShown<TFtjysfx1>([&f](TFtjysfx1 *d) {
        QCOMPARE(d->heldNumber(), QStringLiteral("YS202612120001"));
        QTest::keyClicks(d->field("Edit1"), "8001");
        QCOMPARE(d->text("Edit2"), QStringLiteral("张三"));
        QTest::keyClick(d->field("Edit1"), Qt::Key_Return);
        QCOMPARE(d->focusWidget(), d->field("Edit3"));
        d->setText("Edit1", "8002"); // shared by two members
        QCOMPARE(d->text("Edit2"), QString());
        d->setText("Edit3", "5");
        d->setText("Edit4", "小王");
        QVERIFY(!d->save());
        QCOMPARE(f.msgs.lastText(), QStringLiteral("会员姓名不可为空！"));
        d->reject();
    });
    QTest::mouseClick(list.button("SB44"), Qt::LeftButton);
    QCOMPARE(f.count("ysfx"), 0);
}

void TestDebts::payablesQueryAndPrint()
{
    Fixture f;
    addDebt(f, Debts::payables(), "YF202612120001", "100", "2026-12-12");
    f.exec("INSERT INTO yffx (dh,rq,ghs,qk,jsr) VALUES ('YF202612120002','2026-12-12','O''Brien 商行',-30,'老李')");
    TFyffx1 list;
    list.show();
    QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("70"));
    whenShown<TFcxyffx1>([](TFcxyffx1 *q) {
        QCOMPARE(q->tag(), QStringLiteral("yffx"));
        QTest::keyClicks(q->field("Edit1"), "O'B");
        QTest::keyClick(q->field("Edit1"), Qt::Key_Return);
    });
    QTest::mouseClick(list.button("SB77"), Qt::LeftButton);
    QCOMPARE(list.dataset()->recordCount(), 1);
    QCOMPARE(list.panelText(FinanceList::TotalPanel), QStringLiteral("-30"));
    whenShown<TFdyPreview1>([](TFdyPreview1 *p) { QTest::mouseClick(p->SB8, Qt::LeftButton); });
    QTest::mouseClick(list.button("SB88"), Qt::LeftButton);
    const Report &r = *ListReports::form(ListReports::payables())->QuickRep1;
    QCOMPARE(r.item("e1")->text, QStringLiteral("-30"));
}

void TestDebts::commandsFollowThePermission()
{
    Fixture f;
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('会计','1'),('店员','1')");
    f.exec("INSERT INTO quanxian (yh,qx) VALUES ('会计','财务管理')");
    const QStringList commands{"N701", "N702", "N704", "N705"};
    const QStringList titles{"本店欠款（采购应付）", "顾客欠款（销售应收）", "本店还款（采购付款）",
                             "顾客还款（销售收款）"};
    for (const char *who : {"会计", "店员"}) {
        // Logged in as the login window leaves it: the operators dataset on the operator's row.
        DM1->AQyhsz1->sqlClear();
        DM1->AQyhsz1->sqlAdd("select * from yhsz where yhmc=:n", {{"n", QString::fromUtf8(who)}});
        DM1->AQyhsz1->open();
        TFmain1 w;
        w.show();
        const bool allowed = QString::fromUtf8(who) == QStringLiteral("会计");
        for (int i = 0; i < commands.size(); ++i) {
            QCOMPARE(w.command(commands.at(i))->isEnabled(), allowed);
            if (!allowed)
                continue;
            w.command(commands.at(i))->trigger();
        }
        if (allowed) {
            const QList<QWidget *> opened{Fyffx1, Fysfx1, Ffkfx1, Fskfx1};
            for (int i = 0; i < opened.size(); ++i)
                QCOMPARE(opened.at(i) ? opened.at(i)->windowTitle() : QString(), titles.at(i));
        }
        QCOMPARE(w.mdiArea()->subWindowList().size(), allowed ? 4 : 0);
        w.mdiArea()->closeAllSubWindows();
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    }
    QVERIFY(f.msgs.shown().isEmpty());
}

KTEST_REGISTER(TestDebts)
#include "tst_debts.moc"
