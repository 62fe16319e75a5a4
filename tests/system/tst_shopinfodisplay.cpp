// Shop information, "顾客显示屏": the display's kind, port, speed, greeting and screen saved to
// the shop row, and the second screen's pictures: a large one scaled down before it is stored,
// a collection code replacing the one before, a removed one gone, nothing stored before "保存".
#include "fixture.h"
#include "system/shopinfo.h"
#include "testmain.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString picture(const QTemporaryDir &dir, const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

QSize storedSize(Fixture &f, const QString &name)
{
    QImage image;
    image.loadFromData(
        QByteArray::fromBase64(f.scalar("SELECT nr FROM gxtp WHERE mc=:m", {{"m", name}}).toString().toLatin1()));
    return image.size();
}

} // namespace

class TestShopInfoDisplay : public QObject
{
    Q_OBJECT
private slots:
    void settingsAndPicturesAreSaved();
    void unreadablePictureIsRefused();
};

void TestShopInfoDisplay::settingsAndPicturesAreSaved()
{
    Fixture f;
    QTemporaryDir dir;
    TFdanwei1 d;
    d.show();
    QCOMPARE(d.TabControl1->tabText(d.TabControl1->count() - 1), QStringLiteral("顾客显示屏"));
    // A new shop has none.
    QCOMPARE(d.gxlx->currentText(), QStringLiteral("无"));
    QVERIFY(!d.gxdk->isEnabled());
    d.gxlx->setCurrentText(QStringLiteral("串口客显"));
    QVERIFY(d.gxdk->isEnabled());
    QVERIFY(!d.gxpm->isEnabled());
    d.gxdk->setEditText("/dev/ttyS1");
    d.gxbtl->setCurrentText("2400");
    d.gxhy->setText(QStringLiteral("欢迎光临"));

    QCOMPARE(d.addPicture(QStringLiteral("微信收款码"), picture(dir, "old.png", QSize(300, 300))), QString());
    QCOMPARE(d.addPicture(QStringLiteral("微信收款码"), picture(dir, "wx.png", QSize(300, 300))), QString());
    QCOMPARE(d.addPicture(QStringLiteral("待机图片"), picture(dir, "big.png", QSize(3000, 2000))), QString());
    QCOMPARE(d.addPicture(QStringLiteral("待机图片"), picture(dir, "gone.png", QSize(100, 100))), QString());
    d.removePicture(2);
    QCOMPARE(d.gxtp->count(), 2);
    QCOMPARE(d.gxtp->item(0)->text(), QStringLiteral("微信收款码：wx.png"));
    QCOMPARE(f.count("gxtp"), 0); // only "保存" stores them
    f.msgs.clear();
    d.save();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(f.joined("SELECT gxlx, gxdk, gxbtl, gxhy FROM danwei"),
             QStringLiteral("串口客显,/dev/ttyS1,2400,欢迎光临"));
    QCOMPARE(f.joined("SELECT lx, mc FROM gxtp ORDER BY id", " ", ";"),
             QStringLiteral("微信收款码 wx.png;待机图片 big.png"));
    QCOMPARE(storedSize(f, "wx.png"), QSize(300, 300));
    QCOMPARE(storedSize(f, "big.png"), QSize(1280, 853));

    // Shown again as saved; a removed picture goes on the next save.
    TFdanwei1 again;
    again.show();
    QCOMPARE(again.gxlx->currentText(), QStringLiteral("串口客显"));
    QCOMPARE(again.gxdk->currentText(), QStringLiteral("/dev/ttyS1"));
    QCOMPARE(again.gxbtl->currentText(), QStringLiteral("2400"));
    QCOMPARE(again.gxhy->text(), QStringLiteral("欢迎光临"));
    QCOMPARE(again.gxtp->count(), 2);
    again.gxlx->setCurrentText(QStringLiteral("副屏"));
    QVERIFY(again.gxpm->isEnabled());
    again.gxpm->setCurrentIndex(again.gxpm->findData(1));
    again.removePicture(0);
    again.save();
    QCOMPARE(f.joined("SELECT gxlx, gxpm FROM danwei"), QStringLiteral("副屏,1"));
    QCOMPARE(f.joined("SELECT mc FROM gxtp"), QStringLiteral("big.png"));
}

void TestShopInfoDisplay::unreadablePictureIsRefused()
{
    Fixture f;
    QTemporaryDir dir;
    QFile junk(dir.filePath("qr.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    TFdanwei1 d;
    d.show();
    QCOMPARE(d.addPicture(QStringLiteral("支付宝收款码"), junk.fileName()), QStringLiteral("无法读取图片“qr.png”！"));
    QCOMPARE(f.msgs.lastText(), QStringLiteral("无法读取图片“qr.png”！"));
    QCOMPARE(d.gxtp->count(), 0);
}

KTEST_REGISTER(TestShopInfoDisplay)
#include "tst_shopinfodisplay.moc"
