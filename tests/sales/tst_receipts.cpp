// Sales receipts: the text receipt's bytes at both widths with and without ESC/POS, the print
// mode dispatch, the receipt printer's errors, the cash drawer, the 241 mm slip and the 57 mm
// receipt forms, and the slip preview.
#include "fakedevice.h"
#include "fixture.h"
#include "reports/printpreview.h"
#include "sales/receiptforms.h"
#include "sales/receipts.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <thread>

namespace {

const QString kWalkIn = QStringLiteral("无卡顾客");

QByteArray expectedFile(const char *name)
{
    QFile f(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", name);
    return f.readAll();
}

struct Line
{
    const char *ppgg;
    const char *dw;
    const char *sl;
    const char *jg;
    const char *je;
};

// The slip lines as the slip window shows them: rows of xsglc opened in AQxsc1.
Dataset *slipLines(Fixture &f, const QList<Line> &lines)
{
    Transaction t(f.db());
    f.exec(QStringLiteral("DELETE FROM xsglc"));
    for (const Line &l : lines)
        f.exec(QStringLiteral("INSERT INTO xsglc (dh, bj, txm, ppgg, dw, sl, jg, je) "
                              "VALUES ('XS202612120001', 'dz', '690', :p, :d, :s, :j, :e)"),
               {{"p", QString::fromUtf8(l.ppgg)},
                {"d", QString::fromUtf8(l.dw)},
                {"s", Money::parse(QString::fromUtf8(l.sl)).toDouble()},
                {"j", Money::parse(QString::fromUtf8(l.jg)).toDouble()},
                {"e", Money::parse(QString::fromUtf8(l.je)).toDouble()}});
    t.commit();
    Dataset *ds = DM1->AQxsc1;
    ds->sqlClear();
    ds->sqlAdd(QStringLiteral("select * from xsglc where dh=:dh order by id"), {{"dh", "XS202612120001"}});
    ds->open();
    return ds;
}

const QList<Line> kThreeLines = {
    {"可口可乐500ml", "瓶", "2", "3.5", "7"},
    {"康师傅红烧牛肉面", "包", "1.5", "10.63", "15.95"},
    {"可口可乐500ml", "瓶", "-1", "3.5", "-3.5"},
};

// A member's sale of the three lines, paid 20 against 19.4.
ReceiptData memberSale(Dataset *lines)
{
    ReceiptData s;
    s.dh = QStringLiteral("XS202612120001");
    s.rq = QDate(2026, 12, 11);
    s.hybm = QStringLiteral("0001");
    s.hymc = QStringLiteral("张三");
    s.dj = QStringLiteral("金卡");
    s.dhdz = QStringLiteral("南京路1号 13800000000");
    s.jsr = QStringLiteral("李四");
    s.bz = QStringLiteral("送货上门");
    s.hjsl = Money::parse("2.5");
    s.hjje = Money::parse("19.45");
    s.lines = lines;
    s.due = Money::parse("19.4");
    s.paid = Money(20);
    s.change = Money::parse("0.6");
    s.bcjf = Money::parse("2.5");
    s.zjf = Money::parse("102.5");
    s.operatorName = QStringLiteral("系统管理员");
    return s;
}

ReceiptData walkInSale(Dataset *lines)
{
    ReceiptData s = memberSale(lines);
    s.hybm = QStringLiteral("0");
    s.hymc = kWalkIn;
    s.dj = kWalkIn;
    s.bcjf = Money();
    s.zjf = Money();
    return s;
}

// The shop row as the shop information screen would leave it; ATdanwei1 re-reads it.
void setShop(Fixture &f, const QString &mcdy, const QString &dy)
{
    f.exec(QStringLiteral("UPDATE danwei SET mcdy=:m, dy=:dy, dybz1='一经售出，概不退换', dybz2='多谢惠顾', "
                          "dybz3='谢谢惠顾，欢迎再来', dybz4='退换请凭小票'"),
           {{"m", mcdy}, {"dy", dy}});
    DM1->ATdanwei1->close();
}

// The receipt printer as the shop information leaves it.
void setReceiptPrinter(Fixture &f, const QString &device, int paperMm = 58, bool escpos = true, bool drawer = false,
                       int baud = 0)
{
    f.exec(QStringLiteral("UPDATE danwei SET xpdk=:d, xpdl=NULL, xpbtl=:b, xpkd=:w, escpos=:e, qxbj=:q"),
           {{"d", device},
            {"b", baud},
            {"w", paperMm},
            {"e", escpos ? "是" : "否"},
            {"q", drawer ? "开钱箱" : "不开钱箱"}});
    DM1->ATdanwei1->close();
}

// The ESC/POS commands as a printer's manual spells them.
const QByteArray kInit("\x1B\x40", 2);
const QByteArray kChinese("\x1C\x26", 2);
const QByteArray kCut("\x1D\x56\x01", 3);
const QByteArray kPulse("\x1B\x70\x00\x19\xFA", 5);

// Every text of a laid-out report, all pages.
QStringList allTexts(const Report &r)
{
    QStringList out;
    for (const ReportPage &p : r.pages())
        for (const PageItem &it : p.items)
            if (!it.text.isEmpty())
                out << it.text;
    return out;
}

QStringList texts(const ReportPage &p, const QString &name)
{
    QStringList out;
    for (const PageItem *it : p.findAll(name))
        out << it->text;
    return out;
}

// Sets an environment variable for one scope.
class EnvScope
{
public:
    EnvScope(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)) { qputenv(name, value); }
    ~EnvScope() { qputenv(m_name, m_old); }

private:
    const char *m_name;
    QByteArray m_old;
};

} // namespace

class TestReceipts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void textReceiptBytes_data();
    void textReceiptBytes();
    void shopNameCentred_data();
    void shopNameCentred();
    void walkInHasNoMemberLines();
    void gbk_data();
    void gbk();
    void dispatchByPrintMode_data();
    void dispatchByPrintMode();
    void portAndPrinterErrors();
    void serialPrinter();
    void cashDrawer();
    void driverFormsAskForAPrinter();
    void slipForm();
    void slipFormRefund();
    void receiptForms_data();
    void receiptForms();
    void previewOfSlip();
};

void TestReceipts::cleanup()
{
    Receipts::setDirectPrint({});
    Printers::setDialog({});
    Printers::setProbe({});
}

void TestReceipts::textReceiptBytes_data()
{
    QTest::addColumn<int>("paperMm");
    QTest::addColumn<bool>("escpos");
    QTest::addColumn<bool>("drawer");  // the shop's drawer choice
    QTest::addColumn<QString>("paid"); // the sale is paid 20 against 19.4, or on credit
    QTest::addColumn<QString>("file"); // the text between the commands
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    // The second line's goods name, when another, and the lines it prints as.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("nameLines");
    const QByteArray escposHead = kInit + kChinese; // initialised, then in Chinese mode for the GBK text
    QTest::newRow("58 mm, plain") << 58 << false << false << "20"
                                  << "receipt_member.bin" << QByteArray() << QByteArray() << QString() << QByteArray();
    QTest::newRow("58 mm, ESC/POS") << 58 << true << false << "20"
                                    << "receipt_member.bin" << escposHead << kCut << QString() << QByteArray();
    QTest::newRow("58 mm, ESC/POS, drawer, cash")
        << 58 << true << true << "20"
        << "receipt_member.bin" << escposHead << kCut + kPulse << QString() << QByteArray();
    QTest::newRow("80 mm, plain") << 80 << false << false << "20"
                                  << "receipt_member_48.bin" << QByteArray() << QByteArray() << QString()
                                  << QByteArray();
    QTest::newRow("80 mm, ESC/POS, drawer, cash")
        << 80 << true << true << "20"
        << "receipt_member_48.bin" << escposHead << kCut + kPulse << QString() << QByteArray();
    // Nothing is paid: no cash changes hands, the drawer stays shut.
    QTest::newRow("80 mm, ESC/POS, drawer, on credit")
        << 80 << true << true << "0"
        << "receipt_member_48_credit.bin" << escposHead << kCut << QString() << QByteArray();
    // Without ESC/POS the printer would print the pulse as text: none is sent.
    QTest::newRow("58 mm, plain, drawer chosen")
        << 58 << false << true << "20"
        << "receipt_member.bin" << QByteArray() << QByteArray() << QString() << QByteArray();

    // A goods name longer than the paper goes on over a further line, two columns a
    // Chinese character, never broken inside a character nor inside a Latin word that fits.
    auto gbkLines = [](const QStringList &lines) {
        QByteArray out;
        for (const QString &l : lines)
            out += Receipts::toGbk(l) + "\r\n";
        return out;
    };
    const QString long21 = QStringLiteral("康师傅红烧牛肉面经典大碗装香辣味加量不加价"); // 42 columns
    QTest::newRow("58 mm, a name of 42 columns")
        << 58 << true << false << "20"
        << "receipt_member.bin" << escposHead << kCut << long21
        << gbkLines({QStringLiteral("康师傅红烧牛肉面经典大碗装香辣味"), QStringLiteral("加量不加价")});
    QTest::newRow("80 mm, the same name fits")
        << 80 << false << false << "20"
        << "receipt_member_48.bin" << QByteArray() << QByteArray() << long21 << gbkLines({long21});
    QTest::newRow("80 mm, a name of 60 columns")
        << 80 << true << false << "20"
        << "receipt_member_48.bin" << escposHead << kCut
        << QStringLiteral("康师傅红烧牛肉面经典大碗装香辣味加量不加价五连包整箱")
        << gbkLines({QStringLiteral("康师傅红烧牛肉面经典大碗装香辣味加量不加价五连包"), QStringLiteral("整箱")});
    QTest::newRow("58 mm, the Latin word goes whole")
        << 58 << false << false << "20"
        << "receipt_member.bin" << QByteArray() << QByteArray()
        << QStringLiteral("Coca-Cola可口可乐零度无糖汽水500ml罐装")
        << gbkLines({QStringLiteral("Coca-Cola可口可乐零度无糖汽水"), QStringLiteral("500ml罐装")});
    // 镕's second byte reads as the letter F: it is no part of the word after it.
    QTest::newRow("58 mm, a Latin word after a GBK byte like a letter")
        << 58 << false << false << "20"
        << "receipt_member.bin" << QByteArray() << QByteArray()
        << QString(14, QChar(0x4E2D)) + QStringLiteral("镕500ml")
        << gbkLines({QString(14, QChar(0x4E2D)) + QStringLiteral("镕"), QStringLiteral("500ml")});
    QTest::newRow("58 mm, 33 columns from an odd start")
        << 58 << false << false << "20"
        << "receipt_member.bin" << QByteArray() << QByteArray() << QStringLiteral("X") + QString(16, QChar(0x4E2D))
        << gbkLines({QStringLiteral("X") + QString(15, QChar(0x4E2D)), QStringLiteral("中")});
}

void TestReceipts::textReceiptBytes()
{
    QFETCH(int, paperMm);
    QFETCH(bool, escpos);
    QFETCH(bool, drawer);
    QFETCH(QString, paid);
    QFETCH(QString, file);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(QString, name);
    QFETCH(QByteArray, nameLines);
    Fixture f;
    setShop(f, QStringLiteral("星河便利南京路店"), QStringLiteral("并口小票"));
    setReceiptPrinter(f, QString(), paperMm, escpos, drawer);
    QList<Line> lines = kThreeLines;
    const QByteArray nameUtf8 = name.toUtf8();
    if (!name.isEmpty())
        lines[1].ppgg = nameUtf8.constData();
    ReceiptData sale = memberSale(slipLines(f, lines));
    sale.paid = Money::parse(paid);
    sale.change = sale.paid - sale.due;
    const QByteArray bytes = Receipts::textReceipt(sale, Fixture::fixedNow());
    QByteArray text = expectedFile(file.toLatin1().constData());
    if (!name.isEmpty()) {
        const QByteArray plain = Receipts::toGbk(QString::fromUtf8(kThreeLines[1].ppgg)) + "\r\n";
        QVERIFY(text.contains(plain));
        text.replace(plain, nameLines);
    }
    QCOMPARE(bytes, head + text + tail);
    // Reading the lines leaves the slip window's current row alone.
    QCOMPARE(sale.lines->recNo(), 0);
}

void TestReceipts::shopNameCentred_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("firstLine"); // the heading, up to the empty line under it
    const QByteArray zhong("\xD6\xD0");        // "中" in GBK
    QTest::newRow("8 characters, 16 bytes") << QString(8, QChar(0x4E2D)) << QByteArray(8, ' ') + zhong.repeated(8);
    // Longer than the line: the rest goes on the next line, centred too.
    QTest::newRow("20 characters, 40 bytes")
        << QString(20, QChar(0x4E2D)) << zhong.repeated(16) + "\r\n" + QByteArray(12, ' ') + zhong.repeated(4);
    QTest::newRow("32 bytes") << QString(16, QChar(0x4E2D)) << zhong.repeated(16);
    QTest::newRow("odd: 31 bytes") << QString(15, QChar(0x4E2D)) + "A" << zhong.repeated(15) + "A";
    QTest::newRow("odd: 33 bytes") << QString(16, QChar(0x4E2D)) + "A"
                                   << zhong.repeated(16) + "\r\n" + QByteArray(15, ' ') + "A";
    QTest::newRow("odd start: 33 bytes") << "A" + QString(16, QChar(0x4E2D))
                                         << "A" + zhong.repeated(15) + "\r\n" + QByteArray(15, ' ') + zhong;
    QTest::newRow("mixed, 7 bytes") << QStringLiteral("AB中中C") << QByteArray(12, ' ') + "AB" + zhong + zhong + "C";
    QTest::newRow("empty") << QString() << QByteArray(16, ' ');
}

void TestReceipts::shopNameCentred()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, firstLine);
    Fixture f;
    ShopPrint shop;
    shop.mcdy = name;
    const QByteArray bytes = Receipts::textReceipt(walkInSale(slipLines(f, {})), shop, Fixture::fixedNow());
    QCOMPARE(bytes.left(bytes.indexOf("\r\n\r\n")), firstLine);
}

void TestReceipts::walkInHasNoMemberLines()
{
    Fixture f;
    ShopPrint shop;
    shop.mcdy = QStringLiteral("ABC");
    shop.dybz3 = QStringLiteral("N3");
    shop.dybz4 = QStringLiteral("N4");
    const QByteArray bytes =
        Receipts::textReceipt(walkInSale(slipLines(f, {kThreeLines[0]})), shop, Fixture::fixedNow());
    const QList<QByteArray> lines = bytes.split('\n');
    // Every line ends with CR LF; the last split piece is what follows the final LF.
    QCOMPARE(lines.last(), QByteArray());
    for (int i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
    QVERIFY(!bytes.contains(Receipts::toGbk(QStringLiteral("会员："))));
    QVERIFY(!bytes.contains(Receipts::toGbk(QStringLiteral("积分："))));
    // The change line, the footnotes, then six empty lines to feed the paper out.
    QVERIFY(bytes.endsWith(Receipts::toGbk(QStringLiteral("找零：人民币0.60")) + "\r\nN3\r\nN4\r\n" +
                           QByteArray("\r\n").repeated(6)));
    // Heading (7), one line of goods (2), rule, three amounts, two footnotes, six feeds.
    QCOMPARE(lines.size() - 1, 7 + 2 + 1 + 3 + 2 + 6);
}

void TestReceipts::gbk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("XS-1 x=") << QByteArray("XS-1 x=");
    QTest::newRow("中") << QStringLiteral("中") << QByteArray("\xD6\xD0");
    QTest::newRow("full-width colon") << QStringLiteral("单号：") << QByteArray("\xB5\xA5\xBA\xC5\xA3\xBA");
    QTest::newRow("yuan sign") << QStringLiteral("￥") << QByteArray("\xA3\xA4");
    QTest::newRow("GBK beyond GB2312") << QStringLiteral("镕丂") << QByteArray("\xE9\x46\x81\x40");
    QTest::newRow("outside GBK") << QStringLiteral("A😀B") << QByteArray("A?B");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestReceipts::gbk()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Receipts::toGbk(text), bytes);
}

void TestReceipts::dispatchByPrintMode_data()
{
    QTest::addColumn<QString>("dy");
    QTest::addColumn<QString>("form"); // "port", a report form's name, or "" for nothing
    QTest::newRow("并口小票") << "并口小票"
                              << "port";
    QTest::newRow("USB口小票1") << "USB口小票1"
                                << "Fdyxsd2";
    QTest::newRow("USB口小票2") << "USB口小票2"
                                << "Fdyxsd3";
    QTest::newRow("普通单据") << "普通单据"
                              << "Fdyxsd1";
    QTest::newRow("不打印") << "不打印"
                            << "";
    QTest::newRow("unknown") << "激光打印机"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReceipts::dispatchByPrintMode()
{
    QFETCH(QString, dy);
    QFETCH(QString, form);
    Fixture f;
    setShop(f, QStringLiteral("星河便利南京路店"), dy);
    FakePrinter printer;
    QVERIFY(printer.ok());
    setReceiptPrinter(f, printer.path, 58, false);
    const ReceiptData sale = memberSale(slipLines(f, kThreeLines));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QStringList printed;
    QString job;
    Receipts::setDirectPrint([&](Report &r) {
        printed << r.parent()->objectName();
        job = r.reportTitle();
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        r.applyPageLayout(p);
        r.print(p);
    });
    Receipts::printAtCheckout(sale);

    if (form == QLatin1String("port")) {
        QVERIFY(printed.isEmpty());
        QCOMPARE(printer.read(), expectedFile("receipt_member.bin"));
    } else if (form.isEmpty()) {
        QVERIFY(printed.isEmpty());
        QCOMPARE(printer.read(), QByteArray());
    } else {
        QCOMPARE(printer.read(), QByteArray());
        QCOMPARE(printed, QStringList{form});
        QCOMPARE(job, form == QLatin1String("Fdyxsd1") ? QStringLiteral("销售单") : QStringLiteral("销售小票"));
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }
    QVERIFY(f.msgs.shown().isEmpty());
}

void TestReceipts::portAndPrinterErrors()
{
    Fixture f;
    const ReceiptData sale = walkInSale(slipLines(f, kThreeLines));
    QTemporaryDir dir;
    auto expectError = [&](const QString &contains) {
        try {
            Receipts::printAtCheckout(sale);
        } catch (const PrintError &e) {
            QVERIFY2(e.message().contains(contains), qPrintable(e.message()));
            return;
        }
        QFAIL("no error");
    };
    setShop(f, QStringLiteral("店"), QStringLiteral("并口小票"));

    // A device that is not there is reported, never created.
    const QString missing = dir.filePath(QStringLiteral("usb/lp0"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("usb"))));
    setReceiptPrinter(f, missing);
    expectError(QStringLiteral("找不到小票打印机 ") + missing);
    QVERIFY(!QFileInfo::exists(missing));
    // The same through the environment's device when none is chosen.
    {
        EnvScope env("KESTRELO_LPT", missing.toLocal8Bit());
        setReceiptPrinter(f, QString());
        expectError(QStringLiteral("找不到小票打印机 ") + missing);
        QVERIFY(!QFileInfo::exists(missing));
    }
    // A plain file where the device was (left by an older version) takes no receipt.
    const QString plain = dir.filePath(QStringLiteral("lp0"));
    {
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    setReceiptPrinter(f, plain);
    expectError(QStringLiteral("不是打印机设备"));
    QCOMPARE(QFileInfo(plain).size(), 3);
    // A printer that is switched off (nobody reads the pipe) cannot be opened.
    {
        FakePrinter off;
        QVERIFY(off.ok());
        const QString path = off.path;
        off.unplug();
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        setReceiptPrinter(f, path);
        expectError(QStringLiteral("无法打开小票打印机 ") + path);
        QFile::remove(path);
    }
    // A printer that stops taking bytes (paper out) fails instead of holding the till.
    {
        FakePrinter stuck;
        QVERIFY(stuck.ok());
        setReceiptPrinter(f, stuck.path);
        ReceiptPrinter::setWriteTimeout(200);
        try {
            ReceiptPrinter::send(QByteArray(1 << 20, 'x'), ReceiptPrinter::Settings::read());
            QFAIL("no error");
        } catch (const PrintError &e) {
            QCOMPARE(e.message(), QStringLiteral("小票打印机 %1 没有响应，请检查纸张和电源！").arg(stuck.path));
        }
        ReceiptPrinter::setWriteTimeout(5000);
    }
    // A pipe whose reader goes away in the middle: the print fails, the program goes on.
    {
        FakePrinter gone;
        QVERIFY(gone.ok());
        setReceiptPrinter(f, gone.path);
        std::thread reader([&] {
            QThread::msleep(50);
            gone.unplug();
        });
        try {
            ReceiptPrinter::send(QByteArray(1 << 20, 'x'), ReceiptPrinter::Settings::read());
            reader.join();
            QFAIL("no error");
        } catch (const PrintError &e) {
            reader.join();
            QVERIFY2(e.message().startsWith(QStringLiteral("小票打印机 ") + gone.path) &&
                         !e.message().contains(QStringLiteral("没有响应")),
                     qPrintable(e.message()));
        }
    }
    // A device that takes no bytes.
    if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        setReceiptPrinter(f, QStringLiteral("/dev/full"));
        expectError(QStringLiteral("小票打印机 /dev/full 写入失败"));
    }
    // A print queue that the printing service does not have.
    f.exec("UPDATE danwei SET xpdl='KestreloNoSuchQueue'");
    DM1->ATdanwei1->close();
    expectError(QStringLiteral("找不到打印队列 KestreloNoSuchQueue"));

    // The driver forms need a printer, and there is none.
    Printers::setProbe([] { return false; });
    for (const char *dy : {"USB口小票1", "USB口小票2", "普通单据"}) {
        setShop(f, QStringLiteral("店"), QString::fromUtf8(dy));
        expectError(QStringLiteral("找不到打印机，请安装打印机！"));
    }
}

void TestReceipts::serialPrinter()
{
    Fixture f;
    FakeSerialPrinter printer;
    QVERIFY(printer.ok());
    setShop(f, QStringLiteral("星河便利南京路店"), QStringLiteral("并口小票"));
    setReceiptPrinter(f, printer.path, 58, true, false, 19200);
    const ReceiptData sale = memberSale(slipLines(f, kThreeLines));
    Receipts::printAtCheckout(sale);
    // The line is raw at the chosen speed: CR LF arrive as they were sent.
    QCOMPARE(printer.read(), kInit + kChinese + expectedFile("receipt_member.bin") + kCut);
    const termios line = printer.line();
    QCOMPARE(cfgetospeed(&line), speed_t(B19200));
}

void TestReceipts::cashDrawer()
{
    Fixture f;
    FakePrinter printer;
    QVERIFY(printer.ok());
    setShop(f, QStringLiteral("店"), QStringLiteral("并口小票"));
    setReceiptPrinter(f, printer.path, 80, true, true);
    ReceiptData sale = walkInSale(slipLines(f, kThreeLines));

    // The drawer at the till: the pulse alone.
    Receipts::openDrawer();
    QCOMPARE(printer.read(), kPulse);
    // After a cash sale whose receipt was not printed; a printed one carried the pulse.
    Receipts::openDrawerAfterSale(sale, false);
    QCOMPARE(printer.read(), kPulse);
    Receipts::openDrawerAfterSale(sale, true);
    QCOMPARE(printer.read(), QByteArray());
    sale.paid = Money();
    Receipts::openDrawerAfterSale(sale, false);
    QCOMPARE(printer.read(), QByteArray());

    // Without ESC/POS, or with the receipts on a driver printer, the till cannot open it.
    auto refused = [&](const QString &contains) {
        try {
            Receipts::openDrawer();
        } catch (const PrintError &e) {
            QVERIFY2(e.message().contains(contains), qPrintable(e.message()));
            return;
        }
        QFAIL("no error");
    };
    setReceiptPrinter(f, printer.path, 80, false, true);
    refused(QStringLiteral("开钱箱需要ESC/POS指令"));
    setShop(f, QStringLiteral("店"), QStringLiteral("USB口小票1"));
    refused(QStringLiteral("钱箱接在小票打印机上"));
    QCOMPARE(printer.read(), QByteArray());
    // The drawer unplugged with the printer.
    setShop(f, QStringLiteral("店"), QStringLiteral("并口小票"));
    setReceiptPrinter(f, printer.path, 80, true, true);
    printer.unplug();
    refused(QStringLiteral("找不到小票打印机"));
    QVERIFY(!QFileInfo::exists(printer.path));
}

void TestReceipts::driverFormsAskForAPrinter()
{
    Fixture f;
    setShop(f, QStringLiteral("店"), QStringLiteral("USB口小票1"));
    const ReceiptData sale = walkInSale(slipLines(f, kThreeLines));
    Printers::setProbe([] { return true; });
    // No printer remembered (or the remembered one is gone): the print dialog asks each time
    // until one is chosen; cancelling it prints nothing and says so.
    f.exec("UPDATE danwei SET dyj='已拆走的打印机'");
    DM1->ATdanwei1->close();
    int asked = 0;
    Printers::setDialog([&](QPrinter &, QWidget *) {
        ++asked;
        return false;
    });
    for (int i = 0; i < 2; ++i) {
        try {
            Receipts::printAtCheckout(sale);
            QFAIL("printed without a printer");
        } catch (const PrintError &e) {
            QCOMPARE(e.message(), QStringLiteral("没有选择打印机，单据未打印。"));
        }
    }
    QCOMPARE(asked, 2);
    QCOMPARE(f.scalar("SELECT dyj FROM danwei").toString(), QStringLiteral("已拆走的打印机"));
    Printers::setDialog({});
}

void TestReceipts::slipForm()
{
    Fixture f;
    ReceiptData sale = memberSale(slipLines(f, kThreeLines));
    ShopPrint shop;
    shop.mcdy = QStringLiteral("星河便利");
    shop.dybz1 = QStringLiteral("一经售出，概不退换");
    shop.dybz2 = QStringLiteral("多谢惠顾");
    Report *r = Receipts::fill(Receipts::Form::Slip241, sale, shop, Fixture::fixedNow());
    r->prepare();

    QCOMPARE(r->paperSizeMm(), QSizeF(241, 93));
    QCOMPARE(r->pageCount(), 1);
    const ReportPage &p = r->pages().at(0);
    const QList<std::pair<const char *, QString>> expected = {
        {"QRLdw", "星河便利销售单"},
        {"QRLgk", "张三  南京路1号 13800000000"},
        {"QRLdh", "XS202612120001"},
        {"QRLbz", "送货上门"},
        {"QRLrq", "2026-12-11"},
        {"QRLdx", "(大写)壹拾玖圆肆角伍分"},
        {"QRLhjsl", "2.5"},
        {"QRLhjje", "￥19.45"}, // the exact total, not the one-decimal amount due
        {"QRLjsr", "李四"},
        {"QRLzd", "系统管理员"},
        {"QRLbz1", "一经售出，概不退换"},
        {"QRLbz2", "多谢惠顾"},
    };
    for (const auto &[name, text] : expected)
        QCOMPARE(texts(p, QLatin1String(name)), QStringList{text});
    QCOMPARE(texts(p, "ppgg"), QStringList({"可口可乐500ml", "康师傅红烧牛肉面", "可口可乐500ml"}));
    QCOMPARE(texts(p, "dw"), QStringList({"瓶", "包", "瓶"}));
    QCOMPARE(texts(p, "sl"), QStringList({"2", "1.5", "-1"}));
    QCOMPARE(texts(p, "jg"), QStringList({"3.5", "10.63", "3.5"}));
    QCOMPARE(texts(p, "je"), QStringList({"7", "15.95", "-3.5"}));
    for (const char *title : {"商品名称", "单位", "数  量", "单  价", "金  额"})
        QVERIFY(allTexts(*r).contains(QString::fromUtf8(title)));

    // Positions from the paper's edge: 40 mm margin, then the columns as ruled.
    const auto rows = p.findAll("je");
    QCOMPARE(rows[0]->rect.right(), 40 + 158.5);
    QCOMPARE(p.find("sl")->rect.right(), 40 + 108.5);
    QCOMPARE(p.find("jg")->rect.right(), 40 + 132.8);
    QCOMPARE(p.find("ppgg")->rect.left(), 40 + 2.6);
    QVERIFY(p.find("sl")->alignment & Qt::AlignRight);
    QVERIFY(p.find("dw")->alignment & Qt::AlignHCenter);
    QCOMPARE(rows[1]->rect.top() - rows[0]->rect.top(), 6.1);
    QCOMPARE(p.find("QRLhjje")->rect.right(), 40 + 158.5);
    QCOMPARE(p.find("QRLdx")->rect.left(), 40 + 12.7);
    QCOMPARE(p.find("QRLdh")->rect.left(), 40 + 134.4);
    // A vertical rule at every column boundary beside each line.
    QSet<double> verticals;
    for (const PageItem &it : p.items)
        if (it.kind == ItemKind::Line && it.rect.left() == it.rect.right())
            verticals << it.rect.left() - 40;
    QCOMPARE(verticals, QSet<double>({0, 75, 90, 110, 134.5, 160}));

    // The browse window's date text wins over the date.
    sale.rqText = QStringLiteral("2026-12-01");
    Receipts::fill(Receipts::Form::Slip241, sale, shop, Fixture::fixedNow())->prepare();
    QCOMPARE(texts(r->pages().at(0), "QRLrq"), QStringList{"2026-12-01"});

    // More lines than a 93 mm form holds continue on the next form under the same heading.
    Dataset *many = slipLines(f, QList<Line>(12, kThreeLines[0]));
    sale.lines = many;
    Receipts::fill(Receipts::Form::Slip241, sale, shop, Fixture::fixedNow())->prepare();
    QVERIFY(r->pageCount() > 1);
    int rowsPrinted = 0;
    for (const ReportPage &page : r->pages()) {
        QCOMPARE(texts(page, "QRLdw"), QStringList{"星河便利销售单"});
        rowsPrinted += page.findAll("ppgg").size();
        for (const PageItem &it : page.items)
            QVERIFY(it.rect.bottom() <= 93 - 10 + 1e-6);
    }
    QCOMPARE(rowsPrinted, many->recordCount());

    // A promoted line names its promotion after the goods, and the saving shows under the totals.
    sale.lines = slipLines(f, kThreeLines);
    f.exec("UPDATE xsglc SET cxid=3, cxmc='特价可乐', yjg=3.5, zkbj='不打折', je=5, jg=2.5 WHERE id=(SELECT min(id) FROM xsglc)");
    sale.lines->close();
    sale.lines->open();
    Receipts::fill(Receipts::Form::Slip241, sale, shop, Fixture::fixedNow())->prepare();
    QCOMPARE(texts(r->pages().at(0), "ppgg"),
             QStringList({"可口可乐500ml（促销：特价可乐）", "康师傅红烧牛肉面", "可口可乐500ml"}));
    QCOMPARE(texts(r->pages().at(0), "QRLyh"), QStringList{"本单共优惠2.00元"});
}

void TestReceipts::slipFormRefund()
{
    Fixture f;
    ReceiptData sale = memberSale(slipLines(f, {{"可口可乐500ml", "瓶", "-10", "3.55", "-35.5"}}));
    sale.hjje = Money::parse("-35.5");
    sale.hjsl = Money(-10);
    Report *r = Receipts::fill(Receipts::Form::Slip241, sale, ShopPrint(), Fixture::fixedNow());
    r->prepare();
    const ReportPage &p = r->pages().at(0);
    QCOMPARE(texts(p, "QRLhjje"), QStringList{"￥-35.5"});
    QCOMPARE(texts(p, "QRLdx"), QStringList{"(大写)叁拾伍圆伍角整(退)"});
    QCOMPARE(texts(p, "QRLhjsl"), QStringList{"-10"});
    QCOMPARE(ReceiptForms::capitalsText(Money()), QStringLiteral("(大写)零"));
}

void TestReceipts::receiptForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<double>("left");    // left margin
    QTest::addColumn<double>("summary"); // summary band height
    QTest::newRow("USB口小票1") << int(Receipts::Form::Receipt1) << 5.0 << 32.8;
    QTest::newRow("USB口小票2") << int(Receipts::Form::Receipt2) << 0.0 << 34.9;
}

void TestReceipts::receiptForms()
{
    QFETCH(int, form);
    QFETCH(double, left);
    QFETCH(double, summary);
    Fixture f;
    ShopPrint shop;
    shop.mcdy = QStringLiteral("星河便利");
    shop.dybz3 = QStringLiteral("谢谢惠顾");
    shop.dybz4 = QStringLiteral("欢迎再来");
    Dataset *lines = slipLines(f, kThreeLines);
    const auto kind = Receipts::Form(form);

    // The walk-in customer: no card, no points.
    Report *r = Receipts::fill(kind, walkInSale(lines), shop, Fixture::fixedNow());
    r->prepare();
    QCOMPARE(r->pageCount(), 1);
    QCOMPARE(r->paperSizeMm().width(), 57.0);
    QCOMPARE(r->margins().left(), left);
    QCOMPARE(r->findBand(BandKind::Summary)->height(), summary);
    const ReportPage &p = r->pages().at(0);
    const QList<std::pair<const char *, QString>> expected = {
        {"QRLdw", "星河便利"},  {"QRLdh", "XS202612120001"}, {"QRLrq", "2026-12-12  10:30:00"},
        {"QRLys", "19.40"},     {"QRLfk", "20.00"},          {"QRLzl", "0.60"},
        {"QRLhy", "无卡顾客"},  {"QRLjf", "无积分"},         {"QRLbz3", "谢谢惠顾"},
        {"QRLbz4", "欢迎再来"},
    };
    for (const auto &[name, text] : expected)
        QCOMPARE(texts(p, QLatin1String(name)), QStringList{text});
    QCOMPARE(texts(p, "ppgg"), QStringList({"可口可乐500ml", "康师傅红烧牛肉面", "可口可乐500ml"}));
    QCOMPARE(texts(p, "je"), QStringList({"7", "15.95", "-3.5"}));
    // Quantity, price and amount on the row under the name, right-aligned under their heads.
    const PageItem *name = p.find("ppgg");
    QCOMPARE(p.find("sl")->rect.top() - name->rect.top(), 3.7);
    QCOMPARE(p.find("sl")->rect.right(), left + 21.2);
    QCOMPARE(p.find("jg")->rect.right(), left + 34.4);
    QCOMPARE(p.find("je")->rect.right(), left + 47.6);
    QCOMPARE(p.find("QRLys")->rect.right(), left + 47.9);
    QCOMPARE(p.findAll("ppgg").at(1)->rect.top() - name->rect.top(), 7.4);
    QCOMPARE(texts(p, "QRLine1"), QStringList{QString(23, QLatin1Char('-'))});

    // A member: card and name, points of the slip and in total.
    r = Receipts::fill(kind, memberSale(lines), shop, Fixture::fixedNow());
    r->prepare();
    QCOMPARE(texts(r->pages().at(0), "QRLhy"), QStringList{"0001 张三"});
    QCOMPARE(texts(r->pages().at(0), "QRLjf"), QStringList{"2.5 总分：102.5"});

    // A long receipt is one piece of the roll, however many lines it has.
    Dataset *many = slipLines(f, QList<Line>(20, kThreeLines[1]));
    ReceiptData big = memberSale(many);
    r = Receipts::fill(kind, big, shop, Fixture::fixedNow());
    r->prepare();
    QCOMPARE(r->pageCount(), 1);
    QCOMPARE(r->pages().at(0).findAll("ppgg").size(), many->recordCount());
    QCOMPARE(r->paperSizeMm().height(), 23.5 + many->recordCount() * 7.4 + summary);
    // ... and a short one keeps the designed length.
    r = Receipts::fill(kind, memberSale(slipLines(f, {})), shop, Fixture::fixedNow());
    QCOMPARE(r->paperSizeMm().height(), 70.0);
    QVERIFY(texts(r->pages().at(0), "QRLsm").isEmpty());
    // No line promoted: no third row (the three lines above drew no 促销).
    QCOMPARE(r->findBand(BandKind::Detail)->height(), 7.4);

    // A promoted line says which promotion priced it on a third row under its figures; the
    // other lines keep two rows, and so does every line of the next receipt without one.
    slipLines(f, kThreeLines);
    f.exec("UPDATE xsglc SET cxid=3, cxmc='特价可乐' WHERE id=(SELECT min(id) FROM xsglc)");
    lines->close();
    lines->open();
    r = Receipts::fill(kind, memberSale(lines), shop, Fixture::fixedNow());
    r->prepare();
    {
        const ReportPage &pp = r->pages().at(0);
        QCOMPARE(texts(pp, "cxmc"), QStringList({"  促销：特价可乐", "", ""}));
        QCOMPARE(pp.find("cxmc")->rect.top() - pp.find("ppgg")->rect.top(), 7.4);
        const auto names = pp.findAll("ppgg");
        QCOMPARE(names.at(1)->rect.top() - names.at(0)->rect.top(), 11.1);
        QCOMPARE(names.at(2)->rect.top() - names.at(1)->rect.top(), 7.4);
        QCOMPARE(r->paperSizeMm().height(), std::max(70.0, 23.5 + 11.1 + 2 * 7.4 + summary));
    }
    r = Receipts::fill(kind, memberSale(slipLines(f, kThreeLines)), shop, Fixture::fixedNow());
    r->prepare();
    QVERIFY(texts(r->pages().at(0), "cxmc").isEmpty());
    QCOMPARE(r->pages().at(0).findAll("ppgg").at(1)->rect.top() - r->pages().at(0).find("ppgg")->rect.top(), 7.4);

    // The amount rows read as the sale went: a return in positive figures with "退货" and the
    // rounding on a row of their own, a sale paid short with what is owed.
    TFdyReceipt *receipt = kind == Receipts::Form::Receipt1 ? static_cast<TFdyReceipt *>(ReceiptForms::receipt1())
                                                            : static_cast<TFdyReceipt *>(ReceiptForms::receipt2());
    struct Case
    {
        const char *due, *paid, *rounding;
        QStringList captions, figures;
        QString note;
    };
    const QList<Case> cases = {
        {"-7.5",
         "-7.5",
         "-0.04",
         {"退款：人民币", "实退：人民币", "找零：人民币"},
         {"7.50", "7.50", "0.00"},
         "退货　抹零 -0.04"},
        {"19.4", "10.4", "0", {"应付：人民币", "付款：人民币", "欠款：人民币"}, {"19.40", "10.40", "9.00"}, ""},
    };
    for (const Case &c : cases) {
        ReceiptData sale = walkInSale(lines);
        sale.due = Money::parse(c.due);
        sale.paid = Money::parse(c.paid);
        sale.change = sale.paid - sale.due;
        sale.rounding = Money::parse(c.rounding);
        r = Receipts::fill(kind, sale, shop, Fixture::fixedNow());
        r->prepare();
        const ReportPage &page = r->pages().at(0);
        QStringList captions;
        for (const ReportItem *it : receipt->payCaptions)
            captions << it->text;
        QCOMPARE(captions, c.captions);
        QCOMPARE(texts(page, "QRLys") + texts(page, "QRLfk") + texts(page, "QRLzl"), c.figures);
        QCOMPARE(texts(page, "QRLsm"), c.note.isEmpty() ? QStringList() : QStringList{c.note});
        QCOMPARE(r->findBand(BandKind::Summary)->height(), summary + (c.note.isEmpty() ? 0 : 3.8));
    }
}

void TestReceipts::previewOfSlip()
{
    Fixture f;
    setShop(f, QStringLiteral("星河便利"), QStringLiteral("不打印"));
    const ReceiptData sale = memberSale(slipLines(f, kThreeLines));
    QString title, heading, report;
    int rows = -1;
    QTimer::singleShot(0, [&] {
        TFdyPreview1 *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFdyPreview1 *>(top); p && p->isVisible())
                w = p;
        if (!w)
            return;
        w->finishLayout();
        title = w->windowTitle();
        report = w->report()->reportTitle();
        heading = w->report()->pages().at(0).find("QRLdw")->text;
        rows = int(w->report()->pages().at(0).findAll("ppgg").size());
        w->close();
    });
    Receipts::preview241(sale);
    QCOMPARE(title, QStringLiteral("打印预览"));
    QCOMPARE(report, QStringLiteral("打印预览"));
    QCOMPARE(heading, QStringLiteral("星河便利销售单"));
    QCOMPARE(rows, 3);
}

KTEST_REGISTER(TestReceipts)
#include "tst_receipts.moc"
