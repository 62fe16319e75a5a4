// Goods pictures: JPEG through libjpeg, other formats through Qt, damaged files as null.
#include "masterdata/jpegimage.h"
#include "testmain.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage filled(QImage::Format format, const QColor &c)
{
    QImage img(64, 48, format);
    img.fill(c);
    return img;
}

bool near(QRgb a, const QColor &b, int tolerance = 10)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestJpeg : public QObject
{
    Q_OBJECT
private slots:
    void decodesSizeAndColour_data();
    void decodesSizeAndColour();
    void damagedGivesNull_data();
    void damagedGivesNull();
    void otherFormatsLoad_data();
    void otherFormatsLoad();
};

void TestJpeg::decodesSizeAndColour_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("colour") << int(QImage::Format_RGB32) << QColor(200, 40, 40);
    QTest::newRow("greyscale") << int(QImage::Format_Grayscale8) << QColor(90, 90, 90);
}

void TestJpeg::decodesSizeAndColour()
{
    QFETCH(int, format);
    QFETCH(QColor, colour);
    QTemporaryDir dir;
    const QString path = dir.filePath("商品.jpg");
    QVERIFY(filled(QImage::Format(format), colour).save(path, "JPEG", 95));

    for (const QImage &img : {decodeJpeg(path), loadPicture(path)}) {
        QVERIFY(!img.isNull());
        QCOMPARE(img.size(), QSize(64, 48));
        QVERIFY2(near(img.pixel(10, 10), colour), qPrintable(QColor(img.pixel(10, 10)).name()));
        QVERIFY(near(img.pixel(63, 47), colour));
    }
}

void TestJpeg::damagedGivesNull_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray jpeg;
    {
        QTemporaryDir dir;
        const QString p = dir.filePath("whole.jpg");
        // Noise makes the scan data long enough that half the file cuts into it.
        QImage img(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 53) % 256));
        img.save(p, "JPEG", 90);
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            jpeg = f.readAll();
    }
    QVERIFY(jpeg.size() > 1000);
    QTest::newRow("truncated in the scan") << "cut.jpg" << jpeg.left(jpeg.size() / 2);
    QTest::newRow("truncated in the header") << "head.jpg" << jpeg.left(100);
    QTest::newRow("text file") << "text.jpg" << QByteArray("这不是图片，只是一段文字。\n");
    QTest::newRow("empty file") << "empty.jpeg" << QByteArray();
    QTest::newRow("missing file") << "" << QByteArray();
}

void TestJpeg::damagedGivesNull()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QString path = dir.filePath("no-such.jpg");
    if (!name.isEmpty()) {
        path = dir.filePath(name);
        QVERIFY(writeBytes(path, bytes));
    }
    QVERIFY(decodeJpeg(path).isNull());
    QVERIFY(loadPicture(path).isNull());
}

void TestJpeg::otherFormatsLoad_data()
{
    // Files Qt writes are made by the test; Qt writes no GIF, so that one is given as bytes:
    // one red pixel.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    const QColor blue(30, 120, 220);
    QTest::newRow("bmp") << "a.bmp" << QByteArray("BMP") << QByteArray() << QSize(64, 48) << blue;
    QTest::newRow("png") << "a.png" << QByteArray("PNG") << QByteArray() << QSize(64, 48) << blue;
    QTest::newRow("jpeg named .bmp") << "photo.bmp" << QByteArray("JPEG") << QByteArray() << QSize(64, 48) << blue;
    QTest::newRow("gif") << "a.gif" << QByteArray("GIF")
                         << QByteArray::fromHex("4749463839610100010080000"
                                                "0ff00000000002c00000000010001000002024401003b")
                         << QSize(1, 1) << QColor(255, 0, 0);
}

void TestJpeg::otherFormatsLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    if (!QImageReader::supportedImageFormats().contains(format.toLower()))
        QSKIP("this Qt cannot read the format");
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (bytes.isEmpty())
        QVERIFY(filled(QImage::Format_RGB32, colour).save(path, format.constData()));
    else
        QVERIFY(writeBytes(path, bytes));
    const QImage img = loadPicture(path);
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), size);
    QVERIFY(near(img.pixel(0, 0), colour));
}

KTEST_REGISTER(TestJpeg)
#include "tst_jpeg.moc"
