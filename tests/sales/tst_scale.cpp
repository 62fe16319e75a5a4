// The counter scale at the till: the frames a scale sends read as weights, a pseudo-terminal
// standing in for the scale (stable, unstable, overloaded, silent, absent), and 称重-F2 ringing
// up the goods in the code field at the stable weight.
#include "devices/receiptprinter.h"
#include "devices/scaleexport.h"
#include "devices/scaleport.h"
#include "devices/xlsxreader.h"
#include "masterdata/scaleexportdialog.h"
#include "fakedevice.h"
#include "slipshop.h"
#include "testmain.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

QString read(const char *line)
{
    const std::optional<ScaleWeight::Reading> r = ScaleWeight::parse(line);
    if (!r)
        return QStringLiteral("none");
    const char *states[] = {"stable", "unstable", "overload"};
    return QString::fromLatin1(states[int(r->state)]) + QLatin1Char(' ') + r->kg.toPlain();
}

} // namespace

class TestScale : public QObject
{
    Q_OBJECT
private slots:
    void framesReadAsWeights_data();
    void framesReadAsWeights();
    void plainLinesSettle();
    void portOnAPseudoTerminal();
    void tillTakesTheStableWeight();
    void goodsGoToTheScalesAsCsvAndWorkbook();
};

void TestScale::framesReadAsWeights_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reads");
    QTest::newRow("stable gross") << "ST,GS,+001.234kg" << "stable 1.234";
    QTest::newRow("stable net, blanks") << " ST,NT,+  0.500 kg " << "stable 0.5";
    QTest::newRow("unstable") << "US,GS,+000.980kg" << "unstable 0.98";
    QTest::newRow("negative") << "ST,NT,-000.010kg" << "stable -0.01";
    QTest::newRow("grams") << "ST,GS,+1234g" << "stable 1.234";
    QTest::newRow("overload") << "OL,GS,+999.999kg" << "overload 0";
    QTest::newRow("tare report") << "ST,TR,+000.100kg" << "none";
    QTest::newRow("plain") << "1.234" << "unstable 1.234";
    QTest::newRow("plain with unit") << "  0.750 kg" << "unstable 0.75";
    QTest::newRow("noise") << "#@!" << "none";
    QTest::newRow("empty") << "" << "none";
    QTest::newRow("unknown flag") << "XX,GS,+001.000kg" << "none";
}

void TestScale::framesReadAsWeights()
{
    QFETCH(QString, line);
    QFETCH(QString, reads);
    QCOMPARE(read(line.toLatin1().constData()), reads);
}

void TestScale::plainLinesSettle()
{
    ScaleWeight::Steadiness s(3);
    auto feed = [&s](const char *line) { return s.feed(*ScaleWeight::parse(line)).state == ScaleWeight::State::Stable; };
    QVERIFY(!feed("1.2"));
    QVERIFY(!feed("1.25"));
    QVERIFY(!feed("1.25"));
    QVERIFY(feed("1.25"));
    QVERIFY(!feed("1.3"));
    // A frame that says it is stable needs no repeating.
    QVERIFY(feed("ST,GS,+001.300kg"));
    QCOMPARE(ScaleWeight::refusal(*ScaleWeight::parse("US,GS,+001.000kg")), QStringLiteral("电子秤读数不稳定，请稍候再取重量！"));
    QCOMPARE(ScaleWeight::refusal(*ScaleWeight::parse("ST,GS,-001.000kg")), QStringLiteral("电子秤读数为负，请先去皮或置零！"));
    QCOMPARE(ScaleWeight::refusal(*ScaleWeight::parse("OL,GS,+001.000kg")), QStringLiteral("电子秤超载，请减少称量物品！"));
    QCOMPARE(ScaleWeight::refusal(*ScaleWeight::parse("ST,GS,+000.000kg")), QStringLiteral("重量必须大于0！"));
    QCOMPARE(ScaleWeight::refusal(*ScaleWeight::parse("ST,GS,+000.005kg")), QString());
}

void TestScale::portOnAPseudoTerminal()
{
    FakeScale scale;
    QVERIFY(scale.ok());
    ScalePort port(scale.path, 9600);
    port.setSilenceMs(300);
    QVERIFY2(port.open(), qPrintable(port.error()));
    QCOMPARE(port.statusText(), QStringLiteral("电子秤：等待读数…"));
    // Two frames in one write, the second split over two writes.
    QVERIFY(scale.send("US,GS,+001.100kg\r\nST,GS,+001."));
    QTRY_COMPARE(port.statusText(), QStringLiteral("电子秤：1.100 千克 不稳定"));
    QVERIFY(scale.send("234kg\r\n"));
    QTRY_COMPARE(port.statusText(), QStringLiteral("电子秤：1.234 千克 稳定"));
    QVERIFY(scale.send("OL,GS,+999.999kg\r\n"));
    QTRY_COMPARE(port.statusText(), QStringLiteral("电子秤：超载"));
    // Silence: the scale counts as gone until it talks again.
    QTRY_COMPARE(port.status(), ScalePort::Status::Silent);
    QCOMPARE(port.statusText(), QStringLiteral("电子秤无响应，请检查连接"));
    QVERIFY(scale.send("ST,GS,+000.500kg\n"));
    QTRY_COMPARE(port.status(), ScalePort::Status::Talking);

    // No scale on the port: said at once, nothing waits.
    ScalePort none(QStringLiteral("/dev/kestrelo-no-scale"), 9600);
    QVERIFY(!none.open());
    QCOMPARE(none.status(), ScalePort::Status::NotOpen);
    QVERIFY(none.statusText().startsWith(QStringLiteral("电子秤未连接：")));
}

void TestScale::tillTakesTheStableWeight()
{
    Fixture f;
    shop(f);
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,jfjs,ztbj,czbj,cmdm) VALUES "
           "('水果','P00012','苹果','千克',10,50,6,0,'不打折','是','00012'),"
           "('蔬菜','P00020','青菜','斤',3,50,1,0,'不打折','是','00020')");
    {
        // Without a scale the till runs as ever, and F2 says what is missing.
        TFtjxsd1 w;
        w.show();
        QVERIFY(!w.scale());
        QVERIFY(w.ScaleLabel->isHidden());
        w.txm->setText("P00012");
        QTest::keyClick(w.txm, Qt::Key_F2);
        QCOMPARE(f.msgs.lastText(), QStringLiteral("未设置电子秤！请在店铺信息的“收银”页设置电子秤串口。"));
        QCOMPARE(f.count("xsglc"), 0);
    }
    FakeScale scale;
    QVERIFY(scale.ok());
    f.db().exec("UPDATE danwei SET cmdk=:d, cmbtl=9600", {{"d", scale.path}});
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    f.msgs.clear();
    TFtjxsd1 w;
    w.show();
    QVERIFY(w.scale());
    QVERIFY(w.ScaleLabel->isVisible());

    scale.send("US,GS,+001.234kg\r\n");
    QTRY_COMPARE(w.ScaleLabel->text(), QStringLiteral("电子秤：1.234 千克 不稳定"));
    w.txm->setText("P00012");
    QTest::keyClick(w.txm, Qt::Key_F2);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("电子秤读数不稳定，请稍候再取重量！"));
    scale.send("ST,GS,+001.234kg\r\n");
    QTRY_COMPARE(w.ScaleLabel->text(), QStringLiteral("电子秤：1.234 千克 稳定"));
    w.txm->setText("P00012");
    QTest::keyClick(w.txm, Qt::Key_F2);
    // Goods sold by the jin count a kilogram as two.
    w.txm->setText("P00020");
    QTest::keyClick(w.txm, Qt::Key_F2);
    // Goods not sold by weight are refused.
    w.txm->setText("6901");
    QTest::keyClick(w.txm, Qt::Key_F2);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("“可乐”不是称重商品！"));
    QCOMPARE(f.joined("SELECT txm, sl, je FROM xsglc ORDER BY id", " ", ";"),
             QStringLiteral("P00012 1.234 12.34;P00020 2.468 7.4"));
    QCOMPARE(w.E2->text(), QStringLiteral("19.74"));
}

void TestScale::goodsGoToTheScalesAsCsvAndWorkbook()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,czbj,cmdm) VALUES "
           "('水果','P00012','苹果','千克',12.99,'是','00012'),"
           "('蔬菜','P00003','青菜, 本地','斤',3,'是','00003'),"
           "('水果','P00013','香蕉','千克',4,'否','00013'),"   // not weighed
           "('水果','P00014','西瓜','千克',2,'是',NULL)");     // no scale item code
    // Per 500 g: kilogram prices halved to the fen, jin prices as they stand.
    const QString expected = QStringLiteral("PLU号,商品编号,商品名称,单价,单位\r\n"
                                            "3,00003,\"青菜, 本地\",3.00,500克\r\n"
                                            "12,00012,苹果,6.50,500克\r\n");
    const auto half = ScaleExport::rows(*DM1->ADOC1, ScaleExport::PriceUnit::PerHalfKg);
    QCOMPARE(ScaleExport::csv(half, ScaleExport::PriceUnit::PerHalfKg), ReceiptPrinter::toGbk(expected));
    const auto kg = ScaleExport::rows(*DM1->ADOC1, ScaleExport::PriceUnit::PerKg);
    QCOMPARE(kg.at(0).price.toFixed2(), QStringLiteral("6.00"));
    QCOMPARE(kg.at(1).price.toFixed2(), QStringLiteral("12.99"));

    // The dialog writes both files into the export folder and says where they are.
    TFcmdc1 d;
    d.show();
    QVERIFY(d.Label1->text().contains(QStringLiteral("共有2种称重商品")));
    d.RB2->setChecked(true);
    d.BitBtn1->click();
    QCOMPARE(f.msgs.shown().size(), 1);
    const QStringList written = f.msgs.lastText().split('\n').mid(1);
    QCOMPARE(written.size(), 2);
    QFile csv(written.at(0));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), ReceiptPrinter::toGbk(expected));
    XlsxReader x;
    QVERIFY2(x.open(written.at(1)), qPrintable(x.errorString()));
    QCOMPARE(x.text(3, 3), QStringLiteral("苹果"));
    QVERIFY(x.isNumber(3, 4));
    QCOMPARE(x.text(3, 4).toDouble(), 6.5);
    QVERIFY(!x.isNumber(3, 2)); // the item code keeps its leading zeros
    QCOMPARE(x.text(3, 2), QStringLiteral("00012"));
}

KTEST_REGISTER(TestScale)
#include "tst_scale.moc"
