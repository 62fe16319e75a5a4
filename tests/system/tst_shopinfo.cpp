// Shop information dialog: filled from the shop row on show, saved back to it, print mode
// radio buttons, the receipt printer and its test receipt, keys.
#include "fakedevice.h"
#include "fixture.h"
#include "shell/numberedit.h"
#include "shop/shifts.h"
#include "system/shopinfo.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QStringList kColumns = {"mczc", "mcdy", "lxr",   "dh",    "cz",    "dz",
                              "bz1",  "bz2",  "dybz1", "dybz2", "dybz3", "dybz4"};

QLineEdit *edit(TFdanwei1 &d, int n)
{
    return d.findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(n));
}

// The shop row with a distinct text in every column and the given print mode; the shared
// dataset is closed, as after a reconnect.
void setShopRow(Fixture &f, const QString &dy)
{
    QString sets;
    Params p;
    for (const QString &c : kColumns) {
        sets += c + "=:" + c + ",";
        p.insert(c, c + QStringLiteral("值"));
    }
    p.insert("dy", dy);
    f.exec("UPDATE danwei SET " + sets + "dy=:dy", p);
    DM1->ATdanwei1->close();
}

QLabel *captionOf(TFdanwei1 &d, QWidget *field)
{
    for (QLabel *l : d.findChildren<QLabel *>())
        if (l->buddy() == field)
            return l;
    return nullptr;
}

QStringList shopRow(Fixture &f)
{
    const RowSet rs = f.db().execute("SELECT " + kColumns.join(',') + ", dy FROM danwei");
    QStringList out;
    for (int i = 0; i <= kColumns.size(); ++i)
        out << rs.value(0, i).toString();
    return out;
}

} // namespace

class TestShopInfo : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void fillsOnShow();
    void radioRoundTrip_data();
    void radioRoundTrip();
    void saveWritesTheRow();
    void receiptPrinterTestAndSave();
    void scaleSettingsTestAndSave();
    void keys();
};

void TestShopInfo::layout()
{
    Fixture f;
    TFdanwei1 d;
    QCOMPARE(d.windowTitle(), QStringLiteral("填写店铺信息"));
    const QStringList captions = {"店铺名称", "打印抬头", "负责人", "电话", "传真", "地址", "备注1", "备注2"};
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(edit(d, i + 1)->accessibleName(), captions[i]);
        QLabel *label = captionOf(d, edit(d, i + 1));
        QVERIFY(label);
        QCOMPARE(label->text(), captions[i]);
    }
    QStringList labels;
    for (QLabel *l : d.findChildren<QLabel *>())
        labels << l->text();
    QVERIFY(labels.contains("销售单据脚注（上下2行）"));
    QVERIFY(labels.contains("销售小票脚注（上下2行）"));
    QVERIFY(labels.contains("（串口小票打印机，选择USB口打印小票）"));
    QCOMPARE(d.GroupBox1->title(), QStringLiteral("打印机设置"));
    const QList<std::pair<const char *, const char *>> radios = {
        {"RB1", "并口打印小票（不需安装打印驱动）"},   {"RB4", "USB口打印小票1（需要安装打印驱动）"},
        {"RB5", "USB口打印小票2（需要安装打印驱动）"}, {"RB2", "打印销售单据（普通针式打印机）"},
        {"RB3", "暂时不打印（电脑上没有打印机）"},
    };
    for (const auto &[name, caption] : radios)
        QCOMPARE(d.findChild<QRadioButton *>(name)->text(), QString::fromUtf8(caption));
    QVERIFY(d.RB3->isChecked()); // before anything is read
    QCOMPARE(d.findChild<QPushButton *>("BitBtn1")->text(), QStringLiteral("保存"));
    QCOMPARE(d.findChild<QPushButton *>("BitBtn2")->text(), QStringLiteral("关闭"));
    // Pages keep the dialog low: the shop, printing, the till, the scales; the buttons under them.
    QTabWidget *tabs = d.TabControl1;
    QVERIFY(tabs->count() >= 5); // the backup page and later ones follow these four
    const QStringList pages = {"店铺信息", "打印", "收银", "称重"};
    const QList<QList<QWidget *>> on = {
        {d.Edit1, d.Edit12}, {d.GroupBox1, d.GroupBox2, d.BitBtn5}, {d.GroupBox3}, {d.GroupBox4, d.GroupBox5}};
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(tabs->tabText(i), pages[i]);
        for (QWidget *w : on[i])
            QVERIFY2(tabs->widget(i)->isAncestorOf(w), qPrintable(w->objectName()));
    }
    QVERIFY(!tabs->isAncestorOf(d.BitBtn1) && !tabs->isAncestorOf(d.BitBtn2));
    d.show();
    QVERIFY(d.frameGeometry().height() < 720);
}

void TestShopInfo::fillsOnShow()
{
    Fixture f;
    setShopRow(f, QStringLiteral("USB口小票2"));
    TFdanwei1 d;
    d.show();
    QVERIFY(DM1->ATdanwei1->active());
    for (int i = 0; i < kColumns.size(); ++i)
        QCOMPARE(edit(d, i + 1)->text(), kColumns[i] + QStringLiteral("值"));
    QVERIFY(d.RB5->isChecked());
    QCOMPARE(d.focusWidget(), d.Edit1);

    // Any other stored mode, or none, shows "暂时不打印", even on a dialog shown before.
    for (const QString &dy : {QStringLiteral("激光打印机"), QString()}) {
        d.hide();
        f.exec("UPDATE danwei SET dy=:dy", {{"dy", dy}});
        DM1->ATdanwei1->close();
        d.show();
        QVERIFY(d.RB3->isChecked());
    }
}

void TestShopInfo::radioRoundTrip_data()
{
    QTest::addColumn<QString>("dy");
    QTest::addColumn<QString>("radio");
    for (const auto &[radio, dy] : TFdanwei1::printModes())
        QTest::newRow(qPrintable(dy)) << dy << radio;
}

void TestShopInfo::radioRoundTrip()
{
    QFETCH(QString, dy);
    QFETCH(QString, radio);
    Fixture f;
    setShopRow(f, QStringLiteral("激光打印机"));
    {
        // Choose on the screen and save ...
        TFdanwei1 d;
        d.show();
        QVERIFY(d.RB3->isChecked()); // a mode the screen does not offer
        auto *rb = d.findChild<QRadioButton *>(radio);
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(5, rb->height() / 2));
        QVERIFY(rb->isChecked());
        QCOMPARE(d.chosenMode(), dy);
        d.BitBtn1->click();
    }
    QCOMPARE(f.scalar("SELECT dy FROM danwei").toString(), dy);
    // ... and the next showing chooses it again, from the shared dataset.
    TFdanwei1 again;
    again.show();
    QVERIFY(again.findChild<QRadioButton *>(radio)->isChecked());
    QCOMPARE(DM1->ATdanwei1->textAt(0, "dy"), dy);
}

void TestShopInfo::saveWritesTheRow()
{
    Fixture f;
    setShopRow(f, QStringLiteral("不打印"));
    const int rows = f.count("danwei");
    TFdanwei1 d;
    d.show();
    for (int i = 0; i < kColumns.size(); ++i)
        edit(d, i + 1)->setText(QStringLiteral("新%1").arg(i + 1));
    QTest::mouseClick(d.RB2, Qt::LeftButton, {}, QPoint(5, d.RB2->height() / 2));
    d.BitBtn1->click();

    QStringList expected;
    for (int i = 0; i < kColumns.size(); ++i)
        expected << QStringLiteral("新%1").arg(i + 1);
    expected << QStringLiteral("普通单据");
    QCOMPARE(shopRow(f), expected);
    QCOMPARE(f.count("danwei"), rows); // the one row, changed in place
    QCOMPARE(f.msgs.texts(), QStringList{"保存成功！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.last().icon, Msg::Icon::Information);
    // Saving closes the dialog.
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Readers of the shared dataset see the new values at once.
    QCOMPARE(DM1->ATdanwei1->textAt(0, "mcdy"), QStringLiteral("新2"));

    // Emptied fields are saved empty.
    TFdanwei1 d2;
    d2.show();
    d2.Edit8->clear();
    // Merging repeated scans is off until the shop turns it on.
    QVERIFY(!d2.CheckBox3->isChecked());
    d2.CheckBox3->setChecked(true);
    // A shift's difference beyond 10 元 needs the administrator until the shop sets another limit.
    QCOMPARE(d2.jbyz->text(), QStringLiteral("10"));
    d2.jbyz->setText("25.5");
    d2.BitBtn1->click();
    QCOMPARE(shopRow(f).at(7), QString());
    QCOMPARE(shopRow(f).at(0), QStringLiteral("新1"));
    QCOMPARE(DM1->ATdanwei1->textAt(0, "hbsp"), QStringLiteral("是"));
    TFdanwei1 d3;
    d3.show();
    QVERIFY(d3.CheckBox3->isChecked());
    QCOMPARE(d3.jbyz->text(), QStringLiteral("25.5"));
    QCOMPARE(Shifts::threshold(DM1).toPlain(), QStringLiteral("25.5"));
}

void TestShopInfo::receiptPrinterTestAndSave()
{
    Fixture f;
    setShopRow(f, QStringLiteral("不打印"));
    f.exec("UPDATE danwei SET dyj='前台针式打印机'");
    DM1->ATdanwei1->close();
    FakePrinter printer(QStringLiteral("usb-lp0"));
    QVERIFY(printer.ok());
    TFdanwei1 d;
    d.show();
    // Defaults of a new or upgraded shop row.
    QCOMPARE(d.ComboBox1->currentText(), QString());
    QCOMPARE(d.ComboBox3->currentData().toInt(), 58);
    QVERIFY(d.CheckBox1->isChecked());
    QVERIFY(!d.CheckBox2->isChecked());
    QVERIFY(!d.BitBtn3->isEnabled()); // the receipt printer belongs to "并口小票"
    QCOMPARE(d.Label14->text(), QStringLiteral("单据打印机：前台针式打印机"));

    QTest::mouseClick(d.RB1, Qt::LeftButton, {}, QPoint(5, d.RB1->height() / 2));
    QVERIFY(d.BitBtn3->isEnabled());
    d.ComboBox1->setEditText(printer.path);
    QVERIFY(!d.ComboBox2->isEnabled()); // a baud rate only for a serial port
    d.ComboBox3->setCurrentIndex(d.ComboBox3->findData(80));
    d.CheckBox2->setChecked(true);

    // The test receipt: initialised, 48 columns, the Chinese text, cut; the drawer stays shut.
    d.BitBtn3->click();
    const QByteArray bytes = printer.read();
    QVERIFY(bytes.startsWith(QByteArray("\x1B\x40", 2)));
    QVERIFY(bytes.endsWith(QByteArray("\r\n\r\n\x1D\x56\x01", 7)));
    QVERIFY(bytes.contains("\r\n123456789012345678901234567890123456789012345678\r\n"));
    QVERIFY(bytes.contains(ReceiptPrinter::toGbk(QStringLiteral("中文：欢迎光临，谢谢惠顾"))));
    QVERIFY(!bytes.contains(QByteArray("\x1B\x70", 2)));
    QCOMPARE(f.msgs.lastText(),
             QStringLiteral("测试小票已发送到 %1，请查看是否打印清楚、是否切纸。").arg(printer.path));

    // Unplugged: the test says why, and nothing is created where the device was.
    printer.unplug();
    d.BitBtn3->click();
    QCOMPARE(f.msgs.last().icon, Msg::Icon::Warning);
    QVERIFY(f.msgs.lastText().startsWith(QStringLiteral("测试打印失败：找不到小票打印机 ") + printer.path));
    QVERIFY(!QFileInfo::exists(printer.path));

    // Saved with the shop row; the driver forms' printer is asked again after "重新选择".
    d.BitBtn5->click();
    QCOMPARE(d.Label14->text(), QStringLiteral("单据打印机：（首次打印时选择）"));
    d.BitBtn1->click();
    const RowSet row = f.db().execute("SELECT dy, xpdk, xpdl, xpbtl, xpkd, escpos, qxbj, dyj FROM danwei");
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("并口小票"));
    QCOMPARE(row.value(0, 1).toString(), printer.path);
    QVERIFY(row.value(0, 2).isNull());
    QCOMPARE(row.value(0, 3).toInt(), 0);
    QCOMPARE(row.value(0, 4).toInt(), 80);
    QCOMPARE(row.value(0, 5).toString(), QStringLiteral("是"));
    QCOMPARE(row.value(0, 6).toString(), QStringLiteral("开钱箱"));
    QVERIFY(row.value(0, 7).isNull());

    // Shown again as saved (the unplugged device stays chosen); a serial port takes a baud
    // rate, a print queue replaces the device.
    TFdanwei1 again;
    again.show();
    QCOMPARE(again.ComboBox1->currentText(), printer.path);
    QCOMPARE(again.ComboBox3->currentData().toInt(), 80);
    QVERIFY(again.CheckBox2->isChecked());
    again.ComboBox1->setEditText(QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(again.ComboBox2->isEnabled());
    again.ComboBox2->setCurrentIndex(again.ComboBox2->findData(19200));
    QCOMPARE(again.receiptPrinter().baud, 19200);
    again.ComboBox1->setEditText(QStringLiteral("打印队列：POS80"));
    again.CheckBox1->setChecked(false); // no ESC/POS: no drawer either
    again.BitBtn1->click();
    const RowSet q = f.db().execute("SELECT xpdk, xpdl, xpbtl, escpos, qxbj FROM danwei");
    QVERIFY(q.value(0, 0).isNull());
    QCOMPARE(q.value(0, 1).toString(), QStringLiteral("POS80"));
    QCOMPARE(q.value(0, 2).toInt(), 0);
    QCOMPARE(q.value(0, 3).toString(), QStringLiteral("否"));
    QCOMPARE(q.value(0, 4).toString(), QStringLiteral("不开钱箱"));
}

void TestShopInfo::scaleSettingsTestAndSave()
{
    Fixture f;
    TFdanwei1 d;
    d.show();
    // A new shop reads no scale codes; the usual 13-digit layout is offered.
    QCOMPARE(d.Edit14->text(), QString());
    QCOMPARE(d.ComboBox4->currentIndex(), 0);
    QCOMPARE(d.Edit13->text(), QStringLiteral("FFIIIIIPPPPPC"));
    // The test field decodes as the settings stand.
    d.Edit14->setText("21-29");
    d.Edit15->setText("2100012012508");
    QCOMPARE(d.Label15->text(), QStringLiteral("商品编号 00012，金额 12.50 元"));
    d.ComboBox5->setCurrentIndex(1); // 角
    QCOMPARE(d.Label15->text(), QStringLiteral("商品编号 00012，金额 125.00 元"));
    d.ComboBox4->setCurrentIndex(1);
    emit d.ComboBox4->activated(1);
    QCOMPARE(d.Edit13->text(), QStringLiteral("FFIIIIIPPPPPWWWWWC"));
    d.Edit13->setText("FFIIIIIWWWWWC");
    QCOMPARE(d.ComboBox4->currentIndex(), 2);
    d.Edit13->setText("FFIIIIIIPPPPC");
    QCOMPARE(d.ComboBox4->currentText(), QStringLiteral("自定义"));
    // Flags over the in-store codes are refused on saving, on the page that holds them.
    d.Edit13->setText("FFIIIIIPPPPPC");
    d.Edit14->setText("20-29");
    QCOMPARE(d.Label15->text(), QStringLiteral("条码标志位“20”与店内码（20开头）重叠，请改用21～29！"));
    d.TabControl1->setCurrentIndex(0);
    d.BitBtn1->click();
    QVERIFY(d.isVisible());
    QCOMPARE(f.msgs.lastText(), QStringLiteral("条码标志位“20”与店内码（20开头）重叠，请改用21～29！"));
    QCOMPARE(d.TabControl1->currentWidget(), d.GroupBox4->parentWidget());
    d.Edit14->setText("21,22");
    d.ComboBox6->setEditText("/dev/ttyUSB1");
    d.ComboBox7->setCurrentIndex(d.ComboBox7->findData(4800));
    d.BitBtn1->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(f.joined("SELECT cmqz, cmgs, cmdw, cmdk, cmbtl FROM danwei"),
             QStringLiteral("21,22,FFIIIIIPPPPPC,角,/dev/ttyUSB1,4800"));
    TFdanwei1 again;
    again.show();
    QCOMPARE(again.Edit14->text(), QStringLiteral("21,22"));
    QCOMPARE(again.ComboBox6->currentText(), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(again.ComboBox7->currentData().toInt(), 4800);
}

void TestShopInfo::keys()
{
    Fixture f;
    setShopRow(f, QStringLiteral("不打印"));
    TFdanwei1 d;
    d.show();
    QApplication::setActiveWindow(&d);
    // Enter walks the fields in order.
    for (int i = 1; i < 12; ++i) {
        QCOMPARE(d.focusWidget(), edit(d, i));
        QTest::keyClick(edit(d, i), Qt::Key_Return);
    }
    QCOMPARE(d.focusWidget(), d.Edit12);
    QTest::keyClick(d.Edit12, Qt::Key_Enter);
    QCOMPARE(d.focusWidget(), d.RB3); // the chosen radio button of the group, on its page
    QCOMPARE(d.TabControl1->currentIndex(), 1);
    QVERIFY(d.RB3->isVisible());
    QVERIFY(f.msgs.shown().isEmpty());

    // Esc closes without writing.
    d.Edit1->setText("不保存");
    QTest::keyClick(d.Edit1, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(f.scalar("SELECT mczc FROM danwei").toString(), QStringLiteral("mczc值"));
    QVERIFY(f.msgs.shown().isEmpty());

    // "关闭" closes too.
    TFdanwei1 d2;
    d2.show();
    d2.BitBtn2->click();
    QVERIFY(!d2.isVisible());
}

KTEST_REGISTER(TestShopInfo)
#include "tst_shopinfo.moc"
