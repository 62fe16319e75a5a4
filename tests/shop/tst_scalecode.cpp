// Scale barcodes: each preset read, price and weight layouts, amounts in fen and jiao, a wrong
// check digit, codes that are not scale codes, settings refused, and the quantity and amount a
// label rings up.
#include "fixture.h"
#include "shop/linepricing.h"
#include "shop/scalecode.h"
#include "testmain.h"

#include <QTest>

namespace {

const QString k13 = QStringLiteral("FFIIIIIPPPPPC");
const QString k18 = QStringLiteral("FFIIIIIPPPPPWWWWWC");
const QString k13w = QStringLiteral("FFIIIIIWWWWWC");

QString opt(const std::optional<Money> &m)
{
    return m ? m->toPlain() : QStringLiteral("-");
}

} // namespace

class TestScaleCode : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void refusedSettings_data();
    void refusedSettings();
    void encodeReadsBack();
    void quantityAndAmount();
};

void TestScaleCode::decodes_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("read"); // "no", an error, or "item amount weight"

    // Check digits worked out by hand: 4006381333931 is a published EAN-13.
    QTest::newRow("13, fen") << "21-29" << k13 << "分" << "2100012012508" << "00012 12.5 -";
    QTest::newRow("13, jiao") << "21-29" << k13 << "角" << "2100012012508" << "00012 125 -";
    QTest::newRow("18, amount and weight") << "21" << k18 << "分" << "210001201250012344" << "00012 12.5 1.234";
    QTest::newRow("13, weight") << "21" << k13w << "分" << "2100012012348" << "00012 - 1.234";
    QTest::newRow("full-width list of flags") << "２１，２５" << k13 << "分" << "2100012012508" << "00012 12.5 -";
    QTest::newRow("wrong check digit") << "21-29" << k13 << "分" << "2100012012509" << "条码校验错误！";
    QTest::newRow("flag not the shop's") << "21" << k13 << "分" << "2200012012508" << "no";
    QTest::newRow("ordinary EAN-13") << "21-29" << k13 << "分" << "4006381333931" << "no";
    QTest::newRow("one digit short") << "21-29" << k13 << "分" << "210001201250" << "no";
    QTest::newRow("not digits") << "21-29" << k13 << "分" << "21000120125O8" << "no";
    QTest::newRow("no rules") << "" << "" << "" << "2100012012508" << "no";
}

void TestScaleCode::decodes()
{
    QFETCH(QString, flags);
    QFETCH(QString, pattern);
    QFETCH(QString, unit);
    QFETCH(QString, code);
    QFETCH(QString, read);
    const ScaleCode::Decoded d = ScaleCode::decode(code, ScaleCode::rulesOf(flags, pattern, unit));
    QString got = QStringLiteral("no");
    if (d.isScaleCode)
        got = d.error.isEmpty() ? QStringList{d.reading.item, opt(d.reading.amount), opt(d.reading.weightKg)}.join(' ')
                                : d.error;
    QCOMPARE(got, read);
}

void TestScaleCode::refusedSettings_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("none at all") << "" << "" << "";
    QTest::newRow("a layout without flags is no scale code") << "" << k13 << "";
    QTest::newRow("each preset") << "21-29" << k13 << "";
    QTest::newRow("18 digits may use 20") << "20" << k18 << "";
    QTest::newRow("13 digits over the in-store codes")
        << "20-29" << k13 << "条码标志位“20”与店内码（20开头）重叠，请改用21～29！";
    QTest::newRow("one-digit 2 covers 20")
        << "2" << "FIIIIIIPPPPPC" << "条码标志位“2”与店内码（20开头）重叠，请改用21～29！";
    QTest::newRow("flag of the wrong length") << "2" << k13 << "条码标志位“2”应为2位数字！";
    QTest::newRow("malformed flags") << "二十一" << k13 << "条码标志位不正确，例如：21-29 或 21,22！";
    QTest::newRow("backward range") << "29-21" << k13 << "条码标志位不正确，例如：21-29 或 21,22！";
    QTest::newRow("no amount or weight") << "21" << "FFIIIIIC" << "条码格式缺少金额P或重量W！";
    QTest::newRow("no item") << "21" << "FFPPPPPC" << "条码格式缺少商品编号I！";
    QTest::newRow("other letters") << "21" << "FFIIIIIQQQQQC" << "条码格式只能由F、I、P、W、C、X组成！";
    QTest::newRow("flag not first") << "21" << "IIIIIFFPPPPPC" << "条码格式必须以标志位F开头！";
    QTest::newRow("split runs") << "21" << "FFIIPPIIPPPC" << "条码格式中同一字母必须连续！";
    QTest::newRow("check digit inside") << "21" << "FFIIIIICPPPPP" << "校验位C只能是最后一位！";
}

void TestScaleCode::refusedSettings()
{
    QFETCH(QString, flags);
    QFETCH(QString, pattern);
    QFETCH(QString, refusal);
    QCOMPARE(ScaleCode::refusal(flags, pattern), refusal);
    // Refused settings read no code at all.
    if (!refusal.isEmpty())
        QVERIFY(!ScaleCode::rulesOf(flags, pattern, QString()).isSet());
}

void TestScaleCode::encodeReadsBack()
{
    for (const ScaleCode::Layout &l : ScaleCode::presets()) {
        const ScaleCode::Rules r = ScaleCode::rulesOf(QStringLiteral("21-29"), l.pattern, QStringLiteral("分"));
        QVERIFY2(r.isSet(), qPrintable(l.name));
        const QString code = ScaleCode::encode(r, "27", "00012", Money::parse("99.99"), Money::parse("2.5"));
        QCOMPARE(code.size(), l.pattern.size());
        const ScaleCode::Decoded d = ScaleCode::decode(code, r);
        QVERIFY(d.isScaleCode && d.error.isEmpty());
        QCOMPARE(d.reading.item, QStringLiteral("00012"));
        if (l.pattern.contains('P'))
            QCOMPARE(opt(d.reading.amount), QStringLiteral("99.99"));
        if (l.pattern.contains('W'))
            QCOMPARE(opt(d.reading.weightKg), QStringLiteral("2.5"));
    }
    // Goods keep the item code as its number.
    QCOMPARE(ScaleCode::itemKey("00012"), QStringLiteral("12"));
    QCOMPARE(ScaleCode::itemKey("000"), QStringLiteral("0"));
    QCOMPARE(ScaleCode::itemKey("120"), QStringLiteral("120"));
    const ScaleCode::Rules r = ScaleCode::rulesOf("21", k13, "分");
    QCOMPARE(ScaleCode::describe("2100012012508", r), QStringLiteral("商品编号 00012，金额 12.50 元"));
    QCOMPARE(ScaleCode::describe("2100012012509", r), QStringLiteral("条码校验错误！"));
    QCOMPARE(ScaleCode::describe("6901", r), QStringLiteral("不是条码秤条码（需13位数字，以21开头）"));
}

void TestScaleCode::quantityAndAmount()
{
    using ScaleCode::Reading;
    const auto q = [](const Reading &r, const char *price, const char *unit) {
        return opt(ScaleCode::quantity(r, Money::parse(price), QString::fromUtf8(unit)));
    };
    const Reading amount{"00012", Money::parse("12.50"), std::nullopt};
    const Reading weight{"00012", std::nullopt, Money::parse("1.234")};
    QCOMPARE(q(amount, "10", "千克"), QStringLiteral("1.25"));
    QCOMPARE(q(Reading{"1", Money(10), std::nullopt}, "3", "千克"), QStringLiteral("3.333"));
    QCOMPARE(q(weight, "10", "千克"), QStringLiteral("1.234"));
    QCOMPARE(q(weight, "5", "斤"), QStringLiteral("2.468"));
    QCOMPARE(q(amount, "0", "千克"), QStringLiteral("-")); // no price: no quantity

    // The line takes the label's amount exactly; a member's discount applies to it.
    const GoodsRow apple{"P00012", "苹果", "千克", "打折", Money(6), Money(10), Money(6), Money::parse("0.1")};
    SlipContext walkIn{.dh = "XS1", .memberLevel = QStringLiteral("无卡顾客")};
    LinePrice p = weighedLine(apple, Money::parse("1.25"), Money::parse("12.50"), walkIn);
    QCOMPARE(QStringList({p.jg.toPlain(), p.je.toPlain(), p.cbje.toPlain(), p.maoli.toPlain(), p.bcjf.toPlain()}),
             (QStringList{"10", "12.5", "7.5", "5", "0"}));
    const SlipContext member{.dh = "XS1", .zk = Money::parse("0.9"), .memberLevel = QStringLiteral("金卡")};
    p = weighedLine(apple, Money::parse("1.25"), Money::parse("12.50"), member);
    QCOMPARE(QStringList({p.jg.toPlain(), p.je.toPlain(), p.bcjf.toPlain()}), (QStringList{"9", "11.25", "1.12"}));
    // A weight without an amount: price times weight, to the fen.
    p = weighedLine(apple, Money::parse("1.234"), std::nullopt, walkIn);
    QCOMPARE(p.je.toPlain(), QStringLiteral("12.34"));
}

KTEST_REGISTER(TestScaleCode)
#include "tst_scalecode.moc"
