// Barcode encoders, goods labels on their sheets, in-store codes, and a printed label scanned
// back into the sales slip.
#include "fixture.h"
#include "masterdata/barcode.h"
#include "masterdata/labeldialog.h"
#include "masterdata/goods.h"
#include "masterdata/goodslabels.h"
#include "shop/goodslookup.h"
#include "reports/report.h"
#include "sales/till.h"
#include "shell/numberedit.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// ---- a small EAN-13 reader, written apart from the encoder ----

const char *const kOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
// The left half's parities by the first digit: O odd, E even.
const char *const kFirstDigit[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                     "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};

// The right half's digits are the odd ones inverted; the left half's even ones, those reversed.
QString inverted(QString s)
{
    for (QChar &c : s)
        c = c == '1' ? '0' : '1';
    return s;
}

// Reads one row of pixels across the bars: the symbol spans 95 modules from its first bar to
// its last, each sampled at its centre. Empty when the row holds no valid EAN-13.
QString readEan13(const QImage &img, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return QString();
    const double module = (last - first + 1) / 95.0;
    QString bits;
    for (int i = 0; i < 95; ++i)
        bits += qGray(img.pixel(first + int((i + 0.5) * module), y)) < 128 ? '1' : '0';
    if (bits.mid(0, 3) != "101" || bits.mid(45, 5) != "01010" || bits.mid(92, 3) != "101")
        return QString();
    QString digits, parity;
    for (int k = 0; k < 6; ++k) {
        const QString code = bits.mid(3 + 7 * k, 7);
        int found = -1;
        for (int d = 0; d < 10 && found < 0; ++d) {
            if (code == kOdd[d]) {
                found = d;
                parity += 'O';
            } else if (QString even = inverted(kOdd[d]); std::reverse(even.begin(), even.end()), code == even) {
                found = d;
                parity += 'E';
            }
        }
        if (found < 0)
            return QString();
        digits += QString::number(found);
    }
    for (int k = 0; k < 6; ++k) {
        const QString code = bits.mid(50 + 7 * k, 7);
        int found = -1;
        for (int d = 0; d < 10; ++d)
            if (code == inverted(kOdd[d]))
                found = d;
        if (found < 0)
            return QString();
        digits += QString::number(found);
    }
    for (int d = 0; d < 10; ++d)
        if (parity == kFirstDigit[d]) {
            const QString code = QString::number(d) + digits;
            int sum = 0;
            for (int i = 0; i < 13; ++i)
                sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
            return sum % 10 == 0 ? code : QString();
        }
    return QString();
}

// A laid-out page painted into an image at `dotsPerMm`, as a printer would put it on paper.
QImage renderPage(const Report &r, int page, double dotsPerMm)
{
    const QSizeF mm = r.paperSizeMm();
    QImage img(qRound(mm.width() * dotsPerMm), qRound(mm.height() * dotsPerMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    r.renderPage(p, page, QRectF(0, 0, img.width(), img.height()));
    p.end();
    return img;
}

const LabelSheet &sheetNamed(const QString &name)
{
    for (const LabelSheet &s : labelSheets())
        if (s.name == name)
            return s;
    qFatal("no label sheet %s", qPrintable(name));
}

QList<GoodsLabel> someGoods(int n)
{
    QList<GoodsLabel> out;
    for (int i = 0; i < n; ++i)
        out << GoodsLabel{QStringLiteral("A%1").arg(i), QStringLiteral("商品%1").arg(i), QStringLiteral("个"),
                          Money(i)};
    return out;
}

// Runs `f` on the next modal window once it shows (when it is a T), then closes whatever
// modal window is still up.
template <typename T> void onNextModal(QObject *context, std::function<void(T *)> f)
{
    QTimer::singleShot(0, context, [f] {
        if (auto *t = qobject_cast<T *>(QApplication::activeModalWidget()))
            f(t);
        if (QWidget *still = QApplication::activeModalWidget())
            still->close();
    });
}

qint64 idOf(Fixture &f, const QString &name)
{
    return f.scalar("SELECT id FROM sp WHERE ppgg=:p", {{"p", name}}).toLongLong();
}

QString codeOf(Fixture &f, const QString &name)
{
    return f.scalar("SELECT txm FROM sp WHERE ppgg=:p", {{"p", name}}).toString();
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT
private slots:
    void ean13CheckDigits_data();
    void ean13CheckDigits();
    void symbologyByCode_data();
    void symbologyByCode();
    void code128KnownPattern();
    void storeCodesNeverClash();
    void generatingAsksForGoodsWithRecords();
    void labelsPerSheet_data();
    void labelsPerSheet();
    void printedLabelScansIntoTheSlip_data();
    void printedLabelScansIntoTheSlip();
    void goodsListLabelsSelectedOrListedGoods();
    void quantityMustBeAWholeNumber_data();
    void quantityMustBeAWholeNumber();
};

void TestLabels::ean13CheckDigits_data()
{
    QTest::addColumn<QString>("twelve");
    QTest::addColumn<QString>("full");
    QTest::newRow("China") << "690123456789"
                           << "6901234567892";
    QTest::newRow("Germany") << "400638133393"
                             << "4006381333931";
    QTest::newRow("Poland") << "590123412345"
                            << "5901234123457";
    QTest::newRow("book") << "978020137962"
                          << "9780201379624";
    QTest::newRow("check 0") << "000000000000"
                             << "0000000000000";
    QTest::newRow("in-store") << "200000000001"
                              << "2000000000015";
}

void TestLabels::ean13CheckDigits()
{
    QFETCH(QString, twelve);
    QFETCH(QString, full);
    QCOMPARE(twelve + QString::number(Barcode::ean13CheckDigit(twelve)), full);
    QVERIFY(Barcode::isEan13(full));
    QCOMPARE(Barcode::ean13Modules(full).size(), 95);
    // Any other last digit is a misread.
    const QString wrong = twelve + QString::number((full.back().digitValue() + 1) % 10);
    QVERIFY(!Barcode::isEan13(wrong));
    QVERIFY(Barcode::ean13Modules(wrong).isEmpty());
}

void TestLabels::symbologyByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("modules"); // with the quiet zones; 0: no barcode
    QTest::addColumn<int>("quietLeft");
    QTest::addColumn<int>("quietRight");
    QTest::newRow("EAN-13") << "6901234567892" << 11 + 95 + 7 << 11 << 7;
    // Start C, six pairs, code B, the last digit, check, stop.
    QTest::newRow("bad check digit: Code 128") << "6901234567893" << 20 + 11 + 6 * 11 + 11 + 11 + 11 + 13 << 10 << 10;
    QTest::newRow("letters: Code 128 B") << "A-1" << 20 + 11 + 3 * 11 + 11 + 13 << 10 << 10;
    QTest::newRow("short digits: Code 128 C") << "6901" << 20 + 11 + 2 * 11 + 11 + 13 << 10 << 10;
    QTest::newRow("blank") << "" << 0 << 0 << 0;
    QTest::newRow("no barcode") << "无" << 0 << 0 << 0;
    QTest::newRow("Chinese in the code") << "散装01" << 0 << 0 << 0;
    QTest::newRow("full-width digits") << "６９０１" << 0 << 0 << 0;
}

void TestLabels::symbologyByCode()
{
    QFETCH(QString, code);
    QFETCH(int, modules);
    QFETCH(int, quietLeft);
    QFETCH(int, quietRight);
    const QString m = Barcode::labelModules(code);
    QCOMPARE(m.size(), modules);
    QCOMPARE(needsStoreCode(code), modules == 0);
    if (modules) {
        // Quiet zones on both sides; the symbol starts and ends with a bar.
        QCOMPARE(m.indexOf('1'), quietLeft);
        QCOMPARE(m.size() - 1 - m.lastIndexOf('1'), quietRight);
    }
}

void TestLabels::code128KnownPattern()
{
    // "HI345678": H and I in code set B, then C for the digit pairs. Symbols as published for
    // this example; the check symbol is (104 + 40·1 + 41·2 + 99·3 + 34·4 + 56·5 + 78·6) mod 103
    // = 68 under start B.
    const QString expected = QStringLiteral("11010010000"     // start B
                                            "11000101000"     // H
                                            "11000100010"     // I
                                            "10111011110"     // code C
                                            "10001011000"     // 34
                                            "11100010110"     // 56
                                            "11000010100"     // 78
                                            "10000100110"     // check 68
                                            "1100011101011"); // stop and final bar
    QCOMPARE(Barcode::code128Modules("HI345678"), expected);
    QVERIFY(Barcode::code128Modules("无").isEmpty());
    QVERIFY(Barcode::code128Modules("").isEmpty());
}

void TestLabels::storeCodesNeverClash()
{
    Fixture f;
    // Without any in-store code yet the range starts at its bottom.
    QCOMPARE(nextStoreCode(f.db()), QStringLiteral("2000000000015"));
    // The first in-store codes are taken, and one at the very top of the range: the next code
    // wraps round and skips every code in use.
    const QString c1 = "2000000000015", c2 = "2000000000022", top = "2099999999998";
    QVERIFY(Barcode::isEan13(c2) && Barcode::isEan13(top));
    f.exec("INSERT INTO sp (txm,ppgg,dw) VALUES (:a,'甲','个'),(:b,'乙','个'),(:c,'丙','个'),"
           "(NULL,'丁','斤'),('无','戊','斤')",
           {{"a", c1}, {"b", c2}, {"c", top}});
    const QString next = nextStoreCode(f.db());
    QCOMPARE(next, QStringLiteral("2000000000039"));

    const QHash<qint64, QString> codes = assignStoreCodes(f.db(), {idOf(f, "丁"), idOf(f, "戊")});
    QCOMPARE(codes.size(), 2);
    QSet<QString> seen{c1, c2, top};
    for (const QString &code : codes) {
        QVERIFY(Barcode::isEan13(code));
        const int prefix = code.left(2).toInt();
        QVERIFY(prefix >= 20 && prefix <= 29);
        QVERIFY2(!seen.contains(code), qPrintable(code));
        seen.insert(code);
    }
    QCOMPARE(codeOf(f, "丁"), codes.value(idOf(f, "丁")));
    QCOMPARE(f.count("sp", "txm=:c", {{"c", codeOf(f, "戊")}}), 1);
}

void TestLabels::generatingAsksForGoodsWithRecords()
{
    for (const bool yes : {false, true}) {
        Fixture f;
        f.exec("INSERT INTO sp (txm,ppgg,dw,xj) VALUES ('无','散装糖','斤',12),(NULL,'自制豆腐','块',3),"
               "('6901234567892','可乐','瓶',3),('A001','手工皂','块',8)");
        // The sugar has been sold by its old code.
        f.exec("INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,jg,je) VALUES "
               "('XS202612120001','2026-12-12','无','散装糖','斤',1,12,12)");
        QCOMPARE(goodsWithRecords(f.db(), {idOf(f, "散装糖"), idOf(f, "自制豆腐")}), QList<qint64>{idOf(f, "散装糖")});

        Dataset *sp = DM1->AQsp1;
        sp->setSql({"SELECT * FROM sp", "order by id"});
        sp->open();
        sp->setSort("ppgg DESC");
        sp->setRecNo(2);
        const QString current = sp->fieldByName("ppgg").asString();
        QList<qint64> all;
        for (const char *n : {"散装糖", "自制豆腐", "可乐", "手工皂"})
            all << idOf(f, n);
        f.msgs.answer(yes ? Msg::Answer::Yes : Msg::Answer::No);
        QCOMPARE(TFbq1::generateStoreCodes(sp, all), yes ? 2 : 1);
        QCOMPARE(f.msgs.shown().first().buttons, Msg::Buttons::YesNo);
        QCOMPARE(f.msgs.lastText(), QStringLiteral("已为%1种商品生成店内码！").arg(yes ? 2 : 1));

        QVERIFY(Barcode::isEan13(codeOf(f, "自制豆腐")));
        QCOMPARE(Barcode::isEan13(codeOf(f, "散装糖")), yes);
        // Printable codes stay as they are.
        QCOMPARE(codeOf(f, "可乐"), QStringLiteral("6901234567892"));
        QCOMPARE(codeOf(f, "手工皂"), QStringLiteral("A001"));
        // The list shows the new codes in its own order, on the same row.
        QCOMPARE(sp->sort(), QStringLiteral("ppgg DESC"));
        QCOMPARE(sp->fieldByName("ppgg").asString(), current);
        for (int r = 0; r < sp->recordCount(); ++r)
            QCOMPARE(sp->textAt(r, "txm"), codeOf(f, sp->textAt(r, "ppgg")));
        if (yes) {
            // Nothing left to give a code to.
            QCOMPARE(TFbq1::generateStoreCodes(sp, all), 0);
            QCOMPARE(f.msgs.lastText(), QStringLiteral("所选商品都已有条码，无须生成店内码！"));
        }
        sp->close();
    }
}

void TestLabels::labelsPerSheet_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("goods");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QList<int>>("perPage");
    QTest::addColumn<QSizeF>("paper");
    const QSizeF label(40, 30), a4(210, 297);
    QTest::newRow("40×30: one a page") << "40×30mm热敏标签" << 2 << 2 << QList<int>{1, 1, 1, 1} << label;
    QTest::newRow("A4: 24 a sheet") << "A4 3×8" << 10 << 3 << QList<int>{24, 6} << a4;
    QTest::newRow("A4: exactly full") << "A4 3×8" << 8 << 3 << QList<int>{24} << a4;
    QTest::newRow("A4: one label") << "A4 3×8" << 1 << 1 << QList<int>{1} << a4;
}

void TestLabels::labelsPerSheet()
{
    QFETCH(QString, sheet);
    QFETCH(int, goods);
    QFETCH(int, copies);
    QFETCH(QList<int>, perPage);
    QFETCH(QSizeF, paper);
    const LabelSheet &s = sheetNamed(sheet);
    auto r = labelReport(s, someGoods(goods), copies);
    r->prepare();
    QCOMPARE(r->paperSizeMm(), paper);
    QCOMPARE(r->pageCount(), perPage.size());
    QStringList names;
    for (int p = 0; p < r->pageCount(); ++p) {
        const auto bars = r->pages().at(p).findAll("bars");
        const auto labels = r->pages().at(p).findAll("ppgg");
        QCOMPARE(bars.size(), perPage.at(p));
        for (int i = 0; i < labels.size(); ++i) {
            names << labels.at(i)->text;
            // Left to right, then down; every label inside the paper.
            const QRectF cell(s.margins.left() + (i % s.columns) * s.label.width(),
                              s.margins.top() + (i / s.columns) * s.label.height(), s.label.width(), s.label.height());
            QVERIFY2(cell.contains(bars.at(i)->rect) && cell.contains(labels.at(i)->rect), qPrintable(sheet));
            QVERIFY(QRectF(QPointF(0, 0), r->paperSizeMm()).contains(cell));
        }
    }
    // Each goods' copies in turn.
    QCOMPARE(names.size(), goods * copies);
    QCOMPARE(names.first(), QStringLiteral("商品0"));
    if (goods > 1)
        QCOMPARE(names.at(copies), QStringLiteral("商品1"));
    const PageItem *price = r->pages().first().find("xj");
    QCOMPARE(price->text, QStringLiteral("售价：0.00元"));
    QCOMPARE(r->pages().first().find("dw")->text, QStringLiteral("单位：个"));
    QCOMPARE(r->pages().first().find("txm")->text, QStringLiteral("A0"));
}

void TestLabels::printedLabelScansIntoTheSlip_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("dotsPerMm");
    QTest::newRow("40×30, 203 dpi thermal") << "40×30mm热敏标签" << 8.0;
    QTest::newRow("A4 3×8, 200 dpi") << "A4 3×8" << 200 / 25.4;
}

void TestLabels::printedLabelScansIntoTheSlip()
{
    QFETCH(QString, sheet);
    QFETCH(double, dotsPerMm);
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,ztbj) VALUES "
           "('散货','无','散装花生','斤',15.8,20,9,'打折'),('饮料','6901234567892','可乐','瓶',3,10,2,'打折')");
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
    const QString code = assignStoreCodes(f.db(), {idOf(f, "散装花生")}).value(idOf(f, "散装花生"));
    const LabelSheet &s = sheetNamed(sheet);
    auto r = labelReport(s, {{code, "散装花生", "斤", Money::parse("15.8")}, {"6901234567892", "可乐", "瓶", 3}}, 1);
    r->prepare();

    // Scan across the middle of the first label's bars, then the second's.
    QStringList read;
    for (int label = 0; label < 2; ++label) {
        const int page = s.perPage() == 1 ? label : 0;
        const PageItem *bars = r->pages().at(page).findAll("bars").at(s.perPage() == 1 ? 0 : label);
        const QImage img = renderPage(*r, page, dotsPerMm);
        const int y = qRound(bars->rect.center().y() * dotsPerMm);
        // Whole modules, no smoothing: every pixel across the bars is black or white.
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            QVERIFY2(g == 0 || g == 255, qPrintable(QString::number(g)));
        }
        // The scan row crosses only this label's bars: cut the image to the label.
        const QRect cell(qRound(bars->rect.left() * dotsPerMm), 0, qRound(bars->rect.width() * dotsPerMm),
                         img.height());
        read << readEan13(img.copy(cell), y);
    }
    QCOMPARE(read, QStringList({code, "6901234567892"}));

    // The scanner types the code into the slip: the peanuts go on a slip line.
    QCOMPARE(lookUpGoods(f.db(), read.first())->ppgg, QStringLiteral("散装花生"));
    TFtjxsd1 w;
    w.show();
    w.txm->setFocus();
    QTest::keyClicks(w.txm, read.first());
    QTest::keyClick(w.txm, Qt::Key_Return);
    QCOMPARE(f.count("xsglc", "txm=:c AND ppgg='散装花生'", {{"c", code}}), 1);
}

void TestLabels::goodsListLabelsSelectedOrListedGoods()
{
    Fixture f;
    f.exec("INSERT INTO sp (txm,ppgg,dw,xj) VALUES ('6901234567892','可乐','瓶',3),('无','散装糖','斤',12),"
           "('A001','手工皂','块',8),('B002','毛巾','条',15)");
    TFsp1 w;
    w.show();
    QCOMPARE(w.listedIds().size(), 4);
    // The cursor alone: all listed goods are offered.
    w.grid()->selectRow(0);
    int pages = -1;
    QString note;
    onNextModal<TFbq1>(&w, [&](TFbq1 *d) {
        QVERIFY(d->RB2->isChecked());
        QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("40×30mm热敏标签"));
        QCOMPARE(d->Edit1->text(), QStringLiteral("1"));
        note = d->STts->text();
        f.msgs.answer(Msg::Answer::Ok); // print the others
        auto r = d->buildReport();
        r->prepare();
        pages = r->pageCount();
    });
    w.button("SBbq")->click();
    QCOMPARE(note, QStringLiteral("其中1种商品没有可打印的条码，可先生成店内码。"));
    QCOMPARE(pages, 3);
    QCOMPARE(f.msgs.last().buttons, Msg::Buttons::OkCancel);

    // Two rows selected: labels for those, two of each on the A4 sheet.
    w.grid()->selectionModel()->select(w.grid()->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(w.selectedIds().size(), 2);
    QStringList names;
    onNextModal<TFbq1>(&w, [&](TFbq1 *d) {
        QVERIFY(d->RB1->isChecked());
        QVERIFY(!d->BitBtn3->isEnabled());
        d->ComboBox1->setCurrentIndex(1);
        d->Edit1->setText("2");
        auto r = d->buildReport();
        r->prepare();
        for (const PageItem *it : r->pages().first().findAll("ppgg"))
            names << it->text;
        for (const PageItem *it : r->pages().first().findAll("xj"))
            names << it->text;
    });
    w.button("SBbq")->click();
    QCOMPARE(names, QStringList({"可乐", "可乐", "手工皂", "手工皂", "售价：3.00元", "售价：3.00元", "售价：8.00元",
                                 "售价：8.00元"}));

    // The sheet chosen stays for the next labels; the list's own code command fills the sugar.
    onNextModal<TFbq1>(&w, [&](TFbq1 *d) { note = d->ComboBox1->currentText(); });
    w.button("SBbq")->click();
    QCOMPARE(note, QStringLiteral("A4 3×8"));
    w.grid()->selectRow(1);
    w.generateStoreCodes();
    QVERIFY(Barcode::isEan13(codeOf(f, "散装糖")));
    QCOMPARE(DM1->AQsp1->textAt(1, "txm"), codeOf(f, "散装糖"));
}

void TestLabels::quantityMustBeAWholeNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString range = QStringLiteral("每种数量必须是1到999之间的整数！");
    QTest::newRow("one") << "1"
                         << "";
    QTest::newRow("most") << "999"
                          << "";
    QTest::newRow("whole with point") << "3.0"
                                      << "";
    QTest::newRow("zero") << "0" << range;
    QTest::newRow("fraction") << "1.5" << range;
    QTest::newRow("too many") << "1000" << range;
    QTest::newRow("lone dot") << "." << range;
    QTest::newRow("no number") << "1.2.3"
                               << "每种数量不是有效的数值！";
}

void TestLabels::quantityMustBeAWholeNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Fixture f;
    f.exec("INSERT INTO sp (txm,ppgg,dw,xj) VALUES ('6901234567892','可乐','瓶',3)");
    DM1->AQsp1->setSql({"SELECT * FROM sp"});
    DM1->AQsp1->open();
    TFbq1 d(DM1->AQsp1, {}, {idOf(f, "可乐")});
    d.Edit1->setText(typed);
    const bool built = d.buildReport() != nullptr;
    QCOMPARE(built, message.isEmpty());
    QCOMPARE(f.msgs.lastText(), message);
    DM1->AQsp1->close();
}

KTEST_REGISTER(TestLabels)
#include "tst_labels.moc"
