// The customer display follows the slip: the calls the till and the checkout make, the second
// screen's texts and pictures through a sale paid by WeChat, and the pole display's bytes on a
// pseudo-terminal, also when it stops reading.
#include "devices/poledisplay.h"
#include "fakedevice.h"
#include "recordingdisplay.h"
#include "sales/checkout.h"
#include "sales/customerscreen.h"
#include "slipshop.h"
#include "testmain.h"

#include "shell/numberedit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

// A picture as the shop information stores it: PNG bytes in base64.
QString pictureText(const QColor &colour, const QSize &size = QSize(200, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(QPoint(20, 20), size / 3), colour);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void useDisplay(Fixture &f, const QString &kind, const QString &port = QString())
{
    f.db().exec("UPDATE danwei SET gxlx=:k, gxdk=:p, gxbtl=9600, gxhy=:h, mczc=:m",
                {{"k", kind}, {"p", port}, {"h", QStringLiteral("欢迎光临")}, {"m", QStringLiteral("好邻居便利店")}});
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
}

QStringList cells(QTableWidget *t, int row)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(row, c) ? t->item(row, c)->text() : QString());
    return out;
}

QByteArray frame(char lamp, const char *digits)
{
    return QByteArray("\x0c\x1bs") + lamp + QByteArray("\x1bQA") + digits + '\r';
}

} // namespace

class TestCustomerDisplay : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { CustomerDisplays::instance().shutDown(); }
    void tillTellsEveryChange();
    void secondScreenFollowsTheSale();
    void poleShowsPriceTotalPaidAndChange();
    void stoppedPoleDoesNotHoldTheTill();
    void screenWithPoleBesideIt();
};

void TestCustomerDisplay::tillTellsEveryChange()
{
    Fixture f;
    shop(f);
    RecordingDisplay rec;
    TFtjxsd1 w;
    w.show();
    QCOMPARE(rec.take().last(), QStringLiteral("slip 0 lines total 0"));
    w.jsr->setText("小王");
    scan(w, "6901");
    scan(w, "6902");
    QCOMPARE(rec.take(), QStringList({"line 可乐 1×12.5 total 12.5", "line 矿泉水 1×2 total 14.5"}));
    w.hybm->setText("8001");
    QVERIFY(rec.take().last().startsWith(QStringLiteral("slip 2 lines total ")));
    w.hybm->setText("0");
    rec.take();
    DM1->AQxsc1->last();
    f.msgs.answer(Msg::Answer::Ok);
    w.deleteLine();
    QCOMPARE(rec.take(), QStringList({"slip 1 lines total 12.5"}));
    {
        // Back from the checkout without a sale.
        TFzhaoling1 d(&w);
        d.reject();
    }
    QCOMPARE(rec.take(), QStringList({"checkout 12.5", "back"}));
    {
        TFzhaoling1 d(&w);
        d.CheckBox1->setChecked(false);
        d.chooseMethod(Payments::WeChat);
        QVERIFY(d.confirm());
    }
    const QStringList sale = rec.take();
    QCOMPARE(sale.mid(0, 3), QStringList({"checkout 12.5", "method 微信", "paid 12.5 12.5 0"}));
    // The slip is new before the sale is done, so the change stays in view.
    QCOMPARE(sale.mid(sale.size() - 2), QStringList({"slip 0 lines total 0", "done 12.5 12.5 0"}));
    w.close();
    QCOMPARE(rec.take().last(), QStringLiteral("idle"));
}

void TestCustomerDisplay::secondScreenFollowsTheSale()
{
    Fixture f;
    shop(f);
    useDisplay(f, QStringLiteral("副屏"));
    f.db().exec("INSERT INTO gxtp (lx, mc, nr) VALUES (:l, 'wx.png', :n)",
                {{"l", TFgkxs1::WeChatCode}, {"n", pictureText(Qt::darkGreen)}});
    f.db().exec("INSERT INTO gxtp (lx, mc, nr) VALUES (:l, 'a.png', :n)",
                {{"l", TFgkxs1::IdlePicture}, {"n", pictureText(Qt::red)}});
    TFtjxsd1 w;
    w.show();
    TFgkxs1 *s = CustomerDisplays::instance().screen();
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QCOMPARE(s->ShopName->text(), QStringLiteral("好邻居便利店"));
    QCOMPARE(s->Pages->currentWidget(), s->IdlePage);
    QVERIFY(!s->Picture->pixmap().isNull());

    w.jsr->setText("小王");
    w.hybm->setText("8001");
    scan(w, "6901");
    scan(w, "6902");
    scan(w, "6902");
    QCOMPARE(s->Pages->currentWidget(), s->SlipPage);
    QCOMPARE(s->Lines->rowCount(), DM1->AQxsc1->recordCount());
    Dataset *lines = DM1->AQxsc1;
    for (int r = 0; r < lines->recordCount(); ++r)
        QCOMPARE(cells(s->Lines, r),
                 QStringList({lines->textAt(r, "ppgg"), Money::parse(lines->textAt(r, "sl")).toPlain(),
                              Money::parse(lines->textAt(r, "jg")).toFixed2(),
                              Money::parse(lines->textAt(r, "je")).toFixed2(), lines->textAt(r, "cxmc")}));
    QCOMPARE(cells(s->Lines, 0).first(), QStringLiteral("可乐"));
    QCOMPARE(s->Total->text(), QStringLiteral("合计 ¥") + Money::parse(w.E2->text()).toFixed2());
    QVERIFY(s->Member->text().startsWith(QStringLiteral("会员：张三　积分：")));

    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    QVERIFY(s->PayPanel->isVisible());
    QCOMPARE(s->Due->text(), QStringLiteral("应收 ¥") + d.due().toFixed2());
    d.zhifu->setText("100");
    QCOMPARE(s->Paid->text(), QStringLiteral("实收 ¥100.00"));
    QCOMPARE(s->Change->text(), QStringLiteral("找零 ¥") + (Money(100) - d.due()).toFixed2());
    QVERIFY(s->QrCode->isHidden());
    d.chooseMethod(Payments::WeChat);
    QVERIFY(s->QrCode->isVisible());
    QVERIFY(!s->QrCode->pixmap().isNull());
    QCOMPARE(s->QrCaption->text(), QStringLiteral("请使用微信扫码付款"));
    // Alipay has no code uploaded: its name only.
    d.chooseMethod(Payments::Alipay);
    QVERIFY(s->QrCode->isHidden());
    QCOMPARE(s->QrCaption->text(), QStringLiteral("支付宝"));
    d.chooseMethod(Payments::Cash);
    d.zhifu->setText("50");
    s->setThanksMs(100);
    QVERIFY(d.confirm());
    QCOMPARE(s->Pages->currentWidget(), s->ThanksPage);
    QCOMPARE(s->Thanks->text(), QStringLiteral("谢谢惠顾"));
    QCOMPARE(s->ThanksChange->text(), QStringLiteral("找零 ¥") + (Money(50) - d.due()).toFixed2());
    // A few seconds later, the shop's own pictures.
    QTRY_COMPARE(s->Pages->currentWidget(), s->IdlePage);
    QVERIFY(!s->Picture->pixmap().isNull());
    QVERIFY(s->Member->text().isEmpty());
}

void TestCustomerDisplay::poleShowsPriceTotalPaidAndChange()
{
    Fixture f;
    shop(f);
    FakeSerialLine pole;
    QVERIFY(pole.ok());
    useDisplay(f, QStringLiteral("串口客显"), pole.path);
    TFtjxsd1 w;
    w.show();
    QVERIFY(CustomerDisplays::instance().pole());
    QVERIFY(w.DisplayLabel->isHidden());
    // Opened: reset, then 0 with the greeting for a display that takes text.
    QVERIFY(pole.read().endsWith(PoleDisplay::idleFrame(QStringLiteral("欢迎光临"))));
    w.jsr->setText("小王");
    scan(w, "6901");
    QCOMPARE(pole.read(), frame('1', "12.50"));
    scan(w, "6902");
    QCOMPARE(pole.read(), frame('1', "2.00"));
    DM1->AQxsc1->last();
    f.msgs.answer(Msg::Answer::Ok);
    w.deleteLine();
    QCOMPARE(pole.read(), frame('2', "12.50"));
    TFzhaoling1 d(&w);
    d.CheckBox1->setChecked(false);
    QCOMPARE(pole.read(), QByteArray()); // the total due is on the display already
    d.zhifu->setText("20");
    QCOMPARE(pole.read(), frame('3', "20.00"));
    QVERIFY(d.confirm());
    // The new slip's 0, then the change, which stays until the next scan.
    QCOMPARE(pole.read(), PoleDisplay::idleFrame(QStringLiteral("欢迎光临")) + frame('4', "7.50"));
    QVERIFY(w.DisplayLabel->isHidden());
}

void TestCustomerDisplay::stoppedPoleDoesNotHoldTheTill()
{
    Fixture f;
    shop(f);
    FakeSerialLine pole;
    QVERIFY(pole.ok());
    useDisplay(f, QStringLiteral("串口客显"), pole.path);
    TFtjxsd1 w;
    w.show();
    PoleDisplay *d = CustomerDisplays::instance().pole();
    QVERIFY(d);
    d->setWriteTimeoutMs(50);
    d->setRetryMs(60000);
    w.jsr->setText("小王");
    // Scan after scan goes on at once; soon the slip says the display is off. (The line is
    // kept full: the terminal moves what it holds on to its reading end a little at a time.)
    QElapsedTimer t;
    qint64 worst = 0;
    int scans = 0;
    while (w.DisplayLabel->isHidden() && scans < 40) {
        pole.stopReading();
        t.start();
        scan(w, scans % 2 ? "6901" : "6902");
        worst = std::max(worst, t.elapsed());
        ++scans;
        QCoreApplication::processEvents();
    }
    QVERIFY2(worst < 500, qPrintable(QStringLiteral("%1 ms").arg(worst)));
    QCOMPARE(w.DisplayLabel->text(), QStringLiteral("客显无响应，已暂停（稍后重试）"));
    QVERIFY(w.DisplayLabel->isVisible());
    scan(w, "6902");
    QCOMPARE(w.E1->text(), QString::number(scans + 1));
    // It reads again: the latest amount comes back and the warning goes.
    pole.read();
    d->setRetryMs(50);
    QTRY_VERIFY(w.DisplayLabel->isHidden());
    QByteArray got;
    QTRY_VERIFY((got += pole.read()).endsWith(frame('1', "2.00")));
}

void TestCustomerDisplay::screenWithPoleBesideIt()
{
    Fixture f;
    shop(f);
    FakeSerialLine pole;
    QVERIFY(pole.ok());
    useDisplay(f, QStringLiteral("副屏"), pole.path);
    TFtjxsd1 w;
    w.show();
    QVERIFY(CustomerDisplays::instance().pole());
    TFgkxs1 *s = CustomerDisplays::instance().screen();
    QVERIFY(s);
    pole.read();
    w.jsr->setText("小王");
    scan(w, "6901");
    QCOMPARE(pole.read(), frame('1', "12.50"));
    QCOMPARE(s->Total->text(), QStringLiteral("合计 ¥12.50"));
    // Without a port, the second screen alone.
    CustomerDisplays::instance().shutDown();
    useDisplay(f, QStringLiteral("副屏"));
    CustomerDisplays::instance().configure();
    QVERIFY(!CustomerDisplays::instance().pole());
    QVERIFY(CustomerDisplays::instance().screen());
}

KTEST_REGISTER(TestCustomerDisplay)
#include "tst_customerdisplay.moc"
