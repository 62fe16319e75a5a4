// The handover window: the count page shows no expected figure anywhere until the count is
// saved, then the handover shows expected against counted; a difference beyond the threshold
// closes only with the administrator's password.
#include "devices/receiptprinter.h"
#include "fakedevice.h"
#include "fixture.h"
#include "sales/shifthandover.h"
#include "sales/till.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "store/schema.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Every text the window shows, visible or not.
QString allText(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        out << e->text();
    for (QTableWidget *t : w->findChildren<QTableWidget *>()) {
        for (int r = 0; r < t->rowCount(); ++r) {
            for (int c = 0; c < t->columnCount(); ++c)
                out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        }
    }
    return out.join(QLatin1Char('|'));
}

// A shift with 200 float and a 135.5 cash sale: 335.5 expected in the drawer, 20 by WeChat.
qint64 arrange(Fixture &f)
{
    const Shifts::Shift s = Shifts::open(DM1, Session::STyhm, DM1->till(), Money(200));
    Transaction t(f.db());
    Shifts::recordSale(f.db(), Session::STyhm, DM1->till(), Payments::Tender::cash(Money::parse("135.5")),
                       Money::parse("135.5"));
    Shifts::recordSale(f.db(), Session::STyhm, DM1->till(), Payments::Tender::single(Payments::WeChat, Money(20)),
                       Money(20));
    t.commit();
    return s.id;
}

} // namespace

class TestShiftHandover : public QObject
{
    Q_OBJECT
private slots:
    void countIsBlindUntilSaved();
    void beyondThresholdNeedsPassword();
    void slipOnReceiptPrinter();
    void floatAskedOnce();
    void tillKeyOpensHandover();
};

void TestShiftHandover::countIsBlindUntilSaved()
{
    Fixture f;
    const qint64 id = arrange(f);
    TFjb1 w;
    w.show();
    QCOMPARE(w.shiftId(), id);
    QCOMPARE(w.Pages->currentIndex(), 0);
    QVERIFY(!w.SB2->isEnabled());
    const QString before = allText(&w);
    QVERIFY2(!before.contains("335.5") && !before.contains("20.00"), qPrintable(before));
    // 3×100 + 1×20 + 1×10 + 1×5 + 1×0.5 = 335.5, WeChat as the terminal says.
    w.SL[0]->setValue(3);
    w.SL[2]->setValue(1);
    w.SL[3]->setValue(1);
    w.SL[4]->setValue(1);
    w.SL[6]->setValue(1);
    QCOMPARE(w.XJ[0]->text(), QStringLiteral("300.00"));
    QCOMPARE(w.CashTotal->text(), QStringLiteral("335.50"));
    w.Edit[Payments::WeChat]->setText("15");
    w.SB1->click();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("清点保存后不可再改，确定要保存么？"));
    QCOMPARE(w.Pages->currentIndex(), 1);
    QCOMPARE(w.DBGrid1->item(0, 1)->text(), QStringLiteral("335.50"));
    QCOMPARE(w.DBGrid1->item(0, 4)->text(), QStringLiteral("无差异"));
    QCOMPARE(w.DBGrid1->item(1, 4)->text(), QStringLiteral("短款 5.00"));
    QVERIFY(w.Label2->text().contains(QStringLiteral("销售单：2 单")));
    QVERIFY(w.SB2->isEnabled());
    // A window opened again finds the count saved and goes straight to the handover.
    TFjb1 again;
    again.show();
    QCOMPARE(again.Pages->currentIndex(), 1);
}

void TestShiftHandover::beyondThresholdNeedsPassword()
{
    Fixture f;
    const qint64 id = arrange(f);
    QStringList answers{"123", Schema::DefaultAdminPassword};
    int asked = 0;
    const auto restore = qScopeGuard([saved = TFjb1::passwordAsker()] { TFjb1::passwordAsker() = saved; });
    TFjb1::passwordAsker() = [&](QWidget *) -> std::optional<QString> {
        ++asked;
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    };
    TFjb1 w;
    w.show();
    w.SL[0]->setValue(3); // 35.5 short
    w.Edit[Payments::WeChat]->setText("20");
    w.SB1->click();
    QCOMPARE(w.DBGrid1->item(0, 4)->text(), QStringLiteral("短款 35.50"));
    w.SB2->click();
    QCOMPARE(asked, 2);
    QVERIFY(f.msgs.texts().contains(QStringLiteral("系统管理员密码错误！")));
    QCOMPARE(f.msgs.lastText(), QStringLiteral("交班成功！"));
    QCOMPARE(f.joined("SELECT zt,shr,cy FROM jb WHERE id=:id", ",", ",", {{"id", id}}),
             QStringLiteral("已交班,系统管理员,-35.5"));
    QVERIFY(!w.SB2->isEnabled());
    QVERIFY(w.SB3->isEnabled());

    // Cancelling the password leaves the shift on duty.
    const qint64 next = arrange(f);
    TFjb1 v;
    v.show();
    QCOMPARE(v.shiftId(), next);
    v.SB1->click();
    v.SB2->click();
    QCOMPARE(asked, 3);
    QCOMPARE(f.joined("SELECT zt FROM jb WHERE id=:id", ",", ",", {{"id", next}}), QStringLiteral("当班"));
}

void TestShiftHandover::slipOnReceiptPrinter()
{
    Fixture f;
    FakePrinter printer;
    QVERIFY(printer.ok());
    f.exec("UPDATE danwei SET xpdk=:d, xpkd=58, escpos='是'", {{"d", printer.path}});
    DM1->ATdanwei1->close();
    arrange(f);
    TFjb1 w;
    w.show();
    w.SL[0]->setValue(3);
    w.Edit[Payments::WeChat]->setText("20");
    w.SB1->click();
    w.SB3->click();
    const QByteArray bytes = printer.read();
    QVERIFY(bytes.startsWith(ReceiptPrinter::Init));
    QVERIFY(bytes.endsWith(ReceiptPrinter::Cut));
    for (const char *text :
         {"交班单", "现金　335.50　300.00　-35.50", "差异：短款 35.50", "销售单：2 单　退货单：0 单"})
        QVERIFY2(bytes.contains(ReceiptPrinter::toGbk(QString::fromUtf8(text))), text);
    // No line runs past the 58 mm paper's 32 columns.
    const QByteArray body =
        bytes.mid(ReceiptPrinter::Init.size() + ReceiptPrinter::ChineseMode.size()).chopped(ReceiptPrinter::Cut.size());
    for (const QByteArray &line : body.split('\n'))
        QVERIFY2(line.trimmed().size() <= 32, line.constData());
}

void TestShiftHandover::floatAskedOnce()
{
    Fixture f;
    QWidget parent;
    // The operator cancels: no shift, no sale yet.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TFjb2 *>(QApplication::activeModalWidget()))
            d->reject();
    });
    QVERIFY(!ShiftFloat::ensureOpen(&parent));
    QCOMPARE(f.count("jb"), 0);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TFjb2 *>(QApplication::activeModalWidget())) {
            d->Edit1->setText("200");
            d->BitBtn1->click();
        }
    });
    QVERIFY(ShiftFloat::ensureOpen(&parent));
    QCOMPARE(f.joined("SELECT czy,byj,xjyq,zt FROM jb"), QStringLiteral("系统管理员,200,200,当班"));
    // With the shift open nothing is asked (a dialog here would hang the test).
    QVERIFY(ShiftFloat::ensureOpen(&parent));
    QCOMPARE(f.count("jb"), 1);
}

void TestShiftHandover::tillKeyOpensHandover()
{
    Fixture f;
    arrange(f);
    TFtjxsd1 till;
    till.show();
    QCOMPARE(till.SBF1->text(), QStringLiteral("交班-F1"));
    QTest::keyClick(till.txm, Qt::Key_F1);
    QVERIFY(Fjb1);
    QTRY_VERIFY(Fjb1->isVisible());
    QCOMPARE(Fjb1->Pages->currentIndex(), 0);
    Fjb1->close();
}

KTEST_REGISTER(TestShiftHandover)
#include "tst_shifthandover.moc"
