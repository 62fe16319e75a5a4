// The customer pole display: the frames of its command set, what reaches a pseudo-terminal
// standing in for it, a display that is absent, and one that stops taking bytes.
#include "devices/poledisplay.h"
#include "fakedevice.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kInit("\x1b@\x0c", 3);

} // namespace

class TestPoleDisplay : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void bytesReachTheDisplay();
    void absentDisplayIsOff();
    void stoppedDisplayNeverHoldsTheCaller();
};

void TestPoleDisplay::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    const auto number = [](PoleDisplay::Lamp l, const char *m) { return PoleDisplay::numberFrame(l, Money::parse(m)); };
    QTest::newRow("price") << number(PoleDisplay::Lamp::Price, "12.5") << QByteArray("\x0c\x1bs1\x1bQA12.50\r");
    QTest::newRow("total") << number(PoleDisplay::Lamp::Total, "1234.5") << QByteArray("\x0c\x1bs2\x1bQA1234.50\r");
    QTest::newRow("paid") << number(PoleDisplay::Lamp::Paid, "100") << QByteArray("\x0c\x1bs3\x1bQA100.00\r");
    QTest::newRow("change") << number(PoleDisplay::Lamp::Change, "0.04") << QByteArray("\x0c\x1bs4\x1bQA0.04\r");
    QTest::newRow("refund") << number(PoleDisplay::Lamp::Total, "-3") << QByteArray("\x0c\x1bs2\x1bQA-3.00\r");
    // Eight digit places: the cents stay, the highest digits go.
    QTest::newRow("too long") << number(PoleDisplay::Lamp::Total, "123456789.12")
                              << QByteArray("\x0c\x1bs2\x1bQA456789.12\r");
    QTest::newRow("idle") << PoleDisplay::idleFrame(QString()) << QByteArray("\x0c\x1bs0\x1bQA0.00\r");
    // The greeting on a text display's second line, in GB18030.
    QTest::newRow("greeting") << PoleDisplay::idleFrame(QStringLiteral(" 欢迎光临 "))
                              << QByteArray("\x0c\x1bs0\x1bQA0.00\r\x1bQB\xbb\xb6\xd3\xad\xb9\xe2\xc1\xd9\r");
}

void TestPoleDisplay::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TestPoleDisplay::bytesReachTheDisplay()
{
    FakeSerialLine pole;
    QVERIFY(pole.ok());
    PoleDisplay d(pole.path, 2400);
    QVERIFY(d.open());
    QVERIFY(d.statusText().isEmpty());
    const termios line = pole.line();
    QCOMPARE(cfgetospeed(&line), speed_t(B2400));
    d.showNumber(PoleDisplay::Lamp::Price, Money::parse("2"));
    d.showNumber(PoleDisplay::Lamp::Total, Money::parse("14.5"));
    QCOMPARE(pole.read(), kInit + QByteArray("\x0c\x1bs1\x1bQA2.00\r\x0c\x1bs2\x1bQA14.50\r"));
}

void TestPoleDisplay::absentDisplayIsOff()
{
    PoleDisplay d(QStringLiteral("/dev/no-such-display"), 9600);
    QVERIFY(!d.open());
    QVERIFY(!d.isOn());
    QVERIFY(d.statusText().startsWith(QStringLiteral("客显未连接：/dev/no-such-display")));
    d.showNumber(PoleDisplay::Lamp::Total, Money(1)); // dropped, quietly
    // A plain file is no display: it would take every amount and grow.
    QTemporaryDir dir;
    QFile file(dir.filePath("ttyS0"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PoleDisplay wrong(file.fileName(), 9600);
    QVERIFY(!wrong.open());
    QCOMPARE(wrong.statusText(), QStringLiteral("客显未连接：%1 不是串口设备").arg(file.fileName()));
    wrong.showNumber(PoleDisplay::Lamp::Total, Money(1));
    QCOMPARE(file.size(), 0);
}

void TestPoleDisplay::stoppedDisplayNeverHoldsTheCaller()
{
    FakeSerialLine pole;
    QVERIFY(pole.ok());
    PoleDisplay d(pole.path, 9600);
    d.setRetryMs(50);
    QVERIFY(d.open());
    QSignalSpy changed(&d, &PoleDisplay::statusChanged);
    pole.stopReading();
    // Every call returns at once; a few frames wait, then the display counts as stopped.
    QElapsedTimer t;
    qint64 worst = 0;
    int calls = 0;
    while (d.isOn() && calls < 1000) {
        t.start();
        d.showNumber(PoleDisplay::Lamp::Total, Money(++calls));
        worst = std::max(worst, t.elapsed());
    }
    QVERIFY(!d.isOn());
    QVERIFY2(calls < 100, qPrintable(QString::number(calls)));
    QVERIFY2(worst < 100, qPrintable(QStringLiteral("%1 ms").arg(worst)));
    QCOMPARE(d.statusText(), QStringLiteral("客显无响应，已暂停（稍后重试）"));
    QCOMPARE(changed.count(), 1);
    // The display reads again: the next try shows it the latest amount, after a reset.
    pole.read();
    d.showNumber(PoleDisplay::Lamp::Change, Money::parse("3.5"));
    QTRY_VERIFY(d.statusText().isEmpty());
    QVERIFY(pole.read().endsWith(kInit + QByteArray("\x0c\x1bs4\x1bQA3.50\r")));
}

KTEST_REGISTER(TestPoleDisplay)
#include "tst_poledisplay.moc"
